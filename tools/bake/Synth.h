#pragma once
// The sound synthesiser every baked sound is made with: a voice is a few layers, each an
// oscillator or seeded noise through a swept filter and an envelope. Effects are one voice;
// music plays instrument voices at note pitches (see Music.h).

#include <cstdint>
#include <string_view>
#include <vector>

namespace sd::bake {

constexpr int kSampleRate = 44100;

/// A small, fast generator with the same numbers on every machine; seeded from asset names so
/// a sound never depends on what was baked before it.
class Random {
public:
    explicit Random(std::uint64_t seed) : state_(seed) {}
    std::uint64_t Next();
    /// Uniform in [0, 1).
    double Unit() { return static_cast<double>(Next() >> 11) * 0x1.0p-53; }
    /// Uniform in [lo, hi).
    double Range(double lo, double hi) { return lo + (hi - lo) * Unit(); }

private:
    std::uint64_t state_;
};

/// The seed of an asset or a part of one: FNV-1a over its name.
std::uint64_t SeedOf(std::string_view name);

enum class Wave { Sine, Triangle, Saw, Square, Noise, Brown };
enum class FilterType { None, Lowpass, Highpass, Bandpass };

struct Filter {
    FilterType type = FilterType::None;
    double cutoff = 1000;  // Hz at the layer's start
    double cutoffEnd = 0;  // Hz at the sweep's end; 0 keeps the start
    double q = 0.707;
};

/// Attack (linear), hold at full, then an exponential fall towards `sustain` that reaches
/// -60 dB of the way in `decay` seconds; after the gate (a note's length) a release of the same
/// kind over `release` seconds.
struct Envelope {
    double attack = 0.002;
    double hold = 0;
    double decay = 0.3;
    double sustain = 0;
    double release = 0.05;
};

struct Layer {
    Wave wave = Wave::Sine;
    // Hz for effects and drums; for pitched instruments a ratio to the note's pitch.
    double freq = 440;
    double freqEnd = 0;  // where an exponential sweep ends; 0 keeps the start
    double sweep = 0;    // seconds the sweep takes; 0: the whole layer
    double gain = 1;
    double delay = 0;                          // seconds after the voice starts
    double detune = 0;                         // cents
    double vibratoRate = 0, vibratoDepth = 0;  // Hz, semitones
    double tremoloRate = 0, tremoloDepth = 0;  // Hz, 0..1
    double drive = 0;                          // tanh saturation; 0 is clean
    Filter filter;
    Envelope env;
};

struct Voice {
    std::vector<Layer> layers;
    bool pitched = false;  // layer freqs are ratios to the note's pitch
};

/// Adds `voice` into `out` from sample `start`: `pitch` in Hz (pitched voices), `gate` the
/// seconds a note is held (effects: forever), `velocity` its loudness. Samples past the end
/// wrap to the beginning when `wrap` (loops), or are dropped. `seed` feeds the noise.
void RenderVoice(const Voice& voice, double pitch, double gate, double velocity, std::uint64_t seed,
                 std::vector<float>& out, std::int64_t start, bool wrap);

/// Seconds a voice sounds for a note held `gate` seconds, release included.
double VoiceLength(const Voice& voice, double gate);

/// Removes the mean.
void RemoveDc(std::vector<float>& samples);
/// Largest absolute sample.
float Peak(const std::vector<float>& samples);
/// Scales so the peak sits at `dbfs`.
void NormalisePeak(std::vector<float>& samples, double dbfs);

}  // namespace sd::bake
