#include <iostream>

#include "app/headless.h"
#include "app/options.h"

int main(int argc, char** argv) {
    app::ParseResult parsed = app::parseCommandLine(argc, argv);
    switch (parsed.status) {
        case app::ParseResult::Status::Help:
            std::cout << parsed.message;
            return app::kExitOk;
        case app::ParseResult::Status::UsageError:
            std::cerr << "vantoro: " << parsed.message << "\nRun 'vantoro --help' for the options.\n";
            return app::kExitUsage;
        case app::ParseResult::Status::Run:
            break;
    }
    if (!parsed.options.headless)
        std::cerr << "vantoro: the windowed player is not built yet; running headless.\n";
    return app::runHeadless(parsed.options, std::cout, std::cerr);
}
