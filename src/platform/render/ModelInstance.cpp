/*
 * Guards InstantiateModel so that a second Awake adds no second hierarchy.
 */
#include "platform/render/ModelInstance.h"

namespace sd {

void ModelInstance::Awake() {
    if (built || !model)
        return;
    root_ = InstantiateModel(*model, transform());
    built = true;
}

}  // namespace sd
