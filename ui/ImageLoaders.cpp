#include "ImageLoaders.h"

#include "SysUtils.h"

#include <algorithm>
#include <cctype>
#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <utility>

#include <jpeglib.h>

namespace {

[[noreturn]] void Invalid(const std::string& name, const std::string& reason) {
    throw EInvalidGraphic("The picture " + name + " cannot be shown: " + reason + ".");
}

bool SizeAllowed(std::int64_t width, std::int64_t height) {
    return width > 0 && height > 0 && width <= MaxPictureSide && height <= MaxPictureSide &&
           width * height <= MaxPicturePixels;
}

// ---- JPEG ----------------------------------------------------------------------------------

struct JpegErrorManager {
    jpeg_error_mgr pub;
    std::jmp_buf jump;
    char message[JMSG_LENGTH_MAX];
};

struct JpegScanLimit {
    jpeg_progress_mgr pub;
    int maxScans;
};

extern "C" void JpegErrorExit(j_common_ptr cinfo) {
    auto* err = reinterpret_cast<JpegErrorManager*>(cinfo->err);
    (*cinfo->err->format_message)(cinfo, err->message);
    std::longjmp(err->jump, 1);
}

// A warning means corrupt or truncated data: it stops the decode like an error.
extern "C" void JpegEmitMessage(j_common_ptr cinfo, int level) {
    if (level < 0)
        JpegErrorExit(cinfo);
}

extern "C" void JpegProgress(j_common_ptr cinfo) {
    auto* limit = reinterpret_cast<JpegScanLimit*>(cinfo->progress);
    auto* dinfo = reinterpret_cast<j_decompress_ptr>(cinfo);
    if (dinfo->input_scan_number > limit->maxScans) {
        auto* err = reinterpret_cast<JpegErrorManager*>(cinfo->err);
        std::snprintf(err->message, sizeof err->message, "more than %d progressive scans",
                      limit->maxScans);
        std::longjmp(err->jump, 1);
    }
}

// The scans a picture may hold: every scan may go through all blocks of all components, so a
// large picture gets fewer than MaxJpegScans. Needs the headers read.
int ScanLimit(const jpeg_decompress_struct& cinfo) {
    std::int64_t blocks = 0;
    for (int c = 0; c < cinfo.num_components; ++c)
        blocks += static_cast<std::int64_t>(cinfo.comp_info[c].width_in_blocks) *
                  cinfo.comp_info[c].height_in_blocks;
    if (blocks <= 0)
        return MaxJpegScans;
    return static_cast<int>(std::clamp<std::int64_t>(MaxJpegScanBlocks / blocks, 1, MaxJpegScans));
}

// Turns a row of CMYK pixels, as libjpeg gives a four-component picture, into canvas pixels in
// place. Adobe's programs store the inks inverted (255 means no ink), so the stored values are
// then the light each ink lets through; other writers store the inks themselves.
void CmykRowToCanvas(JSAMPLE* row, JDIMENSION width, bool inverted) {
    // The light that two layers of ink let through, each given as the light it lets through.
    auto through = [](unsigned a, unsigned b) { return (a * b + 127) / 255; };
    for (JDIMENSION x = 0; x < width; ++x, row += 4) {
        unsigned c = row[0], m = row[1], y = row[2], k = row[3];
        if (!inverted)
            c = 255 - c, m = 255 - m, y = 255 - y, k = 255 - k;
        row[0] = static_cast<JSAMPLE>(through(y, k)); // blue
        row[1] = static_cast<JSAMPLE>(through(m, k)); // green
        row[2] = static_cast<JSAMPLE>(through(c, k)); // red
        row[3] = 0xFF;
    }
}

// Reads a JPEG's headers into size and, unless sizeOnly, decodes its pixels: onto target with
// the picture's top-left corner at `at`, writing only inside target's clip rectangle, or onto a
// new surface of the picture's size returned in created when target is null. False with message
// filled in when the data is no picture the decoder takes. libjpeg leaves through longjmp, so
// this function holds no object with a destructor.
bool DecodeJpegData(const std::uint8_t* data, std::size_t size, SDL_Surface* target, TPoint at,
                    bool sizeOnly, PictureSize& pictureSize, SDL_Surface** created, char* message,
                    std::size_t messageSize) {
    jpeg_decompress_struct cinfo;
    JpegErrorManager jerr;
    JpegScanLimit progress;
    SDL_Surface* volatile made = nullptr;

    cinfo.err = jpeg_std_error(&jerr.pub);
    jerr.pub.error_exit = JpegErrorExit;
    jerr.pub.emit_message = JpegEmitMessage;
    jerr.message[0] = '\0';
    if (setjmp(jerr.jump)) {
        std::snprintf(message, messageSize, "%s", jerr.message);
        jpeg_destroy_decompress(&cinfo);
        GiveBackSurface(made);
        return false;
    }
    jpeg_create_decompress(&cinfo);
    cinfo.mem->max_memory_to_use = MaxJpegMemory;
    progress.pub.progress_monitor = JpegProgress;
    progress.maxScans = MaxJpegScans;
    cinfo.progress = &progress.pub;
    jpeg_mem_src(&cinfo, data, static_cast<unsigned long>(size));
    jpeg_read_header(&cinfo, TRUE);
    if (!SizeAllowed(cinfo.image_width, cinfo.image_height)) {
        std::snprintf(message, messageSize, "its size %ux%u is larger than a picture may be",
                      cinfo.image_width, cinfo.image_height);
        jpeg_destroy_decompress(&cinfo);
        return false;
    }
    pictureSize = {static_cast<int>(cinfo.image_width), static_cast<int>(cinfo.image_height)};
    if (sizeOnly) {
        jpeg_destroy_decompress(&cinfo);
        return true;
    }
    progress.maxScans = ScanLimit(cinfo);
    // Four-component pictures come out as CMYK, four bytes a pixel like the canvas, and are
    // turned into canvas pixels a row at a time; libjpeg itself turns YCCK into CMYK.
    const bool cmyk = cinfo.jpeg_color_space == JCS_CMYK || cinfo.jpeg_color_space == JCS_YCCK;
    cinfo.out_color_space = cmyk ? JCS_CMYK : JCS_EXT_BGRX; // BGRX: a little-endian XRGB pixel
    jpeg_start_decompress(&cinfo);
    const int w = static_cast<int>(cinfo.output_width), h = static_cast<int>(cinfo.output_height);
    if (!target) {
        made = TakeCanvasSurface(w, h);
        if (!made) {
            std::snprintf(message, messageSize, "out of memory");
            jpeg_destroy_decompress(&cinfo);
            return false;
        }
    }
    SDL_Surface* const onto = target ? target : made;
    const TPoint corner = target ? at : TPoint{0, 0};
    SDL_Rect clip{};
    SDL_GetClipRect(onto, &clip);
    // Rows that lie whole inside the clip rectangle are decoded in place; the others go through
    // one row of libjpeg's own memory, of which only the part inside is copied.
    const bool wholeRows = corner.X >= clip.x && corner.X + w <= clip.x + clip.w;
    const bool allRows = corner.Y >= clip.y && corner.Y + h <= clip.y + clip.h;
    JSAMPROW spare =
        wholeRows && allRows
            ? nullptr
            : (*cinfo.mem->alloc_sarray)(reinterpret_cast<j_common_ptr>(&cinfo), JPOOL_IMAGE,
                                         static_cast<JDIMENSION>(w) * 4, 1)[0];
    const int left = std::max(corner.X, clip.x), right = std::min(corner.X + w, clip.x + clip.w);
    while (cinfo.output_scanline < cinfo.output_height) {
        const int y = corner.Y + static_cast<int>(cinfo.output_scanline);
        // Rows below the clip rectangle are not needed: the decode stops there.
        if (y >= clip.y + clip.h)
            break;
        const bool shown = y >= clip.y;
        auto* ontoRow = static_cast<JSAMPLE*>(onto->pixels) +
                        static_cast<std::ptrdiff_t>(shown ? y : 0) * onto->pitch;
        JSAMPROW row =
            shown && wholeRows ? ontoRow + static_cast<std::ptrdiff_t>(corner.X) * 4 : spare;
        jpeg_read_scanlines(&cinfo, &row, 1);
        if (cmyk)
            CmykRowToCanvas(row, cinfo.output_width, cinfo.saw_Adobe_marker);
        if (row == spare && shown && right > left)
            std::memcpy(ontoRow + static_cast<std::ptrdiff_t>(left) * 4,
                        spare + static_cast<std::ptrdiff_t>(left - corner.X) * 4,
                        static_cast<std::size_t>(right - left) * 4);
    }
    if (cinfo.output_scanline < cinfo.output_height)
        jpeg_abort_decompress(&cinfo);
    else
        jpeg_finish_decompress(&cinfo);
    jpeg_destroy_decompress(&cinfo);
    if (created)
        *created = made;
    return true;
}

// ---- Windows bitmap ------------------------------------------------------------------------

std::uint32_t Read16(const std::uint8_t* p) {
    return p[0] | (p[1] << 8);
}
std::uint32_t Read32(const std::uint8_t* p) {
    return static_cast<std::uint32_t>(p[0]) | (static_cast<std::uint32_t>(p[1]) << 8) |
           (static_cast<std::uint32_t>(p[2]) << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}

// Refuses what SDL's decoder would read at great cost or could misread: sizes beyond the caps,
// depths and compressions it does not know, palettes larger than the depth allows, and
// uncompressed pixel data that the file is too short to hold.
void CheckBmpHeaders(const std::uint8_t* data, std::size_t size, const std::string& name) {
    constexpr std::size_t FileHeader = 14;
    if (size < FileHeader + 12 || data[0] != 'B' || data[1] != 'M')
        Invalid(name, "it is not a Windows bitmap");
    const std::uint32_t infoSize = Read32(data + FileHeader);
    const std::uint8_t* info = data + FileHeader;
    std::int64_t width = 0, height = 0;
    std::uint32_t bits = 0, compression = 0, colorsUsed = 0;
    if (infoSize == 12) {
        width = Read16(info + 4);
        height = Read16(info + 6);
        bits = Read16(info + 10);
    } else if (infoSize >= 40 && infoSize <= 124) {
        if (size < FileHeader + infoSize)
            Invalid(name, "its header is cut short");
        width = static_cast<std::int32_t>(Read32(info + 4));
        height = static_cast<std::int32_t>(Read32(info + 8));
        bits = Read16(info + 14);
        compression = Read32(info + 16);
        colorsUsed = Read32(info + 32);
    } else {
        Invalid(name, "its header is of an unknown kind");
    }
    if (height < 0)
        height = -height;
    if (!SizeAllowed(width, height))
        Invalid(name, "its size " + std::to_string(width) + "x" + std::to_string(height) +
                          " is not one a picture may have");
    if (bits != 1 && bits != 4 && bits != 8 && bits != 16 && bits != 24 && bits != 32)
        Invalid(name, "its depth of " + std::to_string(bits) + " bits is not supported");
    const bool rle = compression == 1 || compression == 2;
    if (compression > 3 || (compression == 1 && bits != 8) || (compression == 2 && bits != 4) ||
        (compression == 3 && bits != 16 && bits != 32))
        Invalid(name, "its compression is not supported");
    if (bits <= 8 && colorsUsed > (1u << bits))
        Invalid(name, "its palette is larger than its depth allows");
    const std::uint32_t offset = Read32(data + 10);
    if (offset >= size)
        Invalid(name, "it holds no pixels");
    if (!rle) {
        const std::int64_t rowBytes = ((width * bits + 31) / 32) * 4;
        if (rowBytes * height > static_cast<std::int64_t>(size - offset))
            Invalid(name, "it is cut short");
    }
}

} // namespace

SurfacePtr DecodeJpeg(const std::uint8_t* data, std::size_t size, const std::string& name) {
    char message[JMSG_LENGTH_MAX + 64] = {};
    PictureSize ignored;
    SDL_Surface* created = nullptr;
    if (!DecodeJpegData(data, size, nullptr, {}, false, ignored, &created, message, sizeof message))
        Invalid(name, message[0] ? message : "it is not a JPEG picture");
    return OwnSurface(created);
}

void DecodeJpegOnto(const std::uint8_t* data, std::size_t size, const std::string& name,
                    SDL_Surface* target, TPoint at) {
    char message[JMSG_LENGTH_MAX + 64] = {};
    PictureSize picture;
    if (!DecodeJpegData(data, size, target, at, false, picture, nullptr, message, sizeof message))
        Invalid(name, message[0] ? message : "it is not a JPEG picture");
}

PictureSize JpegSize(const std::uint8_t* data, std::size_t size, const std::string& name) {
    char message[JMSG_LENGTH_MAX + 64] = {};
    PictureSize picture;
    if (!DecodeJpegData(data, size, nullptr, {}, true, picture, nullptr, message, sizeof message))
        Invalid(name, message[0] ? message : "it is not a JPEG picture");
    return picture;
}

SurfacePtr DecodeBmp(const std::uint8_t* data, std::size_t size, const std::string& name) {
    CheckBmpHeaders(data, size, name);
    SDL_RWops* stream = SDL_RWFromConstMem(data, static_cast<int>(size));
    if (!stream)
        Invalid(name, SDL_GetError());
    SurfacePtr loaded = OwnSurface(SDL_LoadBMP_RW(stream, 1));
    if (!loaded)
        Invalid(name, SDL_GetError());
    SurfacePtr converted = OwnSurface(SDL_ConvertSurfaceFormat(Sdl(loaded), CanvasPixelFormat, 0));
    if (!converted)
        Invalid(name, SDL_GetError());
    return converted;
}

namespace {
std::string LowerCase(std::string text) {
    for (char& c : text)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}
} // namespace

bool IsJpegExtension(const std::string& extension) {
    const std::string ext = LowerCase(extension);
    return ext == ".jpg" || ext == ".jpeg";
}

bool IsPictureExtension(const std::string& extension) {
    return IsJpegExtension(extension) || LowerCase(extension) == ".bmp";
}

SurfacePtr DecodePicture(const std::uint8_t* data, std::size_t size, const std::string& extension,
                         const std::string& name) {
    if (IsJpegExtension(extension))
        return DecodeJpeg(data, size, name);
    if (LowerCase(extension) == ".bmp")
        return DecodeBmp(data, size, name);
    Invalid(name, "the file name extension \"" + extension + "\" is not a picture format");
}
