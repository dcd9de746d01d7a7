// Reward pictures: one whole scene per picture, built from a sky, a landscape and the
// theme's subject, with kind, colour, time of day and place varied from picture to picture.
#include "art.hpp"

#include <cmath>
#include <functional>
#include <vector>

namespace art {

namespace {

enum Time { DAY, SUNSET, NIGHT };
enum Land { COUNTRY, CITY, SEA, SNOW, DESERT, MOON, ISLAND, HARBOUR, ICE };

// Set by make_themes for each picture before anything is drawn. lit, subj, sky, house and skyline
// all read it, so a scene drawn without setting it takes the light of the picture before.
Time g_time = DAY;

// Landscape colours follow the light of the time of day.
Col lit(Col c) {
    switch (g_time) {
    case SUNSET:
        return mix(shade(c, 0.9), rgb(255, 150, 90), 0.18);
    case NIGHT:
        return mix(shade(c, 0.5), rgb(30, 40, 110), 0.3);
    default:
        return c;
    }
}

// Twelve entries, matching the 12 pictures of a theme. Callers step through with i, i * 5 or i * 7
// modulo 12; 5 and 7 share no factor with 12, so a theme's main subject takes each colour once. A
// new length would break that and the 12s written at the callers.
const Col PALETTE[] = {rgb(235, 50, 50),   rgb(40, 120, 230), rgb(255, 200, 30),  rgb(60, 180, 80),
                       rgb(255, 130, 30),  rgb(160, 80, 210), rgb(255, 100, 170), rgb(30, 190, 200),
                       rgb(250, 250, 250), rgb(120, 200, 60), rgb(220, 60, 120),  rgb(70, 90, 200)};

void cloud(cairo_t* cr, double x, double y, double s) {
    g_lw = 3;
    Col c = lit(rgb(255, 255, 255));
    cairo_new_sub_path(cr);
    ellipse_path(cr, x, y, 60 * s, 30 * s);
    ellipse_path(cr, x - 40 * s, y + 5 * s, 35 * s, 25 * s);
    ellipse_path(cr, x + 45 * s, y + 5 * s, 38 * s, 24 * s);
    ellipse_path(cr, x + 5 * s, y - 25 * s, 40 * s, 30 * s);
    // One path holds all four ellipses. It is stroked first at width 6 and then filled, so the
    // fill hides the inner half and the lines where the lumps overlap, leaving one 3 pixel outline
    // around the whole cloud.
    src(cr, INK);
    cairo_set_line_width(cr, 6);
    cairo_stroke_preserve(cr);
    src(cr, c);
    cairo_fill(cr);
}

void sky(cairo_t* cr, Land land, double horizon, Rng& rng) {
    // The moon gets a night sky whatever g_time says, though subj still follows g_time, so a
    // daytime robot there keeps its full colour. Stars and clouds take different amounts from rng,
    // which also shifts the random scenery that land draws next.
    Time t = land == MOON ? NIGHT : g_time;
    if (t == DAY)
        vgrad(cr, 0, 0, 800, 600, rgb(90, 185, 255), rgb(205, 240, 255));
    else if (t == SUNSET)
        vgrad(cr, 0, 0, 800, 600, rgb(120, 80, 180), rgb(255, 190, 110));
    else
        vgrad(cr, 0, 0, 800, 600, rgb(12, 20, 70), rgb(50, 60, 140));
    g_lw = 5;
    if (t == NIGHT) {
        for (int i = 0; i < 60; ++i) {
            double r = rng.range(3, 8);
            star_path(cr, rng.range(0, 800), rng.range(0, 380), r, r * 0.45, 5);
            src(cr, rgb(255, 250, 200));
            cairo_fill(cr);
        }
        if (land == MOON) {
            circle(cr, 640, 130, 70, rgb(120, 190, 255));
            circle_flat(cr, 615, 110, 22, rgb(90, 200, 120));
            circle_flat(cr, 665, 160, 16, rgb(90, 200, 120));
            ellipse_path(cr, 640, 130, 120, 22);
            src(cr, rgb(255, 210, 120));
            cairo_set_line_width(cr, 12);
            cairo_stroke(cr);
        } else {
            // a sleepy full moon
            circle(cr, 660, 100, 55, rgb(255, 240, 160));
            circle_flat(cr, 635, 75, 10, rgb(240, 220, 130));
            circle_flat(cr, 690, 130, 8, rgb(240, 220, 130));
            circle_flat(cr, 625, 125, 6, rgb(240, 220, 130));
            for (double dx : {-20.0, 20.0}) {
                cairo_new_sub_path(cr);
                cairo_arc(cr, 660 + dx, 95, 9, 0.1 * M_PI, 0.9 * M_PI);
                src(cr, INK);
                cairo_set_line_width(cr, 4);
                cairo_stroke(cr);
            }
            // The mouth is stroked with the ink and width 4 left over from the eyes, because
            // cairo_stroke clears the path but keeps the source and line width.
            cairo_new_sub_path(cr);
            cairo_arc(cr, 660, 112, 14, 0.2 * M_PI, 0.8 * M_PI);
            cairo_stroke(cr);
        }
    } else if (t == SUNSET) {
        circle(cr, 590, horizon - 25, 85, rgb(255, 120, 60));
        for (int i = 0; i < 3; ++i)
            cloud(cr, 80 + i * 260 + rng.range(0, 60), 70 + rng.range(0, 80), 0.8);
    } else {
        cairo_save(cr);
        cairo_translate(cr, 690, 95);
        for (int i = 0; i < 12; ++i) {
            // Rotations add up, so twelve steps of 30 degrees place rays all the way round. The
            // move to the sun's centre has to come first because cairo rotates about the current
            // origin, and the restore undoes both.
            cairo_rotate(cr, M_PI / 6);
            poly(cr, {-10, -70, 10, -70, 0, -95}, rgb(255, 200, 30));
        }
        cairo_restore(cr);
        circle(cr, 690, 95, 58, rgb(255, 225, 40));
        face(cr, 690, 100, 60);
        for (int i = 0; i < 3; ++i)
            cloud(cr, 70 + i * 210 + rng.range(0, 60), 60 + rng.range(0, 90), rng.range(0.7, 1.0));
    }
}

void tree(cairo_t* cr, double x, double y, double s) {
    g_lw = 4;
    rrect(cr, x - 8 * s, y - 50 * s, 16 * s, 50 * s, 4 * s, lit(rgb(140, 90, 40)));
    circle(cr, x, y - 75 * s, 38 * s, lit(rgb(60, 170, 60)));
    circle_flat(cr, x - 12 * s, y - 85 * s, 7 * s, lit(rgb(240, 60, 60)));
    circle_flat(cr, x + 14 * s, y - 70 * s, 7 * s, lit(rgb(240, 60, 60)));
}

void fir(cairo_t* cr, double x, double y, double s) {
    g_lw = 4;
    rect_flat(cr, x - 7 * s, y - 20 * s, 14 * s, 20 * s, lit(rgb(120, 80, 40)));
    for (int i = 0; i < 3; ++i) {
        // Tiers go from the bottom up, each 35 s higher and 12 s narrower per side. A tier is 60 s
        // tall, so the next one covers the top 25 s of it and hides its point. (x, y) is the foot
        // of the trunk.
        double yy = y - 15 * s - i * 35 * s;
        double w = (55 - i * 12) * s;
        poly(cr, {x - w, yy, x + w, yy, x, yy - 60 * s}, lit(rgb(40, 140, 80)));
        poly(cr, {x - w * 0.35, yy - 40 * s, x + w * 0.35, yy - 40 * s, x, yy - 60 * s},
             lit(WHITE));
    }
}

void house(cairo_t* cr, double x, double y, double s, Col wall) {
    g_lw = 4;
    rrect(cr, x - 50 * s, y - 80 * s, 100 * s, 80 * s, 4, lit(wall));
    poly(cr, {x - 62 * s, y - 78 * s, x + 62 * s, y - 78 * s, x, y - 135 * s},
         lit(rgb(220, 60, 50)));
    rrect(cr, x - 15 * s, y - 45 * s, 30 * s, 45 * s, 4, lit(rgb(140, 90, 40)));
    rrect(cr, x + 22 * s, y - 62 * s, 22 * s, 22 * s, 3,
          g_time == NIGHT ? rgb(255, 220, 90) : rgb(170, 225, 255));
}

void flowers(cairo_t* cr, double y0, double y1, Rng& rng, int n) {
    const Col c[] = {rgb(255, 80, 120), rgb(255, 220, 40), rgb(255, 255, 255), rgb(170, 110, 255),
                     rgb(255, 140, 40)};
    g_lw = 2;
    for (int i = 0; i < n; ++i) {
        double x = rng.range(10, 790), y = rng.range(y0, y1), r = rng.range(5, 9);
        Col p = lit(c[rng.pick(5)]);
        for (int k = 0; k < 5; ++k) {
            double a = k * 2 * M_PI / 5;
            circle_flat(cr, x + r * cos(a), y + r * sin(a), r * 0.7, p);
        }
        circle_flat(cr, x, y, r * 0.5, lit(rgb(255, 190, 0)));
    }
}

void waves(cairo_t* cr, double y0, double y1, Rng& rng) {
    for (int i = 0; i < 40; ++i) {
        double x = rng.range(0, 800), y = rng.range(y0, y1);
        // Waves widen from 14 at y0 to nearly 34 at y1, so nearer ones look bigger; halfway
        // between 350 and 590 it is about 24. The + 1 keeps the division valid when y0 equals y1.
        double w = 14 + (y - y0) / (y1 - y0 + 1) * 20;
        cairo_new_sub_path(cr);
        cairo_arc(cr, x, y, w, 1.15 * M_PI, 1.85 * M_PI);
        cairo_set_line_width(cr, 4);
        src(cr, lit(rgb(220, 245, 255)));
        cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
        cairo_stroke(cr);
    }
}

void skyline(cairo_t* cr, double h, Rng& rng) {
    g_lw = 4;
    const Col walls[] = {rgb(255, 180, 120), rgb(150, 200, 255), rgb(255, 230, 140),
                         rgb(200, 170, 240), rgb(160, 230, 170)};
    double x = -10;
    while (x < 810) {
        double w = rng.range(60, 110), bh = rng.range(90, 200);
        rrect(cr, x, h - bh, w, bh + 10, 4, lit(walls[rng.pick(5)]));
        for (double wy = h - bh + 15; wy < h - 20; wy += 30)
            for (double wx = x + 12; wx < x + w - 20; wx += 24) {
                // rng is used here only at night, so the same seed gives a different row of
                // buildings by day and by night.
                bool on = g_time == NIGHT ? rng.next() < 0.7 : false;
                rect_flat(cr, wx, wy, 12, 16, on ? rgb(255, 225, 100) : lit(rgb(120, 170, 220)));
            }
        x += w + rng.range(0, 10);
    }
}

// Draws everything behind the subject; h is the horizon height.
void land(cairo_t* cr, Land l, double h, Rng& rng) {
    g_lw = 5;
    switch (l) {
    case COUNTRY:
        ellipse(cr, 150, h + 20, 300, 110, lit(rgb(140, 215, 110)));
        ellipse(cr, 620, h + 30, 330, 130, lit(rgb(120, 200, 95)));
        rect_flat(cr, 0, h + 20, 800, 600 - h, lit(rgb(100, 195, 80)));
        house(cr, 560, h + 10, 0.9, rgb(255, 240, 200));
        tree(cr, 90, h + 15, 1.0);
        tree(cr, 700, h + 20, 1.2);
        flowers(cr, h + 40, 600, rng, 40);
        break;
    case CITY:
        skyline(cr, h, rng);
        rect_flat(cr, 0, h, 800, 600 - h, lit(rgb(110, 190, 90)));
        tree(cr, 60, h + 30, 0.8);
        tree(cr, 750, h + 30, 0.8);
        break;
    case SNOW:
        ellipse(cr, 200, h + 10, 320, 110, lit(rgb(240, 248, 255)));
        ellipse(cr, 650, h + 20, 300, 120, lit(rgb(230, 240, 255)));
        rect_flat(cr, 0, h + 20, 800, 600 - h, lit(rgb(245, 250, 255)));
        fir(cr, 80, h + 20, 1.0);
        fir(cr, 160, h - 10, 0.7);
        fir(cr, 720, h + 30, 1.1);
        // snowman
        circle(cr, 600, h + 5, 30, lit(WHITE));
        circle(cr, 600, h - 40, 22, lit(WHITE));
        circle_flat(cr, 593, h - 44, 3, INK);
        circle_flat(cr, 607, h - 44, 3, INK);
        poly(cr, {600, h - 38, 622, h - 35, 600, h - 32}, rgb(255, 140, 30));
        for (int i = 0; i < 70; ++i)
            circle_flat(cr, rng.range(0, 800), rng.range(0, h), rng.range(2, 5), WHITE, 0.9);
        break;
    case DESERT:
        ellipse(cr, 200, h + 20, 320, 90, lit(rgb(250, 210, 120)));
        ellipse(cr, 640, h + 30, 300, 110, lit(rgb(240, 195, 100)));
        rect_flat(cr, 0, h + 20, 800, 600 - h, lit(rgb(250, 220, 140)));
        for (double x : {90.0, 720.0}) {
            g_lw = 4;
            rrect(cr, x - 15, h - 80, 30, 110, 15, lit(rgb(80, 170, 80)));
            rrect(cr, x - 50, h - 50, 22, 50, 11, lit(rgb(80, 170, 80)));
            rrect(cr, x + 28, h - 65, 22, 45, 11, lit(rgb(80, 170, 80)));
        }
        break;
    case MOON:
        // These colours skip lit: the sky here is fixed to night, so the ground looks the same
        // whichever g_time the picture has.
        ellipse(cr, 200, h + 20, 330, 80, rgb(180, 180, 200));
        rect_flat(cr, 0, h + 20, 800, 600 - h, rgb(200, 200, 215));
        for (int i = 0; i < 12; ++i) {
            g_lw = 3;
            double x = rng.range(0, 800), y = rng.range(h + 30, 590);
            ellipse(cr, x, y, 30 + (y - h) * 0.1, 9 + (y - h) * 0.03, rgb(165, 165, 185));
        }
        break;
    case SEA:
    case ISLAND:
    case HARBOUR:
    case ICE:
        // Whatever stands on the horizon is painted before the water, whose top edge at h cuts it
        // off. That is why bases such as the lighthouse's go down to h + 5.
        if (l == HARBOUR)
            skyline(cr, h, rng);
        if (l == ISLAND) {
            ellipse(cr, 160, h, 120, 35, lit(rgb(250, 220, 140)));
            line(cr, {160, h - 20, 175, h - 130}, 12, lit(rgb(140, 90, 40)));
            for (int k = 0; k < 5; ++k) {
                double a = M_PI + k * M_PI / 4;
                g_lw = 4;
                ellipse_path(cr, 175 + 45 * cos(a), h - 130 + 30 * sin(a) + 10, 45, 14);
                fill_ol(cr, lit(rgb(60, 170, 60)));
            }
            // lighthouse
            poly(cr, {700, h + 5, 740, h + 5, 732, h - 120, 708, h - 120}, lit(WHITE));
            rect_flat(cr, 704, h - 80, 33, 18, lit(rgb(230, 50, 50)));
            rect_flat(cr, 702, h - 30, 37, 18, lit(rgb(230, 50, 50)));
            rrect(cr, 703, h - 150, 34, 32, 6, rgb(255, 220, 60));
        }
        if (l == ICE) {
            poly(cr, {60, h + 5, 110, h - 90, 150, h - 60, 200, h - 130, 260, h + 5},
                 lit(rgb(235, 248, 255)));
            poly(cr, {560, h + 5, 620, h - 70, 700, h - 40, 760, h + 5}, lit(rgb(220, 240, 255)));
        }
        vgrad(cr, 0, h, 800, 600 - h, lit(rgb(40, 140, 230)), lit(rgb(20, 90, 190)));
        rect_flat(cr, 0, h, 800, 4, lit(rgb(200, 235, 255)));
        waves(cr, h + 20, 590, rng);
        break;
    }
}

void road(cairo_t* cr, double y, Land l) {
    Col c = l == SNOW ? rgb(200, 205, 220) : l == DESERT ? rgb(200, 160, 100) : rgb(90, 90, 100);
    rect_flat(cr, 0, y, 800, 100, lit(c));
    rect_flat(cr, 0, y, 800, 6, lit(rgb(60, 60, 70)));
    for (int i = 0; i < 8; ++i)
        rrect_path(cr, 20 + i * 110, y + 70, 60, 10, 5);
    src(cr, lit(l == SNOW ? WHITE : rgb(255, 240, 180)));
    cairo_fill(cr);
}

void front_waves(cairo_t* cr, double y) {
    g_lw = 5;
    cairo_new_sub_path(cr);
    cairo_move_to(cr, 0, y);
    // Each curve is one 40 wide hump that rises about 13.5 above y, three quarters of the control
    // offset. Twenty-one of them reach 840, past the edge, before the path closes along the
    // bottom.
    for (int i = 0; i <= 20; ++i)
        cairo_curve_to(cr, i * 40 + 10, y - 18, i * 40 + 30, y - 18, i * 40 + 40, y);
    cairo_line_to(cr, 800, 600);
    cairo_line_to(cr, 0, 600);
    cairo_close_path(cr);
    fill_ol(cr, lit(rgb(40, 130, 225)));
}

// Places a subject drawn in its own units at (x, y) scaled by s, slightly tilted.
void place(cairo_t* cr, double x, double y, double s, double tilt,
           const std::function<void()>& draw) {
    cairo_save(cr);
    // Cairo applies these to the subject in reverse: it is scaled, turned about its own origin,
    // then moved to (x, y). Line widths set inside draw scale too, so 7 becomes about 3 at scale
    // 0.45. A negative tilt lifts the right-hand side, the front of the subject.
    cairo_translate(cr, x, y);
    cairo_rotate(cr, tilt);
    cairo_scale(cr, s, s);
    draw();
    cairo_restore(cr);
}

// Subject colour: a little darker at night so the scene still feels like night.
Col subj(Col c) {
    return g_time == NIGHT ? mix(c, rgb(40, 50, 120), 0.15) : c;
}

// dir is the folder name under Dis, lands the places to cycle through, and horizon the pixel
// height handed to both sky and draw. lands must not be empty, as its size is used as a divisor.
struct Theme {
    const char* dir;
    std::vector<Land> lands;
    double horizon;
    std::function<void(cairo_t*, int, Land, double, Rng&)> draw;
};

// Seven days, three sunsets and two nights. make_themes starts each theme one step further along,
// so every theme gets the same mix in a different order.
const Time TIMES[] = {DAY, DAY, SUNSET, DAY, NIGHT, DAY, SUNSET, DAY, NIGHT, DAY, SUNSET, DAY};

} // namespace

void make_themes() {
    std::vector<Theme> themes = {
        {"avto",
         {COUNTRY, CITY, SNOW, DESERT, CITY, COUNTRY},
         360,
         [](cairo_t* cr, int i, Land l, double h, Rng& rng) {
             land(cr, l, h, rng);
             road(cr, 440, l);
             place(cr, 400, 515, 1.15, 0, [&] { car(cr, subj(PALETTE[i % 12]), i % 4); });
         }},
        {"avia",
         {COUNTRY, SEA, CITY, SNOW, ISLAND, DESERT},
         470,
         [](cairo_t* cr, int i, Land l, double h, Rng& rng) {
             land(cr, l, h, rng);
             Col c = PALETTE[(i * 5 + 1) % 12];
             // The tilt is tied to the kind: airliner 0.08 radians nose down, propeller plane
             // level, jet 0.08 nose up. (i % 3) - 1 gives -1, 0, 1 and the minus sign flips it.
             place(cr, 400, 270, 1.2, -0.08 * ((i % 3) - 1), [&] { plane(cr, subj(c), i % 3); });
         }},
        {"flot",
         {SEA, HARBOUR, ISLAND, ICE, SEA, ISLAND},
         330,
         [](cairo_t* cr, int i, Land l, double h, Rng& rng) {
             land(cr, l, h, rng);
             place(cr, 400, 470, 1.1, 0, [&] { ship(cr, subj(PALETTE[(i * 7 + 3) % 12]), i % 3); });
             // Must follow the ship: its hull reaches down to 470 + 40 * 1.1 = 514, and the water
             // painted from 500 down hides the bottom so that the ship sits in the sea.
             front_waves(cr, 500);
         }},
        {"vert",
         {CITY, COUNTRY, SNOW, SEA, DESERT, ISLAND},
         450,
         [](cairo_t* cr, int i, Land l, double h, Rng& rng) {
             land(cr, l, h, rng);
             place(cr, 420, 420, 1.05, -0.06,
                   [&] { heli(cr, subj(PALETTE[(i * 5 + 4) % 12]), i % 2); });
         }},
        {"tank",
         {COUNTRY, SNOW, DESERT, COUNTRY, SNOW, DESERT},
         380,
         [](cairo_t* cr, int i, Land l, double h, Rng& rng) {
             land(cr, l, h, rng);
             const Col greens[] = {rgb(110, 180, 70),  rgb(240, 170, 50), rgb(90, 160, 220),
                                   rgb(200, 120, 220), rgb(230, 90, 80),  rgb(150, 200, 90)};
             place(cr, 370, 545, 1.0, 0, [&] { tank(cr, subj(greens[i % 6]), i % 4 + (i / 4)); });
         }},
        {"pars",
         {SEA, ISLAND, HARBOUR, SEA, ICE, ISLAND},
         360,
         [](cairo_t* cr, int i, Land l, double h, Rng& rng) {
             land(cr, l, h, rng);
             const Col hulls[] = {rgb(160, 90, 40),   rgb(230, 50, 50), rgb(40, 110, 220),
                                  rgb(250, 250, 250), rgb(60, 160, 90), rgb(250, 190, 40)};
             place(cr, 400, 490, 0.9, 0, [&] { sailship(cr, subj(hulls[i % 6]), i % 3); });
             front_waves(cr, 520);
         }},
        {"robo",
         {CITY, MOON, COUNTRY, SNOW, MOON, DESERT},
         400,
         [](cairo_t* cr, int i, Land l, double h, Rng& rng) {
             land(cr, l, h, rng);
             place(cr, 400, 575, 0.85, 0,
                   [&] { robot(cr, subj(PALETTE[(i * 5 + 1) % 12]), i % 6); });
         }},
        {"mult",
         {COUNTRY, SNOW, ISLAND, CITY, DESERT, COUNTRY},
         380,
         [](cairo_t* cr, int i, Land l, double h, Rng& rng) {
             land(cr, l, h, rng);
             // a and b come out equal only for i 4 and 10, and those pictures have a single
             // creature, so a companion never matches the main one.
             Col a = PALETTE[(i * 5 + 2) % 12], b = PALETTE[(i * 7 + 6) % 12];
             // Odd pictures get a small companion painted behind, every third one a companion
             // painted in front; i 3 and 9 get both. i + 1 and i + 2 give them other head shapes
             // than the main creature.
             if (i % 2)
                 place(cr, 170, 560, 0.45, 0, [&] { creature(cr, subj(b), i + 1); });
             place(cr, 430, 575, 0.9, 0, [&] { creature(cr, subj(a), i); });
             if (i % 3 == 0)
                 place(cr, 680, 565, 0.5, 0, [&] { creature(cr, subj(b), i + 2); });
         }},
    };
    for (size_t t = 0; t < themes.size(); ++t) {
        const Theme& th = themes[t];
        ensure_dir(std::string("Dis/") + th.dir);
        for (int i = 0; i < 12; ++i) {
            g_time = TIMES[(i + t) % 12];
            // After six pictures the place moves on by one more step. Otherwise pictures 1 and 7
            // would show the same place with the same kind wherever kinds repeat every 2, 3 or 6.
            // Here i 0 takes lands[0] and i 6 takes lands[1].
            Land l = th.lands[(i + i / 6) % th.lands.size()];
            // The seed depends only on theme and picture number, and i below 100 keeps seeds
            // unique: theme index 2 with i 4 gives 204. Reordering the themes changes their seeds
            // and their times of day.
            Rng rng(static_cast<uint32_t>(t * 100 + i));
            cairo_surface_t* s = new_image(800, 600);
            cairo_t* cr = cairo_create(s);
            sky(cr, l, th.horizon, rng);
            th.draw(cr, i, l, th.horizon, rng);
            cairo_destroy(cr);
            save_jpeg(s, std::string("Dis/") + th.dir + "/" + std::to_string(i + 1) + ".jpg", false,
                      90, true);
            cairo_surface_destroy(s);
        }
    }
}

} // namespace art
