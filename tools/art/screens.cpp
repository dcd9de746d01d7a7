// Menu and task screen backgrounds, their buttons, and the built-in control pictures.
#include "art.hpp"

#include <cmath>
#include <functional>
#include <vector>

namespace art {

namespace {

// Base colour of the range, Play and Exit buttons of the menu. The two extra rows of the built-in
// Img5 and Img10 pictures take a shade of it as well, so a change here reaches both sets of files.
constexpr Col DARK_RED = rgb(120, 14, 24);
constexpr Col SKY_TOP = rgb(120, 200, 255);
constexpr Col SKY_LOW = rgb(215, 242, 255);
constexpr Col GRASS = rgb(120, 205, 90);

// Pastel tiles behind the numbers 1..10, one colour each so children can tell them apart.
const Col TILE[10] = {rgb(255, 170, 170), rgb(255, 205, 140), rgb(255, 240, 140),
                      rgb(190, 240, 150), rgb(160, 230, 220), rgb(170, 210, 255),
                      rgb(210, 190, 255), rgb(255, 190, 230), rgb(230, 220, 200),
                      rgb(200, 235, 255)};

using Painter = std::function<void(cairo_t*)>;

// Creates the image, lets p draw on a context that lives only for that call, and hands the surface
// to the caller, who must destroy it. Transforms and colours end with the context, but g_lw and
// g_lw_mul are globals and carry over to the next picture.
cairo_surface_t* paint(int w, int h, const Painter& p) {
    cairo_surface_t* s = new_image(w, h);
    cairo_t* cr = cairo_create(s);
    p(cr);
    cairo_destroy(cr);
    return s;
}

// For pictures needed only as a file: the surface is destroyed here, so the caller has nothing to
// release.
void save_bmp_of(int w, int h, const std::string& rel, const Painter& p) {
    cairo_surface_t* s = paint(w, h, p);
    save_bmp(s, rel);
    cairo_surface_destroy(s);
}

// Raised edge shared by all the buttons: a light top-left and a dark bottom-right line.
void bevel(cairo_t* cr, int w, int h, Col base) {
    // cairo_paint covers the whole surface, not just w by h, so this has to come before any other
    // drawing, and the surface should be exactly the size of the button.
    src(cr, base);
    cairo_paint(cr);
    rect_flat(cr, 0, 0, w, 2, shade(base, 1.35));
    rect_flat(cr, 0, 0, 2, h, shade(base, 1.35));
    // Drawn after the light lines, so the dark ones win in the top-right and bottom-left corners,
    // where the strips overlap.
    rect_flat(cr, 0, h - 2, w, 2, shade(base, 0.55));
    rect_flat(cr, w - 2, 0, 2, h, shade(base, 0.55));
}

// Draws one range button, lit when on is true. num must hold at least one character, because
// num[1] is read to tell one digit from two: "5" ends there and gets size 22, "10" does not and
// gets 17.
void range_button(cairo_t* cr, const char* num, bool on) {
    bevel(cr, 48, 50, DARK_RED);
    if (on)
        circle_flat(cr, 24, 25, 22, rgb(255, 200, 60), 0.55);
    // Starts a fresh sub-path so that no line joins an earlier point to the arc. The halo of
    // radius 22 is already down; disc and rim reach 17 + 4 / 2 = 19, which leaves 3 pixels of glow
    // showing.
    cairo_new_sub_path(cr);
    cairo_arc(cr, 24, 25, 17, 0, 2 * M_PI);
    src(cr, on ? rgb(235, 55, 40) : rgb(150, 28, 34));
    // Keeps the path, so the rim below follows the same circle.
    cairo_fill_preserve(cr);
    src(cr, on ? rgb(255, 230, 40) : rgb(175, 125, 80));
    cairo_set_line_width(cr, 4);
    cairo_stroke(cr);
    text_c(cr, num, 24, 25, num[1] ? 17 : 22, on ? WHITE : rgb(235, 195, 175), on ? 2.5 : 0);
}

// The 3-pixel stroke is centred on a rectangle 6 pixels in, so it covers 4.5 to 7.5 pixels from
// the edge and stays clear of the 2-pixel bevel.
void frame(cairo_t* cr, int w, int h, Col c) {
    rrect_path(cr, 6, 6, w - 12, h - 12, 7);
    src(cr, c);
    cairo_set_line_width(cr, 3);
    cairo_stroke(cr);
}

void play_button(cairo_t* cr, bool on) {
    bevel(cr, 50, 55, DARK_RED);
    if (on) {
        // The same rounded rectangle that frame() outlines. The fill comes first, so its edge
        // disappears under the middle of the frame line.
        rrect_path(cr, 6, 6, 50 - 12, 55 - 12, 7);
        src(cr, rgb(215, 45, 40));
        cairo_fill(cr);
    }
    frame(cr, 50, 55, on ? rgb(255, 230, 40) : rgb(175, 125, 80));
    // The tick is drawn twice along the same points, 9 wide in dark and then 5 wide in green,
    // which leaves a dark rim of 2 pixels on both sides.
    line(cr, {14, 28, 22, 37, 37, 16}, 9, on ? INK : rgb(70, 10, 14));
    line(cr, {14, 28, 22, 37, 37, 16}, 5, on ? rgb(90, 240, 80) : rgb(130, 175, 110));
}

void cross(cairo_t* cr, double cx, double cy, double r, Col rim, Col fill) {
    // Both strokes get their rim before either gets its fill. Finishing one stroke at a time would
    // let the second rim cut through the first fill at the centre. With r = 10 the widths are 6.2
    // and 3.8, a rim of 1.2 pixels.
    for (auto [w, c] : {std::pair{r * 0.62, rim}, std::pair{r * 0.38, fill}}) {
        line(cr, {cx - r, cy - r, cx + r, cy + r}, w, c);
        line(cr, {cx - r, cy + r, cx + r, cy - r}, w, c);
    }
}

void exit_button(cairo_t* cr, bool on) {
    bevel(cr, 48, 55, DARK_RED);
    if (on) {
        rrect_path(cr, 6, 6, 48 - 12, 55 - 12, 7);
        src(cr, rgb(215, 45, 40));
        cairo_fill(cr);
    }
    frame(cr, 48, 55, on ? rgb(255, 230, 40) : rgb(175, 125, 80));
    cross(cr, 24, 27.5, 10, on ? INK : rgb(70, 10, 14),
          on ? rgb(255, 235, 90) : rgb(200, 140, 120));
}

// Grey counterpart of exit_button() for the task screen. The lit state differs only in its lighter
// colours; there is no extra fill inside the frame.
void task_exit_button(cairo_t* cr, bool on) {
    bevel(cr, 42, 48, on ? rgb(215, 215, 215) : rgb(165, 165, 165));
    frame(cr, 42, 48, on ? rgb(255, 255, 255) : rgb(105, 105, 105));
    cross(cr, 21, 24, 8, on ? rgb(20, 20, 20) : rgb(80, 80, 80),
          on ? rgb(250, 250, 250) : rgb(195, 195, 195));
}

void sun(cairo_t* cr, double x, double y, double r) {
    // Stays in force after the return, so a caller that wants another outline width must set g_lw
    // again after drawing a sun.
    g_lw = 4;
    cairo_save(cr);
    cairo_translate(cr, x, y);
    for (int i = 0; i < 12; ++i) {
        // The rotations add up: twelve steps of 30 degrees make a full turn, each placing the same
        // upward triangle at a new angle. The restore below undoes them, so the disc and face
        // stand upright at x, y.
        cairo_rotate(cr, M_PI / 6);
        poly(cr, {-r * 0.17, -r * 1.2, r * 0.17, -r * 1.2, 0, -r * 1.6}, rgb(255, 200, 30));
    }
    cairo_restore(cr);
    circle(cr, x, y, r, rgb(255, 225, 40));
    face(cr, x, y + r * 0.1, r);
}

void cloud(cairo_t* cr, double x, double y, double s) {
    cairo_new_sub_path(cr);
    ellipse_path(cr, x, y, 60 * s, 30 * s);
    ellipse_path(cr, x - 40 * s, y + 5 * s, 35 * s, 25 * s);
    ellipse_path(cr, x + 45 * s, y + 5 * s, 38 * s, 24 * s);
    ellipse_path(cr, x + 5 * s, y - 25 * s, 40 * s, 30 * s);
    src(cr, INK);
    cairo_set_line_width(cr, 6);
    // Stroking before filling merges the four ellipses: the white fill hides the outlines inside
    // the cloud and the inner half of the outer one, leaving about 3 pixels of ink. That width
    // does not grow with s.
    cairo_stroke_preserve(cr);
    src(cr, WHITE);
    cairo_fill(cr);
}

// Makes n attempts, not n flowers, since attempts that land in a kept-clear area are dropped.
// keep_clear sees only the centre, while petals reach 1.7 * r, up to about 12 pixels, so the areas
// passed in need a margin.
void small_flowers(cairo_t* cr, Rng& rng, double x0, double y0, double x1, double y1, int n,
                   const std::function<bool(double, double)>& keep_clear) {
    const Col c[] = {rgb(255, 80, 120), rgb(255, 230, 60), rgb(255, 255, 255), rgb(170, 110, 255),
                     rgb(255, 150, 40)};
    for (int i = 0; i < n; ++i) {
        double x = rng.range(x0, x1), y = rng.range(y0, y1), r = rng.range(4, 7);
        Col p = c[rng.pick(5)];
        // The test comes after all random draws for this flower, so changing a kept-clear area
        // adds or removes flowers there without moving the others.
        if (keep_clear(x, y))
            continue;
        for (int k = 0; k < 5; ++k) {
            double a = k * 2 * M_PI / 5;
            circle_flat(cr, x + r * cos(a), y + r * sin(a), r * 0.7, p);
        }
        circle_flat(cr, x, y, r * 0.5, rgb(255, 180, 0));
    }
}

void balloon(cairo_t* cr, double x, double y, Col c, const char* num, double hx, double hy) {
    g_lw = 4;
    // The string runs from below the balloon to the holding point hx, hy. It is drawn first so
    // that the knot, which spans y + 42 to y + 52, covers its upper end at y + 48.
    cairo_move_to(cr, x, y + 48);
    cairo_curve_to(cr, x - 10, y + 90, hx + 10, hy - 40, hx, hy);
    src(cr, INK);
    cairo_set_line_width(cr, 2);
    cairo_stroke(cr);
    poly(cr, {x - 8, y + 52, x + 8, y + 52, x, y + 42}, c);
    ellipse(cr, x, y, 38, 46, c);
    ellipse_path(cr, x - 14, y - 20, 8, 13);
    src(cr, WHITE, 0.6);
    cairo_fill(cr);
    text_c(cr, num, x, y, 44, WHITE, 5);
}

// Paints from back to front, so later shapes cover earlier ones. The frames near the end are sized
// to leave a border round the button pictures made elsewhere in these sources; resize them
// together.
void menu_background(cairo_t* cr) {
    vgrad(cr, 0, 0, 800, 600, SKY_TOP, SKY_LOW);
    // rainbow behind the balloons
    const Col bands[] = {rgb(240, 60, 60), rgb(255, 150, 40), rgb(255, 225, 50),
                         rgb(90, 200, 80), rgb(60, 150, 240), rgb(150, 90, 220)};
    // Radii run from 300 down to 220 in steps of 16, while each band is 17 wide, so neighbours
    // overlap by a pixel and no sky shows between them. With y pointing down, the angles from pi
    // to 2 pi give the upper half.
    for (int i = 0; i < 6; ++i) {
        cairo_new_sub_path(cr);
        cairo_arc(cr, 400, 470, 300 - i * 16, M_PI, 2 * M_PI);
        src(cr, bands[i]);
        cairo_set_line_width(cr, 17);
        cairo_stroke(cr);
    }
    cloud(cr, 120, 190, 0.9);
    cloud(cr, 690, 250, 0.8);
    sun(cr, 720, 175, 32);
    // hills and meadow
    g_lw = 5;
    ellipse(cr, 130, 470, 330, 110, rgb(140, 215, 110));
    ellipse(cr, 680, 480, 330, 120, rgb(125, 205, 95));
    rect_flat(cr, 0, 470, 800, 130, GRASS);
    // A fixed seed gives the same meadow on every run. The clear areas follow the credit strip and
    // the Play and Exit panel with a margin, so they should move when those do.
    Rng rng(7);
    small_flowers(cr, rng, 10, 440, 790, 595, 70, [](double x, double y) {
        return (x > 30 && x < 390 && y > 525 && y < 568) || (x > 585 && y > 478 && y < 575) ||
               (x > 62 && x < 215 && y < 435);
    });
    // friend holding the balloons
    cairo_save(cr);
    // The balloon strings end at 340, 470 and 460, 470 in picture coordinates, independent of this
    // transform. Moving or rescaling the creature means adjusting those points too.
    cairo_translate(cr, 400, 545);
    cairo_scale(cr, 0.36, 0.36);
    creature(cr, rgb(255, 140, 40), 2);
    cairo_restore(cr);
    const Col bc[] = {rgb(240, 50, 50), rgb(50, 130, 240), rgb(255, 200, 30), rgb(60, 190, 80),
                      rgb(180, 90, 220)};
    const char* nums[] = {"1", "2", "3", "4", "5"};
    const double bx[] = {250, 325, 400, 475, 550}, by[] = {250, 205, 185, 205, 250};
    // The first three strings meet at the left holding point and the last two at the right one.
    for (int i = 0; i < 5; ++i)
        balloon(cr, bx[i], by[i], bc[i], nums[i], i < 3 ? 340 : 460, 470);
    // panel behind the row of theme pictures, with a dark frame for each
    g_lw = 4;
    rrect(cr, 42, 36, 716, 84, 16, rgb(255, 248, 222));
    // Each frame is 77 by 60, which is 4 pixels more on every side than a 69 by 52 theme button.
    // The last starts at 52 + 88 * 7 = 668 - wait
    for (int i = 0; i < 8; ++i)
        rrect(cr, 56 + 88 * i - 4, 52, 77, 60, 6, INK);
    // frame round the range buttons
    rrect(cr, 70, 344, 136, 82, 14, rgb(255, 248, 222));
    rrect(cr, 82, 356, 56, 58, 6, INK);
    rrect(cr, 138, 356, 56, 58, 6, INK);
    // panel behind Play and Exit
    rrect(cr, 596, 486, 168, 79, 14, rgb(255, 248, 222));
    rrect(cr, 606, 494, 58, 63, 6, INK);
    rrect(cr, 696, 494, 60, 63, 6, INK);
    // quiet strip under the credit line
    rrect_path(cr, 40, 532, 330, 26, 8);
    src(cr, rgb(255, 252, 236));
    cairo_fill_preserve(cr);
    src(cr, rgb(215, 205, 170));
    cairo_set_line_width(cr, 1.5);
    cairo_stroke(cr);
}

// Left, top, width, height and spacing of the number tiles. Tile 1 starts at 58 and tile 10 at 58
// + 70 * 9 = 688, with 12 pixels between neighbours. The cut-out for zapl.jpg uses fixed numbers
// that depend on these.
constexpr double ZONE_L = 58, ZONE_T = 397, ZONE_W = 58, ZONE_H = 63, ZONE_STEP = 70;

// Task screen; tiles first..last (1-based) carry their numbers, the rest are left out.
void task_background(cairo_t* cr, int last_tile) {
    vgrad(cr, 0, 0, 800, 380, rgb(150, 215, 255), rgb(222, 245, 255));
    rect_flat(cr, 0, 380, 800, 220, GRASS);
    g_lw = 5;
    ellipse(cr, 650, 390, 220, 40, rgb(135, 215, 105));
    // Painted again over the lower part of the hill, so only its top rises above the meadow.
    rect_flat(cr, 0, 385, 800, 215, GRASS);
    sun(cr, 765, 50, 34);
    // cloud where the "wrong" word is written
    cairo_new_sub_path(cr);
    rrect_path(cr, 538, 90, 290, 122, 16);
    ellipse_path(cr, 600, 92, 50, 30);
    ellipse_path(cr, 690, 84, 60, 36);
    ellipse_path(cr, 540, 150, 26, 50);
    src(cr, INK);
    cairo_set_line_width(cr, 6);
    cairo_stroke_preserve(cr);
    src(cr, WHITE);
    cairo_fill(cr);
    // tree and house between the cloud and the numbers
    g_lw = 5;
    rrect(cr, 563, 290, 22, 95, 6, rgb(140, 90, 40));
    circle(cr, 574, 270, 48, rgb(60, 170, 60));
    circle_flat(cr, 556, 258, 8, rgb(240, 60, 60));
    circle_flat(cr, 592, 282, 8, rgb(240, 60, 60));
    rrect(cr, 660, 300, 100, 85, 4, rgb(255, 240, 200));
    poly(cr, {648, 302, 772, 302, 710, 242}, rgb(230, 70, 55));
    rrect(cr, 696, 335, 28, 50, 4, rgb(150, 95, 45));
    rrect(cr, 734, 318, 20, 20, 3, rgb(170, 225, 255));
    // picture frame round the field where the objects stand
    rrect(cr, 44, 36, 462, 312, 20, rgb(255, 170, 60));
    g_lw = 3;
    rrect(cr, 58, 50, 434, 282, 8, FIELD);
    // flowers on the grass, kept off the tiles and the Exit button
    Rng rng(11);
    small_flowers(cr, rng, 8, 470, 792, 596, 60,
                  [](double x, double y) { return (x > 686 && y > 510 && y < 585) || y < 474; });
    rrect_path(cr, 694, 517, 54, 60, 10);
    src(cr, rgb(100, 180, 75));
    cairo_fill(cr);
    g_lw = 4;
    // last_tile must stay within 0 to 10, the size of TILE. The tiles come last and use no random
    // numbers, so the scenery is the same for any count.
    for (int i = 0; i < last_tile; ++i) {
        double l = ZONE_L + ZONE_STEP * i;
        rrect(cr, l - 2, ZONE_T - 2, ZONE_W + 4, ZONE_H + 4, 12, TILE[i]);
        text_c(cr, std::to_string(i + 1), l + ZONE_W / 2, ZONE_T + ZONE_H / 2, i == 9 ? 40 : 48,
               INK);
    }
}

// Small picture of a theme's subject over a simple backdrop, for the theme buttons.
cairo_surface_t* theme_button(bool sea, double s, double x, double y,
                              const std::function<void(cairo_t*)>& subject) {
    return paint(69, 52, [&](cairo_t* cr) {
        vgrad(cr, 0, 0, 69, 52, rgb(110, 195, 255), rgb(210, 240, 255));
        if (sea)
            rect_flat(cr, 0, 38, 69, 14, rgb(40, 130, 225));
        else
            rect_flat(cr, 0, 42, 69, 10, GRASS);
        cairo_save(cr);
        cairo_translate(cr, x, y);
        cairo_scale(cr, s, s);
        // The scale above shrinks line widths too, so outlines are thickened here. The multiplier
        // is global and must go back to 1.0, or later pictures would be drawn with it.
        g_lw_mul = 1.6;
        subject(cr);
        g_lw_mul = 1.0;
        cairo_restore(cr);
    });
}

} // namespace

void make_screens() {
    ensure_dir("Dis/main");
    ensure_dir("screens/res/mainUnit");
    ensure_dir("screens/res/Unit2");

    cairo_surface_t* s = paint(800, 600, menu_background);
    save_jpeg(s, "Dis/main/main.jpg", false, 92, true);
    cairo_surface_destroy(s);

    s = paint(800, 600, [](cairo_t* cr) { task_background(cr, 10); });
    save_jpeg(s, "Dis/main/2.jpg", false, 92, true);
    cairo_surface_destroy(s);

    // The patch is the same background with tiles 6..10 left out, cut to where they stand.
    cairo_surface_t* five = paint(800, 600, [](cairo_t* cr) { task_background(cr, 5); });
    s = paint(350, 74, [&](cairo_t* cr) {
        // The negative offset puts pixel 402, 392 of the full picture at the patch's origin. Tile
        // 5 ends at 398 and tile 6 starts at 406, so the cut falls between them; tile 10 ends at
        // 748, before the patch does at 752.
        cairo_set_source_surface(cr, five, -402, -392);
        cairo_paint(cr);
    });
    save_jpeg(s, "Dis/main/zapl.jpg", false, 92, true);
    cairo_surface_destroy(s);
    cairo_surface_destroy(five);

    for (bool on : {true, false}) {
        std::string p = on ? "up" : "dn";
        save_bmp_of(48, 50, "Dis/main/" + p + "5.bmp",
                    [&](cairo_t* cr) { range_button(cr, "5", on); });
        save_bmp_of(48, 50, "Dis/main/" + p + "10.bmp",
                    [&](cairo_t* cr) { range_button(cr, "10", on); });
        save_bmp_of(50, 55, "Dis/main/pl" + p + ".bmp", [&](cairo_t* cr) { play_button(cr, on); });
        save_bmp_of(48, 55, "Dis/main/ex" + p + ".bmp", [&](cairo_t* cr) { exit_button(cr, on); });
        save_bmp_of(42, 48, "Dis/main/zexit" + p + ".bmp",
                    [&](cairo_t* cr) { task_exit_button(cr, on); });
    }

    // Built-in pictures: the not-chosen looks, identical to the dn files above.
    for (const char* n : {"5", "10"}) {
        save_bmp_of(48, 52, std::string("screens/res/mainUnit/Img") + n + ".bmp", [&](cairo_t* cr) {
            src(cr, shade(DARK_RED, 0.55));
            cairo_paint(cr);
            // Painted on its own 48 by 50 surface because bevel() would flood all 52 rows. The two
            // bottom rows keep the dark shade laid down first.
            cairo_surface_t* b = paint(48, 50, [&](cairo_t* c) { range_button(c, n, false); });
            cairo_set_source_surface(cr, b, 0, 0);
            cairo_paint(cr);
            cairo_surface_destroy(b);
        });
    }
    save_bmp_of(50, 55, "screens/res/mainUnit/Imgplay.bmp",
                [](cairo_t* cr) { play_button(cr, false); });
    save_bmp_of(48, 55, "screens/res/mainUnit/Imgexit.bmp",
                [](cairo_t* cr) { exit_button(cr, false); });
    save_bmp_of(42, 48, "screens/res/Unit2/Imgexit.bmp",
                [](cairo_t* cr) { task_exit_button(cr, false); });

    // Marker above the chosen theme: green bar in a light grey frame.
    save_bmp_of(10, 5, "screens/res/mainUnit/Imgfonar.bmp", [](cairo_t* cr) {
        cairo_set_antialias(cr, CAIRO_ANTIALIAS_NONE);
        src(cr, rgb(192, 192, 192));
        cairo_paint(cr);
        rect_flat(cr, 1, 1, 8, 3, rgb(0, 255, 0));
    });

    // One theme button: name ends the file name, sea selects water instead of grass, and x, y is
    // where the subject's origin lands in the 69 by 52 picture after scaling by s.
    struct Btn {
        const char* name;
        bool sea;
        double s, x, y;
        std::function<void(cairo_t*)> draw;
    };
    const Btn btns[] = {
        {"avto", false, 0.12, 34, 47, [](cairo_t* cr) { car(cr, rgb(235, 50, 50), 0); }},
        {"avia", false, 0.11, 34, 26, [](cairo_t* cr) { plane(cr, rgb(40, 120, 230), 0); }},
        {"flot", true, 0.115, 34, 43, [](cairo_t* cr) { ship(cr, rgb(40, 80, 200), 0); }},
        {"vert", false, 0.095, 38, 46, [](cairo_t* cr) { heli(cr, rgb(255, 130, 30), 0); }},
        {"tank", false, 0.1, 31, 49, [](cairo_t* cr) { tank(cr, rgb(110, 180, 70), 0); }},
        {"pars", true, 0.09, 34, 44, [](cairo_t* cr) { sailship(cr, rgb(160, 90, 40), 0); }},
        {"robo", false, 0.078, 34, 50, [](cairo_t* cr) { robot(cr, rgb(40, 190, 200), 0); }},
        {"mult", false, 0.1, 34, 50, [](cairo_t* cr) { creature(cr, rgb(255, 100, 170), 0); }},
    };
    for (const Btn& b : btns) {
        cairo_surface_t* img = theme_button(b.sea, b.s, b.x, b.y, b.draw);
        std::string rel = std::string("screens/res/mainUnit/Img") + b.name;
        // Converted to std::string because comparing two char pointers would compare addresses,
        // not text.
        if (std::string(b.name) == "tank")
            save_bmp(img, rel + ".bmp");
        else
            save_jpeg(img, rel + ".jpg", true, 92, true);
        cairo_surface_destroy(img);
    }
}

namespace {

// The application icon: three number blocks, 1 and 2 side by side and 3 on top, in a
// 100 x 100 square, for a picture n pixels wide. Small pictures get bolder outlines, and no
// numbers below 32 pixels.
void app_icon(cairo_t* cr, int n) {
    // Widths are in units of the 100-unit square: 5 becomes 0.8 pixels at n = 16, while 3.5
    // becomes about 9 at n = 256.
    g_lw = n < 48 ? 5 : 3.5;
    struct B {
        double x, y;
        Col c;
        const char* t;
    } bl[] = {{5, 52, rgb(240, 60, 60), "1"},
              {52, 52, rgb(60, 140, 240), "2"},
              {28.5, 5, rgb(255, 200, 30), "3"}};
    for (const B& b : bl) {
        rrect(cr, b.x, b.y, 43, 43, 9, b.c);
        if (n >= 32)
            text_c(cr, b.t, b.x + 21.5, b.y + 22, 32, WHITE, n < 64 ? 0 : 4);
    }
}

cairo_surface_t* app_icon_image(int n) {
    cairo_surface_t* s = new_image(n, n);
    cairo_t* cr = cairo_create(s);
    // Dividing by 100.0 avoids integer division, which would give a scale of 0 for n = 16. The
    // caller owns the returned surface.
    cairo_scale(cr, n / 100.0, n / 100.0);
    app_icon(cr, n);
    cairo_destroy(cr);
    return s;
}

} // namespace

void make_app_icon() {
    ensure_dir("packaging/icons");
    ensure_dir("packaging/windows");
    ensure_dir("screens/res/app");
    for (int n : {16, 32, 48, 64, 128, 256}) {
        cairo_surface_t* s = app_icon_image(n);
        save_png(s, "packaging/icons/count-" + std::to_string(n) + ".png");
        cairo_surface_destroy(s);
    }

    // The scalable icon: the same drawing as the 256-pixel one, as SVG paths.
    save_svg("packaging/icons/count.svg", 256, [](cairo_t* cr) {
        cairo_scale(cr, 2.56, 2.56);
        app_icon(cr, 256);
    });

    // The icon of count.exe, in every size Windows asks for.
    std::vector<cairo_surface_t*> sizes;
    // Each size is drawn afresh, so the outline and number rules apply to it. The surfaces must
    // stay alive until save_ico() has returned.
    for (int n : {16, 20, 24, 32, 40, 48, 64, 256})
        sizes.push_back(app_icon_image(n));
    save_ico(sizes, "packaging/windows/count.ico");
    for (cairo_surface_t* s : sizes)
        cairo_surface_destroy(s);

    // The game's window icon, built into the program.
    cairo_surface_t* s = app_icon_image(64);
    save_bmp_alpha(s, "screens/res/app/count.bmp");
    cairo_surface_destroy(s);
}

} // namespace art
