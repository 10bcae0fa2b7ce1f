/*
 * Turns float samples into sound file bytes held in memory, and decodes compressed bytes again to
 * measure them. The WAV path writes a 44-byte header and then the clipped samples. The Ogg path
 * drives libvorbis: samples go in by chunks, come out as blocks, then packets, then pages, until
 * the last page is appended. No state outlives a call, and what the libraries allocate is released
 * before the call returns.
 */
#include "AudioFiles.h"

#include <vorbis/vorbisenc.h>
#include <vorbis/vorbisfile.h>

#include <cstring>

#include <algorithm>
#include <cmath>

#include "Synth.h"

namespace sd::bake {
namespace {

// Lowest byte first, whatever the host's own byte order, as WAV fields need: 42 in four bytes
// gives 2A 00 00 00.
void Put(std::string& out, std::uint32_t value, int bytes) {
    for (int i = 0; i < bytes; ++i) out.push_back(static_cast<char>((value >> (8 * i)) & 0xff));
}

// The page points into memory the Ogg stream owns and reuses, so its bytes are copied before the
// next call on that stream.
void AppendPage(std::string& out, const ogg_page& page) {
    out.append(reinterpret_cast<const char*>(page.header),
               static_cast<std::size_t>(page.header_len));
    out.append(reinterpret_cast<const char*>(page.body), static_cast<std::size_t>(page.body_len));
}

}  // namespace

std::string EncodeWav(const std::vector<float>& samples) {
    const auto dataBytes = static_cast<std::uint32_t>(samples.size() * 2);
    std::string out;
    out.reserve(44 + dataBytes);
    out += "RIFF";
    // The RIFF size leaves out the first 8 bytes of the file: 3 samples make 6 data bytes, so 42
    // is written here and the file is 50 bytes long.
    Put(out, 36 + dataBytes, 4);
    out += "WAVEfmt ";
    Put(out, 16, 4);
    Put(out, 1, 2);  // PCM
    Put(out, 1, 2);  // mono
    Put(out, kSampleRate, 4);
    Put(out, kSampleRate * 2, 4);
    Put(out, 2, 2);
    Put(out, 16, 2);
    out += "data";
    Put(out, dataBytes, 4);
    for (float s : samples) {
        // Clipping comes before rounding so the value fits 16 bits: 0.5 gives 16384 (from
        // 16383.5), -1 gives -32767 and 3 gives 32767.
        const long v = std::lround(std::clamp(s, -1.0f, 1.0f) * 32767.0f);
        Put(out, static_cast<std::uint32_t>(static_cast<std::int16_t>(v)) & 0xffff, 2);
    }
    return out;
}

Result<std::string> EncodeOgg(const std::vector<float>& samples, int serial,
                              const std::string& title) {
    vorbis_info info;
    vorbis_info_init(&info);
    if (vorbis_encode_init_vbr(&info, 2, kSampleRate, 0.4f) != 0) {
        vorbis_info_clear(&info);
        return Fail("the Vorbis encoder does not take 44.1 kHz stereo");
    }
    vorbis_comment comment;
    vorbis_comment_init(&comment);
    vorbis_comment_add_tag(&comment, "TITLE", title.c_str());
    vorbis_dsp_state dsp;
    vorbis_block block;
    vorbis_analysis_init(&dsp, &info);
    vorbis_block_init(&dsp, &block);
    ogg_stream_state stream;
    // The given serial marks every page of the stream; a random one would make the bytes differ
    // from bake to bake.
    ogg_stream_init(&stream, serial);

    ogg_packet header, commentPacket, codebooks;
    vorbis_analysis_headerout(&dsp, &comment, &header, &commentPacket, &codebooks);
    ogg_stream_packetin(&stream, &header);
    ogg_stream_packetin(&stream, &commentPacket);
    ogg_stream_packetin(&stream, &codebooks);
    ogg_page page;
    std::string bytes;
    // The headers end a page of their own, as players expect.
    while (ogg_stream_flush(&stream, &page) != 0) AppendPage(bytes, page);

    // A frame is one left and one right sample; an odd sample at the end is dropped.
    const std::size_t frames = samples.size() / 2;
    constexpr std::size_t kChunk = 4096;
    bool ended = false;
    for (std::size_t at = 0; !ended;) {
        const std::size_t count = std::min(kChunk, frames - at);
        // Writing zero frames tells libvorbis that the input is over, so it marks its last packet.
        // Empty input comes here on the first pass.
        if (count == 0) {
            vorbis_analysis_wrote(&dsp, 0);
        } else {
            float** buffer = vorbis_analysis_buffer(&dsp, static_cast<int>(count));
            for (std::size_t i = 0; i < count; ++i) {
                buffer[0][i] = samples[(at + i) * 2];
                buffer[1][i] = samples[(at + i) * 2 + 1];
            }
            vorbis_analysis_wrote(&dsp, static_cast<int>(count));
            at += count;
        }
        // The encoder keeps samples back for overlapping blocks, so a chunk may give no block or
        // several; all that are ready are drained before more go in.
        while (vorbis_analysis_blockout(&dsp, &block) == 1) {
            vorbis_analysis(&block, nullptr);
            vorbis_bitrate_addblock(&block);
            ogg_packet packet;
            while (vorbis_bitrate_flushpacket(&dsp, &packet) == 1) {
                ogg_stream_packetin(&stream, &packet);
                while (ogg_stream_pageout(&stream, &page) != 0) {
                    AppendPage(bytes, page);
                    if (ogg_page_eos(&page))
                        ended = true;
                }
            }
        }
        if (count == 0 && !ended) {
            // Everything is in; whatever the stream still holds goes out now.
            while (ogg_stream_flush(&stream, &page) != 0) AppendPage(bytes, page);
            ended = true;
        }
    }
    ogg_stream_clear(&stream);
    vorbis_block_clear(&block);
    vorbis_dsp_clear(&dsp);
    vorbis_comment_clear(&comment);
    vorbis_info_clear(&info);
    return bytes;
}

float DecodedPeak(const std::string& bytes) {
    struct Reader {
        const std::string* bytes;
        std::size_t at = 0;
    } reader{&bytes};
    ov_callbacks callbacks{};
    // Works like fread: it returns whole items and gives 0 at the end of the bytes. With no seek
    // callback set, the decoder reads straight through.
    callbacks.read_func = [](void* to, std::size_t size, std::size_t count, void* source) {
        auto* r = static_cast<Reader*>(source);
        const std::size_t n = std::min(size * count, r->bytes->size() - r->at);
        std::memcpy(to, r->bytes->data() + r->at, n);
        r->at += n;
        return size == 0 ? std::size_t{0} : n / size;
    };
    OggVorbis_File file;
    if (ov_open_callbacks(&reader, &file, nullptr, 0, callbacks) != 0)
        return -1;
    float peak = 0;
    int section = 0;
    for (;;) {
        float** pcm = nullptr;
        const long n = ov_read_float(&file, &pcm, 4096, &section);
        // A gap or damaged data counts as not decoding, even after good samples; silence gives 0
        // instead.
        if (n < 0) {
            peak = -1;
            break;
        }
        if (n == 0)
            break;
        for (int c = 0; c < ov_info(&file, -1)->channels; ++c)
            for (long i = 0; i < n; ++i) peak = std::max(peak, std::abs(pcm[c][i]));
    }
    ov_clear(&file);
    return peak;
}

}  // namespace sd::bake
