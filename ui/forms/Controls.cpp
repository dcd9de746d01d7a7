// Controls and timers: what lies on a form and what the loop fires.
#include "forms/Forms.h"

void TControl::SetBounds(int left, int top, int width, int height) {
    if (left == left_ && top == top_ && width == width_ && height == height_)
        return;
    const TRect before = BoundsRect();
    left_ = left, top_ = top, width_ = width, height_ = height;
    if (parent_ && visible_) {
        parent_->InvalidateRect(before);
        parent_->InvalidateRect(BoundsRect());
    }
}

void TControl::SetVisible(bool visible) {
    if (visible == visible_)
        return;
    visible_ = visible;
    if (parent_)
        parent_->InvalidateRect(BoundsRect());
}

void TControl::Paint(TCanvas&) {}

void TImage::LoadPicture(const std::uint8_t* data, std::size_t size, const std::string& extension) {
    Picture.LoadFromMemory(data, size, extension, Name + extension);
    if (AutoSize)
        SetBounds(Left(), Top(), Picture.Width(), Picture.Height());
}

void TImage::Paint(TCanvas& canvas) {
    if (!Picture.Empty())
        canvas.DrawClipped(BoundsRect(), Picture.Bitmap());
}

TTimer::TTimer() {
    if (Application)
        Application->TimerCreated(this);
}

TTimer::~TTimer() {
    if (Application)
        Application->TimerDestroyed(this);
}

void TTimer::SetEnabled(bool enabled) {
    enabled_ = enabled;
    if (enabled)
        startedAt_ = GetTickCount();
}
