// The big friendly subjects of the theme pictures. Each is drawn facing right in its own
// units: about 500 wide, origin at the middle of where it stands (ground or water line).
#include "art.hpp"

#include <cmath>

namespace art {

namespace {

// Negative y is up in all the drawing below, because y grows downwards on a cairo image surface.
// Later shapes paint over earlier ones, so the order of calls in each function decides what hides
// what.
constexpr Col GLASS = rgb(170, 225, 255);
constexpr Col TYRE = rgb(50, 50, 60);
constexpr Col STEEL = rgb(200, 205, 215);
constexpr Col SKIN = rgb(255, 214, 170);
constexpr Col YELLOW = rgb(255, 220, 40);

void wheel(cairo_t* cr, double x, double y, double r) {
    circle(cr, x, y, r, TYRE);
    circle(cr, x, y, r * 0.55, STEEL);
    circle(cr, x, y, r * 0.18, rgb(120, 125, 140));
}

// A round-headed driver or passenger peeking out of a window.
void rider(cairo_t* cr, double x, double y, double s, Col hair) {
    circle(cr, x, y, s, SKIN);
    cairo_new_sub_path(cr);
    // Angles from 1.05 to 1.95 pi cover the upper part of the head, as y points down. Closing the
    // path joins the ends with a straight fringe about 0.16 s above the centre, which keeps the
    // hair clear of the eyes at 0.12 s below it.
    cairo_arc(cr, x, y, s, M_PI * 1.05, M_PI * 1.95);
    cairo_close_path(cr);
    fill_ol(cr, hair);
    for (double dx : {-0.38 * s, 0.38 * s}) {
        circle_flat(cr, x + dx, y + s * 0.12, s * 0.13, INK);
        circle_flat(cr, x + dx + s * 0.04, y + s * 0.08, s * 0.05, WHITE);
    }
    cairo_new_sub_path(cr);
    cairo_arc(cr, x, y + s * 0.3, s * 0.32, 0.15 * M_PI, 0.85 * M_PI);
    src(cr, INK);
    cairo_set_line_width(cr, s * 0.1);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    cairo_stroke(cr);
    circle_flat(cr, x - s * 0.62, y + s * 0.4, s * 0.13, rgb(255, 130, 140), 0.7);
    circle_flat(cr, x + s * 0.62, y + s * 0.4, s * 0.13, rgb(255, 130, 140), 0.7);
}

// The puffs grow from s to 1.3 s and 1.6 s while moving left and up, so they trail behind a ship
// that faces right. With s 22 at (-90, -360) the last is centred near (-147, -395).
void smoke(cairo_t* cr, double x, double y, double s) {
    double lw = g_lw;
    // Borrows the shared g_lw at 60 percent, which is 4.2 when the caller has set 7. It has to be
    // put back before returning, because ship sets the width once and goes on drawing its hull
    // after the smoke.
    g_lw = lw * 0.6;
    circle(cr, x, y, s, rgb(240, 240, 245));
    circle(cr, x - s * 1.1, y - s * 1.0, s * 1.3, rgb(240, 240, 245));
    circle(cr, x - s * 2.6, y - s * 1.6, s * 1.6, rgb(240, 240, 245));
    g_lw = lw;
}

void flower(cairo_t* cr, double x, double y, double r, Col petal) {
    for (int i = 0; i < 6; ++i) {
        // Six petals sit 60 degrees apart on a circle of radius r. Neighbouring centres are r
        // apart and each petal is 1.24 r across, so they overlap; the gap left in the middle has
        // radius 0.38 r and the 0.6 r centre covers it.
        double a = i * M_PI / 3;
        circle(cr, x + r * cos(a), y + r * sin(a), r * 0.62, petal);
    }
    circle(cr, x, y, r * 0.6, YELLOW);
}

} // namespace

// Paints one of four cars chosen by the remainder of kind, so larger numbers wrap round: 5 gives
// the truck. Each case draws the body before its rider, and the wheels last so that they cover the
// lower edge of the body.
void car(cairo_t* cr, Col body, int kind) {
    g_lw = 7;
    Col dark = shade(body, 0.75);
    switch (kind % 4) {
    case 0: // round family car
        cairo_new_sub_path(cr);
        cairo_move_to(cr, -230, -60);
        cairo_line_to(cr, -230, -140);
        cairo_curve_to(cr, -230, -170, -200, -180, -150, -180);
        cairo_curve_to(cr, -110, -290, 90, -290, 130, -180);
        cairo_curve_to(cr, 200, -175, 235, -160, 235, -110);
        cairo_line_to(cr, 235, -60);
        cairo_close_path(cr);
        fill_ol(cr, body);
        poly(cr, {-125, -185, -85, -255, -10, -258, -10, -185}, GLASS);
        poly(cr, {10, -185, 10, -258, 70, -250, 110, -185}, GLASS);
        rider(cr, 55, -215, 28, rgb(120, 70, 30));
        rrect(cr, -240, -90, 480, 30, 14, STEEL);
        line(cr, {-20, -170, -20, -100}, 6, dark);
        circle(cr, 215, -140, 18, YELLOW);
        // With y -55 and radius 58 these wheels reach 3 units below the ground line; the other
        // three kinds end exactly on it. Change y together with the radius.
        wheel(cr, -135, -55, 58);
        wheel(cr, 135, -55, 58);
        break;
    case 1: // truck with a load of blocks
        rrect(cr, -240, -250, 300, 190, 14, shade(body, 1.3));
        rrect(cr, -225, -320, 90, 75, 10, rgb(255, 90, 80));
        rrect(cr, -130, -320, 90, 75, 10, rgb(80, 150, 255));
        rrect(cr, -35, -320, 90, 75, 10, rgb(100, 210, 90));
        text_c(cr, "1", -180, -282, 56, WHITE, 5);
        text_c(cr, "2", -85, -282, 56, WHITE, 5);
        text_c(cr, "3", 10, -282, 56, WHITE, 5);
        cairo_new_sub_path(cr);
        cairo_move_to(cr, 70, -60);
        cairo_line_to(cr, 70, -260);
        cairo_line_to(cr, 170, -260);
        cairo_curve_to(cr, 200, -260, 245, -190, 245, -150);
        cairo_line_to(cr, 245, -60);
        cairo_close_path(cr);
        fill_ol(cr, body);
        poly(cr, {95, -170, 95, -240, 165, -240, 215, -170}, GLASS);
        rider(cr, 145, -195, 26, rgb(60, 40, 30));
        rrect(cr, -250, -90, 500, 30, 14, STEEL);
        circle(cr, 232, -125, 15, YELLOW);
        wheel(cr, -160, -55, 55);
        wheel(cr, -40, -55, 55);
        wheel(cr, 160, -55, 55);
        break;
    case 2: // bus full of smiling passengers
        rrect(cr, -260, -300, 520, 250, 40, body);
        // Window lefts come out at -235, -130, -25 and 80, each 85 wide, so the last ends at 165,
        // before the pane at 185. The rider offset of 42 is about half a window.
        for (int i = 0; i < 4; ++i) {
            double x = -235 + i * 105;
            rrect(cr, x, -275, 85, 90, 12, GLASS);
            rider(cr, x + 42, -222, 24, i % 2 ? rgb(230, 170, 40) : rgb(100, 60, 30));
        }
        rrect(cr, 185, -275, 60, 190, 12, GLASS);
        rect_flat(cr, -258, -165, 516, 24, WHITE);
        rrect(cr, -265, -90, 530, 30, 14, STEEL);
        circle(cr, 245, -110, 15, YELLOW);
        wheel(cr, -160, -55, 55);
        wheel(cr, 150, -55, 55);
        break;
    default: // low race car with a number
        cairo_new_sub_path(cr);
        cairo_move_to(cr, -250, -70);
        cairo_line_to(cr, -250, -190);
        cairo_line_to(cr, -200, -190);
        cairo_line_to(cr, -170, -140);
        cairo_line_to(cr, -60, -150);
        cairo_curve_to(cr, -30, -220, 60, -220, 80, -150);
        cairo_curve_to(cr, 200, -145, 260, -130, 260, -95);
        cairo_line_to(cr, 260, -70);
        cairo_close_path(cr);
        fill_ol(cr, body);
        rider(cr, 25, -175, 30, rgb(200, 40, 40));
        rrect(cr, -240, -210, 70, 22, 8, dark);
        circle(cr, -100, -110, 32, WHITE);
        text_c(cr, "7", -100, -110, 44, INK);
        wheel(cr, -145, -62, 62);
        wheel(cr, 160, -62, 62);
        break;
    }
}

// Here the origin lies inside the fuselage and not under the wheels: the airliner's body runs from
// about -60 to 45. The caller therefore gives the height of the plane's middle in the sky. Kinds
// wrap by remainder 3, and in each the face is put on the nose after the body.
void plane(cairo_t* cr, Col body, int kind) {
    g_lw = 7;
    Col dark = shade(body, 0.75);
    switch (kind % 3) {
    case 0: { // big airliner
        // The fin goes first: its base at -30 lies below the top edge of the fuselage, about -40
        // there, so the body painted next hides the join.
        poly(cr, {-200, -30, -270, -30, -290, -170, -240, -170}, body);
        cairo_new_sub_path(cr);
        cairo_move_to(cr, -270, -40);
        cairo_line_to(cr, 180, -60);
        cairo_curve_to(cr, 260, -60, 290, -20, 290, 0);
        cairo_curve_to(cr, 290, 30, 250, 45, 180, 45);
        cairo_line_to(cr, -230, 45);
        cairo_curve_to(cr, -260, 45, -280, 0, -270, -40);
        cairo_close_path(cr);
        fill_ol(cr, WHITE);
        rect_flat(cr, -255, 8, 500, 16, body);
        for (int i = 0; i < 7; ++i)
            circle(cr, -190 + i * 43, -20, 11, GLASS);
        poly(cr, {225, -35, 262, -35, 278, -10, 232, -10}, GLASS);
        poly(cr, {-40, 20, 40, 20, -70, 130, -120, 130}, shade(body, 1.2));
        rrect(cr, -60, 60, 90, 36, 18, STEEL);
        poly(cr, {-250, 10, -200, 10, -280, 60, -300, 60}, body);
        face(cr, 160, -12, 62);
        break;
    }
    case 1: // little propeller plane
        poly(cr, {-170, -20, -220, -20, -240, -130, -195, -130}, dark);
        cairo_new_sub_path(cr);
        cairo_move_to(cr, -220, -30);
        cairo_curve_to(cr, -100, -80, 100, -90, 190, -60);
        cairo_curve_to(cr, 230, -40, 230, 30, 190, 40);
        cairo_curve_to(cr, 100, 55, -100, 40, -220, 10);
        cairo_close_path(cr);
        fill_ol(cr, body);
        cairo_new_sub_path(cr);
        cairo_arc(cr, 60, -70, 55, M_PI, 2 * M_PI);
        cairo_close_path(cr);
        fill_ol(cr, GLASS);
        rider(cr, 60, -90, 26, rgb(90, 60, 30));
        rrect(cr, -100, -20, 240, 36, 16, shade(body, 1.25));
        rrect(cr, 215, -15, 30, 30, 10, STEEL);
        ellipse(cr, 255, 0, 14, 95, rgb(230, 230, 235));
        line(cr, {40, 40, 30, 95}, 8, INK);
        wheel(cr, 30, 100, 26);
        face(cr, 150, 2, 58);
        break;
    default: // jet with swept wings
        poly(cr, {-180, -20, -235, -20, -260, -140, -215, -140}, body);
        cairo_new_sub_path(cr);
        cairo_move_to(cr, -240, -30);
        cairo_line_to(cr, 160, -40);
        cairo_curve_to(cr, 230, -35, 280, -10, 300, 5);
        cairo_curve_to(cr, 270, 30, 220, 35, 160, 35);
        cairo_line_to(cr, -240, 30);
        cairo_close_path(cr);
        fill_ol(cr, body);
        ellipse(cr, 165, -40, 70, 26, GLASS);
        poly(cr, {-60, 5, 20, 5, -130, 120, -170, 120}, dark);
        rrect(cr, -275, -18, 40, 40, 12, STEEL);
        face(cr, 212, 5, 50);
        rect_flat(cr, -230, -5, 380, 12, WHITE);
        break;
    }
}

// Each kind paints from the back forwards: funnels, cargo and upper works first, then the hull,
// and the face last. The hull reaches 40 units below the origin, so part of it lies under the
// water line and shows until the caller lays waves over it.
void ship(cairo_t* cr, Col body, int kind) {
    g_lw = 7;
    switch (kind % 3) {
    case 0: // liner with two funnels
        for (int i = 0; i < 2; ++i) {
            double x = -130 + i * 140;
            rrect(cr, x, -330, 60, 120, 10, rgb(255, 200, 40));
            rect_flat(cr, x + 4, -310, 52, 22, INK);
        }
        smoke(cr, -90, -360, 22);
        rrect(cr, -190, -230, 330, 70, 12, WHITE);
        rrect(cr, -220, -170, 400, 80, 12, WHITE);
        for (int i = 0; i < 7; ++i)
            circle(cr, -180 + i * 52, -130, 14, GLASS);
        for (int i = 0; i < 5; ++i)
            circle(cr, -150 + i * 55, -197, 12, GLASS);
        poly(cr, {-260, -100, 290, -100, 220, 40, -220, 40}, body);
        rect_flat(cr, -245, -70, 510, 18, WHITE);
        face(cr, 200, -45, 80);
        break;
    case 1: // tug boat with tyres
        rrect(cr, -60, -300, 50, 110, 10, rgb(250, 80, 60));
        rect_flat(cr, -56, -285, 42, 16, WHITE);
        smoke(cr, -35, -330, 20);
        rrect(cr, -110, -210, 180, 120, 14, WHITE);
        rrect(cr, -90, -190, 60, 50, 8, GLASS);
        rrect(cr, -10, -190, 60, 50, 8, GLASS);
        rider(cr, 20, -160, 22, rgb(40, 40, 40));
        poly(cr, {-230, -100, 250, -120, 200, 40, -200, 40}, body);
        for (int i = 0; i < 4; ++i) {
            double x = -160 + i * 100;
            cairo_new_sub_path(cr);
            cairo_arc(cr, x, -40, 26, 0, 2 * M_PI);
            fill_ol(cr, TYRE);
        }
        face(cr, 180, -70, 64);
        break;
    default: { // cargo ship with coloured boxes
        const Col boxes[] = {rgb(255, 90, 80), rgb(80, 150, 255), rgb(100, 210, 90),
                             rgb(255, 200, 40), rgb(200, 110, 230)};
        // Four boxes below and three above, the upper row moved 40 right so that it rests over the
        // joints. Colours run 0, 1, 2, 3 and then 2, 3, 4, which keeps a box from matching one it
        // touches. The stack ends at 135, short of the bridge at 150.
        for (int row = 0; row < 2; ++row)
            for (int i = 0; i < 4 - row; ++i)
                rrect(cr, -200 + i * 85 + row * 40, -170 - row * 60, 80, 60, 6,
                      boxes[(i + row * 2) % 5]);
        rrect(cr, 150, -260, 90, 160, 12, WHITE);
        rrect(cr, 165, -240, 60, 40, 8, GLASS);
        poly(cr, {-260, -110, 290, -110, 230, 40, -230, 40}, body);
        face(cr, 205, -50, 80);
        break;
    }
    }
}

void heli(cairo_t* cr, Col body, int kind) {
    g_lw = 7;
    bool big = kind % 2 == 1;
    double len = big ? 170 : 130;
    // tail boom and tail rotor
    poly(cr, {-60, -140, -300, -150, -300, -125, -60, -95}, body);
    poly(cr, {-300, -150, -330, -215, -305, -215, -280, -150}, body);
    circle(cr, -300, -140, 40, rgb(230, 230, 240));
    circle(cr, -300, -140, 9, INK);
    // skids
    line(cr, {-80, -30, -80, 0}, 10, INK);
    line(cr, {90, -30, 90, 0}, 10, INK);
    line(cr, {-140, 0, 150, 0, 175, -15}, 12, INK);
    // cabin
    ellipse(cr, 20, -120, len, 95, body);
    cairo_new_sub_path(cr);
    // The arc runs from straight up, round the front, to 72 degrees below level. Closing it cuts a
    // slanted back edge from (40, -205) to about (65, -49), so the glass fills the nose.
    cairo_arc(cr, 40, -125, 80, -M_PI / 2, M_PI / 2.5);
    cairo_close_path(cr);
    fill_ol(cr, GLASS);
    rider(cr, 70, -130, 28, rgb(110, 70, 30));
    if (big) {
        rrect(cr, -120, -170, 70, 70, 10, GLASS);
        rrect(cr, -20, -105, 40, 30, 6, WHITE);
        poly(cr, {-10, -110, 10, -110, 10, -70, -10, -70}, rgb(230, 40, 40));
    }
    // rotor
    rrect(cr, 0, -250, 40, 40, 8, STEEL);
    rrect(cr, -260, -270, 560, 22, 11, rgb(90, 90, 100));
    face(cr, -45, -110, 76);
}

// Three traits come from kind separately: barrel by remainder 2, petals by 4 and flag by 3, so
// looks repeat only after 12 kinds. Kind 5, for example, has the raised barrel, orange petals and
// the flag. kind must not be negative, since its remainder indexes petals.
void tank(cairo_t* cr, Col body, int kind) {
    g_lw = 7;
    Col dark = shade(body, 0.75);
    const Col petals[] = {rgb(255, 90, 140), rgb(255, 160, 40), rgb(170, 110, 255),
                          rgb(255, 80, 70)};
    // tracks with rolling wheels
    rrect(cr, -250, -110, 500, 110, 55, TYRE);
    for (int i = 0; i < 5; ++i)
        circle(cr, -190 + i * 95, -55, 36, STEEL);
    // hull
    poly(cr, {-270, -110, 270, -110, 230, -175, -240, -175}, body);
    // turret with barrel (a flower grows out of it)
    double bx = kind % 2 ? 300 : 280, by = kind % 2 ? -330 : -250;
    // Both root points lie inside the dome of radius 130 painted next, so the dome hides where the
    // barrel starts. The tip follows bx and by, and so do the stem, leaf and flower further down.
    poly(cr, {60, -230, bx, by - 18, bx + 6, by + 18, 60, -200}, dark);
    cairo_new_sub_path(cr);
    cairo_arc(cr, -10, -175, 130, M_PI, 2 * M_PI);
    cairo_close_path(cr);
    fill_ol(cr, body);
    rrect(cr, -50, -325, 80, 30, 12, dark);
    line(cr, {bx + 10, by, bx + 40, by - 10}, 10, rgb(60, 160, 60));
    poly(cr, {bx + 30, by - 10, bx + 55, by - 50, bx + 60, by - 15}, rgb(90, 200, 80));
    flower(cr, bx + 60, by - 10, 26, petals[kind % 4]);
    face(cr, -10, -232, 112);
    if (kind % 3 == 2) {
        line(cr, {-120, -250, -120, -400}, 7, INK);
        poly(cr, {-120, -400, -40, -380, -120, -355}, rgb(255, 220, 40));
    }
}

// The kinds differ only in masts and sails, all painted first. The hull is shared and painted
// after them: its top at -130 covers the mast feet at -80 and the lower edges of the sails that
// hang to -110.
void sailship(cairo_t* cr, Col body, int kind) {
    g_lw = 7;
    const Col sail = rgb(255, 252, 240);
    switch (kind % 3) {
    case 0: // yacht with one mast
        line(cr, {0, -80, 0, -470}, 12, rgb(120, 80, 40));
        poly(cr, {-10, -460, -10, -110, -210, -110}, sail);
        poly(cr, {12, -440, 12, -120, 200, -120}, shade(body, 1.5));
        poly(cr, {0, -470, 70, -450, 0, -430}, rgb(255, 80, 70));
        break;
    case 1: // schooner with two masts
        for (int m = 0; m < 2; ++m) {
            double x = -100 + m * 170;
            // Written as -440.0 so that the sum is a double: an int expression in a braced list of
            // doubles is a narrowing conversion and would not compile. The front mast is 30
            // shorter, topping out at -410.
            line(cr, {x, -80, x, -440.0 + m * 30}, 12, rgb(120, 80, 40));
            poly(cr, {x - 8, -420.0 + m * 30, x - 8, -110, x - 150, -110}, sail);
            poly(cr, {x, -440.0 + m * 30, x + 60, -425.0 + m * 30, x, -410.0 + m * 30},
                 rgb(255, 200, 40));
        }
        poly(cr, {80, -400, 240, -115, 80, -115}, shade(body, 1.5));
        break;
    default: // tall ship with square sails
        for (int m = 0; m < 3; ++m) {
            double x = -150 + m * 140;
            double top = m == 1 ? -500 : -440;
            line(cr, {x, -80, x, top}, 12, rgb(120, 80, 40));
            for (int k = 0; k < 3; ++k) {
                double y = top + 40 + k * 105;
                // Subtracting a negative step makes each lower sail 15 wider: 110, 125, 140. Sails
                // start 105 apart and are 90 high, leaving 15 units of bare mast between them.
                double w = 110 - k * -15;
                cairo_new_sub_path(cr);
                cairo_move_to(cr, x - w / 2, y);
                cairo_line_to(cr, x + w / 2, y);
                // Both sides bow to the right by the same 20 unit control offset, about 15 at the
                // middle, so the sail keeps its width and looks filled by a wind from behind.
                cairo_curve_to(cr, x + w / 2 + 20, y + 40, x + w / 2 + 20, y + 60, x + w / 2,
                               y + 90);
                cairo_line_to(cr, x - w / 2, y + 90);
                cairo_curve_to(cr, x - w / 2 + 20, y + 60, x - w / 2 + 20, y + 40, x - w / 2, y);
                cairo_close_path(cr);
                fill_ol(cr, k == 1 ? shade(body, 1.6) : sail);
            }
            poly(cr, {x, top, x + 60, top + 15, x, top + 30}, rgb(255, 80, 70));
        }
        break;
    }
    // hull with portholes and a smile at the bow
    cairo_new_sub_path(cr);
    cairo_move_to(cr, -280, -130);
    cairo_line_to(cr, 300, -130);
    cairo_curve_to(cr, 270, -40, 220, 20, 160, 30);
    cairo_line_to(cr, -200, 30);
    cairo_curve_to(cr, -250, 10, -270, -60, -280, -130);
    cairo_close_path(cr);
    fill_ol(cr, body);
    rect_flat(cr, -262, -110, 540, 16, rgb(255, 220, 120));
    for (int i = 0; i < 5; ++i)
        circle(cr, -180 + i * 80, -60, 15, rgb(255, 230, 150));
    face(cr, 200, -65, 74);
}

// Feet, head and lights use remainders 2, 3 and 4 of kind, so six kinds in a row show all pairings
// of feet and head. The arms and legs are painted before the body, which covers their joints. kind
// must not be negative, because it indexes lights.
void robot(cairo_t* cr, Col body, int kind) {
    g_lw = 7;
    Col dark = shade(body, 0.75);
    const Col lights[] = {rgb(255, 80, 70), rgb(255, 220, 40), rgb(90, 220, 90), rgb(80, 170, 255)};
    // legs or wheels
    if (kind % 2 == 0) {
        rrect(cr, -80, -130, 50, 120, 20, STEEL);
        rrect(cr, 30, -130, 50, 120, 20, STEEL);
        rrect(cr, -105, -30, 90, 35, 16, dark);
        rrect(cr, 15, -30, 90, 35, 16, dark);
    } else {
        rrect(cr, -20, -130, 40, 60, 10, STEEL);
        rrect(cr, -120, -90, 240, 80, 40, TYRE);
        for (int i = 0; i < 3; ++i)
            circle(cr, -70 + i * 70, -50, 26, STEEL);
    }
    // arms
    line(cr, {-130, -280, -200, -200, -210, -150}, 34, INK);
    // Same path again, 20 wide over 34, which leaves 7 units of ink on each side, the same as
    // g_lw. Keep the two lists of points identical.
    line(cr, {-130, -280, -200, -200, -210, -150}, 20, STEEL);
    line(cr, {130, -280, 210, -330, 230, -380}, 34, INK);
    line(cr, {130, -280, 210, -330, 230, -380}, 20, STEEL);
    circle(cr, -210, -140, 26, dark);
    circle(cr, 232, -392, 26, dark);
    // body with buttons
    rrect(cr, -140, -330, 280, 210, 30, body);
    rrect(cr, -90, -300, 180, 110, 16, rgb(60, 70, 90));
    // Adding kind rotates the colours: kind 1 gives yellow, green, blue, red. The antenna lamp
    // uses the same start, so it matches the first button.
    for (int i = 0; i < 4; ++i)
        circle(cr, -60 + i * 40, -270, 13, lights[(i + kind) % 4]);
    for (int i = 0; i < 3; ++i)
        rect_flat(cr, -60, -235 + i * 14, 120, 6, rgb(120, 220, 255));
    // head
    rrect(cr, -30, -360, 60, 40, 8, STEEL);
    double hw = kind % 3 == 1 ? 260 : 220;
    rrect(cr, -hw / 2, -530, hw, 175, kind % 3 == 2 ? 80 : 34, body);
    line(cr, {0, -530, 0, -590}, 8, INK);
    circle(cr, 0, -600, 18, lights[kind % 4]);
    circle(cr, -hw / 2 - 10, -445, 22, dark);
    circle(cr, hw / 2 + 10, -445, 22, dark);
    for (double dx : {-50.0, 50.0}) {
        circle(cr, dx, -465, 36, WHITE);
        circle_flat(cr, dx + 6, -462, 18, INK);
        circle_flat(cr, dx + 12, -470, 6, WHITE);
    }
    rrect(cr, -55, -415, 110, 34, 16, WHITE);
    for (int i = 1; i < 4; ++i)
        line(cr, {-55 + i * 27.5, -413, -55 + i * 27.5, -383}, 4, INK);
}

// Ears, arms and feet go down first and the round body over them, so only their outer parts show.
// kind picks one of four head shapes by remainder; larger numbers wrap, which lets callers pass i
// + 1 or i + 2.
void creature(cairo_t* cr, Col body, int kind) {
    g_lw = 7;
    Col dark = shade(body, 0.8);
    // feet
    ellipse(cr, -70, -15, 55, 28, dark);
    ellipse(cr, 70, -15, 55, 28, dark);
    // ears, horns or feelers
    switch (kind % 4) {
    case 0:
        poly(cr, {-150, -300, -170, -430, -70, -350}, body);
        poly(cr, {150, -300, 170, -430, 70, -350}, body);
        poly(cr, {-145, -325, -155, -400, -95, -352}, rgb(255, 170, 190));
        poly(cr, {145, -325, 155, -400, 95, -352}, rgb(255, 170, 190));
        break;
    case 1:
        line(cr, {-50, -360, -90, -470}, 8, INK);
        line(cr, {50, -360, 90, -470}, 8, INK);
        circle(cr, -90, -480, 24, rgb(255, 220, 40));
        circle(cr, 90, -480, 24, rgb(255, 220, 40));
        break;
    case 2:
        ellipse(cr, -120, -380, 40, 90, body);
        ellipse(cr, 120, -380, 40, 90, body);
        ellipse(cr, -120, -380, 18, 60, rgb(255, 190, 200));
        ellipse(cr, 120, -380, 18, 60, rgb(255, 190, 200));
        break;
    default:
        for (int i = 0; i < 3; ++i)
            circle(cr, -60 + i * 60, -360 - (i == 1 ? 20 : 0), 40, shade(body, 1.3));
        break;
    }
    // arms
    ellipse(cr, -185, -170, 35, 60, body);
    ellipse(cr, 185, -190, 35, 60, body);
    // round body with belly
    ellipse(cr, 0, -190, 190, 180, body);
    ellipse(cr, 0, -120, 110, 90, shade(body, 1.45));
    if (kind % 4 == 3)
        for (int i = 0; i < 3; ++i)
            circle_flat(cr, -130 + i * 120, -300 + (i % 2) * 40, 16, dark);
    // big eyes and open smile
    for (double dx : {-60.0, 60.0}) {
        circle(cr, dx, -260, 45, WHITE);
        circle_flat(cr, dx + 8, -255, 24, INK);
        circle_flat(cr, dx + 16, -265, 8, WHITE);
    }
    cairo_new_sub_path(cr);
    // Closing this arc adds the straight upper lip, so the mouth can be filled as an open shape.
    // It comes after the belly, which could otherwise paint over it.
    cairo_arc(cr, 0, -205, 60, 0.1 * M_PI, 0.9 * M_PI);
    cairo_close_path(cr);
    fill_ol(cr, rgb(200, 60, 80));
    circle_flat(cr, -110, -200, 18, rgb(255, 130, 150), 0.7);
    circle_flat(cr, 110, -200, 18, rgb(255, 130, 150), 0.7);
}

} // namespace art
