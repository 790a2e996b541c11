/*
 * Chooses what the process does from its arguments: the config tool, help, a usage error, or a
 * game in a window or headless, and returns that branch's exit code.
 */
#include <iostream>

#include <string>
#include <vector>

#include "app/config_check.h"
#include "app/headless.h"
#include "app/options.h"
#include "app/window_player.h"

int main(int argc, char** argv) {
    // Tested before parseCommandLine, and only as the first word; with nothing after it, the
    // command gets an empty list.
    if (argc > 1 && std::string(argv[1]) == "config")
        return app::runConfigCommand(std::vector<std::string>(argv + 2, argv + argc), std::cout, std::cerr);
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
    if (!parsed.options.headless) return app::runWindow(parsed.options, std::cout, std::cerr);
    return app::runHeadless(parsed.options, std::cout, std::cerr);
}
