#pragma once
// What is drawn: every active and enabled renderer, camera, light and particle system, kept
// by their OnEnable / OnDisable. OnDisable always runs before a component is deleted, so
// the lists never hold a dead pointer. Renderers are listed by kind, so gathering a frame
// never asks a renderer what it is. Main thread only; render layer only.

#include <algorithm>
#include <vector>

namespace sd {
class Renderer;
class SkinnedMeshRenderer;
class LineRenderer;
class TrailRenderer;
class Camera;
class Light;
class ParticleSystem;
}  // namespace sd

namespace sd::detail {

struct RenderLists {
    /// Renderers that draw the mesh of their object's MeshFilter.
    std::vector<Renderer*> meshRenderers;
    std::vector<SkinnedMeshRenderer*> skinnedRenderers;
    std::vector<LineRenderer*> lineRenderers;
    std::vector<TrailRenderer*> trailRenderers;
    std::vector<Camera*> cameras;
    std::vector<Light*> lights;
    std::vector<ParticleSystem*> particles;

    static RenderLists& Get() {
        static RenderLists lists;
        return lists;
    }
    template <typename T>
    static void Add(std::vector<T*>& v, T* x) {
        if (std::find(v.begin(), v.end(), x) == v.end())
            v.push_back(x);
    }
    template <typename T>
    static void Remove(std::vector<T*>& v, T* x) {
        std::erase(v, x);
    }
};

}  // namespace sd::detail
