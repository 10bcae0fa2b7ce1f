#pragma once
// The OBJ half of ReadModel: reads in the file's own axes (ReadModel converts afterwards).

#include <string>

#include "platform/core/Result.h"
#include "platform/model/ModelData.h"

namespace sd::model::detail {

// One node holding one mesh; each group, object or material change starts a primitive, and
// every `usemtl` name becomes a white material of that name. Fails with the reason.
Result<ModelData> ReadObj(const std::string& path);

}  // namespace sd::model::detail
