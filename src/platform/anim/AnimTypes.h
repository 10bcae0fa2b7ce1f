#pragma once
/// Registers the animation types (Animator, SpringBone, StateBehaviour, the clip and
/// controller assets and their file loaders) with the type registry. Main thread, at start-up.

namespace sd {

void RegisterAnimTypes();

}  // namespace sd
