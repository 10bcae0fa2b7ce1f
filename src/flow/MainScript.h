#pragma once
/// MainScript: the bootstrap component of the main scene, which stays loaded for the whole
/// run. It holds the run's shared settings and starts the scene flow. Main thread only.

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/core/Event.h"
#include "platform/core/GameObject.h"
#include "platform/core/Ref.h"

namespace sd {
class AudioMixer;
class Canvas;
class Material;
class Template;
}  // namespace sd

namespace sd::flow {

class MainScript : public Behaviour {
public:
    MainScript();
    /// The live bootstrap component, or empty.
    static inline Ref<MainScript> Instance;

    /// The item catalogues (weapons, colours, bodies), data assets of the meta-game's types;
    /// the game reads them typed through its catalogue views, never from here.
    std::shared_ptr<Object> Weapons;
    std::shared_ptr<Object> Colors;
    std::shared_ptr<Object> Bodies;
    /// The level at which play resumes after the last numbered level.
    std::int32_t FirstInLvlLoop = 11;
    /// The body material of a fighter that wears no colour.
    std::shared_ptr<Material> TutorBodyMaterial;
    /// Strength of the push given to cut-off body parts.
    float forceOnCut = 2.0f;
    /// The bot templates levels draw from.
    std::vector<std::shared_ptr<Template>> BotsPrefabs;
    /// The audio mixer with the "Music" and "Other" channels.
    std::shared_ptr<AudioMixer> Mixer;
    /// The main user-interface canvas (a dragged hub item flies on it).
    Ref<Canvas> MainCanvas;
    /// Scenes of the build list that are not numbered levels (the loop rule needs it).
    std::int32_t ExtraLevelsCount = 1;

    /// Targets of the settings panel's change events: store the setting and apply it.
    void SetMusicActive(bool on);
    void SetOtherSoundActive(bool on);
    void SetAllSoundActive(bool on);
    /// Stores the vibration setting and switches every haptic pulse on or off.
    void SetVibroActive(bool on);

    /// Starts the analytics services and the scene flow.
    void Awake() override;
    /// Applies the saved sound and vibration settings on the mixer's designed levels.
    void Start() override;
};

}  // namespace sd::flow
