// The sheet of 80 small countable objects: 10 columns by 8 rows of 50x50 cells. Each object
// is drawn in a 100x100 box, anti-aliased over the task field colour, and every pixel it does
// not touch is set to the key colour so the game can leave it out.
#include "art.hpp"

#include <cmath>
#include <cstdlib>
#include <stdexcept>
#include <vector>

namespace art {

namespace {

// Tiny path language: "M x y", "L x y", "C x1 y1 x2 y2 x y", "Z" (absolute coordinates).
void path(cairo_t* cr, const char* d) {
    // Starts a subpath without a current point, so the new outline is not joined to whatever was
    // drawn before it.
    cairo_new_sub_path(cr);
    const char* p = d;
    // strtod skips leading spaces and reports where the number ended; moving p there lets the next
    // call read the following number.
    auto num = [&] {
        char* end;
        double v = std::strtod(p, &end);
        p = end;
        return v;
    };
    while (*p) {
        // Characters other than the four commands, such as the spaces between them, match no
        // branch and are skipped.
        char c = *p++;
        if (c == 'M') {
            double x = num(), y = num();
            cairo_move_to(cr, x, y);
        } else if (c == 'L') {
            double x = num(), y = num();
            cairo_line_to(cr, x, y);
        } else if (c == 'C') {
            // Separate initialisers run from left to right, so the six numbers are read in the
            // order of the text. Calls to num() placed directly in the argument list of
            // cairo_curve_to would have no guaranteed order.
            double a = num(), b = num(), e = num(), f = num(), x = num(), y = num();
            cairo_curve_to(cr, a, b, e, f, x, y);
        } else if (c == 'Z') {
            cairo_close_path(cr);
        }
    }
}

// Draws one path string as a filled, outlined object. The strings passed here end in Z, because a
// fill closes an open path by itself but a stroke does not, and the outline would have a gap
// between the last point and the first.
void shape(cairo_t* cr, const char* d, Col c) {
    path(cr, d);
    fill_ol(cr, c);
}

// Strokes part of a circle in a plain colour. Angles are in radians and run clockwise on screen,
// since y grows downwards: 0 to pi is the lower half and pi to 2 pi the upper half. The round caps
// reach w / 2 beyond both ends.
void arc_line(cairo_t* cr, double x, double y, double r, double a0, double a1, double w, Col c) {
    cairo_new_sub_path(cr);
    cairo_arc(cr, x, y, r, a0, a1);
    src(cr, c);
    cairo_set_line_width(cr, w);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    cairo_stroke(cr);
}

// The pupil and its glint are offset in proportion to r, so eyes of different sizes look the same
// way, slightly to the right. The outline does not shrink with r; it keeps the common width from
// g_lw and weighs more on small eyes.
void eye(cairo_t* cr, double x, double y, double r) {
    circle(cr, x, y, r, WHITE);
    circle_flat(cr, x + r * 0.2, y + r * 0.1, r * 0.55, INK);
    circle_flat(cr, x + r * 0.35, y - r * 0.15, r * 0.2, WHITE);
}

void dot_eye(cairo_t* cr, double x, double y, double r) {
    circle_flat(cr, x, y, r, INK);
    circle_flat(cr, x + r * 0.3, y - r * 0.3, r * 0.35, WHITE);
}

// x and y are the centre of the circle, not of the mouth, which hangs below it: with y = 52 and r
// = 10 its lowest point is at 62. The line width stays at 3.5 whatever the radius.
void smile(cairo_t* cr, double x, double y, double r) {
    arc_line(cr, x, y, r, 0.15 * M_PI, 0.85 * M_PI, 3.5, INK);
}

void wheel(cairo_t* cr, double x, double y, double r) {
    // The dark disc is the tyre, and the smaller flat one on top leaves it showing as a ring.
    circle(cr, x, y, r, rgb(50, 50, 60));
    circle_flat(cr, x, y, r * 0.45, rgb(200, 205, 215));
}

constexpr Col RED = rgb(235, 45, 45), ORANGE = rgb(255, 145, 25), YEL = rgb(255, 220, 35),
              GREEN = rgb(70, 185, 60), LEAF = rgb(60, 160, 50), BLUE = rgb(45, 125, 235),
              PURPLE = rgb(150, 70, 200), PINK = rgb(255, 140, 180), BROWN = rgb(150, 95, 45),
              TAN = rgb(225, 170, 100), GREY = rgb(160, 165, 175), SKY = rgb(170, 225, 255),
              CREAM = rgb(255, 245, 215), BLACK = rgb(45, 40, 50), GOLD = rgb(250, 195, 30);

using Draw = void (*)(cairo_t*);

// The position in this table decides the cell: entry i goes to column i % 10 and row i / 10, so
// the apple at 0 is top left and the alarm clock at 79 is bottom right. Inserting or reordering
// entries moves the objects after them to other cells. The lambdas capture nothing, which lets
// them convert to plain function pointers. A dropped entry would still compile but leave a null
// pointer at the end for make_icons to call. Within an entry later shapes cover earlier ones, so
// the order of the calls is part of the picture.
const Draw OBJECTS[80] = {
    // fruit and vegetables
    [](cairo_t* cr) { // apple
        // The stem goes first so that the fruit covers its lower end.
        line(cr, {50, 32, 54, 14}, 6, BROWN);
        shape(cr,
              "M50 32 C70 18 95 30 90 60 C86 84 66 94 50 86 C34 94 14 84 10 60 C5 30 30 18 50 32 Z",
              RED);
        ellipse(cr, 66, 18, 13, 7, LEAF);
        // A highlight is filled without fill_ol, as that would put an INK outline around it.
        ellipse_path(cr, 30, 50, 6, 10);
        src(cr, WHITE, 0.6);
        cairo_fill(cr);
    },
    [](cairo_t* cr) { // pear
        line(cr, {50, 18, 48, 6}, 6, BROWN);
        shape(cr,
              "M50 14 C64 14 62 36 70 46 C92 70 78 94 50 94 C22 94 8 70 30 46 C38 36 36 14 50 14 Z",
              rgb(185, 220, 60));
        ellipse(cr, 62, 12, 11, 6, LEAF);
    },
    [](cairo_t* cr) { // banana
        shape(cr, "M14 24 C14 74 64 94 92 60 C80 64 40 70 28 22 Z", YEL);
        rrect(cr, 10, 14, 14, 12, 4, BROWN);
    },
    [](cairo_t* cr) { // cherries
        // One polyline makes both stalks, up from the left cherry to the top and down to the right
        // one. The fruits drawn later hide its two ends.
        line(cr, {30, 68, 56, 18, 70, 70}, 5, LEAF);
        ellipse(cr, 64, 20, 14, 7, LEAF);
        circle(cr, 30, 72, 18, RED);
        circle(cr, 70, 72, 18, RED);
        circle_flat(cr, 24, 66, 4, WHITE, 0.7);
        circle_flat(cr, 64, 66, 4, WHITE, 0.7);
    },
    [](cairo_t* cr) { // strawberry
        shape(cr, "M50 94 C22 80 10 46 20 34 C34 24 66 24 80 34 C90 46 78 80 50 94 Z", RED);
        // Rows of three seeds, with the middle row shifted right by 8. Seed 4 is in column 1 of
        // row 1: x = 32 + 17 + 8 = 57 and y = 46 + 14 = 60. The last row has two seeds.
        for (int i = 0; i < 8; ++i)
            circle_flat(cr, 32 + (i % 3) * 17 + (i / 3 % 2) * 8, 46 + (i / 3) * 14, 2.5, YEL);
        poly(cr, {28, 30, 40, 20, 50, 10, 60, 20, 72, 30, 50, 36}, LEAF);
    },
    [](cairo_t* cr) { // orange
        circle(cr, 50, 56, 37, ORANGE);
        ellipse(cr, 62, 16, 12, 7, LEAF);
        circle_flat(cr, 50, 22, 3, BROWN);
        circle_flat(cr, 36, 44, 6, WHITE, 0.5);
    },
    [](cairo_t* cr) { // grapes
        line(cr, {50, 20, 54, 6}, 6, BROWN);
        ellipse(cr, 66, 12, 12, 6, LEAF);
        // Rows of four, three, two and one. Centres in a row are 18 apart while a grape is 22
        // wide, so neighbours overlap, and lower rows cover the ones above.
        const double pos[][2] = {{26, 30}, {44, 30}, {62, 30}, {80, 30}, {35, 47},
                                 {53, 47}, {71, 47}, {44, 64}, {62, 64}, {53, 81}};
        for (auto& p : pos)
            circle(cr, p[0], p[1], 11, PURPLE);
    },
    [](cairo_t* cr) { // lemon
        shape(cr, "M8 52 C20 20 80 20 92 52 C80 84 20 84 8 52 Z", rgb(255, 235, 60));
        circle_flat(cr, 32, 42, 5, WHITE, 0.6);
    },
    [](cairo_t* cr) { // watermelon slice
        shape(cr, "M6 34 L94 34 C94 96 6 96 6 34 Z", GREEN);
        // The flesh is narrower than the green shape beneath it, which leaves a rind 10 wide at
        // both ends of the cut edge.
        shape(cr, "M16 34 L84 34 C84 84 16 84 16 34 Z", rgb(245, 70, 80));
        // Five seeds in a zigzag: x goes from 30 to 70 in steps of 10 while y alternates between
        // 46 and 58.
        for (int i = 0; i < 5; ++i)
            ellipse(cr, 30 + i * 10, 46 + (i % 2) * 12, 2.5, 4, BLACK);
    },
    [](cairo_t* cr) { // carrot
        line(cr, {50, 24, 36, 6}, 6, LEAF);
        line(cr, {50, 24, 50, 4}, 6, LEAF);
        line(cr, {50, 24, 64, 6}, 6, LEAF);
        shape(cr, "M34 24 C40 18 60 18 66 24 C66 40 56 80 50 96 C44 80 34 40 34 24 Z", ORANGE);
        line(cr, {40, 42, 48, 42}, 3, INK);
        line(cr, {52, 60, 58, 60}, 3, INK);
    },
    // more food
    [](cairo_t* cr) { // mushroom
        // The stalk starts at y = 50 but the cap reaches down to 58, so the cap has to be drawn
        // second to hide the joint.
        rrect(cr, 38, 50, 24, 44, 10, CREAM);
        shape(cr, "M6 58 C6 10 94 10 94 58 Z", RED);
        circle(cr, 30, 38, 7, WHITE);
        circle(cr, 56, 26, 7, WHITE);
        circle(cr, 74, 46, 6, WHITE);
    },
    [](cairo_t* cr) { // tomato
        ellipse(cr, 50, 58, 40, 34, RED);
        poly(cr, {50, 18, 58, 28, 72, 26, 62, 34, 50, 38, 38, 34, 28, 26, 42, 28}, LEAF);
        circle_flat(cr, 34, 48, 6, WHITE, 0.5);
    },
    [](cairo_t* cr) { // pumpkin
        rrect(cr, 44, 8, 12, 20, 4, LEAF);
        // The two side lobes come first and the lighter middle one last, so its outline forms the
        // ribs.
        ellipse(cr, 28, 58, 24, 32, ORANGE);
        ellipse(cr, 72, 58, 24, 32, ORANGE);
        ellipse(cr, 50, 58, 22, 34, rgb(255, 165, 40));
    },
    [](cairo_t* cr) { // corn
        ellipse(cr, 50, 44, 18, 38, YEL);
        // Six rows of three kernels, x from 41 to 59 and y from 20 to 70. The husk leaves are
        // drawn afterwards and hide part of the lower kernels.
        for (int r = 0; r < 6; ++r)
            for (int c = 0; c < 3; ++c)
                circle_flat(cr, 41 + c * 9, 20 + r * 10, 3, rgb(240, 170, 20));
        shape(cr, "M50 96 C20 80 20 50 28 36 C34 60 44 76 50 96 Z", LEAF);
        shape(cr, "M50 96 C80 80 80 50 72 36 C66 60 56 76 50 96 Z", LEAF);
    },
    [](cairo_t* cr) { // ice cream cone
        // The cone comes before the scoop, whose lower edge at y = 60 hides the cone's straight
        // top at 48.
        poly(cr, {28, 48, 72, 48, 50, 96}, TAN);
        line(cr, {38, 56, 58, 80}, 3, BROWN);
        line(cr, {62, 56, 44, 80}, 3, BROWN);
        circle(cr, 50, 36, 24, PINK);
        circle(cr, 50, 10, 7, RED);
    },
    [](cairo_t* cr) { // cake with a candle
        rrect(cr, 46, 14, 8, 22, 2, SKY);
        ellipse(cr, 50, 8, 5, 8, ORANGE);
        rrect(cr, 14, 50, 72, 40, 6, PINK);
        // The compiler joins the two string pieces, so the space at the end of the first matters:
        // without it the numbers 26 and 66 would run together as 2666 and shift the rest of the
        // path.
        shape(cr,
              "M14 36 L86 36 L86 54 C80 62 74 54 68 60 C62 66 56 54 50 60 C44 66 38 54 32 60 C26 "
              "66 20 54 14 58 Z",
              CREAM);
        for (int i = 0; i < 4; ++i)
            circle_flat(cr, 26 + i * 16, 76, 4, RED);
    },
    [](cairo_t* cr) { // wrapped sweet
        // The inner tips of the wrapper, at x = 30 and x = 70, lie under the sweet, which covers
        // 26 to 74 and is therefore drawn after them.
        poly(cr, {30, 50, 6, 32, 10, 50, 6, 68}, YEL);
        poly(cr, {70, 50, 94, 32, 90, 50, 94, 68}, YEL);
        circle(cr, 50, 50, 24, RED);
        line(cr, {38, 36, 62, 64}, 6, WHITE);
    },
    [](cairo_t* cr) { // lollipop
        rrect(cr, 46, 60, 8, 36, 3, CREAM);
        circle(cr, 50, 40, 32, rgb(255, 90, 160));
        // A swirl of three open rings with radii 8, 16 and 24. Each arc is 4 radians long and
        // starts one radian further on than the ring inside it, so the gaps wind outwards.
        for (int i = 0; i < 3; ++i)
            arc_line(cr, 50, 40, 8 + i * 8, i, i + 4.0, 5, WHITE);
    },
    [](cairo_t* cr) { // cookie
        circle(cr, 50, 50, 40, TAN);
        const double chips[][2] = {{34, 34}, {60, 30}, {50, 52}, {30, 62}, {68, 60}, {48, 74}};
        for (auto& c : chips)
            circle_flat(cr, c[0], c[1], 6, BROWN);
    },
    [](cairo_t* cr) { // egg
        shape(cr,
              "M50 8 C74 8 86 50 84 66 C82 86 66 94 50 94 C34 94 18 86 16 66 C14 50 26 8 50 8 Z",
              CREAM);
        circle_flat(cr, 38, 36, 6, WHITE, 0.8);
    },
    // animals
    [](cairo_t* cr) { // fish
        // The tail's front point at x = 22 is inside the body, which begins at 14, so the body
        // drawn next hides the joint.
        poly(cr, {22, 50, 4, 30, 8, 50, 4, 70}, ORANGE);
        ellipse(cr, 52, 50, 38, 26, ORANGE);
        poly(cr, {44, 26, 60, 14, 64, 28}, YEL);
        eye(cr, 72, 44, 7);
        line(cr, {36, 36, 36, 64}, 3, INK);
        smile(cr, 80, 52, 6);
    },
    [](cairo_t* cr) { // cat
        poly(cr, {18, 40, 22, 6, 44, 26}, ORANGE);
        poly(cr, {82, 40, 78, 6, 56, 26}, ORANGE);
        circle(cr, 50, 55, 38, ORANGE);
        eye(cr, 36, 48, 8);
        eye(cr, 64, 48, 8);
        poly(cr, {45, 60, 55, 60, 50, 66}, PINK);
        line(cr, {8, 62, 30, 64}, 2.5, INK);
        line(cr, {70, 64, 92, 62}, 2.5, INK);
        smile(cr, 50, 64, 8);
    },
    [](cairo_t* cr) { // dog
        circle(cr, 50, 52, 36, TAN);
        // Unlike the ears of the cat and the bear, these follow the head, so they hang in front of
        // it.
        ellipse(cr, 16, 50, 12, 28, BROWN);
        ellipse(cr, 84, 50, 12, 28, BROWN);
        ellipse(cr, 50, 68, 18, 14, CREAM);
        dot_eye(cr, 38, 44, 5);
        dot_eye(cr, 62, 44, 5);
        ellipse(cr, 50, 60, 8, 6, BLACK);
        ellipse(cr, 50, 82, 6, 8, rgb(240, 80, 90));
    },
    [](cairo_t* cr) { // bear
        circle(cr, 22, 24, 14, BROWN);
        circle(cr, 78, 24, 14, BROWN);
        circle(cr, 50, 56, 38, BROWN);
        ellipse(cr, 50, 68, 16, 13, TAN);
        dot_eye(cr, 36, 48, 5);
        dot_eye(cr, 64, 48, 5);
        ellipse(cr, 50, 62, 7, 5, BLACK);
    },
    [](cairo_t* cr) { // pig
        poly(cr, {16, 30, 20, 8, 40, 22}, PINK);
        poly(cr, {84, 30, 80, 8, 60, 22}, PINK);
        circle(cr, 50, 54, 38, PINK);
        dot_eye(cr, 36, 42, 5);
        dot_eye(cr, 64, 42, 5);
        ellipse(cr, 50, 66, 16, 12, rgb(255, 175, 200));
        circle_flat(cr, 44, 66, 3.5, INK);
        circle_flat(cr, 56, 66, 3.5, INK);
    },
    [](cairo_t* cr) { // frog
        // The bumps are drawn under the body but the eyes on top of it. Drawing bump and eye
        // together would let the body cover the lower part of the eyes.
        circle(cr, 30, 30, 16, GREEN);
        circle(cr, 70, 30, 16, GREEN);
        ellipse(cr, 50, 60, 44, 32, GREEN);
        eye(cr, 30, 28, 9);
        eye(cr, 70, 28, 9);
        arc_line(cr, 50, 52, 26, 0.2 * M_PI, 0.8 * M_PI, 4, INK);
    },
    [](cairo_t* cr) { // chick
        poly(cr, {38, 88, 34, 96, 44, 96}, ORANGE);
        poly(cr, {62, 88, 56, 96, 66, 96}, ORANGE);
        circle(cr, 50, 56, 36, YEL);
        ellipse(cr, 20, 60, 10, 16, rgb(255, 200, 20));
        ellipse(cr, 80, 60, 10, 16, rgb(255, 200, 20));
        dot_eye(cr, 38, 46, 5);
        dot_eye(cr, 62, 46, 5);
        poly(cr, {42, 58, 58, 58, 50, 70}, ORANGE);
        line(cr, {50, 22, 44, 12}, 4, INK);
    },
    [](cairo_t* cr) { // duck
        ellipse(cr, 46, 66, 40, 24, WHITE);
        shape(cr, "M14 60 C6 50 10 44 14 46 Z", WHITE);
        circle(cr, 68, 34, 20, WHITE);
        shape(cr, "M84 30 C96 30 98 40 86 42 Z", ORANGE);
        dot_eye(cr, 72, 30, 4);
        // The wing comes last because it lies on the body.
        ellipse(cr, 40, 62, 18, 10, rgb(225, 230, 240));
    },
    [](cairo_t* cr) { // owl
        poly(cr, {20, 30, 22, 6, 40, 20}, BROWN);
        poly(cr, {80, 30, 78, 6, 60, 20}, BROWN);
        ellipse(cr, 50, 56, 36, 40, BROWN);
        ellipse(cr, 50, 70, 20, 22, TAN);
        circle(cr, 36, 40, 14, YEL);
        circle(cr, 64, 40, 14, YEL);
        dot_eye(cr, 36, 40, 6);
        dot_eye(cr, 64, 40, 6);
        poly(cr, {45, 52, 55, 52, 50, 62}, ORANGE);
    },
    [](cairo_t* cr) { // mouse
        circle(cr, 22, 28, 20, GREY);
        circle(cr, 78, 28, 20, GREY);
        // The flat inner ears have no outline, and they come before the head so that it can
        // overlap them.
        circle_flat(cr, 22, 28, 11, PINK);
        circle_flat(cr, 78, 28, 11, PINK);
        ellipse(cr, 50, 60, 32, 30, GREY);
        dot_eye(cr, 40, 54, 4.5);
        dot_eye(cr, 60, 54, 4.5);
        circle(cr, 50, 72, 6, PINK);
        line(cr, {16, 70, 36, 72}, 2.5, INK);
        line(cr, {64, 72, 84, 70}, 2.5, INK);
    },
    [](cairo_t* cr) { // rabbit
        ellipse(cr, 36, 26, 10, 24, WHITE);
        ellipse(cr, 64, 26, 10, 24, WHITE);
        ellipse(cr, 36, 26, 4.5, 17, PINK);
        ellipse(cr, 64, 26, 4.5, 17, PINK);
        circle(cr, 50, 66, 30, WHITE);
        dot_eye(cr, 40, 60, 4.5);
        dot_eye(cr, 60, 60, 4.5);
        poly(cr, {45, 70, 55, 70, 50, 76}, PINK);
        rrect(cr, 45, 78, 10, 10, 2, WHITE);
    },
    [](cairo_t* cr) { // ladybird
        line(cr, {40, 24, 32, 8}, 3, INK);
        line(cr, {60, 24, 68, 8}, 3, INK);
        // Head first, then the shell over its lower part, then the dividing line and the spots on
        // the shell. The eyes wait until the end, since the shell reaches up to y = 24 and would
        // cover them.
        circle(cr, 50, 30, 16, BLACK);
        circle(cr, 50, 60, 36, RED);
        line(cr, {50, 26, 50, 95}, 4, INK);
        const double spots[][2] = {{32, 50}, {68, 50}, {36, 74}, {64, 74}};
        for (auto& s : spots)
            circle_flat(cr, s[0], s[1], 7, BLACK);
        eye(cr, 44, 26, 4);
        eye(cr, 56, 26, 4);
    },
    [](cairo_t* cr) { // butterfly
        ellipse(cr, 28, 32, 22, 22, rgb(255, 120, 40));
        ellipse(cr, 72, 32, 22, 22, rgb(255, 120, 40));
        ellipse(cr, 32, 70, 17, 17, rgb(80, 170, 255));
        ellipse(cr, 68, 70, 17, 17, rgb(80, 170, 255));
        circle_flat(cr, 28, 32, 8, YEL);
        circle_flat(cr, 72, 32, 8, YEL);
        // The body comes after the wings and hides their inner edges.
        ellipse(cr, 50, 52, 7, 34, BLACK);
        line(cr, {48, 20, 38, 4}, 3, INK);
        line(cr, {52, 20, 62, 4}, 3, INK);
    },
    [](cairo_t* cr) { // snail
        shape(cr,
              "M6 88 L84 88 C92 88 94 80 88 74 L86 50 C84 40 74 40 72 50 L70 70 L10 76 C4 78 4 86 "
              "6 88 Z",
              rgb(190, 230, 120));
        line(cr, {78, 46, 72, 26}, 3, INK);
        line(cr, {84, 46, 90, 26}, 3, INK);
        circle_flat(cr, 72, 26, 4, INK);
        circle_flat(cr, 90, 26, 4, INK);
        circle(cr, 40, 52, 30, ORANGE);
        // Two arcs of 1.6 pi, or 288 degrees, suggest the spiral. The inner one is turned by 0.5
        // radians so that the gaps do not line up.
        arc_line(cr, 40, 52, 18, 0, 1.6 * M_PI, 4, BROWN);
        arc_line(cr, 40, 52, 8, 0.5, 1.6 * M_PI + 0.5, 4, BROWN);
    },
    [](cairo_t* cr) { // bee
        ellipse(cr, 38, 26, 16, 20, SKY);
        ellipse(cr, 62, 26, 16, 20, SKY);
        poly(cr, {88, 56, 98, 58, 88, 62}, INK);
        ellipse(cr, 50, 60, 40, 28, YEL);
        // Two stripes, starting at x = 46 and x = 68, cut to the outline of the body. A clip can
        // only be narrowed, not widened, so it is set between save and restore; without that it
        // would also cut off the eye and the smile drawn later.
        for (int i = 0; i < 2; ++i) {
            cairo_save(cr);
            ellipse_path(cr, 50, 60, 40, 28);
            cairo_clip(cr);
            rect_flat(cr, 46 + i * 22, 30, 12, 60, BLACK);
            cairo_restore(cr);
        }
        eye(cr, 26, 56, 7);
        smile(cr, 24, 64, 7);
    },
    [](cairo_t* cr) { // turtle
        circle(cr, 86, 62, 12, rgb(160, 210, 90));
        ellipse(cr, 26, 82, 10, 8, rgb(160, 210, 90));
        ellipse(cr, 70, 82, 10, 8, rgb(160, 210, 90));
        // The shell follows the head and feet, so they appear to come out from under it.
        shape(cr, "M8 78 C8 30 80 30 80 78 Z", GREEN);
        poly(cr, {32, 58, 44, 48, 56, 58, 52, 72, 36, 72}, rgb(120, 200, 80));
        dot_eye(cr, 90, 58, 3.5);
    },
    [](cairo_t* cr) { // penguin
        ellipse(cr, 36, 94, 12, 5, ORANGE);
        ellipse(cr, 64, 94, 12, 5, ORANGE);
        // The body hides the upper part of the feet, and the white front is then laid over the
        // body.
        ellipse(cr, 50, 54, 32, 42, BLACK);
        ellipse(cr, 50, 62, 22, 32, WHITE);
        eye(cr, 42, 34, 6);
        eye(cr, 58, 34, 6);
        poly(cr, {44, 44, 56, 44, 50, 54}, ORANGE);
    },
    [](cairo_t* cr) { // whale
        line(cr, {40, 30, 40, 14}, 4, SKY);
        line(cr, {40, 16, 30, 6}, 4, SKY);
        line(cr, {40, 16, 50, 6}, 4, SKY);
        shape(cr,
              "M6 60 C6 26 72 26 78 54 C82 44 88 36 96 34 C94 50 92 58 88 64 C94 68 96 74 96 82 "
              "C86 80 82 74 78 70 C70 92 6 92 6 60 Z",
              BLUE);
        ellipse(cr, 36, 74, 22, 10, SKY);
        dot_eye(cr, 24, 54, 4.5);
        smile(cr, 20, 60, 8);
    },
    [](cairo_t* cr) { // octopus
        for (int i = 0; i < 4; ++i) {
            double x = 22 + i * 19;
            // line has no outline of its own, so each arm is stroked twice along the same points:
            // 14 wide in INK, then 8 wide in PURPLE, which leaves an edge of 3 on both sides. The
            // head is drawn later and hides the upper ends.
            line(cr, {x, 56, x - 6, 74, x + 4, 92}, 14, INK);
            line(cr, {x, 56, x - 6, 74, x + 4, 92}, 8, PURPLE);
        }
        ellipse(cr, 50, 40, 34, 32, PURPLE);
        eye(cr, 38, 40, 8);
        eye(cr, 62, 40, 8);
        smile(cr, 50, 50, 8);
    },
    [](cairo_t* cr) { // crab
        for (int i = 0; i < 3; ++i) {
            // 76.0 makes the sum a double. With a plain 76 the braces would hold a run-time int
            // where doubles are expected, a narrowing conversion the language does not allow in a
            // braced list.
            line(cr, {30, 66, 10, 76.0 + i * 7}, 5, INK);
            line(cr, {70, 66, 90, 76.0 + i * 7}, 5, INK);
        }
        line(cr, {30, 52, 16, 30}, 5, INK);
        line(cr, {70, 52, 84, 30}, 5, INK);
        shape(cr, "M4 22 C4 4 28 4 28 22 L16 20 Z", RED);
        shape(cr, "M96 22 C96 4 72 4 72 22 L84 20 Z", RED);
        ellipse(cr, 50, 64, 32, 22, RED);
        eye(cr, 40, 42, 6);
        eye(cr, 60, 42, 6);
        smile(cr, 50, 64, 8);
    },
    // toys
    [](cairo_t* cr) { // beach ball
        // The wedges are cut to the ball by a clip of radius 40. They are drawn to radius 45, past
        // the clip, so that no gap can show at the rim.
        cairo_save(cr);
        cairo_new_sub_path(cr);
        cairo_arc(cr, 50, 50, 40, 0, 2 * M_PI);
        cairo_clip(cr);
        const Col c[] = {RED, WHITE, BLUE, WHITE, YEL, WHITE};
        // Six wedges of 60 degrees. Starting at the centre and closing the path after the arc
        // gives two straight sides.
        for (int i = 0; i < 6; ++i) {
            cairo_move_to(cr, 50, 50);
            cairo_arc(cr, 50, 50, 45, i * M_PI / 3, (i + 1) * M_PI / 3);
            cairo_close_path(cr);
            src(cr, c[i]);
            cairo_fill(cr);
        }
        // The clip has to go before the outline is stroked, or the outer half of the line would be
        // cut off. cairo_clip also consumed the circle, which is why the arc is built again.
        cairo_restore(cr);
        cairo_new_sub_path(cr);
        cairo_arc(cr, 50, 50, 40, 0, 2 * M_PI);
        src(cr, INK);
        // The same width as fill_ol uses, so the ball matches the other objects. fill_ol itself
        // would paint over the wedges.
        cairo_set_line_width(cr, g_lw * g_lw_mul);
        cairo_stroke(cr);
        circle(cr, 50, 50, 7, WHITE);
    },
    [](cairo_t* cr) { // balloon
        line(cr, {50, 74, 44, 86, 54, 97}, 3, INK);
        poly(cr, {44, 76, 56, 76, 50, 68}, RED);
        ellipse(cr, 50, 38, 30, 36, RED);
        ellipse_path(cr, 38, 24, 6, 10);
        src(cr, WHITE, 0.7);
        cairo_fill(cr);
    },
    [](cairo_t* cr) { // kite
        line(cr, {50, 76, 40, 86, 56, 92, 46, 98}, 3, INK);
        poly(cr, {50, 4, 80, 36, 50, 78, 20, 36}, YEL);
        // The red and blue triangles cover the upper right and lower left quarters. The yellow
        // shape beneath stays visible in the other two.
        poly(cr, {50, 4, 80, 36, 50, 36}, RED);
        poly(cr, {50, 36, 20, 36, 50, 78}, BLUE);
        poly(cr, {40, 84, 36, 92, 44, 90}, RED);
    },
    [](cairo_t* cr) { // drum
        line(cr, {20, 8, 44, 30}, 5, BROWN);
        line(cr, {80, 8, 56, 30}, 5, BROWN);
        shape(cr, "M12 36 L88 36 L88 80 C88 96 12 96 12 80 Z", RED);
        poly(cr, {14, 44, 30, 82, 44, 44, 58, 84, 72, 44, 86, 82}, YEL);
        ellipse(cr, 50, 36, 38, 12, CREAM);
    },
    [](cairo_t* cr) { // toy block
        // Top, left and right faces share the corner (50, 46), which gives the block its depth.
        // Moving that corner means changing it in all three lists.
        poly(cr, {50, 10, 90, 28, 50, 46, 10, 28}, YEL);
        poly(cr, {10, 28, 50, 46, 50, 94, 10, 76}, RED);
        poly(cr, {90, 28, 50, 46, 50, 94, 90, 76}, BLUE);
        // Filled without an outline, so the star looks painted onto the face.
        star_path(cr, 30, 62, 12, 5, 5);
        src(cr, WHITE);
        cairo_fill(cr);
        circle_flat(cr, 70, 62, 10, WHITE);
    },
    [](cairo_t* cr) { // spinning top
        rrect(cr, 45, 4, 10, 22, 3, BROWN);
        shape(cr, "M50 96 L14 48 C14 24 86 24 86 48 Z", PURPLE);
        shape(cr, "M20 56 L80 56 L72 67 L28 67 Z", YEL);
    },
    [](cairo_t* cr) { // bucket
        // From pi to 2 pi the arc passes over the top. The bucket and its rim follow and hide the
        // ends of the handle.
        arc_line(cr, 50, 38, 30, M_PI, 2 * M_PI, 4, INK);
        poly(cr, {14, 38, 86, 38, 74, 94, 26, 94}, BLUE);
        rect_flat(cr, 20, 56, 60, 10, YEL);
        ellipse(cr, 50, 38, 36, 8, rgb(30, 90, 190));
    },
    [](cairo_t* cr) { // trumpet
        rrect(cr, 10, 42, 60, 16, 8, GOLD);
        shape(cr, "M66 50 L92 22 C98 40 98 60 92 78 Z", GOLD);
        for (int i = 0; i < 3; ++i)
            rrect(cr, 24 + i * 13, 28, 8, 16, 3, GOLD);
        rrect(cr, 4, 44, 10, 12, 3, GREY);
    },
    [](cairo_t* cr) { // present
        rrect(cr, 10, 40, 80, 54, 4, RED);
        // The ribbon is flat and drawn in two parts. The lid covers the top of the box and of the
        // first part, so a second one is laid over the lid.
        rect_flat(cr, 43, 40, 14, 54, YEL);
        rrect(cr, 6, 30, 88, 16, 4, RED);
        rect_flat(cr, 43, 31, 14, 14, YEL);
        ellipse(cr, 36, 22, 14, 9, YEL);
        ellipse(cr, 64, 22, 14, 9, YEL);
        circle(cr, 50, 26, 7, YEL);
    },
    [](cairo_t* cr) { // crown
        poly(cr, {10, 80, 10, 28, 30, 52, 50, 18, 70, 52, 90, 28, 90, 80}, GOLD);
        circle(cr, 10, 24, 6, RED);
        circle(cr, 50, 14, 6, BLUE);
        circle(cr, 90, 24, 6, RED);
        circle(cr, 30, 68, 6, GREEN);
        circle(cr, 70, 68, 6, GREEN);
    },
    // vehicles
    [](cairo_t* cr) { // car
        shape(cr,
              "M6 72 L6 54 C6 48 12 46 20 46 L30 30 C34 24 62 24 68 30 L80 46 C90 46 96 52 96 60 "
              "L96 72 Z",
              RED);
        poly(cr, {32, 44, 38, 32, 48, 32, 48, 44}, SKY);
        poly(cr, {54, 44, 54, 32, 64, 32, 72, 44}, SKY);
        // The wheels come after the body so that they overlap its lower edge.
        wheel(cr, 28, 74, 13);
        wheel(cr, 74, 74, 13);
        circle_flat(cr, 92, 56, 4, YEL);
    },
    [](cairo_t* cr) { // bus
        rrect(cr, 4, 22, 92, 56, 10, YEL);
        // Three windows at x = 12, 34 and 56; the taller pane at 78 is separate because its size
        // differs.
        for (int i = 0; i < 3; ++i)
            rrect(cr, 12 + i * 22, 30, 16, 18, 3, SKY);
        rrect(cr, 78, 30, 12, 36, 3, SKY);
        rect_flat(cr, 6, 56, 88, 5, RED);
        wheel(cr, 24, 78, 11);
        wheel(cr, 74, 78, 11);
    },
    [](cairo_t* cr) { // train engine
        rrect(cr, 56, 22, 36, 52, 4, RED);
        rrect(cr, 62, 30, 22, 18, 3, SKY);
        rrect(cr, 54, 14, 42, 10, 3, BLACK);
        rrect(cr, 8, 42, 52, 32, 14, BLUE);
        rrect(cr, 18, 20, 14, 24, 3, BLACK);
        poly(cr, {4, 74, 12, 62, 12, 80}, YEL);
        wheel(cr, 26, 80, 12);
        wheel(cr, 72, 80, 12);
        circle(cr, 48, 84, 8, rgb(50, 50, 60));
    },
    [](cairo_t* cr) { // aeroplane
        shape(cr, "M6 48 L8 20 L22 20 L34 44 Z", RED);
        shape(cr, "M8 44 L78 40 C94 40 98 50 96 54 C94 60 86 62 78 62 L14 62 C6 62 4 52 8 44 Z",
              WHITE);
        poly(cr, {36, 56, 60, 56, 40, 90, 28, 90}, BLUE);
        for (int i = 0; i < 4; ++i)
            circle_flat(cr, 40 + i * 10, 50, 3, BLUE);
        poly(cr, {82, 44, 90, 44, 94, 52, 84, 52}, SKY);
    },
    [](cairo_t* cr) { // rocket
        shape(cr, "M50 96 L42 80 L58 80 Z", ORANGE);
        poly(cr, {30, 82, 30, 62, 40, 52}, RED);
        poly(cr, {70, 82, 70, 62, 60, 52}, RED);
        // The hull follows the flame and the fins and hides their inner edges.
        shape(cr, "M50 4 C66 16 70 40 68 80 L32 80 C30 40 34 16 50 4 Z", WHITE);
        shape(cr, "M50 4 C58 10 62 18 64 24 L36 24 C38 18 42 10 50 4 Z", RED);
        circle(cr, 50, 44, 9, SKY);
    },
    [](cairo_t* cr) { // sailing boat
        // The mast runs down to y = 74, behind the hull that starts at 70 and is drawn last.
        line(cr, {50, 74, 50, 6}, 4, BROWN);
        poly(cr, {46, 10, 46, 66, 12, 66}, WHITE);
        poly(cr, {54, 16, 54, 66, 84, 66}, RED);
        shape(cr, "M6 70 L94 70 C88 86 76 92 66 92 L30 92 C20 92 10 84 6 70 Z", BLUE);
    },
    [](cairo_t* cr) { // lorry
        rrect(cr, 4, 24, 58, 48, 4, GREEN);
        shape(cr, "M62 72 L62 34 L80 34 C88 34 96 48 96 56 L96 72 Z", ORANGE);
        poly(cr, {68, 40, 80, 40, 88, 54, 68, 54}, SKY);
        wheel(cr, 22, 76, 12);
        wheel(cr, 78, 76, 12);
    },
    [](cairo_t* cr) { // helicopter
        line(cr, {50, 20, 50, 30}, 5, INK);
        rrect(cr, 8, 14, 84, 8, 4, GREY);
        poly(cr, {34, 52, 6, 46, 6, 54, 34, 64}, ORANGE);
        circle(cr, 8, 44, 8, GREY);
        line(cr, {38, 78, 36, 90}, 4, INK);
        line(cr, {66, 78, 68, 90}, 4, INK);
        line(cr, {26, 90, 80, 90}, 5, INK);
        ellipse(cr, 58, 54, 30, 24, ORANGE);
        shape(cr, "M62 32 C80 34 88 46 88 56 L62 56 Z", SKY);
    },
    [](cairo_t* cr) { // bicycle
        // Each wheel is a dark disc of radius 20 with a pale one of 13 on top, which leaves a tyre
        // 7 wide. The pale disc is painted, not cut out, so the middle counts as part of the
        // object.
        for (double x : {24.0, 76.0}) {
            circle(cr, x, 66, 20, rgb(60, 60, 70));
            circle_flat(cr, x, 66, 13, rgb(230, 235, 240));
            circle_flat(cr, x, 66, 3, INK);
        }
        // The list repeats its first point at the end, because line does not close its path.
        line(cr, {24, 66, 42, 40, 70, 40, 50, 66, 24, 66}, 6, RED);
        line(cr, {50, 66, 40, 30}, 6, RED);
        line(cr, {76, 66, 66, 26, 76, 22}, 6, RED);
        line(cr, {32, 28, 48, 28}, 7, INK);
    },
    [](cairo_t* cr) { // steamer
        rrect(cr, 50, 14, 16, 30, 3, RED);
        rect_flat(cr, 52, 18, 12, 6, INK);
        rrect(cr, 26, 38, 52, 24, 4, WHITE);
        for (int i = 0; i < 3; ++i)
            circle_flat(cr, 38 + i * 14, 50, 4, SKY);
        // The hull reaches up to y = 58 and the cabin down to 62, so the hull is drawn last to
        // cover the overlap.
        poly(cr, {4, 58, 96, 58, 82, 86, 16, 86}, rgb(40, 90, 200));
    },
    // nature
    [](cairo_t* cr) { // sun
        cairo_save(cr);
        // With the origin at the centre of the sun, one ray description serves for ten. The
        // rotations add up, 36 degrees at a time, to a full turn; the restore brings back the
        // normal coordinates for the disc and the face.
        cairo_translate(cr, 50, 50);
        for (int i = 0; i < 10; ++i) {
            cairo_rotate(cr, M_PI / 5);
            poly(cr, {-7, -32, 7, -32, 0, -48}, ORANGE);
        }
        cairo_restore(cr);
        circle(cr, 50, 50, 30, YEL);
        dot_eye(cr, 40, 46, 4);
        dot_eye(cr, 60, 46, 4);
        smile(cr, 50, 52, 10);
    },
    [](cairo_t* cr) { // moon
        shape(cr,
              "M60 6 C30 10 14 34 16 56 C18 80 42 98 70 92 C48 84 36 66 38 48 C40 28 50 14 60 6 Z",
              rgb(255, 235, 120));
        dot_eye(cr, 32, 46, 4);
        smile(cr, 32, 56, 7);
    },
    [](cairo_t* cr) { // star
        star_path(cr, 50, 54, 46, 20, 5);
        // star_path only builds the path; this call fills and outlines it.
        fill_ol(cr, YEL);
        dot_eye(cr, 42, 52, 3.5);
        dot_eye(cr, 58, 52, 3.5);
    },
    [](cairo_t* cr) { // cloud
        path(cr,
             "M20 78 C4 78 4 56 20 54 C18 36 40 28 50 40 C56 20 86 22 84 46 C98 48 98 78 80 78 Z");
        fill_ol(cr, rgb(250, 252, 255));
        circle_flat(cr, 30, 86, 3, BLUE);
        circle_flat(cr, 50, 92, 3, BLUE);
        circle_flat(cr, 70, 86, 3, BLUE);
    },
    [](cairo_t* cr) { // rainbow
        const Col c[] = {RED, ORANGE, YEL, GREEN, BLUE, PURPLE};
        // The outer arc runs left to right over the top and the inner one back again, so together
        // they enclose a half ring. It is filled red and outlined, and the other colours are
        // stroked over it.
        cairo_new_sub_path(cr);
        cairo_arc(cr, 50, 80, 46, M_PI, 2 * M_PI);
        cairo_arc_negative(cr, 50, 80, 16, 2 * M_PI, M_PI);
        cairo_close_path(cr);
        fill_ol(cr, c[0]);
        // The bands are 5.5 apart but 5.6 wide, so they overlap slightly and no red shows between
        // them. The first has radius 37.5 and reaches out to 40.3; the red beyond that is left as
        // the outermost band.
        for (int i = 1; i < 6; ++i)
            arc_line(cr, 50, 80, 43 - i * 5.5, M_PI, 2 * M_PI, 5.6, c[i]);
        circle(cr, 14, 84, 10, WHITE);
        circle(cr, 86, 84, 10, WHITE);
    },
    [](cairo_t* cr) { // daisy
        line(cr, {50, 56, 50, 98}, 5, LEAF);
        // Eight petals 45 degrees apart on a circle of radius 24. They come as close as 12 to the
        // centre, so the yellow disc of radius 14 drawn afterwards hides their inner ends.
        for (int i = 0; i < 8; ++i) {
            double a = i * M_PI / 4;
            ellipse(cr, 50 + 24 * cos(a), 40 + 24 * sin(a), 12, 12, WHITE);
        }
        circle(cr, 50, 40, 14, YEL);
    },
    [](cairo_t* cr) { // tulip
        line(cr, {50, 50, 50, 98}, 5, LEAF);
        shape(cr, "M50 96 C30 90 24 74 24 60 C36 66 44 78 50 96 Z", LEAF);
        shape(cr, "M22 14 L36 26 L50 8 L64 26 L78 14 C82 40 72 58 50 58 C28 58 18 40 22 14 Z", RED);
    },
    [](cairo_t* cr) { // tree
        rrect(cr, 42, 56, 16, 40, 3, BROWN);
        // The crown reaches down to y = 72 and covers the top of the trunk, which starts at 56.
        circle(cr, 50, 38, 34, GREEN);
        circle_flat(cr, 38, 30, 5, RED);
        circle_flat(cr, 62, 42, 5, RED);
        circle_flat(cr, 46, 54, 5, RED);
    },
    [](cairo_t* cr) { // fir tree
        rect_flat(cr, 44, 80, 12, 16, BROWN);
        // The tiers go from top to bottom, so the tip of each wider one overlaps the base of the
        // one above.
        poly(cr, {50, 4, 70, 34, 30, 34}, rgb(40, 150, 80));
        poly(cr, {50, 20, 78, 58, 22, 58}, rgb(40, 150, 80));
        poly(cr, {50, 38, 88, 84, 12, 84}, rgb(40, 150, 80));
        star_path(cr, 50, 8, 9, 4, 5);
        fill_ol(cr, YEL);
    },
    [](cairo_t* cr) { // autumn leaf
        shape(cr, "M50 90 C10 80 6 40 20 10 C40 20 80 18 90 24 C96 60 80 90 50 90 Z", ORANGE);
        line(cr, {50, 90, 34, 98}, 5, BROWN);
        line(cr, {50, 90, 40, 54, 22, 16}, 3, BROWN);
        line(cr, {40, 54, 72, 38}, 3, BROWN);
    },
    // things around us
    [](cairo_t* cr) { // house
        // The chimney is drawn first because the sloping roof has to hide its foot: at x = 76 the
        // roof edge is at about y = 33.6, just above the chimney's end at 34.
        rect_flat(cr, 66, 10, 10, 24, BROWN);
        rrect(cr, 16, 46, 68, 48, 2, CREAM);
        poly(cr, {6, 50, 50, 10, 94, 50}, RED);
        rrect(cr, 42, 64, 16, 30, 2, BROWN);
        rrect(cr, 22, 58, 14, 14, 2, SKY);
        rrect(cr, 64, 58, 14, 14, 2, SKY);
    },
    [](cairo_t* cr) { // umbrella
        line(cr, {50, 40, 50, 84, 46, 92, 38, 92, 36, 84}, 5, INK);
        // The canopy covers the top of the stick, so the tip above it is a separate line drawn
        // afterwards.
        shape(cr,
              "M6 50 C6 10 94 10 94 50 C86 44 80 44 72 50 C64 44 58 44 50 50 C42 44 36 44 28 50 "
              "C20 44 14 44 6 50 Z",
              BLUE);
        line(cr, {50, 14, 50, 6}, 5, INK);
    },
    [](cairo_t* cr) { // cup
        // The handle is stroked twice, 12 wide in INK and then 6 wide in RED, to get an edge of 3
        // on both sides. The angles cover the right half of the circle, and the cup drawn next
        // hides the ends.
        arc_line(cr, 76, 56, 12, -M_PI / 2, M_PI / 2, 12, INK);
        arc_line(cr, 76, 56, 12, -M_PI / 2, M_PI / 2, 6, RED);
        shape(cr, "M16 34 L80 34 L76 82 C74 92 22 92 20 82 Z", RED);
        rect_flat(cr, 22, 52, 54, 8, WHITE);
        line(cr, {36, 24, 40, 16, 36, 8}, 4, GREY);
        line(cr, {56, 24, 60, 16, 56, 8}, 4, GREY);
    },
    [](cairo_t* cr) { // key
        rrect(cr, 40, 44, 54, 12, 4, GOLD);
        rrect(cr, 70, 54, 8, 16, 2, GOLD);
        rrect(cr, 84, 54, 8, 22, 2, GOLD);
        circle(cr, 28, 50, 22, GOLD);
        // The hole is painted in the field colour instead of being left open. It looks like the
        // background, yet make_icons treats its pixels as part of the object and does not give
        // them the key colour.
        circle(cr, 28, 50, 9, FIELD);
    },
    [](cairo_t* cr) { // bell
        // The clapper goes first so that the bell hides its upper half.
        circle(cr, 50, 86, 8, BROWN);
        shape(cr,
              "M50 10 C74 10 76 40 78 58 C80 70 92 74 92 82 L8 82 C8 74 20 70 22 58 C24 40 26 10 "
              "50 10 Z",
              GOLD);
        rrect(cr, 44, 4, 12, 10, 4, GOLD);
    },
    [](cairo_t* cr) { // heart
        shape(cr,
              "M50 92 C20 70 4 52 8 32 C12 12 40 8 50 28 C60 8 88 12 92 32 C96 52 80 70 50 92 Z",
              RED);
        circle_flat(cr, 28, 32, 6, WHITE, 0.6);
    },
    [](cairo_t* cr) { // snowman
        circle(cr, 50, 72, 26, WHITE);
        // The head follows the body and overlaps it; the hat then overlaps the head, with its brim
        // last.
        circle(cr, 50, 36, 18, WHITE);
        rrect(cr, 36, 4, 28, 18, 3, BLACK);
        rrect(cr, 30, 18, 40, 6, 3, BLACK);
        dot_eye(cr, 44, 34, 3);
        dot_eye(cr, 56, 34, 3);
        poly(cr, {50, 40, 68, 44, 50, 46}, ORANGE);
        circle_flat(cr, 50, 64, 3.5, INK);
        circle_flat(cr, 50, 78, 3.5, INK);
    },
    [](cairo_t* cr) { // party hat
        poly(cr, {50, 10, 82, 88, 18, 88}, BLUE);
        for (int i = 0; i < 3; ++i)
            circle_flat(cr, 42 + i * 10, 40 + i * 16, 5, YEL);
        rrect(cr, 14, 84, 72, 10, 5, PINK);
        circle(cr, 50, 10, 8, RED);
    },
    [](cairo_t* cr) { // boot
        shape(cr, "M26 6 L60 6 L60 56 C60 62 92 64 92 80 L92 92 L22 92 C22 60 26 40 26 6 Z", YEL);
        rect_flat(cr, 24, 86, 68, 6, BROWN);
        rrect(cr, 22, 4, 42, 12, 4, rgb(255, 190, 20));
    },
    [](cairo_t* cr) { // alarm clock
        circle(cr, 24, 18, 12, RED);
        circle(cr, 76, 18, 12, RED);
        line(cr, {30, 84, 22, 94}, 5, INK);
        line(cr, {70, 84, 78, 94}, 5, INK);
        // The case hides the inner parts of the bells and the feet, so they come first. The white
        // face leaves a red ring of 9, and the hands end under the small disc in the middle.
        circle(cr, 50, 54, 38, RED);
        circle(cr, 50, 54, 29, WHITE);
        line(cr, {50, 54, 50, 34}, 5, INK);
        line(cr, {50, 54, 64, 62}, 5, INK);
        circle_flat(cr, 50, 54, 4, INK);
    },
};

} // namespace

// Draws each object on a surface of its own, flattens it by hand onto the field colour and copies
// the result into its cell of the sheet. The flattening is done per pixel rather than by cairo
// because the alpha decides which pixels become the key colour.
void make_icons() {
    cairo_surface_t* sheet = new_image(500, 400);
    unsigned char* sd = cairo_image_surface_get_data(sheet);
    int ss = cairo_image_surface_get_stride(sheet);
    // Both colours are opaque ARGB32 words, so they can be compared with and stored as whole
    // pixels.
    const uint32_t key = 0xff000000u | (KEY_R << 16) | (KEY_G << 8) | KEY_B;
    // FIELD holds fractions of 1. Adding 0.5 before the cast rounds to the nearest of 256 levels
    // instead of down: 0.5 gives 128.
    const uint32_t field = 0xff000000u | (static_cast<uint32_t>(FIELD.r * 255 + 0.5) << 16) |
                           (static_cast<uint32_t>(FIELD.g * 255 + 0.5) << 8) |
                           static_cast<uint32_t>(FIELD.b * 255 + 0.5);
    for (int i = 0; i < 80; ++i) {
        // Coverage of the object alone, then the same object composited over the field.
        cairo_surface_t* obj = new_image(50, 50);
        // A fresh surface and context per object mean that clips, transforms and line settings
        // left by one cannot affect the next.
        cairo_t* cr = cairo_create(obj);
        // Maps the box of 0 to 100 onto pixels 2 to 48, which leaves a margin of 2 in the 50-pixel
        // cell for outlines that reach past the box.
        cairo_translate(cr, 2, 2);
        cairo_scale(cr, 0.46, 0.46);
        // Becomes 2.3 pixels after the scale while g_lw_mul is 1. The global is not restored, so
        // it is still 5 after this function returns.
        g_lw = 5;
        OBJECTS[i](cr);
        cairo_destroy(cr);
        // The pixels are read directly below, so pending drawing has to be in memory first.
        cairo_surface_flush(obj);
        const unsigned char* od = cairo_image_surface_get_data(obj);
        int os = cairo_image_surface_get_stride(obj);
        // Top left corner of the cell: i = 37 gives column 7 and row 3, so 350 and 150.
        int cx = (i % 10) * 50, cy = (i / 10) * 50;
        int shown = 0;
        for (int y = 0; y < 50; ++y)
            for (int x = 0; x < 50; ++x) {
                uint32_t p = *reinterpret_cast<const uint32_t*>(od + y * os + x * 4);
                uint32_t a = p >> 24;
                // The outermost pixels are forced to the key colour even if a line spills into
                // them, so objects in neighbouring cells stay at least two pixels apart.
                bool border = x == 0 || y == 0 || x == 49 || y == 49;
                uint32_t v;
                if (a == 0 || border) {
                    v = key;
                } else {
                    uint32_t ch[3];
                    for (int k = 0; k < 3; ++k) {
                        // k = 0, 1, 2 picks red, green and blue by shifting 16, 8 and 0 bits.
                        uint32_t c = (p >> (16 - 8 * k)) & 255;
                        uint32_t f = (field >> (16 - 8 * k)) & 255;
                        // c is already multiplied by alpha, so only the field is weighted, by what
                        // the object leaves uncovered; 127 rounds the division. With a = 128, c =
                        // 100 and f = 200 this is 100 + 25527 / 255 = 200. Since c is at most a,
                        // the sum stays within 255 and cannot spill into the next channel.
                        ch[k] = c + (f * (255 - a) + 127) / 255;
                    }
                    v = 0xff000000u | (ch[0] << 16) | (ch[1] << 8) | ch[2];
                    // An object pixel must never look like background to the game.
                    if (v == key)
                        v = key - 1;
                    ++shown;
                }
                *reinterpret_cast<uint32_t*>(sd + (cy + y) * ss + (cx + x) * 4) = v;
            }
        // A check on the drawing code: fewer than 200 object pixels out of the 48 by 48 that can
        // be set means that hardly anything was drawn. The number in the message is the index in
        // OBJECTS.
        if (shown < 200)
            throw std::runtime_error("icon " + std::to_string(i) + " is almost empty");
        cairo_surface_destroy(obj);
    }
    // The cells were written straight into memory, so cairo has to be told before it uses the
    // surface again, as it does for the contact sheet.
    cairo_surface_mark_dirty(sheet);
    // The format is uncompressed, and since the pixels are opaque pixel_rgb returns their channels
    // unchanged, so the key colour reaches the file exactly. The directory has to exist already.
    // The contact sheet keeps a scaled copy, so the surface can be destroyed afterwards.
    save_bmp(sheet, "Dis/main/icons.bmp");
    cairo_surface_destroy(sheet);
}

} // namespace art
