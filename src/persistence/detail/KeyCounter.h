#pragma once
/// The save record's key counter, SData::Count, reached without including SData.h (which
/// itself needs the field kinds). Main thread only.

#include <string>

namespace sd::persistence::detail {

/// The decimal text of SData::Count: the key the next counted member takes.
std::string CurrentKeyText();
/// Moves SData::Count on by one.
void AdvanceKey();

}  // namespace sd::persistence::detail
