#pragma once
// Device identifiers. The host sets them at start-up (on the desktop, from the
// game's deployment settings); empty until then and after Statics::resetAll().

#include <string>

namespace engine {

class SystemInfo {
public:
    static const std::string& deviceUniqueIdentifier();
    static void setDeviceUniqueIdentifier(std::string id);
    static const std::string& deviceModel();
    static void setDeviceModel(std::string model);
};

}  // namespace engine
