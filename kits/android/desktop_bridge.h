#pragma once
// The bridge on a machine without Android: every call fails with
// BridgeUnavailable naming what was asked, so a caller that reaches Android by
// mistake gets a clear error instead of a silent no-op.

#include "kits/android/bridge.h"

namespace kits::android {

class DesktopBridge final : public Bridge {
public:
    JavaRef findClass(std::string_view fullName) override;
    Value getStatic(JavaRef cls, std::string_view field) override;
    Value callStatic(JavaRef cls, std::string_view method, std::span<const Value> args) override;
    Value call(JavaRef object, std::string_view method, std::span<const Value> args) override;
    JavaRef newRunnable(std::function<void()> callback) override;
    /// Nothing was ever handed out, so there is nothing to drop.
    void release(JavaRef) noexcept override {}
};

}  // namespace kits::android
