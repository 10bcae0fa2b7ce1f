#include "app/Application.h"

#if defined(__SANITIZE_ADDRESS__)
// A window makes SDL talk to the session bus, and libdbus keeps what it allocated for that
// until the process ends: not a leak of ours, and without this every windowed ASan run
// would exit 1.
extern "C" const char* __lsan_default_suppressions() {
    return "leak:libdbus-1.so\n";
}
#endif

int main(int argc, char** argv) {
    int exitCode = 0;
    auto options = sd::app::ParseOptions(argc, argv, exitCode);
    if (!options)
        return exitCode;
    sd::app::Application app(std::move(*options));
    return app.Run();
}
