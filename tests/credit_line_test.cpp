// The credit line of the main menu stays on the quiet strip the menu background keeps for it.
#include "ScreenDriver.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

const std::string RepoDis = std::string(COUNT_SOURCE_DIR) + "/Dis/";

TEST(MainMenu, TheCreditLineStaysInsideItsStrip) {
    ScreenDriver driver(RepoDis);
    const TCanvas& canvas = *Form1->Canvas();
    const TPicture background = LoadPicture(RepoDis + "main/main.jpg");
    const TCanvas& drawn = background.Bitmap().Canvas();
    // The rounded strip tools/art/screens.cpp draws at (40, 532), 330 x 26, with its outline;
    // the text must keep clear of the outline.
    const TRect strip{40, 532, 370, 558};
    const TRect room{strip.Left + 4, strip.Top + 3, strip.Right - 4, strip.Bottom - 3};
    // The menu's lower left, below the range buttons and left of Play: only the credit line is
    // drawn there.
    const TRect around{0, geometry::TenButton.Bottom, geometry::Play.Left, geometry::ScreenHeight};

    int inside = 0, outside = 0, left = around.Right, right = around.Left;
    for (int y = around.Top; y < around.Bottom; ++y)
        for (int x = around.Left; x < around.Right; ++x) {
            if (canvas.Pixel(x, y) == drawn.Pixel(x, y))
                continue;
            left = std::min(left, x);
            right = std::max(right, x + 1);
            const bool inRoom =
                x >= room.Left && x < room.Right && y >= room.Top && y < room.Bottom;
            ++(inRoom ? inside : outside);
        }
    EXPECT_GT(inside, 100) << "no credit line on the strip";
    EXPECT_EQ(outside, 0) << "the credit line covers x " << left << " to " << right
                          << "; the strip leaves room for x " << room.Left << " to " << room.Right;
    EXPECT_TRUE(driver.errors.empty());
}

} // namespace
