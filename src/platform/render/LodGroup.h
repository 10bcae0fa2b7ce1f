#pragma once
/// LodGroup: shows one level of detail of an object at a time, chosen by how tall the object
/// looks in the main camera: level i while its share of the screen height is at least that
/// level's transition height (levels from the most detailed down); below the last, none.
/// With no camera level 0 shows. Renderers destroyed since are skipped. Main thread only.
///
///     group->SetLevels({{.screenRelativeTransitionHeight = 0.5f, .renderers = {lod0}},
///                       {.screenRelativeTransitionHeight = 0.1f, .renderers = {lod1}}});

#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Ref.h"
#include "platform/render/Renderer.h"

namespace sd {

/// One level: the renderers it shows and the screen share (0..1) down to which it shows.
struct LodLevel {
    float screenRelativeTransitionHeight = 0.0f;
    std::vector<Ref<Renderer>> renderers;
};

class LodGroup : public Behaviour {
public:
    /// The levels, most detailed first.
    std::vector<LodLevel> levels;
    /// Height of the object, local metres (scaled by the object's largest world scale).
    float size = 1.0f;

    /// Replaces the levels; the choice is made again at once.
    void SetLevels(std::vector<LodLevel> newLevels);
    /// The level shown now; -1 for none.
    int currentLevel() const { return current_; }
    /// The level `Camera::main()` would see now; -1 for none.
    int ChooseLevel() const;

    void OnEnable() override;
    void OnDisable() override;
    void LateUpdate() override;

private:
    void Show(int level);
    int current_ = -2;  // nothing applied yet
};

}  // namespace sd
