// Leaving a locked game: the main menu's Exit is held down for 3 s, a ring filling around it
// meanwhile, and letting go earlier leaves everything as it was.
#pragma once

#include "forms/Forms.h"

#include <cstdint>
#include <memory>

// How long Exit is held to leave a locked game, in milliseconds.
inline constexpr std::uint32_t HoldToLeaveMs = 3000;
// How long a hold goes before the ring shows, so that a quick click or tap shows nothing.
inline constexpr std::uint32_t RingShownAfterMs = 400;

// The hold on a button. A press and a release drive it, whatever gives them: the mouse, a finger,
// a pen, or a key (call Press when the key goes down and Release when it comes up; a key's
// auto-repeat is no new press).
class TExitHold {
public:
    TExitHold();

    // The button held; the ring is drawn around its picture, on its form.
    const TImage* Button = nullptr;
    // Called once the button has been held the whole time.
    TNotifyEvent OnLeave;

    // Starts a hold; nothing while one runs.
    void Press();
    // Ends the hold before its time: what the ring covered is put back as it was.
    void Release();
    bool Holding() const { return holding_; }

private:
    void Tick();
    // Draws the ring over what it covers, filled clockwise from the top by fraction (0 to 1).
    void DrawRing(double fraction);
    // The area the ring covers, on the button's form.
    TRect RingArea() const;

    TTimer timer_;
    bool holding_ = false;
    std::uint32_t pressedAt_ = 0;
    // What lay under the ring before it was first drawn, while it shows.
    std::unique_ptr<TBitmap> under_;
};
