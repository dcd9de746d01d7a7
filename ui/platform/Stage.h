// The stage in a window: where its pixels lie in the window's, and the forms' pixels laid into
// the window's. Plain arithmetic and copies, no system call.
#pragma once

#include "base/Pixels.h"
#include "base/Types.h"

#include <span>

namespace platform {

// Where the stage, stageWidth x stageHeight canvas pixels, lies in a window: in the rectangle
// onWindow, each window pixel there showing the stage pixel under its centre (nearest neighbour).
struct StageMapping {
    int stageWidth = 0, stageHeight = 0;
    TRect onWindow;
};

// The stage shown k times its size with its corner at the window's corner, as a window of
// k times the stage's size shows it.
StageMapping ScaledStage(int stageWidth, int stageHeight, int k);
// The stage scaled to the largest size that fits a window of that size, centred in it.
StageMapping FittedStage(int stageWidth, int stageHeight, int windowWidth, int windowHeight);

// The stage point that a window point shows; outside the stage where the point is.
TPoint WindowToStage(const StageMapping& mapping, int x, int y);
// The window pixels that show a rectangle of the stage.
TRect StageToWindow(const StageMapping& mapping, const TRect& area);

// A form's pixels lying on the stage with their top-left corner at `at`.
struct Layer {
    PixelRows pixels;
    TPoint at;
};

// Shows an area of the stage in target, the window's pixels or a part of them whose corner is
// window pixel origin: the layers are laid bottom first and the stage is black where none lies.
// Returns the window rectangle written.
TRect ComposeStage(const PixelRows& target, TPoint origin, const StageMapping& mapping,
                   std::span<const Layer> bottomFirst, const TRect& area);

} // namespace platform
