#pragma once
// `vantoro config check FILE` and `vantoro config show`: what a remote
// configuration would do to the live settings, before it ships. Neither starts
// the game or touches the data folder.

#include <iosfwd>
#include <map>
#include <string>
#include <vector>

#include "engine/core/log.h"
#include "services/remote_config_reader.h"

namespace app {

/// Exit codes of `vantoro config check`.
inline constexpr int kCheckCompletes = 0;
inline constexpr int kCheckStops = 1;
inline constexpr int kCheckUnreadable = 2;

struct ConfigCheck {
    RemoteConfigReader::Report report;
    /// Values a live-ops person most likely did not mean, one sentence each,
    /// starting with the key they are about.
    std::vector<std::string> warnings;
    /// The log lines the walk writes.
    std::vector<engine::LogLine> log;
};

/// Runs the walk on `values` (keys they lack read `defaults`, then empty),
/// starting from the live settings as they are (a fresh process has the
/// compiled-in ones). Persistent writes go to a store of its own, dropped after.
ConfigCheck checkRemoteValues(const std::map<std::string, std::string>& values,
                              const std::map<std::string, std::string>& defaults = {});

/// The warnings for `values` alone, in key order of the walk up to row
/// `lastRowRead` (a walk that stops reads no further), then the house-ad
/// images (only when every row is read: a stopped walk builds none), then
/// keys the game never reads. A finding that repeats in a list is one warning
/// with its count; values are cut in what it says.
std::vector<std::string> remoteValueWarnings(const std::map<std::string, std::string>& values, int lastRowRead = 30);

/// `vantoro config ARGS…` (the words after "config"); returns the exit code.
int runConfigCommand(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

}  // namespace app
