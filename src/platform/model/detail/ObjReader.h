#pragma once
// The OBJ half of ReadModel: reads in the file's own axes (ReadModel converts afterwards).

#include <string>

#include "platform/model/ModelData.h"

namespace sd::model::detail {

// One node holding one mesh; each group, object or material change starts a primitive, and
// every `usemtl` name becomes a white material of that name. False with the reason in `error`.
bool ReadObj(const std::string& path, ModelData& out, std::string& error);

}  // namespace sd::model::detail
