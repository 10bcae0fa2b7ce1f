/*
 * Turns one JSON recipe file into effects, instruments and tracks appended to a SoundBank. A Node
 * pairs a JSON object with its path in the file, and its getters check type and limits for the
 * Read functions below. The first bad field throws BadRecipe, which unwinds to ReadSoundRecipes
 * and becomes a failed Result. Sounds carry a random generator through their nodes, and the order
 * in which fields are read decides which draw each one gets. Instruments are read before tracks
 * because a track's parts point at them.
 */
#include "SoundRecipes.h"

#include <nlohmann/json.hpp>

#include <cmath>
#include <set>
#include <stdexcept>

#include "Stage.h"

namespace sd::bake {
namespace {

using Json = nlohmann::json;

// Thrown with the whole error line; caught once, in ReadSoundRecipes.
struct BadRecipe : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// std::to_string gives six decimals, so 0.5 arrives as "0.500000" and is cut to "0.5". 20000 loses
// its decimals and then its point; the point is what keeps the loop off the zeros before it.
std::string Number(double v) {
    std::string text = std::to_string(v);
    while (text.size() > 1 && text.back() == '0') text.pop_back();
    if (!text.empty() && text.back() == '.')
        text.pop_back();
    return text;
}

// One object of a recipe and where it sits in its file.
struct Node {
    // json and file are references, so the parsed document and the shown name must outlive the
    // nodes made from them.
    const Json& json;
    std::string where;
    const std::string& file;
    Random* rng = nullptr;  // draws ranged values; none outside sounds

    [[noreturn]] void Fail(const std::string& key, const std::string& why) const {
        throw BadRecipe(file + ": " + where + (where.empty() ? "" : ".") + key + ": " + why);
    }
    bool Has(const char* key) const { return json.contains(key); }
    // Callers test Has first: at() on an absent key throws the JSON library's own exception, which
    // ReadSoundRecipes does not catch. The child inherits rng, so nested groups draw from the same
    // sequence.
    Node Child(const char* key) const {
        const Json& child = json.at(key);
        if (!child.is_object())
            Fail(key, "not an object");
        return {child, where.empty() ? std::string(key) : where + "." + key, file, rng};
    }
    // An absent key gives the fallback with no limit check and no draw. Only a two-number list
    // uses rng, so turning a fixed value into a range shifts the draws of the fields read after
    // it.
    double Num(const char* key, double fallback, double lo, double hi) const {
        if (!Has(key))
            return fallback;
        const Json& v = json[key];
        double value;
        if (v.is_number()) {
            value = v.get<double>();
        } else if (v.is_array() && v.size() == 2 && v[0].is_number() && v[1].is_number()) {
            if (!rng)
                Fail(key, "a range is only for sounds");
            const double a = v[0].get<double>(), b = v[1].get<double>();
            if (!(a <= b))
                Fail(key, "range [" + Number(a) + ", " + Number(b) + "] runs backwards");
            value = rng->Range(a, b);
        } else {
            Fail(key, "not a number or a [lo, hi] range");
        }
        // The limits are tested on the drawn value, not on the range's ends.
        if (!std::isfinite(value) || value < lo || value > hi)
            Fail(key, Number(value) + " is outside " + Number(lo) + " to " + Number(hi));
        return value;
    }
    int Int(const char* key, int fallback, int lo, int hi) const {
        if (!Has(key))
            return fallback;
        const Json& v = json[key];
        if (!v.is_number_integer())
            Fail(key, "not a whole number");
        // Compared as long long before narrowing, so 3000000000 is reported as out of range
        // instead of wrapping into an int.
        const auto value = v.get<long long>();
        if (value < lo || value > hi)
            Fail(key, std::to_string(value) + " is outside " + std::to_string(lo) + " to " +
                          std::to_string(hi));
        return static_cast<int>(value);
    }
    bool Bool(const char* key, bool fallback) const {
        if (!Has(key))
            return fallback;
        if (!json[key].is_boolean())
            Fail(key, "not true or false");
        return json[key].get<bool>();
    }
    std::string Str(const char* key, const std::string& fallback) const {
        if (!Has(key))
            return fallback;
        if (!json[key].is_string())
            Fail(key, "not a string");
        return json[key].get<std::string>();
    }
    std::string Required(const char* key) const {
        if (!Has(key))
            Fail(key, "missing");
        return Str(key, "");
    }
    const Json& List(const char* key) const {
        if (!Has(key) || !json[key].is_array())
            Fail(key, Has(key) ? "not a list" : "missing");
        return json[key];
    }
    // Call List on the key first: neither the list type nor the index is checked here. The error
    // is built by hand because Fail would put a dot and a key after "layers[2]".
    Node Item(const char* key, std::size_t index) const {
        const Json& item = json[key][index];
        std::string at = (where.empty() ? std::string(key) : where + "." + key) + "[" +
                         std::to_string(index) + "]";
        if (!item.is_object())
            throw BadRecipe(file + ": " + at + ": not an object");
        return {item, at, file, rng};
    }
};

// Matching is exact, so "Sine" does not match "sine". Fail never returns, so no value is needed
// after it.
template <typename E>
E Choice(const Node& node, const char* key, E fallback,
         const std::vector<std::pair<const char*, E>>& names) {
    if (!node.Has(key))
        return fallback;
    const std::string name = node.Str(key, "");
    for (const auto& [n, e] : names)
        if (name == n)
            return e;
    std::string known;
    for (const auto& [n, e] : names) known += (known.empty() ? "" : ", ") + std::string(n);
    node.Fail(key, "\"" + name + "\" is not one of " + known);
}

// Serves sounds and instruments alike. Without "vibrato" the Layer's own defaults stay, while an
// empty "vibrato" object sets the fallbacks given here, rate 5 and depth 0.
Layer ReadLayer(const Node& n) {
    Layer layer;
    layer.wave = Choice<Wave>(n, "wave", Wave::Sine,
                              {{"sine", Wave::Sine},
                               {"triangle", Wave::Triangle},
                               {"saw", Wave::Saw},
                               {"square", Wave::Square},
                               {"noise", Wave::Noise},
                               {"brown", Wave::Brown}});
    layer.freq = n.Num("freq", layer.freq, 0.01, 20000);
    layer.freqEnd = n.Num("freqEnd", 0, 0, 20000);
    layer.sweep = n.Num("sweep", 0, 0, 60);
    layer.gain = n.Num("gain", 1, 0, 10);
    layer.delay = n.Num("delay", 0, 0, 60);
    layer.detune = n.Num("detune", 0, -1200, 1200);
    layer.drive = n.Num("drive", 0, 0, 50);
    if (n.Has("vibrato")) {
        Node v = n.Child("vibrato");
        layer.vibratoRate = v.Num("rate", 5, 0, 100);
        layer.vibratoDepth = v.Num("depth", 0, 0, 12);
    }
    if (n.Has("tremolo")) {
        Node v = n.Child("tremolo");
        layer.tremoloRate = v.Num("rate", 5, 0, 1000);
        layer.tremoloDepth = v.Num("depth", 0, 0, 1);
    }
    if (n.Has("filter")) {
        Node f = n.Child("filter");
        layer.filter.type = Choice<FilterType>(f, "type", FilterType::Lowpass,
                                               {{"lowpass", FilterType::Lowpass},
                                                {"highpass", FilterType::Highpass},
                                                {"bandpass", FilterType::Bandpass}});
        layer.filter.cutoff = f.Num("cutoff", 1000, 20, 20000);
        layer.filter.cutoffEnd = f.Num("cutoffEnd", 0, 0, 20000);
        // Num lets 0 through because it is also the fallback for a missing field. So 0 and 20
        // pass, and 15 fails here.
        if (layer.filter.cutoffEnd > 0 && layer.filter.cutoffEnd < 20)
            f.Fail("cutoffEnd", "below 20 Hz");
        layer.filter.q = f.Num("q", 0.707, 0.1, 30);
    }
    if (n.Has("env")) {
        Node e = n.Child("env");
        layer.env.attack = e.Num("attack", layer.env.attack, 0.0001, 60);
        layer.env.hold = e.Num("hold", 0, 0, 600);
        layer.env.decay = e.Num("decay", layer.env.decay, 0, 600);
        layer.env.sustain = e.Num("sustain", 0, 0, 1);
        layer.env.release = e.Num("release", layer.env.release, 0, 60);
    }
    return layer;
}

Voice ReadVoice(const Node& n) {
    Voice voice;
    voice.pitched = n.Bool("pitched", false);
    const Json& layers = n.List("layers");
    if (layers.empty())
        n.Fail("layers", "empty");
    for (std::size_t i = 0; i < layers.size(); ++i)
        voice.layers.push_back(ReadLayer(n.Item("layers", i)));
    return voice;
}

// Appends one Effect per variant, reading the same JSON object again each time. On "sfx/hit", 4
// variants give sfx/hit_1 to sfx/hit_4 and 1 gives sfx/hit_1; 0 or no field gives plain sfx/hit.
void ReadSound(const Node& n, SoundBank& bank, std::set<std::string>& names) {
    const std::string name = n.Required("name");
    // The name becomes a file path when the stage writes it. Any ".." is refused, even inside a
    // word such as "a..b".
    if (name.empty() || name.find("..") != std::string::npos || name.front() == '/')
        n.Fail("name", "\"" + name + "\" is not a path inside the baked folder");
    const int variants = n.Int("variants", 0, 0, 16);
    for (int v = 0; v < std::max(variants, 1); ++v) {
        Effect effect;
        effect.name = variants > 0 ? name + "_" + std::to_string(v + 1) : name;
        // The full variant name must be unique: "sfx/hit" with two variants collides with another
        // sound named "sfx/hit_1".
        if (!names.insert(effect.name).second)
            n.Fail("name", "\"" + effect.name + "\" is made twice");
        // A fresh generator per variant, seeded from its full name, keeps its draws independent of
        // the other sounds and of file order. Renaming a sound therefore changes its draws.
        Random rng(SeedOf(effect.name));
        Node drawn{n.json, n.where, n.file, &rng};
        // Reading order is part of the result: length draws first, then peak, then the layers, so
        // swapping these lines changes sounds that use ranges.
        effect.length = drawn.Num("length", 1, 0.01, 30);
        effect.peak = drawn.Num("peak", -3, -40, -0.5);
        effect.loop = drawn.Bool("loop", false);
        effect.voice = ReadVoice(drawn);
        // Whatever the recipe says, an effect is unpitched; ReadTrack tests the flag on
        // instruments.
        effect.voice.pitched = false;
        bank.effects.push_back(std::move(effect));
    }
}

std::vector<int> Scale(const Node& n) {
    const std::string name = n.Str("scale", "minor");
    if (name == "major")
        return {0, 2, 4, 5, 7, 9, 11};
    if (name == "minor")
        return {0, 2, 3, 5, 7, 8, 10};
    if (name == "dorian")
        return {0, 2, 3, 5, 7, 9, 10};
    n.Fail("scale", "\"" + name + "\" is not one of major, minor, dorian");
}

// instruments holds only voices from the same file, while names is shared with the effects, so a
// track cannot reuse an effect's name.
void ReadTrack(const Node& n, const std::map<std::string, const Voice*>& instruments,
               SoundBank& bank, std::set<std::string>& names) {
    Track track;
    track.name = n.Required("name");
    if (!names.insert(track.name).second)
        n.Fail("name", "\"" + track.name + "\" is made twice");
    track.bpm = n.Num("bpm", 120, 30, 300);
    track.bars = n.Int("bars", 16, 1, 512);
    track.key = n.Int("key", 57, 24, 96);
    track.scale = Scale(n);
    track.chordBars = n.Int("chordBars", 1, 1, 64);
    track.sevenths = n.Bool("sevenths", false);
    track.loop = n.Bool("loop", true);
    track.tail = n.Num("tail", 0, 0, 30);
    track.rms = n.Num("rms", -16, -40, -6);
    track.melodyBars = n.Int("melodyBars", 4, 1, 64);
    track.chords.clear();
    const Json& chords = n.List("chords");
    if (chords.empty())
        n.Fail("chords", "empty");
    for (std::size_t i = 0; i < chords.size(); ++i) {
        // The type test must come first, since get would throw on a string. 0 to 13 covers the
        // seven degrees of a scale twice.
        if (!chords[i].is_number_integer() || chords[i].get<long long>() < 0 ||
            chords[i].get<long long>() > 13)
            n.Fail("chords[" + std::to_string(i) + "]", "not a scale degree 0 to 13");
        track.chords.push_back(chords[i].get<int>());
    }
    if (n.Has("echo")) {
        Node e = n.Child("echo");
        track.echoFeedback = e.Num("feedback", track.echoFeedback, 0, 0.95);
        track.echoLeft = e.Num("left", track.echoLeft, 0.01, 8);
        track.echoRight = e.Num("right", track.echoRight, 0.01, 8);
    }
    const Json& parts = n.List("parts");
    std::set<std::string> partNames;
    for (std::size_t i = 0; i < parts.size(); ++i) {
        Node p = n.Item("parts", i);
        Part part;
        part.name = p.Required("name");
        if (!partNames.insert(part.name).second)
            p.Fail("name", "\"" + part.name + "\" is in the track twice");
        const std::string instrument = p.Required("instrument");
        auto found = instruments.find(instrument);
        if (found == instruments.end())
            p.Fail("instrument", "no instrument \"" + instrument + "\" in this file");
        // A borrowed pointer: the bank's instruments own the Voice, so the bank must outlive the
        // track's use of it.
        part.voice = found->second;
        part.pattern = p.Str("pattern", part.pattern);
        // An absent pattern takes the Part's default and goes through the same test. Spaces do not
        // count as separators: "x.o." passes, "x. o." fails.
        if (part.pattern.empty() || part.pattern.find_first_not_of("xo.") != std::string::npos)
            p.Fail("pattern", "steps are 'x', 'o' or '.'");
        part.notes = Choice<NoteSource>(p, "notes", NoteSource::None,
                                        {{"none", NoteSource::None},
                                         {"root", NoteSource::Root},
                                         {"chord", NoteSource::Chord},
                                         {"arp", NoteSource::Arp},
                                         {"melody", NoteSource::Melody}});
        if (part.notes != NoteSource::None && !part.voice->pitched)
            p.Fail("notes", "instrument \"" + instrument + "\" is not pitched");
        part.octave = p.Int("octave", 0, -4, 4);
        part.length = p.Num("length", 1, 0.1, 256);
        part.gain = p.Num("gain", 1, 0, 10);
        part.pan = p.Num("pan", 0, -1, 1);
        part.echo = p.Num("echo", 0, 0, 1);
        part.humanise = p.Num("humanise", 0, 0, 1);
        track.parts.push_back(std::move(part));
    }
    if (n.Has("sections")) {
        const Json& sections = n.List("sections");
        for (std::size_t i = 0; i < sections.size(); ++i) {
            Node s = n.Item("sections", i);
            Section section;
            section.bars = s.Int("bars", 4, 1, 512);
            // This names is a JSON list that hides the set parameter of the same name. Sections
            // are read after the parts because partNames must be complete for the lookup.
            const Json& names = s.List("parts");
            for (std::size_t k = 0; k < names.size(); ++k) {
                if (!names[k].is_string() || !partNames.count(names[k].get<std::string>()))
                    s.Fail("parts[" + std::to_string(k) + "]", "not a part of this track");
                section.parts.push_back(names[k].get<std::string>());
            }
            track.sections.push_back(std::move(section));
        }
    }
    bank.tracks.push_back(std::move(track));
}

}  // namespace

// Called once per file with the same bank. On failure the bank keeps whatever was appended before
// the bad field, so the caller should give it up, as SoundStage::Run does.
Result<> ReadSoundRecipes(const std::filesystem::path& file, const std::string& shown,
                          SoundBank& bank) {
    Result<std::string> text = ReadFile(file);
    if (!text)
        return Fail(shown + ": cannot be read");
    Json doc = Json::parse(*text, nullptr, false);
    if (doc.is_discarded() || !doc.is_object())
        return Fail(shown + ": not a JSON object");
    // Starts with the names from files read earlier, so duplicates are found across files too.
    std::set<std::string> names;
    for (const Effect& e : bank.effects) names.insert(e.name);
    for (const Track& t : bank.tracks) names.insert(t.name);
    try {
        Node root{doc, "", shown};
        // Without this check a misspelt "sound" would be skipped silently and its contents would
        // be absent from the bank.
        for (auto it = doc.begin(); it != doc.end(); ++it)
            if (it.key() != "sounds" && it.key() != "instruments" && it.key() != "tracks")
                root.Fail(it.key(), "not a recipe field (sounds, instruments, tracks)");
        if (root.Has("sounds")) {
            const Json& sounds = root.List("sounds");
            for (std::size_t i = 0; i < sounds.size(); ++i)
                ReadSound(root.Item("sounds", i), bank, names);
        }
        std::map<std::string, const Voice*> instruments;
        if (root.Has("instruments")) {
            Node list = root.Child("instruments");
            for (auto it = doc["instruments"].begin(); it != doc["instruments"].end(); ++it) {
                if (!it.value().is_object())
                    list.Fail(it.key(), "not an object");
                // No rng is passed, so a range inside an instrument fails in Num.
                Node node{it.value(), "instruments." + it.key(), shown};
                // Each Voice has its own allocation, so its address stays fixed when the vector
                // grows.
                bank.instruments.push_back(std::make_unique<Voice>(ReadVoice(node)));
                instruments[it.key()] = bank.instruments.back().get();
            }
        }
        if (root.Has("tracks")) {
            const Json& tracks = root.List("tracks");
            for (std::size_t i = 0; i < tracks.size(); ++i)
                ReadTrack(root.Item("tracks", i), instruments, bank, names);
        }
    } catch (const BadRecipe& e) {
        return Fail(e.what());
    }
    return Ok();
}

}  // namespace sd::bake
