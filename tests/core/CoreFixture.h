/*
 * Gives each test a fresh World with one scene, and turns component callbacks into strings that a
 * test can compare as a list. Recorder appends to the static list behind Calls(); CoreTest empties
 * it before creating the scene, and tests usually empty it again after their own setup, so that
 * just the step under test is left. RegisterTestTypes makes the fields and methods of Recorder and
 * Holder known by name to the TypeRegistry. TempContent stands apart from the world and manages
 * files on disk.
 */
#pragma once
// A headless world with a fixed frame time, the core types registered, and a few recording
// components, for the core tests.

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/core/Assets.h"
#include "platform/core/CoreTypes.h"
#include "platform/core/GameObject.h"
#include "platform/core/Scene.h"
#include "platform/core/SceneManager.h"
#include "platform/core/Time.h"
#include "platform/core/TypeBuilder.h"
#include "platform/core/World.h"

namespace sd::test {

/// Every moment call, as "name:Moment".
inline std::vector<std::string>& Calls() {
    // A static local in an inline function is one object for the whole program, so all test files
    // share this list, and it keeps its entries from one test to the next until someone clears it.
    static std::vector<std::string> calls;
    return calls;
}

class Recorder : public Behaviour {
public:
    void Awake() override { Note("Awake"); }
    void OnEnable() override { Note("OnEnable"); }
    void Start() override { Note("Start"); }
    void Update() override { Note("Update"); }
    void FixedUpdate() override { Note("FixedUpdate"); }
    void LateUpdate() override { Note("LateUpdate"); }
    void OnDisable() override { Note("OnDisable"); }
    void OnDestroy() override { Note("OnDestroy"); }
    // Reads the object's name at the time of the call, so the component must already be attached.
    // Two Recorders on one object log identical entries.
    void Note(const char* what) { Calls().push_back(gameObject()->name + ":" + what); }
    int number = 0;
    Ref<GameObject> other;
};

// The values have a gap: Strike is the third name but holds 4, so a position in the list cannot
// stand in for the value.
enum class HolderMode { Idle = 0, Guard = 1, Strike = 4 };
enum class HolderFlags { None = 0, Left = 1, Right = 2, Both = 3, Up = 8 };

class Holder : public Behaviour {
public:
    HolderMode mode = HolderMode::Idle;
    HolderFlags flags = HolderFlags::None;
    bool armed = false;
    // The non-zero defaults let a field that was never written be told apart from one set to zero.
    int count = 2;
    unsigned char small = 7;
    Vec4 tint{1.0f};
    Quat turn = math::Identity;
    void SetMode(HolderMode m) { mode = m; }
    void SetArmed(bool a) { armed = a; }
    Ref<Transform> target;
    std::vector<Ref<GameObject>> list;
    float speed = 1.0f;
    std::string label;
    Vec3 offset{0.0f};
    Event<> onHit;
    int hits = 0;
    void Hit() { ++hits; }
    void AddHits(int n) { hits += n; }
    // The cast drops the fraction towards zero: n = 3 with scale 0.5 gives 1.5 and adds 1, and n =
    // -3 adds -1.
    void AddScaled(int n, float scale) { hits += static_cast<int>(static_cast<float>(n) * scale); }
};

// Runs from the constructor of each CoreTest, so within one process the same names are added again
// for every such test.
inline void RegisterTestTypes() {
    RegisterCoreTypes();
    auto& r = TypeRegistry::Get();
    r.Add<Recorder, Behaviour>("Recorder")
        .Field("number", &Recorder::number)
        .Field("other", &Recorder::other);
    r.Add<Holder, Behaviour>("Holder")
        .Field("target", &Holder::target)
        .Field("list", &Holder::list)
        .Field("speed", &Holder::speed)
        .Field("label", &Holder::label)
        .Field("offset", &Holder::offset)
        .Field("onHit", &Holder::onHit)
        .Field("mode", &Holder::mode)
        .Field("flags", &Holder::flags)
        .Field("armed", &Holder::armed)
        .Field("count", &Holder::count)
        .Field("small", &Holder::small)
        .Field("tint", &Holder::tint)
        .Field("turn", &Holder::turn)
        .Method("Hit", &Holder::Hit)
        .Method("AddHits", &Holder::AddHits)
        .Method("AddScaled", &Holder::AddScaled)
        .Method("SetMode", &Holder::SetMode)
        .Method("SetArmed", &Holder::SetArmed);
    r.AddEnum<HolderMode>("HolderMode", {{"Idle", 0}, {"Guard", 1}, {"Strike", 4}});
    // Both has no name of its own here; its value 3 is the bits of Left (1) and Right (2)
    // together.
    r.AddFlags<HolderFlags>("HolderFlags", {{"None", 0}, {"Left", 1}, {"Right", 2}, {"Up", 8}});
}

class CoreTest : public ::testing::Test {
protected:
    // Frame time and physics step are equal, so a plain Step() on a fresh world runs exactly one
    // FixedUpdate.
    CoreTest() : world(WorldSettings{.fixedFrameTime = 0.02f, .fixedDeltaTime = 0.02f}) {
        RegisterTestTypes();
        Calls().clear();
        scene = world.Scenes().CreateScene("Test");
    }
    World world;
    // Borrowed from the world; not to be used once a test has unloaded its scenes.
    Scene* scene = nullptr;
};

/// A temporary content folder that lives for one test.
class TempContent {
public:
    TempContent() {
        // The process id keeps test processes that run side by side apart, and the counter
        // separates folders within one process.
        dir = std::filesystem::temp_directory_path() /
              ("sd-content-" + std::to_string(::getpid()) + "-" + std::to_string(counter()++));
        std::filesystem::create_directories(dir / "scenes");
    }
    ~TempContent() {
        // With an error_code, remove_all reports a file system failure here instead of throwing
        // out of the destructor, which would end the process.
        std::error_code ec;
        std::filesystem::remove_all(dir, ec);
    }
    // Replaces a file that already exists. rel must be a relative path, since joining an absolute
    // one would discard dir.
    void Write(const std::string& rel, const std::string& text) {
        // An ofstream does not create missing folders, so they have to exist before the file is
        // opened.
        std::filesystem::create_directories((dir / rel).parent_path());
        // The temporary stream closes at the end of this statement, so the text can be read back
        // as soon as Write returns.
        std::ofstream(dir / rel) << text;
    }
    std::filesystem::path dir;

private:
    static int& counter() {
        static int c = 0;
        return c;
    }
};

}  // namespace sd::test
