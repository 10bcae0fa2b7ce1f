#pragma once
/// ModelInstance: places a model in a scene from data; on Awake it builds the model's hierarchy
/// (InstantiateModel) under its own object. Main thread only.
///
///     {"type": "ModelInstance", "fields": {"model": "models/crate.glb"}}

#include <memory>

#include "platform/core/Component.h"
#include "platform/render/Model.h"

namespace sd {

class ModelInstance : public Component {
public:
    /// The model (shared with every other user of the asset); null builds nothing.
    std::shared_ptr<Model> model;
    /// Set once the hierarchy is built. It is copied with the object, so a copy of a built
    /// instance keeps its copied hierarchy instead of building a second one.
    bool built = false;
    /// The built hierarchy's root (null until built, and in copies).
    GameObject* root() const { return root_; }

    void Awake() override;

private:
    GameObject* root_ = nullptr;
};

}  // namespace sd
