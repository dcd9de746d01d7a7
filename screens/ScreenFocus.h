// The focus of the menu or of the task screen: the controls it visits in turn, the ring round the
// one it is on, the keys that move it and press that control, and the scanning that moves it by
// itself for a child who plays with one switch.
#pragma once

#include "FocusCycle.h"
#include "forms/Forms.h"

#include <functional>
#include <vector>

class ScreenFocus {
public:
    explicit ScreenFocus(TForm& form);
    ScreenFocus(const ScreenFocus&) = delete;
    ScreenFocus& operator=(const ScreenFocus&) = delete;

    // The controls the focus visits, in their order, and the one it starts on.
    void SetStops(std::vector<TControl*> stops, int home);
    TControl* Focused() const;

    // The screen has come on top: the focus is on the control it starts on again, and scanning,
    // when the game scans, moves it on from there; the screen has gone from the top: a control
    // held down is let go, and scanning waits.
    void Activate();
    void Deactivate();

    // A key going down on the screen. While scanning every key chooses the focused control.
    // Otherwise the arrows and Tab move the focus (the first such key only shows where it is),
    // and Enter and Space press the focused control where the ring shows or PressesUnseen is
    // set. A key taken becomes TKey::None.
    void KeyDown(TKey& key, bool shift);
    // The key that pressed a control coming up lets it go.
    void KeyUp(TKey key);
    // A press of any mouse button, or a tap, and its release, while scanning: the switch.
    void MouseDown();
    void MouseUp();
    // While paused, scanning neither moves the focus nor takes the switch: the same choice again
    // would only repeat what is being shown.
    void SetPaused(bool paused);
    // Keeps the ring off the screen while another drawing needs its place.
    void SetRingHidden(bool hidden);

    // Whether Enter and Space press the focused control before any key has shown the ring.
    bool PressesUnseen = false;
    // Runs each time the focus comes to a control, by a key or by scanning.
    std::function<void(TControl* control)> OnFocusMove;

private:
    bool Scanning() const;
    void ShowRing();
    void Step();
    void Move(bool forward);
    // Presses the focused control as a click does: its press, and its click at once; its
    // release comes with Release, when the key or the switch comes up.
    void Press(bool byKey, TKey key);
    void Release();
    // Runs the scanning's steps while the screen is on top, not paused and nothing held down;
    // each time they start again, the focus stays a whole step where it is.
    void UpdateScanning();

    TForm& form_;
    std::vector<TControl*> stops_;
    int home_ = 0;
    FocusCycle cycle_{1, 0};
    TTimer scan_;
    bool active_ = false;
    bool paused_ = false;
    bool ringHidden_ = false;
    // The control held down by a key or the switch, and by which.
    TControl* pressed_ = nullptr;
    bool pressedByKey_ = false;
    TKey pressedKey_ = TKey::None;
};
