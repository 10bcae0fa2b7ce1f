/*
 * Draws a radial burn in code and stores it as a PNG without an image library. DrawCapBurn fills
 * the pixels, EncodePng wraps them and Run passes the bytes to the stage's output. The file is
 * built from the inside out: filtered rows, then a zlib stream, then chunks that each carry a
 * length and a checksum.
 */
#include "TexturesStage.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace sd::bake {
namespace {

constexpr int kCapBurnSize = 128;

std::uint32_t Crc32(const std::string& bytes, std::size_t from) {
    static const std::array<std::uint32_t, 256> table = [] {
        std::array<std::uint32_t, 256> t{};
        for (std::uint32_t n = 0; n < 256; ++n) {
            std::uint32_t c = n;
            for (int k = 0; k < 8; ++k) c = (c & 1u) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
            t[n] = c;
        }
        return t;
    }();
    std::uint32_t c = 0xFFFFFFFFu;
    for (std::size_t i = from; i < bytes.size(); ++i)
        c = table[(c ^ static_cast<std::uint8_t>(bytes[i])) & 0xFFu] ^ (c >> 8);
    return c ^ 0xFFFFFFFFu;
}

void PutBig32(std::string& out, std::uint32_t v) {
    for (int shift = 24; shift >= 0; shift -= 8)
        out.push_back(static_cast<char>((v >> shift) & 0xFFu));
}

// The length counts the data alone, while the checksum covers type and data, so `start` is taken
// after the length is written.
void Chunk(std::string& png, const char* type, const std::string& data) {
    PutBig32(png, static_cast<std::uint32_t>(data.size()));
    const std::size_t start = png.size();
    png.append(type, 4);
    png += data;
    PutBig32(png, Crc32(png, start));
}

// Eases from 0 at edge0 to 1 at edge1 with no slope at either end, so neighbouring colour bands
// meet without a visible crease.
float Smooth(float edge0, float edge1, float x) {
    const float t = std::clamp((x - edge0) / (edge1 - edge0), 0.0f, 1.0f);
    return t * t * (3.0f - 2.0f * t);
}

}  // namespace

Picture DrawCapBurn(int size) {
    Picture p{size, size, std::vector<std::uint8_t>(static_cast<std::size_t>(size) * size * 4)};
    // Colours of the burn, centre to rim: deep blood red, hot red, orange ember, a yellow lip.
    const float centre[3] = {0.32f, 0.03f, 0.02f};
    const float warm[3] = {0.62f, 0.08f, 0.03f};
    const float ember[3] = {1.0f, 0.45f, 0.1f};
    const float lip[3] = {1.0f, 0.8f, 0.35f};
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            const float u = (static_cast<float>(x) + 0.5f) / static_cast<float>(size) * 2.0f - 1.0f;
            const float v = (static_cast<float>(y) + 0.5f) / static_cast<float>(size) * 2.0f - 1.0f;
            // The corners lie beyond radius 1; capping them gives them the lip colour.
            const float r = std::min(1.0f, std::sqrt(u * u + v * v));
            float c[3];
            const float a = Smooth(0.0f, 0.6f, r), b = Smooth(0.6f, 0.9f, r),
                        d = Smooth(0.9f, 1.0f, r);
            for (int k = 0; k < 3; ++k) {
                // Each blend starts from the result of the one before. At r = 0.75 the weights are
                // 1, 0.5 and 0, so red is halfway from 0.62 to 1.0: 0.81, stored as 207.
                c[k] = centre[k] + (warm[k] - centre[k]) * a;
                c[k] += (ember[k] - c[k]) * b;
                c[k] += (lip[k] - c[k]) * d;
            }
            std::uint8_t* px = &p.rgba[(static_cast<std::size_t>(y) * size + x) * 4];
            for (int k = 0; k < 3; ++k)
                px[k] =
                    static_cast<std::uint8_t>(std::lround(std::clamp(c[k], 0.0f, 1.0f) * 255.0f));
            px[3] = 255;
        }
    return p;
}

// Reads width * height * 4 bytes from the picture without checking, so `rgba` must hold that many.
std::string EncodePng(const Picture& picture) {
    // Filter byte 0 before each row, then the rows as stored deflate blocks in a zlib stream.
    std::string raw;
    const std::size_t row = static_cast<std::size_t>(picture.width) * 4;
    for (int y = 0; y < picture.height; ++y) {
        raw.push_back('\0');
        raw.append(reinterpret_cast<const char*>(picture.rgba.data()) + y * row, row);
    }
    std::string z = {'\x78', '\x01'};
    // A stored block holds at most 65535 bytes. The 128-pixel picture makes 128 rows of 513 bytes,
    // 65664 in all, so it takes blocks of 65535 and 129. Testing for at == 0 still writes one
    // final block when there are no rows.
    for (std::size_t at = 0; at < raw.size() || at == 0;) {
        const std::size_t n = std::min<std::size_t>(65535, raw.size() - at);
        const bool last = at + n >= raw.size();
        z.push_back(last ? '\x01' : '\x00');
        // The block length goes low byte first, followed by its complement, unlike the big-endian
        // numbers elsewhere in the file.
        z.push_back(static_cast<char>(n & 0xFFu));
        z.push_back(static_cast<char>(n >> 8));
        z.push_back(static_cast<char>(~n & 0xFFu));
        z.push_back(static_cast<char>((~n >> 8) & 0xFFu));
        z.append(raw, at, n);
        at += n;
        if (last)
            break;
    }
    // Adler-32 over the uncompressed rows, filter bytes included, which closes the zlib stream.
    std::uint32_t s1 = 1, s2 = 0;
    for (char ch : raw) {
        s1 = (s1 + static_cast<std::uint8_t>(ch)) % 65521u;
        s2 = (s2 + s1) % 65521u;
    }
    PutBig32(z, (s2 << 16) | s1);

    std::string png = "\x89PNG\r\n\x1a\n";
    std::string header;
    PutBig32(header, static_cast<std::uint32_t>(picture.width));
    PutBig32(header, static_cast<std::uint32_t>(picture.height));
    header += std::string{'\x08', '\x06', '\0', '\0', '\0'};  // 8-bit RGBA, no interlace
    Chunk(png, "IHDR", header);
    Chunk(png, "IDAT", z);
    Chunk(png, "IEND", {});
    return png;
}

std::vector<StageInput> TexturesStage::Inputs(const BakeContext&) const {
    // The picture comes from code alone, so no file goes into the stage's stamp.
    return {};
}

Result<std::string> TexturesStage::Run(const BakeContext&, StageOutput& out) {
    if (Result<> written = out.Write("textures/cap_burn.png", EncodePng(DrawCapBurn(kCapBurnSize)));
        !written)
        return Fail(written.error());
    return std::string("1 texture");
}

}  // namespace sd::bake
