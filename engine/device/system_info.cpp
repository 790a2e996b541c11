#include "engine/device/system_info.h"

#include "engine/core/statics.h"

namespace engine {

namespace {
// Given by the host at start-up (on the desktop, from the deployment settings).
Static<std::string> s_deviceId{};
Static<std::string> s_deviceModel{};
}  // namespace

const std::string& SystemInfo::deviceUniqueIdentifier() { return s_deviceId; }
void SystemInfo::setDeviceUniqueIdentifier(std::string id) { s_deviceId = std::move(id); }
const std::string& SystemInfo::deviceModel() { return s_deviceModel; }
void SystemInfo::setDeviceModel(std::string model) { s_deviceModel = std::move(model); }

}  // namespace engine
