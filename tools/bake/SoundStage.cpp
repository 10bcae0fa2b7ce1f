/*
 * Bakes the sound bank: Run reads the sorted recipe files into one SoundBank, then queues a job
 * per track and per effect on the thread pool. Tracks are rendered, encoded and checked by
 * decoding; effects go through RenderEffect and are written as WAV. The jobs hold references to
 * the bank and to Run's locals, so Run must drain the pool before it returns. Results meet in one
 * report callback behind a mutex, and the first error reported fails the stage.
 */
#include "SoundStage.h"

#include <algorithm>
#include <cmath>
#include <mutex>
#include <numbers>

#include "AudioFiles.h"
#include "platform/jobs/ThreadPool.h"

namespace sd::bake {
namespace {

namespace fs = std::filesystem;

std::vector<fs::path> RecipeFiles(const BakeContext& context) {
    std::vector<fs::path> files;
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator(context.recipes / "sounds", ec))
        if (entry.path().extension() == ".json")
            files.push_back(entry.path());
    // Directory order is unspecified, so sorting keeps the bank and the input list in a fixed
    // order. A missing folder gives an empty list, which Run reports.
    std::sort(files.begin(), files.end());
    return files;
}

// Half a cosine from 0 to 1 over `count` samples.
float Ramp(std::size_t i, std::size_t count) {
    // Gives 0 at i = 0 and 0.5 halfway; 1 would come at i = count, where the callers' loops have
    // stopped. With a count of 0 those loops do not run.
    return static_cast<float>(0.5 - 0.5 * std::cos(std::numbers::pi * static_cast<double>(i) /
                                                   static_cast<double>(count)));
}

}  // namespace

std::vector<float> RenderEffect(const Effect& effect) {
    const auto frames = static_cast<std::size_t>(std::llround(effect.length * kSampleRate));
    const std::uint64_t seed = SeedOf(effect.name);
    if (effect.loop) {
        // Made a blend's length longer; that extra end is faded into the start, so the last
        // sample leads into the first as if the sound went on.
        const std::size_t blend = std::min<std::size_t>(frames / 4, kSampleRate / 4);
        std::vector<float> long_(frames + blend, 0.0f);
        RenderVoice(effect.voice, 0, 1e9, 1, seed, long_, 0, false);
        std::vector<float> loop(long_.begin(), long_.begin() + static_cast<std::ptrdiff_t>(frames));
        for (std::size_t i = 0; i < blend; ++i) {
            // At i = 0 the weight is 0, so the loop opens with long_[frames], the sample that
            // follows its own last one, and then moves over to long_[i]. A 2 s loop blends 0.25 s,
            // a 0.4 s loop 0.1 s.
            const float w = Ramp(i, blend);
            loop[i] = long_[i] * w + long_[frames + i] * (1.0f - w);
        }
        RemoveDc(loop);
        NormalisePeak(loop, effect.peak);
        return loop;
    }
    std::vector<float> samples(frames, 0.0f);
    RenderVoice(effect.voice, 0, 1e9, 1, seed, samples, 0, false);
    // DC goes before the fades, since a shift afterwards would lift the ends off zero. The peak is
    // set last because both steps change it.
    RemoveDc(samples);
    const std::size_t in = std::min<std::size_t>(frames / 4, kSampleRate / 500);  // 2 ms
    // The quarter cap keeps the fades apart: a 0.01 s effect fades out over about 2.5 ms.
    const std::size_t out = std::min<std::size_t>(frames / 4, kSampleRate / 50);  // 20 ms
    for (std::size_t i = 0; i < in; ++i) samples[i] *= Ramp(i, in);
    for (std::size_t i = 0; i < out; ++i) samples[frames - 1 - i] *= Ramp(i, out);
    NormalisePeak(samples, effect.peak);
    return samples;
}

std::vector<StageInput> SoundStage::Inputs(const BakeContext& context) const {
    std::vector<StageInput> inputs;
    for (const fs::path& file : RecipeFiles(context))
        inputs.push_back({"tools/bake/sounds/" + file.filename().string(), file});
    return inputs;
}

Result<std::string> SoundStage::Run(const BakeContext& context, StageOutput& out) {
    const std::vector<fs::path> files = RecipeFiles(context);
    if (files.empty())
        return Fail((context.recipes / "sounds").string() + ": no recipes");
    SoundBank bank;
    for (const fs::path& file : files)
        if (Result<> read = ReadSoundRecipes(file, file.string(), bank); !read)
            return Fail(read.error());

    std::mutex mutex;
    std::string firstError;
    double seconds = 0;
    std::size_t finished = 0;
    auto report = [&](const std::string& why, double length) {
        std::lock_guard lock(mutex);
        if (!why.empty() && firstError.empty())
            firstError = why;
        seconds += length;
        ++finished;
    };
    // The long tracks go first so the short effects fill in round them.
    for (const Track& track : bank.tracks) {
        context.pool->Queue([&out, &report, &track] {
            std::vector<float> samples = RenderTrack(track);
            std::string bytes, why;
            // Masked to 31 bits so the int is not negative.
            const auto serial = static_cast<int>(SeedOf(track.name) & 0x7fffffff);
            // The encoder's ripple can lift peaks by a decibel or two: until the decoded file
            // peaks under -1 dBFS, the track is turned down by the overshoot and made again.
            const float ceiling = 0.891f;
            for (int attempt = 0; attempt < 4; ++attempt) {
                Result<std::string> encoded = EncodeOgg(samples, serial, track.name);
                if (!encoded) {
                    why = encoded.error();
                    break;
                }
                bytes = *std::move(encoded);
                const float peak = DecodedPeak(bytes);
                if (peak < 0) {
                    why = "does not decode";
                    break;
                }
                if (peak <= ceiling)
                    break;
                // A decoded peak of 1.1 scales by 0.891 / 1.1 * 0.98, about 0.794, aiming at
                // 0.873. The samples change in place, so cuts add up over the attempts.
                for (float& s : samples) s *= ceiling / peak * 0.98f;
            }
            if (why.empty())
                why = out.Write(track.name + ".ogg", bytes).error();
            report(why.empty() ? why : track.name + ".ogg: " + why, TrackLength(track));
        });
    }
    for (const Effect& effect : bank.effects) {
        context.pool->Queue([&out, &report, &effect] {
            const Result<> written =
                out.Write(effect.name + ".wav", EncodeWav(RenderEffect(effect)));
            report(written.error(), effect.length);
        });
    }
    // With the jobs finished, the totals below are read without the lock.
    context.pool->Drain();
    // A work item that threw never reported: its file is missing.
    if (firstError.empty() && finished != bank.tracks.size() + bank.effects.size())
        firstError = "a sound could not be made (see the log line above)";
    if (!firstError.empty())
        return Fail(firstError);
    return std::to_string(bank.effects.size()) + " effects, " + std::to_string(bank.tracks.size()) +
           " tracks, " + std::to_string(std::lround(seconds)) + " s of sound";
}

}  // namespace sd::bake
