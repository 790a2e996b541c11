#pragma once
// The backend's dependency check: asynchronous, answers a status.

#include <optional>
#include <string_view>

#include "kits/backend/task.h"

namespace kits::backend {

enum class DependencyStatus {
    Available,
    UnavailableDisabled,
    UnavailableInvalid,
    UnavailableMissingDependencies,
    UnavailablePermission,
    UnavailableUpdating,
    UnavailableUpdateRequired,
    UnavailableOther,
};

/// "Available", "MissingDependencies", … (the status without its "Unavailable").
std::string_view statusName(DependencyStatus status);
/// The status of a name as statusName gives it; nullopt for anything else.
std::optional<DependencyStatus> parseStatus(std::string_view name);

class App {
public:
    /// Checks on a worker thread; the result is the setup's forced status, else Available.
    static Task<DependencyStatus> CheckAndFixDependenciesAsync();
    /// The default backend instance; created on first use, any thread.
    static App& DefaultInstance();
    /// How many times the check ran in this process.
    static int checksStarted();
};

}  // namespace kits::backend
