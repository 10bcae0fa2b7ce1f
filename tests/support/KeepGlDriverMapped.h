#pragma once
// Keeps the GL driver that a window's context loaded mapped until the process ends.
//
// When the display closes, the GL library unloads its driver (Mesa's swrast_dri.so under Xvfb).
// Whatever the driver still pointed to from its own globals then looks unreachable, and the leak
// check at exit reports it as a leak whose allocating frame is in "<unknown module>": nothing a
// suppression can name, and nothing of ours. Pinning the driver keeps those pointers visible, so
// a windowed test keeps its leak check for everything else. Call it once a GL context exists.

#include <dlfcn.h>
#include <link.h>

#include <string>
#include <string_view>
#include <vector>

namespace sd::test {

inline void KeepGlDriverMapped() {
    std::vector<std::string> drivers;
    // Collected first and pinned after: dlopen must not run inside dl_iterate_phdr's lock.
    dl_iterate_phdr(
        [](dl_phdr_info* info, std::size_t, void* out) -> int {
            std::string_view name = info->dlpi_name ? info->dlpi_name : "";
            if (name.find("/dri/") != std::string_view::npos ||
                name.find("libgallium") != std::string_view::npos)
                static_cast<std::vector<std::string>*>(out)->emplace_back(name);
            return 0;
        },
        &drivers);
    for (const std::string& path : drivers)
        // RTLD_NOLOAD: only a driver already in the process; RTLD_NODELETE: never unmapped.
        // The handle is left open on purpose.
        dlopen(path.c_str(), RTLD_NOW | RTLD_NOLOAD | RTLD_NODELETE);
}

}  // namespace sd::test
