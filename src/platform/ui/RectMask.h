#pragma once
/// RectMask: clips everything below its object to its rectangle, for drawing and for pointer
/// hits (a scroll view's viewport). Clips are screen-aligned: a rotated mask clips to its
/// bounding box. Main thread only.

#include "platform/core/Component.h"

namespace sd {

class RectMask : public Behaviour {};

}  // namespace sd
