#pragma once
// Process statics. The game's static fields keep their values for the whole
// process, across scene loads. Tests start every case as a fresh process: the
// fixture calls Statics::resetAll(), which puts every registered static back to
// the value it was declared with.
//
// Every piece of process-wide state registers here, not only the game's static
// fields: the random generator (back to its compiled-in seed), the installed
// settings store (none: a fresh private in-memory one), the log clock (none),
// the device state (platform, identifiers, screen, URL opener, local clock) and
// the kits' backends. Log sinks are not state of the process but of whoever
// added them, and stay until removed.
//
//   static inline engine::Static<std::string> needFBBanner{"yes"};
//   if (contains(needFBBanner, "gl")) ...      // reads like the plain value
//   needFBBanner = "gl ls";                     // assigns the plain value

#include <functional>
#include <utility>
#include <vector>

namespace engine {

class Statics {
public:
    /// Registers a reset action; runs in registration order. Main thread only.
    static void add(std::function<void()> reset) { registry().push_back(std::move(reset)); }
    /// Runs every reset action. One that registers another (a lazily made
    /// static) is fine: the new one runs in the same pass.
    static void resetAll() {
        auto& r = registry();
        for (std::size_t i = 0; i < r.size(); ++i) {
            auto reset = r[i];  // a registration may move the vector
            reset();
        }
    }

private:
    static std::vector<std::function<void()>>& registry() {
        static std::vector<std::function<void()>> r;
        return r;
    }
};

/// A static field with its compiled-in value, reset by Statics::resetAll().
template <class T>
class Static {
public:
    template <class... Args>
    Static(Args&&... args) : m_value(std::forward<Args>(args)...), m_initial(m_value) {
        Statics::add([this] { m_value = m_initial; });
    }
    Static(const Static&) = delete;

    template <class U>
    Static& operator=(U&& value) {
        m_value = std::forward<U>(value);
        return *this;
    }
    operator T&() { return m_value; }
    operator const T&() const { return m_value; }
    T& get() { return m_value; }
    const T& get() const { return m_value; }
    T* operator->() { return &m_value; }
    const T* operator->() const { return &m_value; }
    T& operator*() { return m_value; }
    const T& operator*() const { return m_value; }

private:
    T m_value;
    T m_initial;
};

}  // namespace engine

#include <atomic>

namespace engine {

/// A static bool that other threads may set while the main thread reads it.
class StaticFlag {
public:
    explicit StaticFlag(bool initial = false) : m_value(initial), m_initial(initial) {
        Statics::add([this] { m_value.store(m_initial, std::memory_order_release); });
    }
    StaticFlag(const StaticFlag&) = delete;
    StaticFlag& operator=(bool value) {
        m_value.store(value, std::memory_order_release);
        return *this;
    }
    operator bool() const { return m_value.load(std::memory_order_acquire); }

private:
    std::atomic<bool> m_value;
    bool m_initial;
};

}  // namespace engine
