#pragma once
// Device identifiers, from the deployment settings on the desktop.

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
