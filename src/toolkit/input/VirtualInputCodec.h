#pragma once
/// How scenes read and the registry copies a VirtualInputRef field: the JSON object fills the
/// field's own record; a copy gets a new record with the original's values, so two copied
/// controllers never write one shared input by accident. Included where fields are registered.

#include "platform/core/TypeBuilder.h"
#include "toolkit/input/VirtualInputComponent.h"

namespace sd {

template <>
struct CodecOps<toolkit::VirtualInputRef> {
    static bool Read(const Json& j, toolkit::VirtualInputRef& v, LoadContext& ctx) {
        return CodecOps<toolkit::VirtualInputComponent>::Read(j, *v, ctx);
    }
    static void Copy(toolkit::VirtualInputRef& d, const toolkit::VirtualInputRef& s,
                     const CopyContext& ctx) {
        d.Renew();
        CodecOps<toolkit::VirtualInputComponent>::Copy(*d, *s, ctx);
    }
};

}  // namespace sd
