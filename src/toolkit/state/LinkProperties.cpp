/*
 * Holds one table of link properties, keyed by the type that registered them. Find searches from
 * the given type up through its bases, so a derived type's property hides a base's property of the
 * same name.
 */
#include "toolkit/state/LinkProperties.h"

#include <unordered_map>

#include "platform/core/TypeRegistry.h"

namespace sd::toolkit {
namespace {
std::unordered_map<std::type_index, std::vector<LinkProperty>>& Table() {
    static std::unordered_map<std::type_index, std::vector<LinkProperty>> table;
    return table;
}
}  // namespace

void LinkProperties::Insert(std::type_index owner, LinkProperty property) {
    auto& list = Table()[owner];
    for (const LinkProperty& p : list)
        if (p.name == property.name)
            return;  // registered again by a second world in one run
    list.push_back(std::move(property));
}

// The result points into the owner's list; a later Insert for that same type may move the list and
// leave the pointer invalid.
const LinkProperty* LinkProperties::Find(const TypeInfo* type, std::string_view name) {
    for (const TypeInfo* t = type; t; t = t->base) {
        auto it = Table().find(t->type);
        if (it == Table().end())
            continue;
        for (const LinkProperty& p : it->second)
            if (p.name == name)
                return &p;
    }
    return nullptr;
}

}  // namespace sd::toolkit
