#pragma once
/// Eyes: what the scripted player may know of the game, which is what a player sees on the
/// screen: the scene, the active objects with their names, UI rectangles and texts, where
/// things stand on the screen, and the game's own log lines. Game types are known only by the
/// names and members they register with the type registry, never by their headers, so the
/// player is built and tested apart from the screens it plays. It writes no field and calls
/// no game operation.
///
///     if (GameObject* play = eyes.FindActive("PlayBtn"))
///     hands.Tap(eyes.ScreenRect(play)->center(), 3); for (Component* c :
///     eyes.FindAll("CharacterScript"))
///         if (const int* health = Eyes::Field<int>(*c, "Health")) ...
///
/// Searches walk the loaded scenes: a slice calls them when it decides, not every frame.
/// Main thread only.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/GameObject.h"
#include "platform/core/TypeRegistry.h"
#include "platform/core/detail/TypeCodecs.h"
#include "platform/math/Math.h"
#include "platform/ui/DrawList.h"

namespace sd::autoplay {

class Eyes {
public:
    /// The active scene's name ("HUB", "Level_7", "CutTest"); empty when none.
    static std::string SceneName();
    /// The first active object of that name or path ("WeaponTile1/BuyBtn"), in hierarchy
    /// order over the loaded scenes.
    static GameObject* FindActive(std::string_view path);
    /// The object's UI rectangle on the screen, input pixels; nothing without a RectTransform.
    static std::optional<UiRect> ScreenRect(GameObject* go);
    /// The text shown by the object's Text, or by the first active Text under it.
    static std::string TextOf(GameObject* go);
    /// The component's registered type; null when it registered none.
    static const TypeInfo* TypeOf(const Component& c);
    /// True when the component's registered type is `typeName` or derives from it.
    static bool IsA(const Component& c, std::string_view typeName);
    /// Every enabled component of that registered type (or a type derived from it) on an
    /// active object, under `root` or in every loaded scene, in hierarchy order.
    static std::vector<Component*> FindAll(std::string_view typeName, GameObject* root = nullptr);
    /// A world point on the screen, input pixels; nothing without a camera or behind it.
    static std::optional<Vec2> ToScreen(Vec3 world);

    /// A registered field's value when the field exists and holds an M; null otherwise.
    template <typename M>
    static const M* Field(const Component& c, std::string_view name) {
        const TypeInfo* info = TypeOf(c);
        auto* object = const_cast<Component*>(&c);
        for (const TypeInfo* level = info; level; level = level->base) {
            for (const FieldInfo& f : level->fields) {
                if (f.name != name)
                    continue;
                if (f.codec != TypedCodec<M>::Instance() || !level->fromObject)
                    return nullptr;
                void* at = level->fromObject(object);
                return at ? static_cast<const M*>(f.address(at)) : nullptr;
            }
        }
        return nullptr;
    }

    /// The game's log lines (info and above, main thread) written since the frame before
    /// last's player tick: what happened in the last frame.
    const std::vector<std::string>& Lines() const { return lines_; }

private:
    friend class ScriptedPlayer;
    std::vector<std::string> lines_;
};

}  // namespace sd::autoplay
