#include "kits/ads/network_b.h"

#include "engine/core/statics.h"

namespace kits::ads {

namespace {
engine::Static<std::string> s_gameId{};
engine::Static<int> s_calls{0};
}  // namespace

void AdNetworkB::Initialize(std::string_view gameId) {
    s_gameId = std::string(gameId);
    s_calls = s_calls + 1;
}

bool AdNetworkB::isInitialized() { return s_calls > 0; }
const std::string& AdNetworkB::gameId() { return s_gameId; }
int AdNetworkB::initializeCalls() { return s_calls; }

}  // namespace kits::ads
