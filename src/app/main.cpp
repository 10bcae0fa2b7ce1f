#include "app/Application.h"

int main(int argc, char** argv) {
    int exitCode = 0;
    auto options = sd::app::ParseOptions(argc, argv, exitCode);
    if (!options)
        return exitCode;
    sd::app::Application app(std::move(*options));
    return app.Run();
}
