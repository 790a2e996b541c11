#pragma once
// A behaviour that notes its entry points as "id.Entry" in one shared list, so
// lifecycle tests read the order as a plain list of texts.

#include <string>
#include <utility>
#include <vector>

#include "engine/core/behaviour.h"

namespace testing_support {

/// Which entry points a Recorder notes; the others stay the base versions, so
/// the world drops the recorder from those phases as it would a real behaviour.
enum RecordedEntries : unsigned {
    kAwake = 1, kOnEnable = 2, kStart = 4, kUpdate = 8, kLateUpdate = 16, kFixedUpdate = 32,
    kOnDisable = 64, kOnDestroy = 128,
    kRecordOnce = kAwake | kOnEnable | kStart | kOnDisable | kOnDestroy,
    kRecordAll = 255,
};

/// The shared list; the EngineTest fixture does not clear it, tests take() it.
std::vector<std::string>& recorded();
inline std::vector<std::string> takeRecorded() { return std::exchange(recorded(), {}); }

class Recorder : public engine::Behaviour {
public:
    explicit Recorder(std::string id, unsigned entries = kRecordAll) : m_id(std::move(id)), m_entries(entries) {}

    void Awake() override { note(kAwake, "Awake"); }
    void OnEnable() override { note(kOnEnable, "OnEnable"); }
    void Start() override { note(kStart, "Start"); }
    void Update() override { m_entries & kUpdate ? note(kUpdate, "Update") : Behaviour::Update(); }
    void LateUpdate() override { m_entries & kLateUpdate ? note(kLateUpdate, "LateUpdate") : Behaviour::LateUpdate(); }
    void FixedUpdate() override {
        m_entries & kFixedUpdate ? note(kFixedUpdate, "FixedUpdate") : Behaviour::FixedUpdate();
    }
    void OnDisable() override { note(kOnDisable, "OnDisable"); }
    void OnDestroy() override { note(kOnDestroy, "OnDestroy"); }

private:
    void note(unsigned entry, const char* what) {
        if (m_entries & entry) recorded().push_back(m_id + "." + what);
    }
    std::string m_id;
    unsigned m_entries;
};

}  // namespace testing_support
