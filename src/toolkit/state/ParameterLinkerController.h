#pragma once
/// ParameterLinkerController: live links that copy a value from one component to another every
/// frame (a timer's seconds onto a sign's label, a lever's state into a receiver's lock). Each
/// end is an object path from this object (or from a custom entry point), a component type name
/// and a member path ("OnSenderFocused.Locked"), or a parameter of an animator. Ends are
/// resolved once, before the first frame and again whenever this object or one above it
/// moves to a new parent; the copy each frame looks up no names. Main thread only.

#include <cstdint>
#include <string>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/LinkValue.h"
#include "platform/core/Ref.h"

namespace sd {
class Animator;
struct FieldInfo;
}  // namespace sd

namespace sd::toolkit {

struct LinkProperty;

enum class EntryPointMode { ThisTransform = 0, CustomEntryPoint = 1 };
enum class AnimatorParameterType { None = 0, Boolean = 1, Integer = 2, Float = 3 };

/// One resolved end of a link: whose value it is and how to reach it.
struct LinkEnd {
    /// The component the path starts at; the member lives inside it (or inside an object
    /// reached from it, which `owner` then names).
    Ref<Object> source;
    Ref<Object> owner;
    /// A field: its address inside `owner`. A property: read and written on `owner`.
    void* fieldAddress = nullptr;
    const FieldInfo* field = nullptr;
    const LinkProperty* property = nullptr;
    Ref<Animator> animator;
    AnimatorParameterType animatorType = AnimatorParameterType::None;
    LinkKind kind = LinkKind::None;
    std::type_index enumType{typeid(void)};
    bool Ready() const;
};

struct ParameterLink {
    std::string name;
    std::string SourceObjectPath;
    std::string SourceComponentType;
    std::string SourceParameterName;
    EntryPointMode SourceEntryPoint = EntryPointMode::ThisTransform;
    AnimatorParameterType SourceAnimatorParameterType = AnimatorParameterType::None;
    std::string TargetObjectPath;
    std::string TargetComponentType;
    std::string TargetParameterName;
    EntryPointMode TargetEntryPoint = EntryPointMode::ThisTransform;
    AnimatorParameterType TargetAnimatorParameterType = AnimatorParameterType::None;

    static constexpr const char* FloatToStringFormat = "0.00";

    // Resolved at initialisation; not scene data.
    LinkEnd source;
    LinkEnd target;
    bool idle = true;
    LinkValue read;
    LinkValue written;
};

class ParameterLinkerController : public Behaviour {
public:
    Ref<Component> CustomEntryComponent;
    std::string CustomEntryParameter;
    Ref<Transform> customEntryPoint;
    std::vector<ParameterLink> Links;

    void Start() override;
    void Update() override;
    void OnParentChanged() override;

    /// Resolves every link again (the engine does this when the parents change).
    void InitializeLinks();
    /// Copies every ready link once (Update does this every frame).
    void CopyLinks();
    /// How many links are resolved and copying.
    int ReadyLinks() const;

private:
    void ResolveEntryPoint();
    void InitializeLink(ParameterLink& link);
    bool ResolveEnd(ParameterLink& link, bool isSource, LinkEnd& end);
    void Idle(ParameterLink& link, const std::string& why);

    bool initialized_ = false;
};

/// The object at `path` from `from`: empty is `from` itself, a leading "/" looks the rest up
/// from the scene's objects by name, ".." steps to the parent, any other piece to the child of
/// that name; a missing step gives null.
Transform* FindByLinkPath(Transform* from, std::string_view path);

}  // namespace sd::toolkit
