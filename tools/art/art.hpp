// Shared drawing helpers and image writers for the artwork generator.
#pragma once

#include <cairo.h>

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <string>
#include <vector>

namespace art {

struct Col {
    double r, g, b;
};

constexpr Col rgb(int r, int g, int b) {
    return {r / 255.0, g / 255.0, b / 255.0};
}
Col mix(Col a, Col b, double t);
Col shade(Col c, double f); // f < 1 darkens, f > 1 lightens towards white

// Dark outline colour used on every shape: gives the bold picture-book look.
constexpr Col INK = rgb(38, 28, 44);
constexpr Col WHITE = rgb(255, 255, 255);

// Outline width used by the shape helpers, in current user units.
extern double g_lw;
// Multiplier on every outline width; raised for tiny pictures so outlines stay visible.
extern double g_lw_mul;

// Small deterministic generator so every run draws the same pictures.
struct Rng {
    uint32_t s;
    explicit Rng(uint32_t seed) : s(seed * 2654435761u + 12345u) {}
    double next() {
        s = s * 1664525u + 1013904223u;
        return (s >> 8) / 16777216.0;
    }
    double range(double a, double b) { return a + (b - a) * next(); }
    int pick(int n) { return static_cast<int>(next() * n) % n; }
};

void src(cairo_t* cr, Col c, double a = 1.0);
// Fills the current path with c and outlines it with INK at g_lw.
void fill_ol(cairo_t* cr, Col c);
void circle(cairo_t* cr, double x, double y, double r, Col c);
void ellipse_path(cairo_t* cr, double x, double y, double rx, double ry);
void ellipse(cairo_t* cr, double x, double y, double rx, double ry, Col c);
void rrect_path(cairo_t* cr, double x, double y, double w, double h, double r);
void rrect(cairo_t* cr, double x, double y, double w, double h, double r, Col c);
void poly_path(cairo_t* cr, std::initializer_list<double> xy);
void poly(cairo_t* cr, std::initializer_list<double> xy, Col c);
// Open stroked line with round ends.
void line(cairo_t* cr, std::initializer_list<double> xy, double w, Col c);
// Shapes without outline.
void circle_flat(cairo_t* cr, double x, double y, double r, Col c, double a = 1.0);
void rect_flat(cairo_t* cr, double x, double y, double w, double h, Col c);
void vgrad(cairo_t* cr, double x, double y, double w, double h, Col top, Col bottom);
// Bold sans text centred on (cx, cy); outline > 0 adds an INK rim of that width.
void text_c(cairo_t* cr, const std::string& s, double cx, double cy, double size, Col fill,
            double outline = 0.0);
// A friendly face: two eyes and a smile centred on (x, y), s is about its width.
void face(cairo_t* cr, double x, double y, double s);
void star_path(cairo_t* cr, double x, double y, double r1, double r2, int n, double rot = 0.0);

cairo_surface_t* new_image(int w, int h);

// Writers. The JPEG and the 24-bit BMP writers take an opaque ARGB32 surface.
void save_jpeg(cairo_surface_t* s, const std::string& path, bool progressive, int quality = 90,
               bool full_chroma = false);
void save_bmp(cairo_surface_t* s, const std::string& path);
void save_png(cairo_surface_t* s, const std::string& path);
// A 32-bit BMP whose fourth channel is the surface's alpha: a BITMAPV5HEADER with BI_BITFIELDS
// masks for red, green, blue and alpha, as SDL_LoadBMP reads it.
void save_bmp_alpha(cairo_surface_t* s, const std::string& path);
// A Windows icon holding each surface (square, at most 256 pixels) as one of its sizes:
// 32-bit bitmaps with alpha, and PNG for 256 pixels.
void save_ico(const std::vector<cairo_surface_t*>& sizes, const std::string& path);
// An SVG document size x size pixels drawn by draw; text becomes paths.
void save_svg(const std::string& path, int size, const std::function<void(cairo_t*)>& draw);

// Every written picture is also collected for the contact sheet under its name.
void sheet_add(const std::string& name, cairo_surface_t* s);
void sheet_write(const std::string& path);

// Output root (repository directory) and helper joining a relative path to it.
extern std::string g_root;
std::string out(const std::string& rel);
void ensure_dir(const std::string& rel_dir);

// Picture groups.
void make_screens();  // Dis/main backgrounds, buttons, screens/res controls
void make_icons();    // Dis/main/icons.bmp
void make_themes();   // Dis/<theme>/N.jpg
void make_app_icon(); // packaging/icons

// Colour of the plain field where the counted objects stand on the task screen.
constexpr Col FIELD = rgb(240, 248, 226);
// Key colour of the icon sheet background.
constexpr uint8_t KEY_R = 255, KEY_G = 0, KEY_B = 255;

// Subjects shared between theme pictures and the small theme buttons.
void car(cairo_t* cr, Col body, int kind);
void plane(cairo_t* cr, Col body, int kind);
void ship(cairo_t* cr, Col body, int kind);
void heli(cairo_t* cr, Col body, int kind);
void tank(cairo_t* cr, Col body, int kind);
void sailship(cairo_t* cr, Col body, int kind);
void robot(cairo_t* cr, Col body, int kind);
void creature(cairo_t* cr, Col body, int kind);

} // namespace art
