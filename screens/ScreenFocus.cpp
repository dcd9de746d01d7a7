#include "ScreenFocus.h"

#include "mainUnit.h"

#include <utility>

ScreenFocus::ScreenFocus(TForm& form) : form_(form) {
    scan_.Name = "Scan";
    scan_.OnTimer = [this](TObject*) { Step(); };
}

void ScreenFocus::SetStops(std::vector<TControl*> stops, int home) {
    stops_ = std::move(stops);
    home_ = home;
    cycle_.Reset(static_cast<int>(stops_.size()), home_);
}

TControl* ScreenFocus::Focused() const {
    return stops_.empty() ? nullptr : stops_[static_cast<std::size_t>(cycle_.At())];
}

bool ScreenFocus::Scanning() const {
    return game.scanMs > 0;
}

void ScreenFocus::Activate() {
    active_ = true;
    cycle_.Reset(static_cast<int>(stops_.size()), home_);
    paused_ = false;
    form_.MousePreview = Scanning();
    ShowRing();
    if (Scanning() && OnFocusMove)
        OnFocusMove(Focused());
    UpdateScanning();
}

void ScreenFocus::Deactivate() {
    active_ = false;
    Release();
    UpdateScanning();
}

void ScreenFocus::SetPaused(bool paused) {
    paused_ = paused;
    UpdateScanning();
}

void ScreenFocus::SetRingHidden(bool hidden) {
    ringHidden_ = hidden;
    ShowRing();
}

void ScreenFocus::UpdateScanning() {
    const bool run = Scanning() && active_ && !paused_ && !pressed_;
    if (run != scan_.Enabled()) {
        scan_.Interval = game.scanMs;
        scan_.SetEnabled(run);
    }
}

void ScreenFocus::ShowRing() {
    const bool shown = (Scanning() || game.focusShown) && !ringHidden_;
    form_.SetFocusRing(shown ? Focused() : nullptr);
}

void ScreenFocus::Step() {
    Move(true);
}

void ScreenFocus::Move(bool forward) {
    if (stops_.empty())
        return;
    cycle_.Step(forward);
    ShowRing();
    if (OnFocusMove)
        OnFocusMove(Focused());
}

void ScreenFocus::Press(bool byKey, TKey key) {
    Release();
    TControl* control = Focused();
    if (!control || !control->Visible())
        return;
    pressed_ = control;
    pressedByKey_ = byKey;
    pressedKey_ = key;
    UpdateScanning();
    if (control->OnMouseDown)
        control->OnMouseDown(control);
    // The press may have shown another screen, whose coming on top let this control go.
    if (pressed_ == control && control->OnClick)
        control->OnClick(control);
}

void ScreenFocus::Release() {
    TControl* control = std::exchange(pressed_, nullptr);
    if (!control)
        return;
    if (control->OnMouseUp)
        control->OnMouseUp(control);
    UpdateScanning();
}

void ScreenFocus::KeyDown(TKey& key, bool shift) {
    const TKey pressing = key;
    if (Scanning()) {
        key = TKey::None;
        if (!paused_)
            Press(true, pressing);
        return;
    }
    const FocusMove move = FocusMoveFor(key, shift);
    if (move == FocusMove::None)
        return;
    key = TKey::None;
    const bool press = move == FocusMove::Press;
    if (!game.focusShown && !(press && PressesUnseen)) {
        // The first key shows where the focus is.
        game.focusShown = true;
        ShowRing();
        if (OnFocusMove)
            OnFocusMove(Focused());
        return;
    }
    if (press)
        Press(true, pressing);
    else
        Move(move == FocusMove::Forward);
}

void ScreenFocus::KeyUp(TKey key) {
    if (pressed_ && pressedByKey_ && key == pressedKey_)
        Release();
}

void ScreenFocus::MouseDown() {
    if (Scanning() && !paused_)
        Press(false, TKey::None);
}

void ScreenFocus::MouseUp() {
    if (pressed_ && !pressedByKey_)
        Release();
}
