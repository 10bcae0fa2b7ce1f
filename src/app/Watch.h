#pragma once
/// Watch: `--watch "PATH:Component.member[.member]"` logs a value of a live scene as it
/// changes, for demo runs and bug reports. PATH starts at a scene root ("Drone/RigMount/Rig");
/// the object found is followed from then on, wherever it moves. After each frame a watch
/// writes `watch frame=<n> <text> = <value>` when the value's text differs from the last line:
/// reals with three decimals, vectors "(x, y, z)", rotations as Euler degrees, quoted text,
/// enumeration names, object paths, `none` (nothing there yet, or no such member) and
/// `destroyed`. Main thread only.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/Ref.h"

namespace sd {
class GameObject;
}

namespace sd::app {

/// One parsed `--watch` text.
struct WatchItem {
    std::string text;  // as given, for the log line
    std::string path;
    std::string component;
    std::vector<std::string> members;
};

/// Parses "PATH:Component.member[.member]"; nothing, with `error` set, when it does not fit.
std::optional<WatchItem> ParseWatch(std::string_view text, std::string& error);

class Watcher {
public:
    explicit Watcher(std::vector<WatchItem> items);
    /// Resolves what is not found yet and logs every value whose text changed.
    void AfterFrame();
    /// The text a watch shows now (for tests).
    std::string Current(std::size_t index);

private:
    struct Entry {
        WatchItem item;
        Ref<GameObject> object;
        bool found = false;
        bool logged = false;
        std::string last;
    };
    std::string Read(Entry& e);
    std::vector<Entry> entries_;
};

}  // namespace sd::app
