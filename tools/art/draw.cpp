// Drawing helpers, file writers and the contact sheet.
#include "art.hpp"

#include <cairo-svg.h>
#include <jpeglib.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <stdexcept>
#include <vector>

namespace art {

// Outline width in user units, which fill_ol multiplies by g_lw_mul. Cairo scales a line width by
// the transform in force at the stroke, so a width of 5 under a scale of 0.46 comes out 2.3 pixels
// wide. Both are plain globals: a value set for one picture stays in force for the next until
// something assigns it again.
double g_lw = 4.0;
double g_lw_mul = 1.0;
std::string g_root = ".";

// Linear blend per channel: t = 0 gives a and t = 1 gives b. t is not clamped, so a value outside
// 0 to 1 extrapolates past the two colours.
Col mix(Col a, Col b, double t) {
    return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t};
}

// Factors up to 1 scale the colour towards black. Above 1 the excess is the blend towards WHITE,
// so 1.25 goes a quarter of the way and 2 reaches it.
Col shade(Col c, double f) {
    if (f <= 1.0)
        return {c.r * f, c.g * f, c.b * f};
    return mix(c, WHITE, f - 1.0);
}

void src(cairo_t* cr, Col c, double a) {
    cairo_set_source_rgba(cr, c.r, c.g, c.b, a);
}

// Paints the current path and consumes it. The fill has to preserve the path because the stroke
// needs it again, and the stroke comes second so that its inner half covers the edge of the fill.
// The other half lies outside, so a shape grows by half the line width on each side.
void fill_ol(cairo_t* cr, Col c) {
    src(cr, c);
    cairo_fill_preserve(cr);
    src(cr, INK);
    cairo_set_line_width(cr, g_lw * g_lw_mul);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    cairo_stroke(cr);
}

// The unit circle is stretched by the transform, but the restore comes before anyone strokes it.
// Cairo keeps path points already transformed, so the ellipse survives while the pen is round
// again and the outline has an even width. A zero radius would make the matrix singular and put
// the context into an error state.
void ellipse_path(cairo_t* cr, double x, double y, double rx, double ry) {
    cairo_save(cr);
    cairo_translate(cr, x, y);
    cairo_scale(cr, rx, ry);
    cairo_new_sub_path(cr);
    cairo_arc(cr, 0, 0, 1, 0, 2 * M_PI);
    cairo_restore(cr);
}

void circle(cairo_t* cr, double x, double y, double r, Col c) {
    cairo_new_sub_path(cr);
    cairo_arc(cr, x, y, r, 0, 2 * M_PI);
    fill_ol(cr, c);
}

void ellipse(cairo_t* cr, double x, double y, double rx, double ry, Col c) {
    ellipse_path(cr, x, y, rx, ry);
    fill_ol(cr, c);
}

void rrect_path(cairo_t* cr, double x, double y, double w, double h, double r) {
    // A corner radius above half the shorter side would make the arcs overlap, so it is cut down:
    // a box of 80 by 10 with r = 20 gets r = 5, which rounds its short ends completely.
    r = std::min(r, std::min(w, h) / 2);
    cairo_new_sub_path(cr);
    // Four quarter arcs, clockwise from the top right. Cairo joins the end of one arc to the start
    // of the next with a straight line, and that is what draws the sides.
    cairo_arc(cr, x + w - r, y + r, r, -M_PI / 2, 0);
    cairo_arc(cr, x + w - r, y + h - r, r, 0, M_PI / 2);
    cairo_arc(cr, x + r, y + h - r, r, M_PI / 2, M_PI);
    cairo_arc(cr, x + r, y + r, r, M_PI, 3 * M_PI / 2);
    cairo_close_path(cr);
}

void rrect(cairo_t* cr, double x, double y, double w, double h, double r, Col c) {
    rrect_path(cr, x, y, w, h, r);
    fill_ol(cr, c);
}

void poly_path(cairo_t* cr, std::initializer_list<double> xy) {
    // xy holds x, y pairs and needs at least one, since the first is read unchecked. The loop
    // bound i + 1 < size leaves out an unpaired last value.
    auto it = xy.begin();
    cairo_new_sub_path(cr);
    cairo_move_to(cr, it[0], it[1]);
    for (size_t i = 2; i + 1 < xy.size(); i += 2)
        cairo_line_to(cr, it[i], it[i + 1]);
    cairo_close_path(cr);
}

void poly(cairo_t* cr, std::initializer_list<double> xy, Col c) {
    poly_path(cr, xy);
    fill_ol(cr, c);
}

// An open polyline with round ends and corners. Its width is w alone, without g_lw, and it has no
// INK outline; a caller that wants one strokes the same points twice, wide and then narrow.
void line(cairo_t* cr, std::initializer_list<double> xy, double w, Col c) {
    auto it = xy.begin();
    cairo_move_to(cr, it[0], it[1]);
    for (size_t i = 2; i + 1 < xy.size(); i += 2)
        cairo_line_to(cr, it[i], it[i + 1]);
    src(cr, c);
    cairo_set_line_width(cr, w);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    cairo_stroke(cr);
}

void circle_flat(cairo_t* cr, double x, double y, double r, Col c, double a) {
    cairo_new_sub_path(cr);
    cairo_arc(cr, x, y, r, 0, 2 * M_PI);
    src(cr, c, a);
    cairo_fill(cr);
}

void rect_flat(cairo_t* cr, double x, double y, double w, double h, Col c) {
    cairo_rectangle(cr, x, y, w, h);
    src(cr, c);
    cairo_fill(cr);
}

void vgrad(cairo_t* cr, double x, double y, double w, double h, Col top, Col bottom) {
    // The gradient axis is vertical, so its x does not matter and the colours run from the top
    // edge to the bottom edge of the rectangle.
    cairo_pattern_t* p = cairo_pattern_create_linear(0, y, 0, y + h);
    cairo_pattern_add_color_stop_rgb(p, 0, top.r, top.g, top.b);
    cairo_pattern_add_color_stop_rgb(p, 1, bottom.r, bottom.g, bottom.b);
    cairo_rectangle(cr, x, y, w, h);
    cairo_set_source(cr, p);
    cairo_fill(cr);
    // This drops the creator's reference; the context keeps its own for as long as the pattern is
    // its source.
    cairo_pattern_destroy(p);
}

void text_c(cairo_t* cr, const std::string& s, double cx, double cy, double size, Col fill,
            double outline) {
    cairo_select_font_face(cr, "Liberation Sans", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_BOLD);
    cairo_set_font_size(cr, size);
    cairo_text_extents_t e;
    cairo_text_extents(cr, s.c_str(), &e);
    // Centres the inked box rather than the advance width or the baseline. The bearings are
    // offsets from the pen position to that box: with width 40, bearing 2 and cx = 100 the pen
    // starts at 78 and the ink runs from 80 to 120.
    cairo_move_to(cr, cx - e.width / 2 - e.x_bearing, cy - e.height / 2 - e.y_bearing);
    cairo_text_path(cr, s.c_str());
    if (outline > 0) {
        src(cr, INK);
        // Stroked before the fill, which then hides the inner half. An outline of 6 therefore
        // shows as 3 units around the letters and does not thin their shapes.
        cairo_set_line_width(cr, outline);
        cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
        cairo_stroke_preserve(cr);
    }
    src(cr, fill);
    cairo_fill(cr);
}

void face(cairo_t* cr, double x, double y, double s) {
    // Everything in the face scales with s except the outline of the eyes, which circle takes from
    // g_lw. With s = 100 the eyes have radius 16 and sit 25 either side of x.
    double er = s * 0.16;
    for (double dx : {-s * 0.25, s * 0.25}) {
        circle(cr, x + dx, y - s * 0.1, er, WHITE);
        circle_flat(cr, x + dx + er * 0.2, y - s * 0.08, er * 0.55, INK);
        circle_flat(cr, x + dx + er * 0.35, y - s * 0.16, er * 0.2, WHITE);
    }
    cairo_new_sub_path(cr);
    // Y grows downwards, so these angles pass through the bottom of the circle and the mouth
    // curves up at its ends.
    cairo_arc(cr, x, y + s * 0.08, s * 0.22, 0.15 * M_PI, 0.85 * M_PI);
    src(cr, INK);
    cairo_set_line_width(cr, std::max(1.0, s * 0.07));
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    cairo_stroke(cr);
    circle_flat(cr, x - s * 0.38, y + s * 0.1, s * 0.08, rgb(255, 120, 140), 0.7);
    circle_flat(cr, x + s * 0.38, y + s * 0.1, s * 0.08, rgb(255, 120, 140), 0.7);
}

void star_path(cairo_t* cr, double x, double y, double r1, double r2, int n, double rot) {
    cairo_new_sub_path(cr);
    for (int i = 0; i < 2 * n; ++i) {
        // The corners alternate between r1 and r2 at equal angles: n = 5 gives 10 corners, 36
        // degrees apart. Subtracting a quarter turn puts the first r1 corner straight up when rot
        // is 0.
        double a = rot - M_PI / 2 + i * M_PI / n;
        double r = (i % 2) ? r2 : r1;
        if (i == 0)
            cairo_move_to(cr, x + r * cos(a), y + r * sin(a));
        else
            cairo_line_to(cr, x + r * cos(a), y + r * sin(a));
    }
    cairo_close_path(cr);
}

cairo_surface_t* new_image(int w, int h) {
    // A new surface starts fully transparent, and the caller has to destroy it.
    return cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h);
}

// Un-premultiplied 8-bit RGB of pixel (x, y) of an ARGB32 surface.
static void pixel_rgb(cairo_surface_t* s, int x, int y, uint8_t out[3]) {
    const unsigned char* d = cairo_image_surface_get_data(s);
    int stride = cairo_image_surface_get_stride(s);
    // ARGB32 is one native-endian 32-bit word per pixel with alpha in the top byte, so shifts work
    // on any byte order. Callers flush the surface first and keep x and y in range.
    uint32_t p = *reinterpret_cast<const uint32_t*>(d + y * stride + x * 4);
    uint32_t a = p >> 24;
    uint32_t c[3] = {(p >> 16) & 255, (p >> 8) & 255, p & 255};
    // Stored channels are premultiplied; dividing by alpha recovers the colour, and a / 2 rounds
    // it: 64 at alpha 128 gives (16320 + 64) / 128 = 128. Alpha 0 has no colour to recover and
    // would divide by zero, so it yields black.
    for (int i = 0; i < 3; ++i)
        out[i] = static_cast<uint8_t>(a == 0 ? 0 : (a == 255 ? c[i] : (c[i] * 255 + a / 2) / a));
}

// Un-premultiplied 8-bit RGBA of pixel (x, y) of an ARGB32 surface.
static void pixel_rgba(cairo_surface_t* s, int x, int y, uint8_t out[4]) {
    const unsigned char* d = cairo_image_surface_get_data(s);
    int stride = cairo_image_surface_get_stride(s);
    pixel_rgb(s, x, y, out);
    out[3] = static_cast<uint8_t>(*reinterpret_cast<const uint32_t*>(d + y * stride + x * 4) >> 24);
}

std::string out(const std::string& rel) {
    return g_root + "/" + rel;
}

void ensure_dir(const std::string& rel_dir) {
    // Creates missing parent directories too and accepts existing ones. The writers below open
    // files without creating directories, so this has to run before them.
    std::filesystem::create_directories(out(rel_dir));
}

void save_jpeg(cairo_surface_t* s, const std::string& rel, bool progressive, int quality,
               bool full_chroma) {
    // Pending drawing must reach the pixel memory before it is read directly. Alpha is dropped in
    // this format: a fully transparent pixel is written as black, a half transparent one in its
    // full colour.
    cairo_surface_flush(s);
    int w = cairo_image_surface_get_width(s), h = cairo_image_surface_get_height(s);
    FILE* f = fopen(out(rel).c_str(), "wb");
    if (!f)
        throw std::runtime_error("cannot write " + rel);
    jpeg_compress_struct ci;
    jpeg_error_mgr jerr;
    ci.err = jpeg_std_error(&jerr);
    jpeg_create_compress(&ci);
    jpeg_stdio_dest(&ci, f);
    ci.image_width = w;
    ci.image_height = h;
    ci.input_components = 3;
    ci.in_color_space = JCS_RGB;
    // The defaults depend on the input colour space, so that is set first; quality, sampling and
    // progression then override them and have to follow this call.
    jpeg_set_defaults(&ci);
    jpeg_set_quality(&ci, quality, TRUE);
    // By default the first component, luma, is sampled 2 by 2 against 1 by 1 for the colour
    // components. Lowering it to 1 by 1 makes them equal, so colour keeps full resolution.
    if (full_chroma)
        ci.comp_info[0].h_samp_factor = ci.comp_info[0].v_samp_factor = 1;
    ci.optimize_coding = TRUE;
    if (progressive)
        jpeg_simple_progression(&ci);
    jpeg_start_compress(&ci, TRUE);
    std::vector<uint8_t> row(w * 3);
    // The library advances next_scanline with the row written, which is what ends this loop.
    while (ci.next_scanline < ci.image_height) {
        for (int x = 0; x < w; ++x)
            pixel_rgb(s, x, ci.next_scanline, &row[x * 3]);
        JSAMPROW r = row.data();
        jpeg_write_scanlines(&ci, &r, 1);
    }
    jpeg_finish_compress(&ci);
    jpeg_destroy_compress(&ci);
    fclose(f);
    sheet_add(rel, s);
}

// Appends the low byte first, whatever the byte order of the machine. put32 builds on it, so 54 is
// written as 36 00 00 00 in hex.
static void put16(std::vector<uint8_t>& b, uint32_t v) {
    b.push_back(v & 255);
    b.push_back((v >> 8) & 255);
}
static void put32(std::vector<uint8_t>& b, uint32_t v) {
    put16(b, v & 0xffff);
    put16(b, v >> 16);
}

void save_bmp(cairo_surface_t* s, const std::string& rel) {
    cairo_surface_flush(s);
    int w = cairo_image_surface_get_width(s), h = cairo_image_surface_get_height(s);
    // BMP rows are padded to a multiple of four bytes: w = 50 needs 150 bytes, and (150 + 3) & ~3
    // gives 152, so the loop below adds two zeros.
    int rowbytes = (w * 3 + 3) & ~3;
    std::vector<uint8_t> b;
    // BITMAPFILEHEADER
    b.push_back('B');
    b.push_back('M');
    put32(b, 54 + rowbytes * h);
    put32(b, 0);
    put32(b, 54);
    // BITMAPINFOHEADER: 24 bits, no compression, bottom-up rows
    put32(b, 40);
    put32(b, w);
    put32(b, h);
    put16(b, 1);
    put16(b, 24);
    put32(b, 0);
    put32(b, rowbytes * h);
    put32(b, 2835);
    put32(b, 2835);
    put32(b, 0);
    put32(b, 0);
    for (int y = h - 1; y >= 0; --y) {
        size_t start = b.size();
        for (int x = 0; x < w; ++x) {
            uint8_t c[3];
            pixel_rgb(s, x, y, c);
            b.push_back(c[2]);
            b.push_back(c[1]);
            b.push_back(c[0]);
        }
        while (b.size() - start < static_cast<size_t>(rowbytes))
            b.push_back(0);
    }
    FILE* f = fopen(out(rel).c_str(), "wb");
    if (!f)
        throw std::runtime_error("cannot write " + rel);
    fwrite(b.data(), 1, b.size(), f);
    fclose(f);
    sheet_add(rel, s);
}

static void write_bytes(const std::vector<uint8_t>& b, const std::string& rel) {
    FILE* f = fopen(out(rel).c_str(), "wb");
    if (!f)
        throw std::runtime_error("cannot write " + rel);
    const bool written = fwrite(b.data(), 1, b.size(), f) == b.size();
    // fclose is tested first so that the file is closed even after a short write. Its result
    // counts as well, because buffered data may fail to reach the disk only then.
    if (fclose(f) != 0 || !written)
        throw std::runtime_error("cannot write " + rel);
}

// Rows of blue, green, red and alpha bytes, bottom row first.
static void put_bgra_rows(std::vector<uint8_t>& b, cairo_surface_t* s) {
    // Colours are written un-premultiplied next to their alpha. Four bytes per pixel keep rows
    // aligned, so no padding is needed.
    int w = cairo_image_surface_get_width(s), h = cairo_image_surface_get_height(s);
    for (int y = h - 1; y >= 0; --y)
        for (int x = 0; x < w; ++x) {
            uint8_t c[4];
            pixel_rgba(s, x, y, c);
            b.insert(b.end(), {c[2], c[1], c[0], c[3]});
        }
}

void save_bmp_alpha(cairo_surface_t* s, const std::string& rel) {
    cairo_surface_flush(s);
    int w = cairo_image_surface_get_width(s), h = cairo_image_surface_get_height(s);
    const uint32_t headers = 14 + 124, size = static_cast<uint32_t>(w * h * 4);
    std::vector<uint8_t> b;
    // BITMAPFILEHEADER
    b.push_back('B');
    b.push_back('M');
    put32(b, headers + size);
    put32(b, 0);
    put32(b, headers);
    // BITMAPV5HEADER: 32 bits in BI_BITFIELDS with an alpha mask, sRGB, bottom-up rows
    put32(b, 124);
    put32(b, w);
    put32(b, h);
    put16(b, 1);
    put16(b, 32);
    put32(b, 3);
    put32(b, size);
    put32(b, 2835);
    put32(b, 2835);
    put32(b, 0);
    put32(b, 0);
    // Red, green, blue and alpha masks. They match put_bgra_rows: the bytes B, G, R, A read as a
    // little-endian word are 0xAARRGGBB.
    for (uint32_t mask : {0x00FF0000u, 0x0000FF00u, 0x000000FFu, 0xFF000000u})
        put32(b, mask);
    put32(b, 0x73524742);          // LCS_sRGB
    b.insert(b.end(), 36 + 12, 0); // end points and gamma, unused for sRGB
    put32(b, 4);                   // LCS_GM_IMAGES
    put32(b, 0);
    put32(b, 0);
    put32(b, 0);
    put_bgra_rows(b, s);
    write_bytes(b, rel);
    sheet_add(rel, s);
}

static cairo_status_t append_bytes(void* closure, const unsigned char* data, unsigned int length) {
    // Cairo may deliver the PNG in several pieces, so the bytes are appended to the vector behind
    // closure.
    static_cast<std::vector<uint8_t>*>(closure)->insert(
        static_cast<std::vector<uint8_t>*>(closure)->end(), data, data + length);
    return CAIRO_STATUS_SUCCESS;
}

void save_ico(const std::vector<cairo_surface_t*>& sizes, const std::string& rel) {
    std::vector<std::vector<uint8_t>> images;
    for (cairo_surface_t* s : sizes) {
        cairo_surface_flush(s);
        // The width serves as the height too, so the surfaces have to be square.
        int n = cairo_image_surface_get_width(s);
        std::vector<uint8_t> b;
        if (n >= 256) {
            if (cairo_surface_write_to_png_stream(s, append_bytes, &b) != CAIRO_STATUS_SUCCESS)
                throw std::runtime_error("cannot write " + rel);
        } else {
            // BITMAPINFOHEADER of the colour rows and the mask rows below them, then both.
            int mask_row = (n + 31) / 32 * 4;
            put32(b, 40);
            put32(b, n);
            put32(b, 2 * n);
            put16(b, 1);
            put16(b, 32);
            put32(b, 0);
            put32(b, n * n * 4 + mask_row * n);
            put32(b, 0);
            put32(b, 0);
            put32(b, 0);
            put32(b, 0);
            put_bgra_rows(b, s);
            // The mask marks the fully transparent pixels, for programs that ignore alpha.
            for (int y = n - 1; y >= 0; --y) {
                std::vector<uint8_t> row(mask_row, 0);
                for (int x = 0; x < n; ++x) {
                    uint8_t c[4];
                    pixel_rgba(s, x, y, c);
                    if (c[3] == 0)
                        row[x / 8] |= static_cast<uint8_t>(0x80 >> (x % 8));
                }
                b.insert(b.end(), row.begin(), row.end());
            }
        }
        images.push_back(std::move(b));
    }
    std::vector<uint8_t> b;
    put16(b, 0);
    put16(b, 1); // an icon, not a cursor
    put16(b, static_cast<uint32_t>(images.size()));
    // The images follow a 6-byte header and 16 bytes per directory entry, so with three images the
    // first starts at 54. The offsets hold only while the images are appended in the same order as
    // their entries.
    uint32_t offset = static_cast<uint32_t>(6 + 16 * images.size());
    for (size_t i = 0; i < images.size(); ++i) {
        int n = cairo_image_surface_get_width(sizes[i]);
        b.push_back(static_cast<uint8_t>(n % 256)); // 0 stands for 256
        b.push_back(static_cast<uint8_t>(n % 256));
        b.push_back(0);
        b.push_back(0);
        put16(b, 1);
        put16(b, 32);
        put32(b, static_cast<uint32_t>(images[i].size()));
        put32(b, offset);
        offset += static_cast<uint32_t>(images[i].size());
    }
    for (const auto& image : images)
        b.insert(b.end(), image.begin(), image.end());
    write_bytes(b, rel);
}

void save_svg(const std::string& rel, int size, const std::function<void(cairo_t*)>& draw) {
    cairo_surface_t* s = cairo_svg_surface_create(out(rel).c_str(), size, size);
    cairo_svg_surface_set_document_unit(s, CAIRO_SVG_UNIT_PX);
    cairo_t* cr = cairo_create(s);
    draw(cr);
    cairo_destroy(cr);
    // Finishing writes out the rest of the document, so the status is read after it to catch write
    // errors, and before the surface is destroyed.
    cairo_surface_finish(s);
    cairo_status_t status = cairo_surface_status(s);
    cairo_surface_destroy(s);
    if (status != CAIRO_STATUS_SUCCESS)
        throw std::runtime_error("cannot write " + rel);
}

void save_png(cairo_surface_t* s, const std::string& rel) {
    if (cairo_surface_write_to_png(s, out(rel).c_str()) != CAIRO_STATUS_SUCCESS)
        throw std::runtime_error("cannot write " + rel);
    sheet_add(rel, s);
}

// ---- contact sheet ----

namespace {
// The list owns img until sheet_write destroys it.
struct Thumb {
    std::string name;
    cairo_surface_t* img;
};
std::vector<Thumb> thumbs;
constexpr int TW = 160, TH = 120, CAP = 18, PAD = 8;
} // namespace

void sheet_add(const std::string& name, cairo_surface_t* s) {
    int w = cairo_image_surface_get_width(s), h = cairo_image_surface_get_height(s);
    // The largest scale that fits the thumbnail box, capped at 4: a 500 by 400 picture gets
    // min(0.32, 0.3) and becomes 150 by 120, while a 13 by 13 one stops at 52 by 52.
    double k = std::min({static_cast<double>(TW) / w, static_cast<double>(TH) / h, 4.0});
    // A very thin picture could round down to zero pixels, hence the minimum of 1.
    int tw = std::max(1, static_cast<int>(w * k)), th = std::max(1, static_cast<int>(h * k));
    cairo_surface_t* t = new_image(tw, th);
    cairo_t* cr = cairo_create(t);
    cairo_scale(cr, k, k);
    cairo_set_source_surface(cr, s, 0, 0);
    // Tiny controls are enlarged with hard pixels so their exact look shows.
    cairo_pattern_set_filter(cairo_get_source(cr),
                             k > 1 ? CAIRO_FILTER_NEAREST : CAIRO_FILTER_GOOD);
    cairo_paint(cr);
    cairo_destroy(cr);
    thumbs.push_back({name, t});
}

void sheet_write(const std::string& rel) {
    const int cols = 10;
    // Rounds up, so 23 thumbnails take 3 rows.
    int rows = (static_cast<int>(thumbs.size()) + cols - 1) / cols;
    int cw = TW + 2 * PAD, ch = TH + CAP + 2 * PAD;
    cairo_surface_t* s = new_image(cols * cw, rows * ch);
    cairo_t* cr = cairo_create(s);
    src(cr, rgb(250, 250, 250));
    cairo_paint(cr);
    for (size_t i = 0; i < thumbs.size(); ++i) {
        int cx = (i % cols) * cw, cy = (i / cols) * ch;
        int tw = cairo_image_surface_get_width(thumbs[i].img);
        int th = cairo_image_surface_get_height(thumbs[i].img);
        // The integer halves keep the thumbnail on whole pixels, so painting it does not blur it.
        double x = cx + PAD + (TW - tw) / 2, y = cy + PAD + (TH - th) / 2;
        // Checkerboard so PNG transparency is visible.
        for (int yy = 0; yy < th; yy += 8)
            for (int xx = 0; xx < tw; xx += 8)
                rect_flat(cr, x + xx, y + yy, std::min(8, tw - xx), std::min(8, th - yy),
                          ((xx + yy) / 8) % 2 ? rgb(205, 205, 205) : rgb(235, 235, 235));
        cairo_set_source_surface(cr, thumbs[i].img, x, y);
        cairo_paint(cr);
        cairo_select_font_face(cr, "DejaVu Sans", CAIRO_FONT_SLANT_NORMAL,
                               CAIRO_FONT_WEIGHT_NORMAL);
        cairo_set_font_size(cr, 10);
        cairo_text_extents_t e;
        cairo_text_extents(cr, thumbs[i].name.c_str(), &e);
        cairo_move_to(cr, cx + cw / 2.0 - e.width / 2 - e.x_bearing, cy + PAD + TH + 13);
        src(cr, rgb(30, 30, 30));
        cairo_show_text(cr, thumbs[i].name.c_str());
    }
    cairo_destroy(cr);
    // Written directly, because save_png would also add the finished sheet to the thumbnails.
    cairo_surface_write_to_png(s, out(rel).c_str());
    cairo_surface_destroy(s);
    for (auto& t : thumbs)
        cairo_surface_destroy(t.img);
    // Their surfaces are gone, so the list must not keep the pointers; a later sheet starts empty.
    thumbs.clear();
}

} // namespace art
