/*
 * Reads a picture in two passes, header then pixels, and returns it as tightly packed RGBA. Each
 * failure leaves early with a one-line reason.
 */
#include "platform/render/WindowIcon.h"

#include <stb/stb_image.h>

#include <string>

namespace sd {

Result<WindowIcon> ReadWindowIcon(const std::filesystem::path& file) {
    int w = 0, h = 0, n = 0;
    // The size is read first so an oversized file is refused before it is decoded.
    if (!stbi_info(file.string().c_str(), &w, &h, &n))
        return Fail(stbi_failure_reason() ? stbi_failure_reason() : "not a picture");
    if (w != h)
        return Fail("not square (" + std::to_string(w) + "x" + std::to_string(h) + ")");
    if (w < kMinWindowIcon || w > kMaxWindowIcon)
        return Fail(std::to_string(w) + " px is outside " + std::to_string(kMinWindowIcon) +
                    " to " + std::to_string(kMaxWindowIcon));
    // The 4 makes stb_image expand any source to RGBA, whatever channel count `n` reports.
    stbi_uc* data = stbi_load(file.string().c_str(), &w, &h, &n, 4);
    if (!data)
        return Fail(stbi_failure_reason() ? stbi_failure_reason() : "not a picture");
    // The file is opened a second time here, so its size may differ from the one checked above.
    if (w != h || w < kMinWindowIcon || w > kMaxWindowIcon) {
        stbi_image_free(data);
        return Fail("changed while it was read");
    }
    WindowIcon icon;
    icon.size = w;
    // Widened before multiplying; 16 px gives 16 * 16 * 4 = 1024 bytes.
    icon.rgba.assign(data, data + static_cast<std::size_t>(w) * static_cast<std::size_t>(h) * 4);
    stbi_image_free(data);
    return icon;
}

}  // namespace sd
