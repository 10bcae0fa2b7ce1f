/*
 * Turns the present state of the process into one line of JSON. SoakLine walks the root objects of
 * the loaded scenes, and Count descends from each root and adds what it meets to a shared Census.
 * Process figures come from the /proc files and the allocator, live totals from the engine's own
 * counters. Nothing is kept between calls, so growth shows only by comparing lines.
 */
#include "autoplay/SoakReport.h"

#include <malloc.h>
#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <map>
#include <string_view>

#include "autoplay/Eyes.h"
#include "platform/core/Log.h"
#include "platform/core/Scene.h"
#include "platform/core/SceneManager.h"
#include "platform/core/Time.h"
#include "platform/core/Transform.h"
#include "platform/core/World.h"
#include "platform/jobs/ThreadPool.h"
#include "platform/render/Mesh.h"
#include "platform/render/MeshFilter.h"
#include "platform/render/SkinnedMeshRenderer.h"
#include "platform/render/Texture.h"

namespace sd::autoplay {
namespace {

// One census spans all loaded scenes; finite starts true and, once false, stays false for the rest
// of the walk.
struct Census {
    long objects = 0;
    std::map<std::string, long> components;
    bool finite = true;
};

// A missing mesh passes, since it has no numbers to be wrong. Only vertex positions are tested.
bool Finite(const Mesh* mesh) {
    if (!mesh)
        return true;
    for (const Vec3& p : mesh->positions())
        if (!std::isfinite(p.x) || !std::isfinite(p.y) || !std::isfinite(p.z))
            return false;
    return true;
}

// Visits the object, then its children recursively, so a root brings in its whole subtree.
void Count(GameObject* go, Census& c) {
    ++c.objects;
    for (const auto& component : go->Components()) {
        const TypeInfo* info = Eyes::TypeOf(*component);
        // Components without a registered type share one key, so they still show up as a count.
        ++c.components[info ? info->name : std::string("(unregistered)")];
        if (auto* f = dynamic_cast<MeshFilter*>(component.get()))
            c.finite = c.finite && Finite(f->sharedMesh.get());
        else if (auto* s = dynamic_cast<SkinnedMeshRenderer*>(component.get()))
            c.finite = c.finite && Finite(s->sharedMesh.get());
    }
    for (const auto& child : go->transform()->ChildObjects()) Count(child.get(), c);
}

// A number from a "Name:   value kB" line of /proc/self/status.
long Status(std::string_view name) {
    // The colon must follow the name directly, so a longer field name that merely begins the same
    // way does not match. For "VmRSS:   5120 kB" atol skips the blanks, stops before the unit and
    // gives 5120. A field that is not found gives -1.
    std::ifstream in("/proc/self/status");
    for (std::string line; std::getline(in, line);)
        if (line.starts_with(name) && line.size() > name.size() && line[name.size()] == ':')
            return std::atol(line.c_str() + name.size() + 1);
    return -1;
}

// A name as a JSON string's contents.
std::string Escaped(std::string_view text) {
    std::string out;
    for (char c : text) {
        if (c == '"' || c == '\\')
            out += '\\';
        if (static_cast<unsigned char>(c) < 0x20)
            out += fmt::format("\\u{:04x}", static_cast<int>(c));
        else
            out.push_back(c);
    }
    return out;
}

long OpenFiles() {
    long n = 0;
    std::error_code ec;
    // The error code overloads end the count on failure instead of throwing. The descriptor the
    // iterator itself holds open is counted too, the same one extra in each report.
    for (auto it = std::filesystem::directory_iterator("/proc/self/fd", ec);
         !ec && it != std::filesystem::directory_iterator(); it.increment(ec))
        ++n;
    return n;
}

}  // namespace

std::string SoakLine(int visit, std::size_t plays) {
    Census c;
    int routines = 0;
    // The scenes' top objects by name: what outlives its level shows here first.
    std::map<std::string, long> roots;
    // Without a current world the scene counts stay zero and the process figures are still
    // reported.
    if (World* w = World::Current()) {
        routines = w->RoutineCount();
        for (Scene* s : w->Scenes().LoadedScenes())
            for (GameObject* r : s->GetRootGameObjects()) {
                Count(r, c);
                ++roots[r->name];
            }
    }
    // The maps iterate in name order, so the same set of names gives the same key order in every
    // line. The comma goes before each entry but the first.
    std::string components, rootNames;
    for (const auto& [type, n] : c.components)
        components += fmt::format("{}\"{}\":{}", components.empty() ? "" : ",", Escaped(type), n);
    for (const auto& [name, n] : roots)
        rootNames += fmt::format("{}\"{}\":{}", rootNames.empty() ? "" : ",", Escaped(name), n);
    const struct mallinfo2 heap = mallinfo2();
    return fmt::format(
        "{{\"visit\":{},\"frame\":{},\"game_s\":{:.3f},\"scene\":\"{}\",\"plays\":{},"
        "\"rss_kib\":{},\"heap_kib\":{},\"objects\":{},\"roots\":{{{}}},\"components\":{{{}}},"
        "\"routines\":{},"
        "\"meshes\":{},\"textures\":{},\"pending_jobs\":{},\"fds\":{},\"threads\":{},"
        "\"meshes_finite\":{}}}",
        visit, Time::frameCount, Time::time, Escaped(Eyes::SceneName()), plays, Status("VmRSS"),
        heap.uordblks / 1024, c.objects, rootNames, components, routines, Mesh::LiveCount(),
        Texture::LiveCount(), ThreadPool::Instance().Unfinished(), OpenFiles(), Status("Threads"),
        c.finite ? "true" : "false");
}

}  // namespace sd::autoplay
