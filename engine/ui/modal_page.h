#pragma once
// A page that takes the screen: the loading overlay, pause, the game-over
// page, the rate dialog, the daily popup. While one is up:
// - the interface draws it over everything else of the interface, after a
//   backdrop of `backdrop` over the whole screen (the mission's display, the
//   minimap and the pages beneath are dimmed by it);
// - only the topmost page (and what it draws) hears the pointer; nothing
//   beneath it is pressed, scrolled, fired at or looked with;
// - the world hears no key and no axis (modalOpen() is what the readers of
//   keys, axes and buttons ask); the back key goes to the topmost page, which
//   answers it by pressing its `backButton` (no button: the key does nothing);
// - the hero is not shot (enemies hold their fire).
// Time runs on under a page unless the page's own code stops it (pause sets
// the time scale to 0). Developer keys and the service controller's back-key
// toggle read the keyboard directly and are not pages' business.
//
// Pages stack by `rank`, higher over lower; equal ranks by when they came up,
// the later on top. Something drawn outside the interface tree can take the
// whole screen as well (a full-screen ad): it is above every page while it is
// up (setScreenTaker).
//
// With no page up, the back key presses the live BackButton created last (the
// mission's pause button), if any.

#include <vector>

#include "engine/core/behaviour.h"
#include "engine/core/handle.h"
#include "engine/core/math.h"

namespace engine {

class Button;

class ModalPage : public Behaviour {
public:
    int rank = 0;
    /// Drawn over the whole screen under the page.
    Color backdrop{0, 0, 0, 0.55f};
    /// What the back key presses while this page is on top; unset: nothing.
    Ref<Button> backButton;

    /// When it last came up (a world-wide count): ties of rank go to the later.
    long long raisedAt() const { return m_raisedAt; }

    /// The live pages of the current world, bottom first.
    static std::vector<ModalPage*> stack();
    /// The topmost live page, nullptr when none is up (a full-screen ad is no ModalPage).
    static ModalPage* topmost();
    /// Whether a page or something that took the screen is up: the world hears no key, axis or shot.
    static bool modalOpen();
    /// Asks whether something outside the interface (a full-screen ad) has the whole screen;
    /// the kit that draws it installs the question once. Wiring, not state: tests keep it.
    using ScreenTaker = bool (*)();
    static void setScreenTaker(ScreenTaker taken);
    static ScreenTaker screenTaker();
    static bool screenTaken();
    /// The back key went down: the screen taker keeps it; else the topmost page
    /// presses its back button; else the last live BackButton is pressed.
    /// Returns whether a button clicked.
    static bool backKey();

protected:
    void onEnabled() override;
    void onDisabled() override;

private:
    long long m_raisedAt = 0;
};

/// The button the back key presses while no page is up (the mission's pause).
class BackButton : public Behaviour {
public:
    /// The button pressed; unset, the Button on this object.
    Ref<Button> button;

    Button* target() const;
    long long liveSince() const { return m_liveSince; }

protected:
    void onEnabled() override;

private:
    long long m_liveSince = 0;
};

/// Reads the back key once a frame and hands it to the page stack
/// (ModalPage::backKey). One lives on each scene's interface root.
class BackKeyRouter : public Behaviour {
public:
    void Update() override;
};

}  // namespace engine
