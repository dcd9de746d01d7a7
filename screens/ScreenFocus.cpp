#include "ScreenFocus.h"

#include "mainUnit.h"

#include <utility>

ScreenFocus::ScreenFocus(TForm& form) : form_(form) {
    scan_.Name = "Scan";
    scan_.OnTimer = [this](TObject*) { Step(true); };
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

bool ScreenFocus::RingShown() const {
    return Scanning() || game.focusShown;
}

void ScreenFocus::Activate() {
    cycle_.Reset(static_cast<int>(stops_.size()), home_);
    paused_ = false;
    form_.MousePreview = Scanning();
    ShowRing();
    if (!Scanning())
        return;
    if (OnFocusMove)
        OnFocusMove(Focused());
    scan_.Interval = game.scanMs;
    scan_.SetEnabled(true);
}

void ScreenFocus::Deactivate() {
    scan_.SetEnabled(false);
}

void ScreenFocus::SetPaused(bool paused) {
    paused_ = paused;
    // The focus stays a whole step where it is once the pause is over.
    scan_.SetEnabled(Scanning() && !paused && Application->ActiveForm() == &form_);
}

void ScreenFocus::ShowRing() {
    form_.SetFocusRing(RingShown() ? Focused() : nullptr);
}

void ScreenFocus::Step(bool forward) {
    if (stops_.empty())
        return;
    cycle_.Step(forward);
    ShowRing();
    if (OnFocusMove)
        OnFocusMove(Focused());
}

void ScreenFocus::Choose() {
    TControl* control = Focused();
    if (!control || !control->Visible() || !control->OnClick)
        return;
    // The focus waits a whole step on what was chosen, should the screen stay.
    if (scan_.Enabled())
        scan_.SetEnabled(true);
    control->OnClick(control);
}

void ScreenFocus::KeyDown(TKey& key, bool shift) {
    if (Scanning()) {
        key = TKey::None;
        if (!paused_)
            Choose();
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
        Choose();
    else
        Step(move == FocusMove::Forward);
}

void ScreenFocus::MouseDown() {
    if (Scanning() && !paused_)
        Choose();
}
