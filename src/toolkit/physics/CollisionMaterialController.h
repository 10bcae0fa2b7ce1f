#pragma once
/// CollisionMaterialController: runs the event list registered for the physics material an
/// object touches (a ball that sounds different on ice, rubber and wood). Bind `UpdateMaterial`
/// to a contact source's enter events. Main thread only.

#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Event.h"
#include "toolkit/physics/CollisionData.h"

namespace sd::toolkit {

/// What to do on touching a material of one name.
struct MaterialEvent {
    std::string name;
    Event<> OnCollide;
};

class CollisionMaterialController : public Behaviour {
public:
    /// The material last touched.
    std::string material;
    /// Run the events at every contact, not only when the material changes.
    bool InvokeEveryCollision = false;
    std::vector<MaterialEvent> MaterialEvents;
    /// What a collider's own material copy adds to its asset's name.
    static constexpr std::string_view instanceSuffix = " (Instance)";

    const std::string& Material() const { return material; }
    /// Runs the events registered for `name` (unless it is the current one and
    /// `InvokeEveryCollision` is off) and makes it the current one.
    void SetMaterial(const std::string& name);
    /// Takes the material of the contact's collider.
    void UpdateMaterial(const CollisionData& data);

    void Awake() override;

private:
    std::unordered_map<std::string, std::size_t> eventMap_;  // name -> index in MaterialEvents
};

}  // namespace sd::toolkit
