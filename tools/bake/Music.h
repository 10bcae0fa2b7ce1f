#pragma once
// The music sequencer: a track is bars of sixteenth-note steps over a chord progression;
// each part plays an instrument voice on its pattern's steps, at the chord's root, its chord
// tones, an arpeggio of them, or a melody drawn from the track's seed.

#include <map>
#include <string>
#include <vector>

#include "Synth.h"

namespace sd::bake {

enum class NoteSource { None, Root, Chord, Arp, Melody };

struct Part {
    std::string name;
    const Voice* voice = nullptr;
    std::string pattern = "x...............";  // 'x' full, 'o' soft, '.' rest; 16 a bar
    NoteSource notes = NoteSource::None;
    int octave = 0;     // octaves from the track's key
    double length = 1;  // steps a note is held
    double gain = 1;
    double pan = 0;       // -1 left .. 1 right
    double echo = 0;      // share sent to the stereo echo
    double humanise = 0;  // random loudness change of each hit, 0..1
};

struct Section {
    int bars = 4;
    std::vector<std::string> parts;
};

struct Track {
    std::string name;
    double bpm = 120;
    int bars = 16;
    int key = 57;  // MIDI note of the tonic
    std::vector<int> scale = {0, 2, 3, 5, 7, 8, 10};
    std::vector<int> chords = {0};  // scale degrees, one per `chordBars`
    int chordBars = 1;
    bool sevenths = false;
    bool loop = true;  // the end runs straight into the start
    double tail = 0;   // seconds after the last bar when not a loop
    double rms = -16;  // loudness of the master, dBFS
    double echoFeedback = 0.35;
    double echoLeft = 0.75, echoRight = 0.5;  // beats
    int melodyBars = 4;
    std::vector<Part> parts;
    std::vector<Section> sections;
};

/// Seconds the finished track lasts.
double TrackLength(const Track& track);
/// Renders the track: interleaved stereo at kSampleRate, mastered to its loudness with soft
/// peaks at most -2 dBFS (the Vorbis encoder may still lift them a little; the sound stage
/// checks the decoded file).
std::vector<float> RenderTrack(const Track& track);

}  // namespace sd::bake
