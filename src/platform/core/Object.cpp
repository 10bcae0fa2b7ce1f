#include "platform/core/Object.h"

#include "platform/core/TypeRegistry.h"
#include "platform/core/World.h"

namespace sd {
namespace {
std::uint64_t gNextId = 0;
}

Object::Object() : handle_(std::make_shared<ObjectHandle>()), id_(++gNextId) {
    handle_->object = this;
}

Object::~Object() {
    handle_->object = nullptr;
}

const TypeInfo* Object::GetTypeInfo() const {
    return TypeRegistry::Get().Find(std::type_index(typeid(*this)));
}

void Object::Destroy(Object* object) {
    Destroy(object, 0.0f);
}

void Object::Destroy(Object* object, float seconds) {
    if (!object)
        return;
    if (World* w = World::Current())
        w->RequestDestroy(object, seconds);
}

}  // namespace sd
