/*
 * Renders a track description into interleaved stereo samples. RenderTrack takes the parts one at
 * a time: it finds the steps they play, takes notes from the bar's chord or from a generated
 * phrase, renders them into a mono buffer and pans that into the mix, with a share added to a
 * common echo send. Once all parts are in, Echo adds the repeats and Master sets the loudness, in
 * that order, so the repeats count towards the level. Random choices are seeded from the track and
 * part names.
 */
#include "Music.h"

#include <algorithm>
#include <cmath>
#include <set>

namespace sd::bake {
namespace {

double StepSeconds(const Track& track) {
    // A beat lasts 60 / bpm seconds and holds four steps: at 120 bpm a step is 0.125 s and a bar
    // of 16 steps is 2 s.
    return 60.0 / track.bpm / 4.0;
}

double MidiHz(double note) {
    // Note 69 is 440 Hz and twelve notes double the frequency, so 57 gives 220 Hz and 81 gives 880
    // Hz.
    return 440.0 * std::exp2((note - 69.0) / 12.0);
}

// The MIDI note of scale degree `degree` (any integer; 7 is the tonic an octave up).
int DegreeNote(const Track& track, int degree) {
    const int size = static_cast<int>(track.scale.size());
    // Rounds down for negative degrees too, where plain division would round towards zero. With
    // seven notes, degree -1 gives octave -1 and index 6, the last scale note one octave lower.
    // The scale must not be empty.
    const int octave = degree >= 0 ? degree / size : -((-degree + size - 1) / size);
    return track.key + track.scale[static_cast<std::size_t>(degree - octave * size)] + 12 * octave;
}

int ChordDegree(const Track& track, int bar) {
    // Each chord holds for chordBars bars and the list then repeats: with chordBars 2 and four
    // chords, bar 9 gives 4 % 4, the first chord again. The list must not be empty.
    const auto index =
        static_cast<std::size_t>(bar / std::max(track.chordBars, 1)) % track.chords.size();
    return track.chords[index];
}

std::vector<int> ChordNotes(const Track& track, int bar) {
    const int root = ChordDegree(track, bar);
    std::vector<int> notes;
    // Takes every other scale degree from the root. With the default key and scale, root 0 gives
    // degrees 0, 2, 4, which are notes 57, 60, 64; a seventh adds degree 6, note 67.
    for (int k = 0; k < (track.sevenths ? 4 : 3); ++k)
        notes.push_back(DegreeNote(track, root + 2 * k));
    return notes;
}

// Which parts play in each bar: the sections in order, again from the first until the track
// is full.
std::vector<std::set<std::string>> Arrangement(const Track& track) {
    std::vector<std::set<std::string>> bars;
    // Without sections, every part plays in every bar.
    if (track.sections.empty()) {
        std::set<std::string> all;
        for (const Part& part : track.parts) all.insert(part.name);
        bars.assign(static_cast<std::size_t>(track.bars), all);
        return bars;
    }
    while (static_cast<int>(bars.size()) < track.bars)
        for (const Section& section : track.sections)
            for (int b = 0; b < section.bars && static_cast<int>(bars.size()) < track.bars; ++b)
                bars.emplace_back(section.parts.begin(), section.parts.end());
    return bars;
}

struct Note {
    int step;       // from the start of the phrase
    int degree;     // scale degree before snapping to the chord
    double length;  // steps
    double velocity;
};

// A melody phrase of `bars` bars: onsets on the pattern's full steps, half of its soft ones,
// moving mostly by step through the scale. Drawn only from the seed, so each phrase comes back
// the same every time it is played.
std::vector<Note> Phrase(const Part& part, int bars, std::uint64_t seed) {
    Random rng(seed);
    const int steps = bars * 16;
    // Used as a divisor below, so the pattern must not be empty; RenderTrack skips parts with an
    // empty one before calling this.
    const auto patternSize = static_cast<int>(part.pattern.size());
    std::vector<int> onsets;
    for (int s = 0; s < steps; ++s) {
        const char c = part.pattern[static_cast<std::size_t>(s % patternSize)];
        // The random draw happens only on an 'o', so changing the soft steps of a pattern also
        // changes the notes drawn afterwards.
        if (c == 'x' || (c == 'o' && rng.Unit() < 0.5))
            onsets.push_back(s);
    }
    // Picked uniformly, so the repeated -1 and 1 make single steps the likeliest moves. The
    // entries add up to zero, which keeps the line from drifting up or down.
    static constexpr int kMoves[] = {-2, -1, -1, 0, 1, 1, 2, 3, -3};
    std::vector<Note> notes;
    int degree = static_cast<int>(rng.Range(0, 5));
    for (std::size_t i = 0; i < onsets.size(); ++i) {
        degree += kMoves[rng.Next() % std::size(kMoves)];
        // Past either end the degree is put back inside the range instead of sticking to its edge:
        // 10 becomes 9 - 3 = 6, and -3 becomes -2 + 3 = 1.
        if (degree < -2 || degree > 9)
            degree = std::clamp(degree, -2, 9) + (degree > 9 ? -3 : 3);
        // The last note may last until the phrase ends. A gap of 4 steps gives 3.6, leaving a
        // short breath before the next note, while a gap of 1 is held at the one-step minimum.
        const int next = i + 1 < onsets.size() ? onsets[i + 1] : steps;
        const double length = std::max(1.0, (next - onsets[i]) * 0.9);
        const double velocity = (onsets[i] % 4 == 0 ? 1.0 : 0.8) * (0.9 + 0.1 * rng.Unit());
        notes.push_back({onsets[i], degree, length, velocity});
    }
    return notes;
}

// The chord tone nearest to a scale degree, as a MIDI note.
int SnapToChord(const Track& track, int degree, int bar) {
    const int root = ChordDegree(track, bar);
    int best = degree, distance = 99;
    for (int d = degree - 3; d <= degree + 3; ++d) {
        // The second modulo brings negative remainders into 0..6, where 0, 2 and 4 are the chord's
        // root, third and fifth. The strict comparison lets the lower of two equally near tones
        // win: over root 0, degree 1 goes to 0, not 2.
        const int offset = ((d - root) % 7 + 7) % 7;
        if ((offset == 0 || offset == 2 || offset == 4) && std::abs(d - degree) < distance) {
            best = d;
            distance = std::abs(d - degree);
        }
    }
    return DegreeNote(track, best);
}

// A stereo echo, left and right at their own delays, each repeat handing over to the other
// side, the repeats darkening as they go.
void Echo(const Track& track, const std::vector<float>& send, std::vector<float>& stereo) {
    const std::size_t frames = send.size();
    const double beat = 60.0 / track.bpm;
    const auto left = static_cast<std::size_t>(track.echoLeft * beat * kSampleRate);
    const auto right = static_cast<std::size_t>(track.echoRight * beat * kSampleRate);
    // A delay line of no length would make the modulo below divide by zero, so a zero delay on
    // either side turns the whole echo off.
    if (left == 0 || right == 0 || frames == 0)
        return;
    std::vector<float> lineL(left, 0.0f), lineR(right, 0.0f);
    std::size_t atL = 0, atR = 0;
    float darkL = 0, darkR = 0;
    const auto feedback = static_cast<float>(track.echoFeedback);
    // A loop runs the echo through twice and keeps the second pass, so the repeats from the
    // end of the track sound over its start.
    const int passes = track.loop ? 2 : 1;
    for (int pass = 0; pass < passes; ++pass) {
        for (std::size_t i = 0; i < frames; ++i) {
            // Read before the slot is overwritten, so these are the samples stored one full delay
            // ago.
            const float outL = lineL[atL], outR = lineR[atR];
            // A one-pole low-pass: each sample moves 35% of the way to its input, so every
            // crossing loses more treble. The dry send enters the left line alone, and the right
            // one is fed only by repeats. Feedback has to stay below 1 for them to die away.
            darkL += 0.35f * (outR - darkL);
            darkR += 0.35f * (outL - darkR);
            lineL[atL] = send[i] + darkL * feedback;
            lineR[atR] = darkR * feedback;
            atL = (atL + 1) % left;
            atR = (atR + 1) % right;
            if (pass == passes - 1) {
                stereo[i * 2] += outL * 0.6f;
                stereo[i * 2 + 1] += outR * 0.6f;
            }
        }
    }
}

void Master(const Track& track, std::vector<float>& stereo) {
    const std::size_t frames = stereo.size() / 2;
    if (frames == 0)
        return;
    // Removes each channel's constant offset first, since it would otherwise count as loudness in
    // the RMS and push the peaks to one side.
    for (int c = 0; c < 2; ++c) {
        double sum = 0;
        for (std::size_t i = 0; i < frames; ++i) sum += stereo[i * 2 + c];
        const auto mean = static_cast<float>(sum / static_cast<double>(frames));
        for (std::size_t i = 0; i < frames; ++i) stereo[i * 2 + c] -= mean;
    }
    double energy = 0;
    for (float s : stereo) energy += static_cast<double>(s) * s;
    const double rms = std::sqrt(energy / static_cast<double>(stereo.size()));
    // A silent track has no level to scale from, and going on would divide by zero.
    if (rms <= 0)
        return;
    // Turns decibels into a linear level: -16 dBFS is about 0.158, and the gain is that divided by
    // the measured RMS.
    const auto scale = static_cast<float>(std::pow(10.0, track.rms / 20.0) / rms);
    // Peaks above -3 dBFS are bent round softly rather than cut.
    constexpr float kKnee = 0.7f;
    for (float& s : stereo) {
        float v = s * scale;
        const float a = std::abs(v);
        // The curve meets the straight part at the knee with the same slope, and its output
        // approaches 1: an input of 1.0 becomes about 0.93.
        if (a > kKnee)
            v = std::copysign(kKnee + (1.0f - kKnee) * std::tanh((a - kKnee) / (1.0f - kKnee)), v);
        s = v;
    }
    const float peak = Peak(stereo);
    const auto ceiling = static_cast<float>(std::pow(10.0, -2.0 / 20.0));
    // Turns the whole track down together, which keeps its shape but can leave it quieter than the
    // RMS asked for.
    if (peak > ceiling)
        for (float& s : stereo) s *= ceiling / peak;
}

}  // namespace

double TrackLength(const Track& track) {
    // 16 bars at 120 bpm last 32 s. The tail is ignored for a loop, whose length must be whole
    // bars to join up with its start.
    return track.bars * 16 * StepSeconds(track) + (track.loop ? 0.0 : track.tail);
}

std::vector<float> RenderTrack(const Track& track) {
    const double step = StepSeconds(track);
    const auto frames = static_cast<std::size_t>(std::llround(TrackLength(track) * kSampleRate));
    std::vector<float> stereo(frames * 2, 0.0f), send(frames, 0.0f), mono(frames);
    const auto arrangement = Arrangement(track);
    for (const Part& part : track.parts) {
        if (!part.voice || part.pattern.empty())
            continue;
        std::fill(mono.begin(), mono.end(), 0.0f);
        // Each part has its own seed, so adding or reordering other parts leaves its random
        // choices alone, while renaming it or the track changes them.
        const std::uint64_t seed = SeedOf(track.name + "/" + part.name);
        Random rng(seed);
        const auto patternSize = static_cast<int>(part.pattern.size());
        // Both phrases start from a fresh generator and differ by the XOR, so rng, which serves
        // the hits, is not advanced here.
        const std::vector<Note> phraseA = Phrase(part, track.melodyBars, Random(seed).Next() ^ 1);
        const std::vector<Note> phraseB = Phrase(part, track.melodyBars, Random(seed).Next() ^ 2);
        int hits = 0;
        auto play = [&](double note, double steps, double velocity, std::int64_t at) {
            const double pitch = part.notes == NoteSource::None ? 0.0 : MidiHz(note);
            RenderVoice(*part.voice, pitch, steps * step, velocity * part.gain, rng.Next(), mono,
                        at, track.loop);
        };
        for (int bar = 0; bar < track.bars; ++bar) {
            if (!arrangement[static_cast<std::size_t>(bar)].count(part.name))
                continue;
            const std::vector<int> chord = ChordNotes(track, bar);
            const int shift = 12 * part.octave;
            if (part.notes == NoteSource::Melody) {
                // Phrases in the order A A B A, each `melodyBars` long.
                const int phraseIndex = (bar / track.melodyBars) % 4;
                // With melodyBars 4, bars 8 to 11 of every 16 play phrase B.
                const auto& phrase = phraseIndex == 2 ? phraseB : phraseA;
                const int barInPhrase = bar % track.melodyBars;
                for (const Note& n : phrase) {
                    if (n.step / 16 != barInPhrase)
                        continue;
                    const bool strong = n.step % 4 == 0;
                    // Notes on a beat are pulled to the current chord, while those between beats
                    // keep their scale degree as passing notes.
                    int note =
                        strong ? SnapToChord(track, n.degree, bar) : DegreeNote(track, n.degree);
                    const auto at = static_cast<std::int64_t>(
                        std::llround((bar * 16 + n.step % 16) * step * kSampleRate));
                    play(note + shift, n.length, n.velocity, at);
                }
                continue;
            }
            for (int s = 0; s < 16; ++s) {
                // Counted from the start of the track, so a 32-step pattern alternates between two
                // bars, and bars where the part rests do not shift it.
                const char c = part.pattern[static_cast<std::size_t>((bar * 16 + s) % patternSize)];
                if (c != 'x' && c != 'o')
                    continue;
                double velocity = c == 'x' ? 1.0 : 0.55;
                velocity *= 1.0 - part.humanise * rng.Unit();
                const auto at =
                    static_cast<std::int64_t>(std::llround((bar * 16 + s) * step * kSampleRate));
                switch (part.notes) {
                    case NoteSource::None:
                        play(0, part.length, velocity, at);
                        break;
                    case NoteSource::Root:
                        play(chord[0] + shift, part.length, velocity, at);
                        break;
                    // Dividing by the square root of the count keeps the chord's power near that
                    // of one note: three tones play at about 0.58 each.
                    case NoteSource::Chord:
                        for (int n : chord)
                            play(n + shift, part.length,
                                 velocity / std::sqrt(static_cast<double>(chord.size())), at);
                        break;
                    case NoteSource::Arp: {
                        static constexpr int kOrder[] = {0, 1, 2, 3, 2, 1};
                        // Goes root, third, fifth, root an octave up, fifth, third. The hit count
                        // runs on across bars, so the figure does not restart at a bar line.
                        const int k = kOrder[hits % 6];
                        const int n = k < 3 ? chord[static_cast<std::size_t>(k)] : chord[0] + 12;
                        play(n + shift, part.length, velocity, at);
                        break;
                    }
                    case NoteSource::Melody:
                        break;
                }
                ++hits;
            }
        }
        // Constant-power pan.
        const double angle = (std::clamp(part.pan, -1.0, 1.0) + 1.0) * 0.25 * 3.141592653589793;
        // The squares of the gains add up to 1: a centred part gets 0.707 on each side, and pan -1
        // gives 1 and 0.
        const auto gainL = static_cast<float>(std::cos(angle)),
                   gainR = static_cast<float>(std::sin(angle));
        const auto echo = static_cast<float>(part.echo);
        for (std::size_t i = 0; i < frames; ++i) {
            stereo[i * 2] += mono[i] * gainL;
            stereo[i * 2 + 1] += mono[i] * gainR;
            // Taken before panning, so the echo sounds the same wherever the part sits.
            send[i] += mono[i] * echo;
        }
    }
    Echo(track, send, stereo);
    Master(track, stereo);
    return stereo;
}

}  // namespace sd::bake
