#pragma once
/// MeshRenderer: draws the mesh of the MeshFilter on its object with the object's transform.
/// Main thread only.

#include "platform/render/Renderer.h"

namespace sd {

class MeshRenderer : public Renderer {};

}  // namespace sd
