/*
 * Ties an object's liveness handle to its lifetime, set at construction and cleared at
 * destruction, and passes destroy requests to the current World.
 */
#include "platform/core/Object.h"

#include <atomic>

#include "platform/core/Assert.h"
#include "platform/core/TypeRegistry.h"
#include "platform/core/World.h"

namespace sd {
namespace {
// Meshes and materials are made on workers too; ids stay unique across threads.
std::atomic<std::uint64_t> gNextId{0};
}  // namespace

Object::Object()
    : handle_(std::make_shared<ObjectHandle>()),
      id_(gNextId.fetch_add(1, std::memory_order_relaxed) + 1) {
    handle_->object = this;
}

Object::~Object() {
    // Refs may outlive the object, but they share this handle and read null from here on.
    handle_->object = nullptr;
}

const TypeInfo* Object::GetTypeInfo() const {
    return TypeRegistry::Get().Find(std::type_index(typeid(*this)));
}

void Object::Destroy(Object* object) {
    Destroy(object, 0.0f);
}

void Object::Destroy(Object* object, float seconds) {
    SD_ASSERT_MAIN_THREAD();
    if (!object)
        return;
    // Without a current World the request is dropped.
    if (World* w = World::Current())
        w->RequestDestroy(object, seconds);
}

}  // namespace sd
