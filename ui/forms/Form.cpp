// Forms: their pixels, paints, showing and hiding, and the input the application hands them.
#include "forms/Forms.h"

#include "graphics/Surfaces.h"

#include <algorithm>
#include <utility>

TForm::~TForm() {
    controls_.clear();
    if (Application)
        Application->FormDestroyed(this);
}

void TForm::AdoptControl(std::unique_ptr<TControl> control) {
    control->parent_ = this;
    controls_.push_back(std::move(control));
}

void TForm::SizePixels() {
    // Sizes set while OnShow runs take effect once, as the showing goes on.
    if ((!shownBefore_ && !visible_) || showing_)
        return;
    pixels_.Canvas().Brush.Color = Color;
    if (pixels_.Empty() && Application->BorrowWindowPixels(this))
        return;
    pixels_.SetSize(clientWidth_, clientHeight_);
}

void TForm::SetClientWidth(int width) {
    clientWidth_ = width;
    SizePixels();
    Invalidate();
}

void TForm::SetClientHeight(int height) {
    clientHeight_ = height;
    SizePixels();
    Invalidate();
}

void TForm::SetPlace(int left, int top) {
    if (visible_)
        Application->ShowAgain(StageRect());
    left_ = left;
    top_ = top;
    if (visible_)
        Application->ShowAgain(StageRect());
}

TControl* TForm::ControlAt(int x, int y) const {
    for (auto it = controls_.rbegin(); it != controls_.rend(); ++it) {
        if ((*it)->Visible() && (*it)->BoundsRect().Contains(x, y))
            return it->get();
    }
    return nullptr;
}

void TForm::SetFocusRing(const TControl* around) {
    const TRect before = focusRing_;
    focusRing_ = {};
    ringSides_.clear();
    if (around) {
        const TRect r = around->BoundsRect();
        const TRect outer{r.Left - FocusRingOutside, r.Top - FocusRingOutside,
                          r.Right + FocusRingOutside, r.Bottom + FocusRingOutside};
        const int t = std::min({FocusRingWidth, outer.Width() / 2, outer.Height() / 2});
        const TRect sides[] = {
            {outer.Left, outer.Top, outer.Right, outer.Top + t},
            {outer.Left, outer.Bottom - t, outer.Right, outer.Bottom},
            {outer.Left, outer.Top + t, outer.Left + t, outer.Bottom - t},
            {outer.Right - t, outer.Top + t, outer.Right, outer.Bottom - t},
        };
        const TRect client{0, 0, clientWidth_, clientHeight_};
        for (const TRect& side : sides) {
            const TRect part = IntersectRect(side, client);
            if (part.Empty())
                continue;
            RingSide& made = ringSides_.emplace_back(
                RingSide{TBitmap(part.Width(), part.Height()), {part.Left, part.Top}});
            for (int y = part.Top; y < part.Bottom; ++y) {
                for (int x = part.Left; x < part.Right; ++x) {
                    // How far the pixel lies inside the ring's outer edge: its edges, then its
                    // band.
                    const int d = std::min(
                        {x - outer.Left, y - outer.Top, outer.Right - 1 - x, outer.Bottom - 1 - y});
                    const bool edge = d < FocusRingEdgeWidth || d >= t - FocusRingEdgeWidth;
                    made.pixels.Canvas().SetPixel(x - part.Left, y - part.Top,
                                                  edge ? FocusRingEdgeColor : FocusRingBandColor);
                }
            }
            focusRing_ = UnionRect(focusRing_, part);
        }
    }
    if (visible_ && before != focusRing_) {
        Application->ShowAgain(before.Offset(left_, top_));
        Application->ShowAgain(focusRing_.Offset(left_, top_));
    }
}

void TForm::Show() {
    if (visible_) {
        Application->FormShown(this);
        return;
    }
    visible_ = true;
    showing_ = true;
    if (OnShow)
        Application->Guard([this] { OnShow(this); });
    showing_ = false;
    try {
        Application->EnsureStage(this);
    } catch (...) {
        visible_ = false;
        throw;
    }
    SizePixels();
    if (!shownBefore_ && Position == TPosition::poScreenCenter) {
        const TRect stage = Application->stageRect_;
        SetPlace((stage.Width() - clientWidth_) / 2, (stage.Height() - clientHeight_) / 2);
    }
    shownBefore_ = true;
    Application->FormShown(this);
    Invalidate();
}

void TForm::Hide() {
    if (!visible_)
        return;
    visible_ = false;
    ForgetPress();
    Application->FormHidden(this);
}

void TForm::Close() {
    if (Application->MainForm() == this)
        Application->Terminate();
    else if (modal_)
        modalDone_ = true;
    else
        Hide();
}

void TForm::ShowModal() {
    modal_ = true;
    modalDone_ = false;
    Show();
    Application->RunModal(this);
    modal_ = false;
    Hide();
}

void TForm::Repaint() {
    if (!visible_)
        return;
    Invalidate();
    if (Application->PaintHidden(this))
        return;
    PaintNow();
    Application->PresentChanges();
}

void TForm::Invalidate() {
    InvalidateRect({0, 0, ClientWidth(), ClientHeight()});
}

void TForm::InvalidateRect(const TRect& rect) {
    toPaint_ = UnionRect(toPaint_, rect);
}

void TForm::PaintNow() {
    // A form that gave its pixels to one shown over it takes pixels again to paint.
    if (pixels_.Empty() && visible_)
        SizePixels();
    const TRect area =
        IntersectRect(std::exchange(toPaint_, TRect{}), {0, 0, clientWidth_, clientHeight_});
    if (area.Empty() || pixels_.Empty())
        return;
    std::string error;
    {
        const CanvasClip clip(canvas_, area);
        // The form's colour goes under what is drawn; left to be done as the pixels are next
        // reached, it is not done where a picture drawn first covers all of it.
        SurfaceAccess::FillLater(canvas_, area, Color);

        // The controls are drawn even when OnPaint fails, so the buttons stay usable.
        if (OnPaint) {
            try {
                OnPaint(this);
            } catch (const std::exception& e) {
                error = e.what();
            }
        }
        for (const auto& control : controls_) {
            if (control->Visible())
                control->Paint(canvas_);
        }
        SurfaceAccess::FillNow(pixels_);
    }

    // The same failure at every paint is reported once, until a paint succeeds again.
    if (error.empty()) {
        lastPaintError_.clear();
    } else if (error != lastPaintError_) {
        lastPaintError_ = error;
        Application->QueueFailedPaint(error);
    }
}

void TForm::HandleMouseMove(int x, int y) {
    TControl* control = ControlAt(x, y);
    Application->SetCursor(control ? control->Cursor : TCursor::crDefault);
    if (control) {
        if (control->OnMouseMove)
            control->OnMouseMove(control, x - control->Left(), y - control->Top());
    } else if (OnMouseMove) {
        OnMouseMove(this, x, y);
    }
}

void TForm::HandleMouseDown(TControl* control, bool secondOfDoubleClick) {
    ForgetPress();
    pressed_ = control;
    pressedBare_ = control == nullptr;
    pressedIsDoubleClick_ = secondOfDoubleClick;
    if (control && control->OnMouseDown)
        control->OnMouseDown(control);
}

void TForm::HandleMouseUp(int x, int y) {
    if (std::exchange(previewPressed_, false)) {
        if (OnMouseUp)
            OnMouseUp(this, x, y);
        return;
    }
    // Released beside the form, the press ends without a click.
    const bool inside = TRect{0, 0, clientWidth_, clientHeight_}.Contains(x, y);
    TControl* control = inside ? ControlAt(x, y) : nullptr;
    TControl* pressed = std::exchange(pressed_, nullptr);
    const bool bare = std::exchange(pressedBare_, false);
    if (pressed && pressed->OnMouseUp)
        pressed->OnMouseUp(pressed);
    if (pressedIsDoubleClick_ || !inside)
        return;
    if (control) {
        if (control == pressed && control->OnClick)
            control->OnClick(control);
    } else if (bare && OnClick) {
        OnClick(this);
    }
}

void TForm::ForgetPress() {
    TControl* pressed = std::exchange(pressed_, nullptr);
    pressedBare_ = false;
    previewPressed_ = false;
    if (pressed && pressed->OnMouseUp)
        pressed->OnMouseUp(pressed);
}

void TForm::HandleKeyPress(char32_t key) {
    if (OnKeyPress)
        OnKeyPress(this, key);
}

void TForm::HandleKeyDown(TKey& key, bool shift) {
    if (OnKeyDown)
        OnKeyDown(this, key, shift);
}

void TForm::HandleKeyUp(TKey key, bool shift) {
    if (OnKeyUp)
        OnKeyUp(this, key, shift);
}
