/*
 * A full list drops its front entry before the push, so the order stays oldest first.
 */
#include "services/ad_requests.h"

void AdRequests::record(AdRequest request) {
    auto& recent = s_recent.get();
    if (recent.size() >= 64) recent.erase(recent.begin());
    recent.push_back(request);
}
