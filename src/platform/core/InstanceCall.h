#pragma once
/// Calls bound in data to whatever instance of a registered type is live when the event
/// fires, rather than to an object of the same file (a hub panel reaching the main scene's
/// bootstrap component):
///
///     "OnMusicChange": [{"instanceOf": "MainScript", "method": "SetMusicActive"}]
///
/// The type publishes its instance with TypeBuilder::LiveInstance. The target is looked up
/// on every call; while none is live the call is skipped, with one warning per binding.
/// Main thread only.

#include <vector>

#include "platform/core/TypeRegistry.h"

namespace sd::codec {

/// Reads one {"instanceOf": type, "method": name[, "arg": value]} call into `out`; false
/// (after ctx.Error) when the type, its live instance or the method is unknown.
bool ReadInstanceCall(const Json& call, std::vector<BoundCall>& out, LoadContext& ctx);

}  // namespace sd::codec
