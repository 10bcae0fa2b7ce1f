/*
 * Renders voices by adding samples into the caller's float buffer. RenderVoice seeds each layer
 * and hands it to RenderLayer, where oscillator or noise, filter, saturation and envelope follow
 * one another for each sample. VoiceLength uses the same LayerLength that bounds that loop, so a
 * buffer can be sized from it. Phase, filter memory and noise state last for one layer's
 * rendering. RemoveDc and NormalisePeak rework a whole buffer; taking out the mean moves the peak,
 * so normalising belongs last.
 */
#include "Synth.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace sd::bake {
namespace {

constexpr double kTwoPi = 2.0 * std::numbers::pi;
constexpr double kMinus60dB = 6.907755;  // ln(1000)

// The band-limited step correction that keeps saw and square edges from aliasing.
double PolyBlep(double phase, double step) {
    // The correction climbs from 0 to 1 before the wrap, jumps to -1 and returns to 0 after it.
    // Subtracted from a saw, it brings both sides of the jump to 0: 1 - 1 before, -1 + 1 after.
    if (phase < step) {
        double t = phase / step;
        return t + t - t * t - 1.0;
    }
    if (phase > 1.0 - step) {
        double t = (phase - 1.0) / step;
        return t * t + t + t + 1.0;
    }
    return 0.0;
}

// A biquad (the usual cookbook forms), its coefficients redone as the cutoff sweeps.
struct Biquad {
    double b0 = 1, b1 = 0, b2 = 0, a1 = 0, a2 = 0;
    double x1 = 0, x2 = 0, y1 = 0, y2 = 0;

    // Leaves the sample history alone, so a sweep carries on without a restart. The clamps keep
    // the cutoff within 20 to 19845 Hz and q above zero, as it is a divisor.
    void Set(FilterType type, double cutoff, double q) {
        cutoff = std::clamp(cutoff, 20.0, kSampleRate * 0.45);
        const double w = kTwoPi * cutoff / kSampleRate;
        const double cw = std::cos(w), alpha = std::sin(w) / (2.0 * std::max(q, 0.05));
        const double a0 = 1.0 + alpha;
        switch (type) {
            case FilterType::Lowpass:
                b0 = (1.0 - cw) / 2.0 / a0;
                b1 = (1.0 - cw) / a0;
                b2 = b0;
                break;
            case FilterType::Highpass:
                b0 = (1.0 + cw) / 2.0 / a0;
                b1 = -(1.0 + cw) / a0;
                b2 = b0;
                break;
            case FilterType::Bandpass:
                b0 = alpha / a0;
                b1 = 0;
                b2 = -alpha / a0;
                break;
            case FilterType::None:
                b0 = 1;
                b1 = b2 = 0;
                break;
        }
        a1 = -2.0 * cw / a0;
        a2 = (1.0 - alpha) / a0;
    }
    double Run(double x) {
        double y = b0 * x + b1 * x1 + b2 * x2 - a1 * y1 - a2 * y2;
        x2 = x1;
        x1 = x;
        y2 = y1;
        y1 = y;
        return y;
    }
};

// An exponential fall from 1 that lands on exactly 0 at u = 1 (where it would be -60 dB), so a
// layer that stops there stops without a click.
double Fall(double u) {
    if (u >= 1.0)
        return 0.0;
    // Shifting by 0.001 and dividing by 0.999 pins both ends: u = 0 gives 1, u = 0.5 about 0.031,
    // u = 1 gives 0.
    return std::max(0.0, (std::exp(-u * kMinus60dB) - 0.001) / 0.999);
}

// The release falls from whatever level the gate cut off: with a 0.1 s attack and a 0.05 s gate it
// starts at 0.5, not at full. A zero attack fails the first test, so it is never a divisor.
double EnvelopeAt(const Envelope& e, double t, double gate) {
    auto level = [&e](double u) {
        if (u < e.attack)
            return u / e.attack;
        u -= e.attack;
        if (u < e.hold)
            return 1.0;
        u -= e.hold;
        if (e.decay <= 0)
            return e.sustain;
        return e.sustain + (1.0 - e.sustain) * Fall(u / e.decay);
    };
    if (t < gate)
        return level(t);
    if (e.release <= 0)
        return 0.0;
    return level(gate) * Fall((t - gate) / e.release);
}

// With no sustain, a gate that outlasts the decay adds nothing: the default envelope held for 1 s
// lasts 0.302 s, but held for 0.1 s it lasts 0.15 s, release included. The 600 s cap keeps the
// length finite for an endless gate.
double LayerLength(const Layer& layer, double gate) {
    const Envelope& e = layer.env;
    const double natural = e.attack + e.hold + e.decay;
    if (e.sustain <= 0 && gate >= natural)
        return layer.delay + natural;
    return layer.delay + std::min(gate, 600.0) + e.release;
}

void RenderLayer(const Layer& layer, double pitch, double gate, double velocity, std::uint64_t seed,
                 std::vector<float>& out, std::int64_t start, bool wrap) {
    const double length = LayerLength(layer, gate) - layer.delay;
    const auto count = static_cast<std::int64_t>(std::ceil(length * kSampleRate));
    const std::int64_t first = start + static_cast<std::int64_t>(layer.delay * kSampleRate);
    const auto size = static_cast<std::int64_t>(out.size());
    const double detune = std::exp2(layer.detune / 1200.0);
    // A pitch of 0 means the layer's frequency is already in Hz; otherwise it is a ratio, so pitch
    // 220 and freq 2 give 440 Hz.
    const double base = (pitch > 0 ? pitch * layer.freq : layer.freq) * detune;
    const double end =
        layer.freqEnd > 0 ? (pitch > 0 ? pitch * layer.freqEnd : layer.freqEnd) * detune : base;
    const double sweep = layer.sweep > 0 ? layer.sweep : std::max(length, 1e-3);
    const double cutEnd = layer.filter.cutoffEnd > 0 ? layer.filter.cutoffEnd : layer.filter.cutoff;
    const auto sweepSamples =
        end == base ? std::int64_t{0} : static_cast<std::int64_t>(sweep * kSampleRate);
    Biquad filter;
    Random noise(seed);
    double phase = 0, brown = 0;
    const double gain = layer.gain * velocity;
    for (std::int64_t i = 0; i < count; ++i) {
        std::int64_t at = first + i;
        if (at >= size) {
            if (!wrap || size == 0)
                break;
            // The remainder copes with tails that go round more than once: in a loop of 1000
            // samples, 2300 lands on 300.
            at %= size;
        }
        if (at < 0)
            continue;
        const double t = static_cast<double>(i) / kSampleRate;
        const double s = std::min(t / sweep, 1.0);
        // Coefficients are refreshed every 16 samples, about 0.36 ms, to save work. The cutoff
        // moves by equal ratios: from 1000 to 4000 Hz it passes 2000 halfway.
        if ((i & 15) == 0 && layer.filter.type != FilterType::None)
            filter.Set(layer.filter.type,
                       layer.filter.cutoff * std::pow(cutEnd / layer.filter.cutoff, s),
                       layer.filter.q);
        double freq = i < sweepSamples ? base * std::pow(end / base, s) : end;
        if (layer.vibratoDepth > 0)
            freq *= std::exp2(layer.vibratoDepth / 12.0 * std::sin(kTwoPi * layer.vibratoRate * t));
        // Staying under half a cycle per sample keeps the tone below the Nyquist limit and
        // PolyBlep's two zones from overlapping.
        const double step = std::min(freq / kSampleRate, 0.49);
        double v = 0;
        switch (layer.wave) {
            case Wave::Sine:
                v = std::sin(kTwoPi * phase);
                break;
            case Wave::Triangle:
                v = 1.0 - 4.0 * std::abs(phase - 0.5);
                break;
            case Wave::Saw:
                v = 2.0 * phase - 1.0 - PolyBlep(phase, step);
                break;
            case Wave::Square: {
                // The second correction is shifted by half a cycle, because a square also jumps at
                // phase 0.5, in the opposite direction.
                v = (phase < 0.5 ? 1.0 : -1.0) + PolyBlep(phase, step) -
                    PolyBlep(std::fmod(phase + 0.5, 1.0), step);
                break;
            }
            case Wave::Noise:
                v = noise.Unit() * 2.0 - 1.0;
                break;
            case Wave::Brown:
                // A leaky running sum of white noise; the 0.995 leak stops it from wandering off
                // without bound.
                brown = brown * 0.995 + (noise.Unit() * 2.0 - 1.0) * 0.1;
                v = brown * 2.0;
                break;
        }
        phase += step;
        phase -= std::floor(phase);
        if (layer.filter.type != FilterType::None)
            v = filter.Run(v);
        // Dividing by tanh(1 + drive) keeps an input of 1 at 1 while quieter parts rise: with
        // drive 1, 0.5 becomes about 0.79.
        if (layer.drive > 0)
            v = std::tanh(v * (1.0 + layer.drive)) / std::tanh(1.0 + layer.drive);
        double amp = EnvelopeAt(layer.env, t, gate);
        if (layer.tremoloDepth > 0)
            amp *=
                1.0 - layer.tremoloDepth * 0.5 * (1.0 - std::cos(kTwoPi * layer.tremoloRate * t));
        out[static_cast<std::size_t>(at)] += static_cast<float>(v * amp * gain);
    }
}

}  // namespace

std::uint64_t Random::Next() {
    // SplitMix64.
    std::uint64_t z = (state_ += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
}

std::uint64_t SeedOf(std::string_view name) {
    std::uint64_t h = 0xcbf29ce484222325ull;
    for (char c : name) {
        h ^= static_cast<unsigned char>(c);
        h *= 0x100000001b3ull;
    }
    return h;
}

void RenderVoice(const Voice& voice, double pitch, double gate, double velocity, std::uint64_t seed,
                 std::vector<float>& out, std::int64_t start, bool wrap) {
    std::uint64_t layerSeed = seed;
    for (const Layer& layer : voice.layers) {
        // Seeds are chained, so noise layers of one voice differ. Adding a layer at the end leaves
        // the earlier ones unchanged; inserting one reseeds those after it.
        layerSeed = Random(layerSeed).Next();
        RenderLayer(layer, voice.pitched ? pitch : 0.0, gate, velocity, layerSeed, out, start,
                    wrap);
    }
}

double VoiceLength(const Voice& voice, double gate) {
    double length = 0;
    for (const Layer& layer : voice.layers) length = std::max(length, LayerLength(layer, gate));
    return length;
}

void RemoveDc(std::vector<float>& samples) {
    if (samples.empty())
        return;
    double sum = 0;
    for (float s : samples) sum += s;
    const auto mean = static_cast<float>(sum / static_cast<double>(samples.size()));
    for (float& s : samples) s -= mean;
}

float Peak(const std::vector<float>& samples) {
    float peak = 0;
    for (float s : samples) peak = std::max(peak, std::abs(s));
    return peak;
}

void NormalisePeak(std::vector<float>& samples, double dbfs) {
    const float peak = Peak(samples);
    // Silence has no peak to scale from and would divide by zero, so it stays as it is.
    if (peak <= 0)
        return;
    const auto scale = static_cast<float>(std::pow(10.0, dbfs / 20.0) / peak);
    for (float& s : samples) s *= scale;
}

}  // namespace sd::bake
