#include "graphics/ImageLoaders.h"

#include "files/SysUtils.h"
#include "platform/Pictures.h"

#include <algorithm>
#include <cctype>
#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <utility>

#include <jpeglib.h>
// After jpeglib.h: the codes of libjpeg's messages.
#include <jerror.h>

namespace {

// A bitmap, or a file of an extension no loader knows, that cannot be shown for reason.
[[noreturn]] void Invalid(const std::string& name, const std::string& reason) {
    throw EInvalidGraphic("The picture " + name + " cannot be shown: " + reason +
                          "; save it again as BMP.");
}

bool SizeAllowed(std::int64_t width, std::int64_t height) {
    return width > 0 && height > 0 && width <= MaxPictureSide && height <= MaxPictureSide &&
           width * height <= MaxPicturePixels;
}

bool StartsWith(const std::uint8_t* data, std::size_t size, std::size_t at, const char* text) {
    const std::size_t length = std::strlen(text);
    return size >= at + length && std::memcmp(data + at, text, length) == 0;
}

// The brands of an ISO media file's leading "ftyp" box, which name HEIF's and AVIF's kinds.
const char* IsoMediaPictureFormat(const std::uint8_t* data, std::size_t size) {
    if (!StartsWith(data, size, 4, "ftyp"))
        return nullptr;
    const std::size_t box = std::min<std::size_t>(
        size, static_cast<std::size_t>(data[0]) << 24 | static_cast<std::size_t>(data[1]) << 16 |
                  static_cast<std::size_t>(data[2]) << 8 | data[3]);
    const char* found = nullptr;
    for (std::size_t at = 8; at + 4 <= box; at += at == 8 ? 8 : 4) { // brand, version, brands
        for (const char* avif : {"avif", "avis"})
            if (StartsWith(data, box, at, avif))
                return "AVIF";
        for (const char* heif :
             {"heic", "heix", "hevc", "hevx", "heim", "heis", "hevm", "hevs", "mif1", "msf1"})
            if (StartsWith(data, box, at, heif))
                found = "HEIC";
    }
    return found;
}

// The kind of picture file whose signature data begins with, by the name people know it by;
// nullptr when the signature is none of them.
const char* PictureFormatOf(const std::uint8_t* data, std::size_t size) {
    if (StartsWith(data, size, 0, "\x89PNG"))
        return "PNG";
    if (StartsWith(data, size, 0, "GIF8"))
        return "GIF";
    if (StartsWith(data, size, 0, "RIFF") && StartsWith(data, size, 8, "WEBP"))
        return "WebP";
    if (StartsWith(data, size, 0, "BM"))
        return "BMP";
    if (StartsWith(data, size, 0, "\xFF\xD8\xFF"))
        return "JPEG";
    if (StartsWith(data, size, 0, "II*") || StartsWith(data, size, 0, "MM"))
        return size >= 4 && (data[3] == 0 || data[3] == '*') ? "TIFF" : nullptr;
    return IsoMediaPictureFormat(data, size);
}

// ---- JPEG ----------------------------------------------------------------------------------

// Codes of the toolkit's own refusals, beside libjpeg's message codes.
constexpr int JpegTooLarge = -1, JpegTooManyScans = -2;

// Why a JPEG was refused: a libjpeg message code or one of the toolkit's, with libjpeg's words
// and the size its headers declared.
struct JpegFailure {
    int code = 0;
    char detail[JMSG_LENGTH_MAX] = {};
    unsigned width = 0, height = 0;
    int number = 0; // the first number in libjpeg's words
    int rows = 0;   // rows of pixels decoded before the failure
};

// What a parent reads about a JPEG that libjpeg refused, and what they can do.
[[noreturn]] void JpegRefused(const std::string& name, const JpegFailure& failure,
                              const std::uint8_t* data, std::size_t size) {
    const std::string detail = failure.detail;
    switch (failure.code) {
    case JpegTooLarge:
        throw EInvalidGraphic(TooLargeMessage(name, failure.width, failure.height));
    case JERR_INPUT_EMPTY:
        throw EInvalidGraphic("The picture " + name + " is an empty file; copy the picture again.");
    case JERR_NO_SOI:
        throw EInvalidGraphic(NotThisFormatMessage(name, data, size, "JPEG"));
    case JERR_OUT_OF_MEMORY:
    case JERR_NO_BACKING_STORE:
        throw EInvalidGraphic(OutOfMemoryMessage(name));
    case JERR_BAD_PRECISION:
        throw EInvalidGraphic("The picture " + name + " is a " + std::to_string(failure.number) +
                              "-bit JPEG, which the game cannot show; save it as an ordinary "
                              "8-bit JPEG.");
    case JpegTooManyScans:
    case JERR_SOF_UNSUPPORTED:
    case JERR_CONVERSION_NOTIMPL:
    case JERR_BAD_J_COLORSPACE:
    case JERR_COMPONENT_COUNT:
    case JERR_NOT_COMPILED:
        throw EInvalidGraphic("The picture " + name + " is a kind of JPEG the game cannot show (" +
                              detail + "); save it again as an ordinary JPEG.");
    default:
        throw EInvalidGraphic("The picture " + name + " is damaged or cut short (" + detail +
                              "); copy it again from where it came from.");
    }
}

struct JpegErrorManager {
    jpeg_error_mgr pub;
    std::jmp_buf jump;
    JpegFailure* failure;
};

struct JpegScanLimit {
    jpeg_progress_mgr pub;
    int maxScans;
};

extern "C" void JpegErrorExit(j_common_ptr cinfo) {
    auto* err = reinterpret_cast<JpegErrorManager*>(cinfo->err);
    (*cinfo->err->format_message)(cinfo, err->failure->detail);
    err->failure->code = cinfo->err->msg_code;
    err->failure->number = cinfo->err->msg_parm.i[0];
    std::longjmp(err->jump, 1);
}

// True for a warning after which every pixel still decodes as its writer meant: bytes between
// segments, header fields of a later revision, and the data ending where only the end marker
// or the last row's few bits are missing (libjpeg then reads on from a made-up end marker).
// Where pixel data is missing or wrong the Huffman decoder warns again and the decode stops.
bool LeavesPixelsWhole(j_decompress_ptr cinfo, int code) {
    switch (code) {
    case JWRN_EXTRANEOUS_DATA:
    case JWRN_JFIF_MAJOR:
    case JWRN_ADOBE_XFORM:
    case JWRN_BOGUS_ICC:
    case JWRN_NOT_SEQUENTIAL:
        return true;
    case JWRN_JPEG_EOF:
        // Rows are known once the first scan has begun; before that the headers are cut.
        return cinfo->total_iMCU_rows > 0 && cinfo->input_iMCU_row + 1 >= cinfo->total_iMCU_rows;
    default:
        return false;
    }
}

// Warnings that leave the pixels whole are passed over, as other viewers do; any other one
// means broken data and stops the decode like an error. Trace messages are ignored.
extern "C" void JpegEmitMessage(j_common_ptr cinfo, int level) {
    if (level < 0 &&
        !(cinfo->is_decompressor &&
          LeavesPixelsWhole(reinterpret_cast<j_decompress_ptr>(cinfo), cinfo->err->msg_code)))
        JpegErrorExit(cinfo);
}

extern "C" void JpegProgress(j_common_ptr cinfo) {
    auto* limit = reinterpret_cast<JpegScanLimit*>(cinfo->progress);
    auto* dinfo = reinterpret_cast<j_decompress_ptr>(cinfo);
    if (dinfo->input_scan_number > limit->maxScans) {
        auto* err = reinterpret_cast<JpegErrorManager*>(cinfo->err);
        std::snprintf(err->failure->detail, sizeof err->failure->detail,
                      "more than %d progressive scans", limit->maxScans);
        err->failure->code = JpegTooManyScans;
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
bool DecodeJpegData(const std::uint8_t* data, std::size_t size, TSurface* target, TPoint at,
                    bool sizeOnly, PictureSize& pictureSize, TSurface** created, bool ownMemory,
                    JpegFailure& failure) {
    jpeg_decompress_struct cinfo;
    JpegErrorManager jerr;
    JpegScanLimit progress;
    TSurface* volatile made = nullptr;
    volatile int rowsDone = 0;

    cinfo.err = jpeg_std_error(&jerr.pub);
    jerr.pub.error_exit = JpegErrorExit;
    jerr.pub.emit_message = JpegEmitMessage;
    jerr.failure = &failure;
    if (setjmp(jerr.jump)) {
        failure.rows = rowsDone;
        jpeg_destroy_decompress(&cinfo);
        if (ownMemory)
            delete made;
        else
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
        failure.code = JpegTooLarge;
        failure.width = cinfo.image_width;
        failure.height = cinfo.image_height;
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
        made = ownMemory ? NewCanvasSurface(w, h).release() : TakeCanvasSurface(w, h);
        if (!made) {
            failure.code = JERR_OUT_OF_MEMORY;
            jpeg_destroy_decompress(&cinfo);
            return false;
        }
    }
    TSurface* const onto = target ? target : made;
    const TPoint corner = target ? at : TPoint{0, 0};
    const TRect clip = onto->clip;
    // Rows that lie whole inside the clip rectangle are decoded in place; the others go through
    // one row of libjpeg's own memory, of which only the part inside is copied.
    const bool wholeRows = corner.X >= clip.Left && corner.X + w <= clip.Right;
    const bool allRows = corner.Y >= clip.Top && corner.Y + h <= clip.Bottom;
    JSAMPROW spare =
        wholeRows && allRows
            ? nullptr
            : (*cinfo.mem->alloc_sarray)(reinterpret_cast<j_common_ptr>(&cinfo), JPOOL_IMAGE,
                                         static_cast<JDIMENSION>(w) * 4, 1)[0];
    const int left = std::max(corner.X, clip.Left), right = std::min(corner.X + w, clip.Right);
    while (cinfo.output_scanline < cinfo.output_height) {
        const int y = corner.Y + static_cast<int>(cinfo.output_scanline);
        // Rows below the clip rectangle are not needed: the decode stops there.
        if (y >= clip.Bottom)
            break;
        const bool shown = y >= clip.Top;
        auto* ontoRow = reinterpret_cast<JSAMPLE*>(onto->Row(shown ? y : 0));
        JSAMPROW row =
            shown && wholeRows ? ontoRow + static_cast<std::ptrdiff_t>(corner.X) * 4 : spare;
        jpeg_read_scanlines(&cinfo, &row, 1);
        if (cmyk)
            CmykRowToCanvas(row, cinfo.output_width, cinfo.saw_Adobe_marker);
        if (row == spare && shown && right > left)
            std::memcpy(ontoRow + static_cast<std::ptrdiff_t>(left) * 4,
                        spare + static_cast<std::ptrdiff_t>(left - corner.X) * 4,
                        static_cast<std::size_t>(right - left) * 4);
        rowsDone = rowsDone + 1;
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

// Refuses what the system's decoder would read at great cost or could misread: sizes beyond the
// caps, depths and compressions it does not know, palettes larger than the depth allows, and
// uncompressed pixel data that the file is too short to hold.
void CheckBmpHeaders(const std::uint8_t* data, std::size_t size, const std::string& name) {
    constexpr std::size_t FileHeader = 14;
    if (size < FileHeader + 12 || data[0] != 'B' || data[1] != 'M')
        throw EInvalidGraphic(NotThisFormatMessage(name, data, size, "BMP"));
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
        throw EInvalidGraphic(width > 0 && height > 0
                                  ? TooLargeMessage(name, width, height)
                                  : "The picture " + name + " is damaged: its size " +
                                        std::to_string(width) + "x" + std::to_string(height) +
                                        " is none a picture can have.");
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

std::string NotThisFormatMessage(const std::string& name, const std::uint8_t* data,
                                 std::size_t size, const std::string& expected) {
    if (size == 0)
        return "The picture " + name + " is an empty file; copy the picture again.";
    const char* format = PictureFormatOf(data, size);
    if (format && format != expected)
        return "The picture " + name + " is " + (format == std::string("AVIF") ? "an " : "a ") +
               format + " picture; save it as " + expected + ".";
    return "The picture " + name + " is not a " + expected + " picture; save it as " + expected +
           ".";
}

std::string TooLargeMessage(const std::string& name, std::int64_t width, std::int64_t height) {
    return "The picture " + name + " is " + std::to_string(width) + " \u00d7 " +
           std::to_string(height) +
           " pixels, more than the game can show (at most 8192 on a side and 24 million in "
           "all); make it 800 \u00d7 600 with the one line in the README's \"Your own "
           "pictures\".";
}

std::string OutOfMemoryMessage(const std::string& name) {
    return "There is not enough memory to show the picture " + name +
           "; close other programs, or make it 800 \u00d7 600 with the one line in the "
           "README's \"Your own pictures\".";
}

SurfacePtr DecodeJpeg(const std::uint8_t* data, std::size_t size, const std::string& name) {
    JpegFailure failure;
    PictureSize ignored;
    TSurface* created = nullptr;
    if (!DecodeJpegData(data, size, nullptr, {}, false, ignored, &created, false, failure))
        JpegRefused(name, failure, data, size);
    return SurfacePtr(created);
}

std::unique_ptr<TSurface> DecodeJpegOnReader(const std::uint8_t* data, std::size_t size,
                                             const std::string& name) {
    JpegFailure failure;
    PictureSize ignored;
    TSurface* created = nullptr;
    if (!DecodeJpegData(data, size, nullptr, {}, false, ignored, &created, true, failure))
        JpegRefused(name, failure, data, size);
    return std::unique_ptr<TSurface>(created);
}

void DecodeJpegOnto(const std::uint8_t* data, std::size_t size, const std::string& name,
                    TSurface* target, TPoint at, int& rowsDecoded) {
    JpegFailure failure;
    PictureSize picture;
    const bool decoded =
        DecodeJpegData(data, size, target, at, false, picture, nullptr, false, failure);
    rowsDecoded = decoded ? picture.height : failure.rows;
    if (!decoded)
        JpegRefused(name, failure, data, size);
}

PictureSize JpegSize(const std::uint8_t* data, std::size_t size, const std::string& name) {
    JpegFailure failure;
    PictureSize picture;
    if (!DecodeJpegData(data, size, nullptr, {}, true, picture, nullptr, false, failure))
        JpegRefused(name, failure, data, size);
    return picture;
}

SurfacePtr DecodeBmp(const std::uint8_t* data, std::size_t size, const std::string& name) {
    CheckBmpHeaders(data, size, name);
    SurfacePtr decoded;
    std::string reason;
    const bool done = platform::DecodeBmp(
        {data, size},
        [&](int width, int height) -> std::optional<PixelRows> {
            decoded.reset(TakeCanvasSurface(width, height));
            if (!decoded)
                return std::nullopt;
            return static_cast<PixelRows&>(*decoded);
        },
        reason);
    if (done)
        return decoded;
    // Memory running out is told in its own words.
    if (reason.empty() || reason.starts_with("Out of memory"))
        throw EInvalidGraphic(OutOfMemoryMessage(name));
    Invalid(name, reason);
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
    throw EInvalidGraphic("The picture " + name + " cannot be shown: the file name extension \"" +
                          extension + "\" is not a picture format; save it as JPEG.");
}
