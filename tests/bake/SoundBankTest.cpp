// The baked sound bank as a player hears it: every file there, lengths, loudness, clean starts
// and ends, a seamless hum, variants that differ, music with lows and highs.

#include <gtest/gtest.h>
#include <vorbis/vorbisfile.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <numbers>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
// Decodes baked clips into float samples and checks measured figures against fixed bounds. ReadWav
// and ReadOgg fill a Sound, the helpers after them turn its sample vectors into levels, energy
// shares and likeness, and the tests at the end compare the results. Two tables drive the effects
// and music tests, while the hum and the variant families name their files in place. Window sizes
// are written as sample counts at 44100 Hz, so 441 is 10 ms and 4410 is 100 ms. A file must be
// read successfully before it is measured, which the tests enforce with ASSERT_TRUE.
constexpr double kRate = 44100;

// A WAV fills only mono and leaves left and right empty; ExpectLevels relies on that emptiness to
// choose which samples to measure.
struct Sound {
    std::vector<float> mono;  // music: the two channels' mean
    std::vector<float> left, right;
    int channels = 0;
    int rate = 0;
    // Mono holds one value per frame even for stereo music, so 88200 values at rate 44100 give 2
    // s. The rate is 0 until a reader has set it.
    [[nodiscard]] double Seconds() const { return static_cast<double>(mono.size()) / rate; }
};

fs::path Baked(const std::string& name) {
    return fs::path(SD_BAKED_DIR) / name;
}

// Takes only the plain 44-byte header layout, with the data chunk straight after the format chunk;
// a file with another chunk between them is refused. Samples are appended, so the caller passes a
// fresh Sound. The bytes are copied unswapped, which needs a little-endian host.
bool ReadWav(const fs::path& file, Sound& sound) {
    std::ifstream in(file, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    const std::string b = text.str();
    auto u32 = [&b](std::size_t at) {
        std::uint32_t v = 0;
        std::memcpy(&v, b.data() + at, 4);
        return v;
    };
    auto u16 = [&b](std::size_t at) {
        std::uint16_t v = 0;
        std::memcpy(&v, b.data() + at, 2);
        return v;
    };
    // The size test comes first so that the reads below stay inside the string. compare gives
    // non-zero on a mismatch, so each call reads as "differs". Both stored lengths must fit the
    // file: 88200 bytes of samples need 88200 at offset 40, 88236 at offset 4 and 88244 bytes in
    // all.
    if (b.size() < 44 || b.compare(0, 4, "RIFF") || b.compare(8, 8, "WAVEfmt ") ||
        b.compare(36, 4, "data") || u32(40) + 44 != b.size() || u32(4) + 8 != b.size())
        return false;
    sound.channels = u16(22);
    sound.rate = static_cast<int>(u32(24));
    // Format 1 is uncompressed PCM; with 16 bits per sample the two-byte loop below is right.
    if (u16(20) != 1 || u16(34) != 16)
        return false;
    for (std::size_t at = 44; at + 1 < b.size(); at += 2) {
        std::int16_t v;
        std::memcpy(&v, b.data() + at, 2);
        // Dividing by 32768 maps -32768 to exactly -1 and 32767 to just under 1.
        sound.mono.push_back(static_cast<float>(v) / 32768.0f);
    }
    return true;
}

bool ReadOgg(const fs::path& file, Sound& sound) {
    OggVorbis_File vf;
    if (ov_fopen(file.string().c_str(), &vf) != 0)
        return false;
    // The -1 asks vorbisfile for the current logical stream. The info belongs to vf, so channels
    // and rate are copied out before ov_clear.
    const vorbis_info* info = ov_info(&vf, -1);
    sound.channels = info->channels;
    sound.rate = static_cast<int>(info->rate);
    int section = 0;
    for (;;) {
        float** pcm = nullptr;
        // Returns the frames decoded per channel, which may be fewer than the 4096 asked for, and
        // 0 at the end. The pcm buffers belong to the library and hold only until the next call,
        // so the loop copies them at once.
        const long n = ov_read_float(&vf, &pcm, 4096, &section);
        if (n <= 0)
            break;
        for (long i = 0; i < n; ++i) {
            sound.left.push_back(pcm[0][i]);
            // A one-channel file has no pcm[1], so channel 0 then serves as both sides.
            sound.right.push_back(pcm[sound.channels > 1 ? 1 : 0][i]);
            sound.mono.push_back(0.5f * (pcm[0][i] + pcm[sound.channels > 1 ? 1 : 0][i]));
        }
    }
    // Frees the decoder and also closes the file that ov_fopen opened.
    ov_clear(&vf);
    return true;
}

// An amplitude of 1 is 0 dB and 0.5 is about -6. The floor keeps log10 away from zero, so silence
// gives -240 instead of minus infinity.
double Db(double amplitude) {
    return 20.0 * std::log10(std::max(amplitude, 1e-12));
}

// Stops at the end of the samples but still divides by the count asked for, so a window that runs
// past the end reads quieter. A count of 0 gives 0.
double Rms(const std::vector<float>& s, std::size_t from, std::size_t count) {
    double sum = 0;
    for (std::size_t i = from; i < from + count && i < s.size(); ++i) sum += double(s[i]) * s[i];
    return std::sqrt(sum / static_cast<double>(std::max<std::size_t>(count, 1)));
}

double PeakOf(const std::vector<float>& s) {
    float peak = 0;
    for (float v : s) peak = std::max(peak, std::abs(v));
    return peak;
}

// The loudest 100 ms (the whole sound when shorter), in dBFS RMS.
double LoudestWindowDb(const std::vector<float>& s) {
    // Capping the window at the clip's length lets a short clip be measured whole: with 1500
    // samples the window is 1500 and only the position 0 fits. Longer clips are scanned in 10 ms
    // hops, so neighbouring windows overlap by nine tenths.
    const std::size_t window = std::min<std::size_t>(s.size(), 4410);
    double best = 0;
    for (std::size_t at = 0; at + window <= s.size(); at += 441)
        best = std::max(best, Rms(s, at, window));
    return Db(best);
}

// Energy share through a fourth-order low- or high-pass (two cascaded cookbook biquads).
double EnergyShare(const std::vector<float>& s, double cutoff, bool low) {
    // w is the cutoff as an angle per sample, about 0.057 for 400 Hz. Because kRate is fixed here,
    // the cutoff is right only for sounds at 44100 Hz.
    const double w = 2 * std::numbers::pi * cutoff / kRate, cw = std::cos(w),
                 alpha = std::sin(w) / (2 * 0.7071);
    const double a0 = 1 + alpha;
    // The third feed-forward coefficient equals the first in both filter kinds, so b0 is used
    // twice below. Dividing by a0 here saves doing it per sample.
    const double b0 = (low ? (1 - cw) / 2 : (1 + cw) / 2) / a0,
                 b1 = (low ? (1 - cw) : -(1 + cw)) / a0, a1 = -2 * cw / a0, a2 = (1 - alpha) / a0;
    // Each of the two stages keeps its own last two inputs and outputs, starting from silence.
    double x1[2] = {}, x2[2] = {}, y1[2] = {}, y2[2] = {};
    double total = 0, passed = 0;
    for (float v : s) {
        double x = v;
        for (int k = 0; k < 2; ++k) {
            // The first stage's output becomes the second stage's input through x, so after the
            // inner loop x holds the fully filtered sample. The history must shift oldest first,
            // or x2 and y2 would receive the new values.
            const double y = b0 * x + b1 * x1[k] + b0 * x2[k] - a1 * y1[k] - a2 * y2[k];
            x2[k] = x1[k];
            x1[k] = x;
            y2[k] = y1[k];
            y1[k] = y;
            x = y;
        }
        total += double(v) * v;
        passed += x * x;
    }
    // The floor makes a silent sound give 0 rather than a division by zero.
    return passed / std::max(total, 1e-12);
}

// The largest normalised correlation of two sounds over shifts of up to 5 ms.
double Correlation(const std::vector<float>& a, const std::vector<float>& b) {
    const std::size_t n = std::min(a.size(), b.size());
    double best = 0;
    // 220 samples are 4.99 ms at 44100 Hz. Steps of 2 make 221 shifts, each a full pass over the
    // shorter length, so long inputs are costly.
    for (int lag = -220; lag <= 220; lag += 2) {
        double ab = 0, aa = 0, bb = 0;
        for (std::size_t i = 0; i < n; ++i) {
            const long j = static_cast<long>(i) + lag;
            if (j < 0 || j >= static_cast<long>(n))
                continue;
            ab += double(a[i]) * b[static_cast<std::size_t>(j)];
            // The energies are summed over the overlapping samples only, the same ones as the
            // product, so an exact shifted copy still scores 1.
            aa += double(a[i]) * a[i];
            bb += double(b[static_cast<std::size_t>(j)]) * b[static_cast<std::size_t>(j)];
        }
        // The absolute value makes an inverted copy count as the same sound. The tiny addend keeps
        // two silent inputs from dividing by zero.
        best = std::max(best, std::abs(ab) / std::sqrt(aa * bb + 1e-30));
    }
    return best;
}

// The path is relative to the baked folder, and both length bounds are inclusive.
struct Entry {
    const char* file;
    double minSeconds, maxSeconds;
};

// Every sound the game names, with the lengths they are made to.
const Entry kMusic[] = {
    {"music/hub_1.ogg", 70, 90},   {"music/hub_2.ogg", 70, 90},   {"music/fight_1.ogg", 60, 75},
    {"music/fight_2.ogg", 60, 75}, {"music/fight_3.ogg", 60, 75}, {"music/intro_sting.ogg", 2, 8},
};
// These clips must end in near silence, which a loop would not, so the hum has its own test
// instead of a row here.
const Entry kEffects[] = {
    {"sfx/saber_cut_1.wav", 0.35, 0.5},
    {"sfx/saber_cut_2.wav", 0.35, 0.5},
    {"sfx/saber_cut_3.wav", 0.35, 0.5},
    {"sfx/saber_cut_4.wav", 0.35, 0.5},
    {"sfx/saber_clash_1.wav", 0.3, 1.5},
    {"sfx/saber_clash_2.wav", 0.3, 1.5},
    {"sfx/saber_clash_3.wav", 0.3, 1.5},
    {"sfx/saber_swing_1.wav", 0.25, 0.8},
    {"sfx/saber_swing_2.wav", 0.25, 0.8},
    {"sfx/saber_swing_3.wav", 0.25, 0.8},
    {"sfx/cut_sizzle_1.wav", 0.3, 1.5},
    {"sfx/cut_sizzle_2.wav", 0.3, 1.5},
    {"sfx/jump_1.wav", 0.15, 0.8},
    {"sfx/jump_2.wav", 0.15, 0.8},
    {"sfx/jump_3.wav", 0.15, 0.8},
    {"sfx/die_1.wav", 0.5, 2},
    {"sfx/die_2.wav", 0.5, 2},
    {"sfx/die_3.wav", 0.5, 2},
    {"sfx/body_fall_1.wav", 0.3, 1.5},
    {"sfx/body_fall_2.wav", 0.3, 1.5},
    {"ui/tap.wav", 0.03, 0.3},
    {"ui/toggle_on.wav", 0.05, 0.5},
    {"ui/toggle_off.wav", 0.05, 0.5},
    {"ui/buy.wav", 0.2, 1.2},
    {"ui/denied.wav", 0.15, 0.8},
    {"ui/equip.wav", 0.15, 1},
    {"ui/craft.wav", 0.2, 1.5},
    {"ui/wheel_tick.wav", 0.02, 0.15},
    {"ui/wheel_stop.wav", 0.2, 1.2},
    {"ui/coins.wav", 0.2, 1.2},
    {"ui/unlock.wav", 0.3, 2},
    {"ui/win.wav", 0.8, 3},
    {"ui/lose.wav", 0.8, 3},
    {"ui/step.wav", 0.1, 1},
};

// What every sound shares: its length, a peak between -12 and -0.5 dBFS, a loud enough
// loudest moment, and no offset from zero.
void ExpectLevels(const Sound& s, const Entry& e) {
    EXPECT_GE(s.Seconds(), e.minSeconds) << e.file;
    EXPECT_LE(s.Seconds(), e.maxSeconds) << e.file;
    // Stereo is judged by its louder side, since opposite sides cancel in the mean: 0.8 and -0.8
    // would give a mono peak of 0. The bounds are amplitudes of about 0.25 and 0.94.
    const double peak = Db(std::max(PeakOf(s.left.empty() ? s.mono : s.left),
                                    PeakOf(s.right.empty() ? s.mono : s.right)));
    EXPECT_GE(peak, -12.0) << e.file;
    EXPECT_LE(peak, -0.5) << e.file;
    EXPECT_GT(LoudestWindowDb(s.mono), -30.0) << e.file;
    double sum = 0;
    for (float v : s.mono) sum += v;
    EXPECT_LT(std::abs(sum / static_cast<double>(s.mono.size())), 0.01) << e.file;
}

TEST(SoundBankTest, EffectsAreMonoWavsThatStartAtOnceAndDieAway) {
    for (const Entry& e : kEffects) {
        Sound s;
        ASSERT_TRUE(ReadWav(Baked(e.file), s)) << e.file;
        EXPECT_EQ(s.channels, 1) << e.file;
        EXPECT_EQ(s.rate, 44100) << e.file;
        ExpectLevels(s, e);
        // Heard within 10 ms of the call: something 20 dB under the peak by then.
        const double peak = PeakOf(s.mono);
        // If no sample is loud enough, the result is end() and the distance is the whole length,
        // which fails for a clip of 441 samples or more.
        const auto first = std::find_if(s.mono.begin(), s.mono.end(),
                                        [peak](float v) { return std::abs(v) > peak * 0.1; });
        EXPECT_LT(first - s.mono.begin(), 441) << e.file;
        // The last 10 ms below -50 dBFS: no click when the clip stops.
        EXPECT_LT(Db(Rms(s.mono, s.mono.size() - 441, 441)), -50.0) << e.file;
    }
}

TEST(SoundBankTest, HumLoopsWithoutASeam) {
    Sound hum;
    ASSERT_TRUE(ReadWav(Baked("sfx/saber_hum.wav"), hum));
    ExpectLevels(hum, {"sfx/saber_hum.wav", 1.99, 2.01});
    // The step from the last sample to the first is no bigger than the hum's own steps, and
    // the loudness on both sides of the seam matches.
    std::vector<float> steps;
    for (std::size_t i = 1; i < hum.mono.size(); ++i)
        steps.push_back(std::abs(hum.mono[i] - hum.mono[i - 1]));
    std::sort(steps.begin(), steps.end());
    // The 99th percentile, so a few unusually large steps inside the hum do not loosen the limit.
    // A 2 s hum has 88199 steps and index 87317 is taken, leaving 881 above it.
    const float typical = steps[steps.size() * 99 / 100];
    EXPECT_LE(std::abs(hum.mono.front() - hum.mono.back()), typical);
    // 50 ms on each side; when the clip loops, its tail plays directly before its head.
    const double before = Rms(hum.mono, hum.mono.size() - 2205, 2205),
                 after = Rms(hum.mono, 0, 2205);
    EXPECT_NEAR(Db(before), Db(after), 1.5);
    // Near 90 Hz: most of the energy under 400 Hz.
    EXPECT_GT(EnergyShare(hum.mono, 400, true), 0.6);
}

TEST(SoundBankTest, VariantsOfASoundDiffer) {
    const std::vector<std::vector<const char*>> families = {
        {"sfx/saber_cut_1.wav", "sfx/saber_cut_2.wav", "sfx/saber_cut_3.wav",
         "sfx/saber_cut_4.wav"},
        {"sfx/saber_clash_1.wav", "sfx/saber_clash_2.wav", "sfx/saber_clash_3.wav"},
        {"sfx/saber_swing_1.wav", "sfx/saber_swing_2.wav", "sfx/saber_swing_3.wav"},
        {"sfx/cut_sizzle_1.wav", "sfx/cut_sizzle_2.wav"},
        {"sfx/jump_1.wav", "sfx/jump_2.wav", "sfx/jump_3.wav"},
        {"sfx/die_1.wav", "sfx/die_2.wav", "sfx/die_3.wav"},
        {"sfx/body_fall_1.wav", "sfx/body_fall_2.wav"},
    };
    for (const auto& family : families) {
        std::vector<Sound> sounds(family.size());
        for (std::size_t i = 0; i < family.size(); ++i)
            ASSERT_TRUE(ReadWav(Baked(family[i]), sounds[i])) << family[i];
        // Each unordered pair is compared once, so four cuts make six comparisons. Correlation
        // also searches small shifts and inversions, so merely delaying or flipping a copy does
        // not make a new variant.
        for (std::size_t i = 0; i < family.size(); ++i)
            for (std::size_t j = i + 1; j < family.size(); ++j)
                EXPECT_LT(Correlation(sounds[i].mono, sounds[j].mono), 0.9)
                    << family[i] << " and " << family[j];
    }
}

TEST(SoundBankTest, MusicIsStereoVorbisWithLowsAndHighs) {
    for (const Entry& e : kMusic) {
        Sound s;
        ASSERT_TRUE(ReadOgg(Baked(e.file), s)) << e.file;
        EXPECT_EQ(s.channels, 2) << e.file;
        EXPECT_EQ(s.rate, 44100) << e.file;
        ExpectLevels(s, e);
        // Averages the power of the two sides, not their samples, so opposite phases do not
        // cancel. Sides at 0.2 and 0.1 give the root of 0.025, about 0.158 or -16 dB.
        const double rms =
            Db(std::sqrt((Rms(s.left, 0, s.left.size()) * Rms(s.left, 0, s.left.size()) +
                          Rms(s.right, 0, s.right.size()) * Rms(s.right, 0, s.right.size())) /
                         2));
        EXPECT_GE(rms, -22.0) << e.file;
        EXPECT_LE(rms, -14.0) << e.file;
        EXPECT_GE(EnergyShare(s.mono, 200, true), 0.05) << e.file;
        EXPECT_GE(EnergyShare(s.mono, 2000, false), 0.05) << e.file;
        // Stereo: the two sides are not the same signal (over the first 8 s at most).
        const auto span =
            static_cast<std::ptrdiff_t>(std::min<std::size_t>(s.left.size(), 44100 * 8));
        // Identical sides score 1, and so does one side delayed by an even number of samples up to
        // 220, apart from rounding. The 8 s limit keeps this to about 78 million products.
        EXPECT_LT(Correlation(std::vector<float>(s.left.begin(), s.left.begin() + span),
                              std::vector<float>(s.right.begin(), s.right.begin() + span)),
                  0.999)
            << e.file;
    }
}

}  // namespace
