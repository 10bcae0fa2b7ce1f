#pragma once
// Reads the sound bank's recipes (tools/bake/sounds/*.json), one file per family:
//
//   {"sounds": [{"name": "sfx/saber_cut", "variants": 4, "length": [0.38, 0.48],
//                "peak": -3, "loop": false, "layers": [LAYER, ...]}],
//    "instruments": {"bass": {"pitched": true, "layers": [LAYER, ...]}},
//    "tracks": [TRACK, ...]}
//
// A numeric field of a sound may be a range [lo, hi]: each variant (sfx/saber_cut_1, _2, ...)
// draws its own value from its name's seed. LAYER: {"wave": "saw", "freq": 90, "freqEnd": 70,
// "sweep": 0.1, "gain": 0.5, "delay": 0, "detune": 0, "drive": 0,
// "vibrato": {"rate": 5, "depth": 0.2}, "tremolo": {"rate": 3, "depth": 0.5},
// "filter": {"type": "lowpass", "cutoff": 800, "cutoffEnd": 300, "q": 0.7},
// "env": {"attack": 0.005, "hold": 0, "decay": 0.3, "sustain": 0, "release": 0.05}}.
// TRACK: see Music.h for the fields.

#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "Music.h"
#include "Synth.h"
#include "platform/core/Result.h"

namespace sd::bake {

struct Effect {
    std::string name;  // "sfx/saber_cut_1", without the extension
    double length = 1;
    double peak = -3;
    bool loop = false;
    Voice voice;
};

struct SoundBank {
    std::vector<Effect> effects;
    std::vector<Track> tracks;
    // Instruments the tracks' parts point at; kept here so the pointers stay valid.
    std::vector<std::unique_ptr<Voice>> instruments;
};

/// Adds the recipes of one file to `bank`; fails with one line naming the file and the field.
/// `shown` is how the file is named in that line.
Result<> ReadSoundRecipes(const std::filesystem::path& file, const std::string& shown,
                          SoundBank& bank);

}  // namespace sd::bake
