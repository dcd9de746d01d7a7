#include "ExitHold.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace {

// How often the ring is drawn anew while it fills.
constexpr std::uint32_t FrameMs = 40;
// The ring: its radii around the button's picture's centre, and its colours.
constexpr double OuterRadius = 31.0, InnerRadius = 25.0;
constexpr int RingReach = 33;
constexpr TColor FilledColour = RGB(255, 214, 0);
constexpr TColor TrackColour = RGB(255, 255, 255);
// How much of the track's colour lies over what is beneath it.
constexpr double TrackShare = 0.45;

TColor Mix(TColor under, TColor over, double share) {
    const auto channel = [share](int a, int b) {
        return static_cast<std::uint8_t>(std::lround(a + (b - a) * share));
    };
    return RGB(channel(GetRValue(under), GetRValue(over)),
               channel(GetGValue(under), GetGValue(over)),
               channel(GetBValue(under), GetBValue(over)));
}

} // namespace

TExitHold::TExitHold() {
    timer_.Name = "ExitHold";
    timer_.Interval = FrameMs;
    timer_.OnTimer = [this](TObject*) { Tick(); };
}

void TExitHold::Press() {
    if (holding_ || !Button)
        return;
    holding_ = true;
    pressedAt_ = GetTickCount();
    timer_.Interval = std::min(FrameMs, RingShownAfterMs);
    timer_.SetEnabled(true);
}

void TExitHold::Release() {
    if (!holding_)
        return;
    holding_ = false;
    timer_.SetEnabled(false);
    if (under_) {
        const TRect area = RingArea();
        Button->Parent()->Canvas()->Draw(area.Left, area.Top, *under_);
        under_.reset();
    }
}

void TExitHold::Tick() {
    const std::uint32_t held = GetTickCount() - pressedAt_;
    if (held >= HoldToLeaveMs) {
        holding_ = false;
        timer_.SetEnabled(false);
        under_.reset();
        if (OnLeave)
            OnLeave(nullptr);
        return;
    }
    if (held >= RingShownAfterMs)
        DrawRing(static_cast<double>(held) / HoldToLeaveMs);
    // The last frame comes when the time is up, not after it.
    timer_.Interval = std::min(FrameMs, HoldToLeaveMs - held);
}

TRect TExitHold::RingArea() const {
    const TRect bounds = Button->BoundsRect();
    const int width = Button->Picture.Empty() ? bounds.Width() : Button->Picture.Width();
    const int height = Button->Picture.Empty() ? bounds.Height() : Button->Picture.Height();
    const int x = bounds.Left + std::min(width, bounds.Width()) / 2;
    const int y = bounds.Top + std::min(height, bounds.Height()) / 2;
    return {x - RingReach, y - RingReach, x + RingReach, y + RingReach};
}

void TExitHold::DrawRing(double fraction) {
    TCanvas& canvas = *Button->Parent()->Canvas();
    const TRect area = RingArea();
    const TRect whole{0, 0, area.Width(), area.Height()};
    if (!under_) {
        under_ = std::make_unique<TBitmap>(area.Width(), area.Height());
        under_->Canvas().CopyRect(whole, canvas, area);
    }
    TBitmap frame(area.Width(), area.Height());
    frame.Canvas().CopyRect(whole, under_->Canvas(), whole);
    const double centre = RingReach;
    const double filledTo = fraction * 2 * std::numbers::pi;
    for (int y = 0; y < area.Height(); ++y) {
        for (int x = 0; x < area.Width(); ++x) {
            const double dx = x + 0.5 - centre, dy = y + 0.5 - centre;
            const double distance = std::hypot(dx, dy);
            // How much of the pixel the ring covers, its edges smoothed over one pixel.
            const double cover = std::clamp(
                std::min(distance - InnerRadius, OuterRadius - distance) + 0.5, 0.0, 1.0);
            if (cover <= 0)
                continue;
            // The angle clockwise from the top.
            double angle = std::atan2(dx, -dy);
            if (angle < 0)
                angle += 2 * std::numbers::pi;
            const TColor under = under_->Canvas().Pixel(x, y);
            const TColor ring =
                angle < filledTo ? FilledColour : Mix(under, TrackColour, TrackShare);
            frame.Canvas().SetPixel(x, y, Mix(under, ring, cover));
        }
    }
    canvas.Draw(area.Left, area.Top, frame);
}
