// Engine calls made from a worker: the ones that touch scene objects or services stop a
// checked build with "main thread only"; the plain-data ones a worker is meant to use run.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "platform/analytics/AnalyticsClient.h"
#include "platform/analytics/AnalyticsEvent.h"
#include "platform/analytics/HttpBackend.h"
#include "platform/anim/Animator.h"
#include "platform/audio/AudioSource.h"
#include "platform/core/GameObject.h"
#include "platform/core/SceneManager.h"
#include "platform/core/World.h"
#include "platform/haptics/Haptics.h"
#include "platform/input/Input.h"
#include "platform/input/KeyCode.h"
#include "platform/physics/ConvexHull.h"
#include "platform/physics/Physics.h"
#include "platform/physics/Rigidbody.h"
#include "platform/prefs/PrefStore.h"
#include "platform/render/Camera.h"
#include "platform/render/Mesh.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/RichText.h"
#include "platform/video/VideoPlayer.h"

namespace sd {
namespace {

struct Call {
    const char* name;
    std::function<void()> run;
};

void OnWorker(const std::function<void()>& run) {
    std::thread worker(run);
    worker.join();
}

/// A world made on the test's thread, which makes that thread the main thread, and one
/// object carrying components from several folders; services are fetched here, so each call
/// below is the one a worker makes.
class MainThreadTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The check under test is the thread's identity, so the dying copy of the test
        // starts afresh rather than as a fork of a process that has threads.
        GTEST_FLAG_SET(death_test_style, "threadsafe");
        world = std::make_unique<World>(WorldSettings{});
        world->Scenes().CreateScene("Test");
        GameObject* go = GameObject::Create("Fighter");
        body = go->AddComponent<Rigidbody>();
        animator = go->AddComponent<Animator>();
        source = go->AddComponent<AudioSource>();
        mesh = std::make_shared<Mesh>();
        haptics = &Haptics::Instance();
        analytics = &AnalyticsClient::Instance();
    }
    void TearDown() override { world.reset(); }

    std::unique_ptr<World> world;
    Rigidbody* body = nullptr;
    Animator* animator = nullptr;
    AudioSource* source = nullptr;
    std::shared_ptr<Mesh> mesh;
    Haptics* haptics = nullptr;
    AnalyticsClient* analytics = nullptr;
};

TEST_F(MainThreadTest, SceneAndServiceCallsFromAWorkerDieNamingTheRule) {
#ifdef NDEBUG
    GTEST_SKIP() << "release builds compile the main-thread check out";
#endif
    const std::vector<Call> calls = {
        {"Physics::Raycast",
         [] {
             RaycastHit hit;
             (void)Physics::Raycast({0, 1, 0}, {0, -1, 0}, hit);
         }},
        {"Rigidbody::AddForce",
         [this] {
             body->AddForce({0, 1, 0});
         }},
        {"Animator::SetFloat", [this] { animator->SetFloat("Speed", 1.0f); }},
        {"AudioSource::Stop", [this] { source->Stop(); }},
        {"VideoPlayer::All", [] { (void)VideoPlayer::All(); }},
        {"Mesh::SetPositions",
         [this] {
             mesh->SetPositions({{0, 0, 0}});
         }},
        {"Camera::main", [] { (void)Camera::main(); }},
        {"Canvas::RootCanvases", [] { (void)Canvas::RootCanvases(); }},
        {"Input::GetKey", [] { (void)Input::GetKey(KeyCode::Space); }},
        {"Haptics::LightImpact", [this] { haptics->LightImpact(); }},
        {"PrefStore::HasCurrent", [] { (void)PrefStore::HasCurrent(); }},
        {"AnalyticsClient::LogEvent", [this] { analytics->LogEvent("session_start", {}); }},
    };
    for (const Call& call : calls) {
        SCOPED_TRACE(call.name);
        EXPECT_DEATH(OnWorker(call.run), "main thread only");
    }
}

TEST_F(MainThreadTest, PlainDataCallsMeantForWorkersRunOnAWorker) {
    const std::vector<Call> calls = {
        {"BuildConvexHull",
         [] {
             ConvexHull hull =
                 BuildConvexHull({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {1, 1, 1}});
             EXPECT_TRUE(hull.valid);
         }},
        {"Mesh::SharedPositions", [this] { EXPECT_TRUE(mesh->SharedPositions() != nullptr); }},
        {"TransformBounds",
         [] {
             EXPECT_EQ(TransformBounds({{-1, -1, -1}, {1, 1, 1}}, Mat4(1.0f)).max.x, 1.0f);
         }},
        {"ParseRichText", [] { EXPECT_FALSE(ParseRichText("<b>hit</b>").empty()); }},
        {"KeyName", [] { EXPECT_EQ(KeyName(KeyCode::Space), "Space"); }},
        {"AnalyticsEvent::ToJsonLine",
         [] { EXPECT_FALSE(AnalyticsEvent{.name = "session_start"}.ToJsonLine().empty()); }},
        {"HttpBackendSettings::Validate",
         [] {
             Result<> valid = HttpBackendSettings{}.Validate();
             EXPECT_FALSE(valid);
             EXPECT_FALSE(valid.error().empty());
         }},
    };
    for (const Call& call : calls) {
        SCOPED_TRACE(call.name);
        OnWorker(call.run);
    }
}

}  // namespace
}  // namespace sd
