// An input script: JSON lines read and checked before the first frame of a run.

#include "app/InputScript.h"
#include "fuzz/FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const sd::app::InputScriptRead read =
        sd::app::ReadInputScript(sd::fuzz::Text(data, size), "fuzz.jsonl");
    // Either steps or the one line that says what is wrong, never both.
    if (!read.error.empty() && !read.steps.empty())
        __builtin_trap();
    return 0;
}
