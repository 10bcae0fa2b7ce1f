#pragma once
/// Object: the base of everything a scene or an asset holds. Each object has a liveness
/// handle that every Ref<T> to it shares; the handle reads empty once the object is deleted.
/// An object may be made on any thread (a worker builds a mesh and hands it over); once
/// handed over, everything else about it is main thread only.

#include <cstdint>
#include <memory>
#include <string>

namespace sd {

class TypeInfo;

/// Shared by an object and every Ref to it; `object` is cleared when the object is deleted.
struct ObjectHandle {
    class Object* object = nullptr;
};

class Object {
public:
    Object();
    virtual ~Object();
    Object(const Object&) = delete;
    Object& operator=(const Object&) = delete;

    /// The object's name (objects of a scene are found by it).
    std::string name;

    /// A number unique in this run, never reused.
    std::uint64_t GetInstanceID() const { return id_; }
    /// The liveness handle that Refs share.
    const std::shared_ptr<ObjectHandle>& Handle() const { return handle_; }
    /// True once Destroy was asked for (the object still works until the frame ends).
    bool IsDestroyRequested() const { return destroyRequested_; }

    /// The registered type of this object, or null for an unregistered type.
    virtual const TypeInfo* GetTypeInfo() const;

    /// Asks for the object to be destroyed at the end of this frame (a game object with its
    /// whole subtree; a component alone). Asking twice is harmless.
    static void Destroy(Object* object);
    /// Asks for the object to be destroyed after `seconds` of game time.
    static void Destroy(Object* object, float seconds);

private:
    friend class World;
    std::shared_ptr<ObjectHandle> handle_;
    std::uint64_t id_;
    bool destroyRequested_ = false;
};

}  // namespace sd
