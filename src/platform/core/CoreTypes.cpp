#include "platform/core/CoreTypes.h"

#include "platform/core/Assets.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/core/Template.h"
#include "platform/core/TypeBuilder.h"

namespace sd {

void RegisterCoreTypes() {
    auto& r = TypeRegistry::Get();
    r.Add<GameObject>("GameObject").Method("SetActive", &GameObject::SetActive);
    r.Add<Component>("Component");
    r.Add<Transform, Component>("Transform");
    r.Add<Behaviour, Component>("Behaviour").Method("SetEnabled", &Behaviour::SetEnabled);
    r.Add<Template>("Template");
    Assets::RegisterLoader<Template>(
        [](const std::filesystem::path& file, std::string_view path) -> std::shared_ptr<Object> {
            std::string text;
            if (!Assets::ReadText(file, text)) {
                log::Error("Template '{}' could not be read", path);
                return nullptr;
            }
            auto t = std::make_shared<Template>();
            t->data = Json::parse(text, nullptr, false);
            if (t->data.is_discarded()) {
                log::Error("{}: not valid JSON", path);
                return nullptr;
            }
            t->path = std::string(path);
            return t;
        });
}

}  // namespace sd
