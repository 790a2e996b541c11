/*
 * Tracks which modal pages and back buttons have come up, and routes the back key among them.
 * Enabling registers a component and stamps it from one rising counter; queries then filter the
 * registered refs by world and liveness and order them by rank or stamp. The key goes to the
 * screen taker first, then the topmost page, then the latest back button.
 */
#include "engine/ui/modal_page.h"

#include <algorithm>

#include "engine/core/statics.h"
#include "engine/core/world.h"
#include "engine/core/input.h"
#include "engine/ui/button.h"

namespace engine {

namespace {

struct Registry {
    std::vector<Ref<ModalPage>> pages;
    std::vector<Ref<BackButton>> backButtons;
    // Shared by pages and back buttons and raised before use, so the first stamp is 1 and no two
    // are equal.
    long long raised = 0;
};
Static<Registry> g_registry{};

bool inCurrentWorld(const Component& c) {
    World* world = World::currentOrNull();
    return world && c.gameObject().world() == world && c.isLive();
}

}  // namespace

void ModalPage::onEnabled() {
    Registry& r = g_registry;
    m_raisedAt = ++r.raised;
    r.pages.emplace_back(this);
}

void ModalPage::onDisabled() {
    auto& pages = static_cast<Registry&>(g_registry).pages;
    // Also sweeps out refs whose page is already gone, so the list doesn't gather dead entries.
    std::erase_if(pages, [this](const Ref<ModalPage>& p) { return !p || p.get() == this; });
}

std::vector<ModalPage*> ModalPage::stack() {
    std::vector<ModalPage*> live;
    for (const Ref<ModalPage>& ref : static_cast<Registry&>(g_registry).pages)
        if (ModalPage* page = ref.get(); page && inCurrentWorld(*page)) live.push_back(page);
    // Bottom first: ranks 5, 0, 0 raised as 1, 2, 3 sort to stamps 2, 3, 1, leaving the rank 5
    // page on top though it came up first.
    std::stable_sort(live.begin(), live.end(), [](const ModalPage* a, const ModalPage* b) {
        return a->rank != b->rank ? a->rank < b->rank : a->raisedAt() < b->raisedAt();
    });
    return live;
}

ModalPage* ModalPage::topmost() {
    std::vector<ModalPage*> live = stack();
    return live.empty() ? nullptr : live.back();
}

bool ModalPage::modalOpen() { return screenTaken() || topmost() != nullptr; }

namespace {
ModalPage::ScreenTaker g_screenTaker = nullptr;
}

void ModalPage::setScreenTaker(ScreenTaker taken) { g_screenTaker = taken; }

ModalPage::ScreenTaker ModalPage::screenTaker() { return g_screenTaker; }

bool ModalPage::screenTaken() { return g_screenTaker && g_screenTaker(); }

bool ModalPage::backKey() {
    if (screenTaken()) return false;
    if (ModalPage* page = topmost()) {
        // Returns here whatever the outcome: a page without a button, or with one that refuses the
        // click, still keeps the key from the back buttons below.
        Button* button = page->backButton.get();
        return button && button->click();
    }
    BackButton* last = nullptr;
    // The highest stamp wins, and enabling stamps anew, so an older button that is enabled again
    // takes precedence.
    for (const Ref<BackButton>& ref : static_cast<Registry&>(g_registry).backButtons)
        if (BackButton* b = ref.get(); b && inCurrentWorld(*b) && (!last || b->liveSince() > last->liveSince()))
            last = b;
    Button* button = last ? last->target() : nullptr;
    return button && button->click();
}

Button* BackButton::target() const {
    if (Button* b = button.get()) return b;
    return gameObject().getComponent<Button>();
}

void BackButton::onEnabled() {
    Registry& r = g_registry;
    m_liveSince = ++r.raised;
    // Nothing unregisters a back button when it is disabled, so its earlier entry is removed here,
    // along with dead ones, to keep one entry per button.
    std::erase_if(r.backButtons, [this](const Ref<BackButton>& b) { return !b || b.get() == this; });
    r.backButtons.emplace_back(this);
}

void BackKeyRouter::Update() {
    if (Input::GetKeyDown(KeyCode::Escape)) ModalPage::backKey();
}

}  // namespace engine
