// The decoders that turn picture file bytes into surfaces of the canvas format, and the limits
// that keep a bad file from costing much. Internal to the toolkit; the fuzz targets call the
// decoders directly.
#pragma once

#include "graphics/Surfaces.h"

#include <cstddef>
#include <cstdint>
#include <string>

// Largest width or height, and largest pixel count, that a picture may declare.
inline constexpr int MaxPictureSide = 8192;
inline constexpr std::int64_t MaxPicturePixels = 24 * 1024 * 1024;
// Most progressive scans a JPEG may hold.
inline constexpr int MaxJpegScans = 500;
// Most memory the JPEG decoder may take: what the largest picture the limits allow needs when it
// is progressive, or its scans each hold one component, and keeps all its coefficients: two
// bytes a pixel for each of up to four components at full resolution, its sides padded by up to
// 31 pixels to whole units of 4 x 4 blocks, the longest sides the pixel count allows being
// 8192 and 3072; then 16 MiB of tables and row buffers. Every such picture decodes, and no file
// makes libjpeg take more.
inline constexpr long MaxJpegMemory =
    2 * 4 * ((MaxPictureSide + 31) * (MaxPicturePixels / MaxPictureSide + 31)) + (16L << 20);
// Most 8 x 8 blocks, summed over all scans, that a JPEG may make the decoder go through: a large
// picture may hold fewer scans than MaxJpegScans, so no file keeps a paint busy for seconds.
inline constexpr std::int64_t MaxJpegScanBlocks = 32L << 20;

// What a parent reads about a file that holds another kind of picture than expected ("JPEG" or
// "BMP"), or none they would know, and how to mend it.
std::string NotThisFormatMessage(const std::string& name, const std::uint8_t* data,
                                 std::size_t size, const std::string& expected);
// What a parent reads about a picture larger than the limits: its size and how to fit it.
std::string TooLargeMessage(const std::string& name, std::int64_t width, std::int64_t height);
// What a parent reads when memory ran out while a picture was read or shown.
std::string OutOfMemoryMessage(const std::string& name);

// Decodes JPEG bytes (baseline, progressive or arithmetic-coded, any subsampling); throws
// EInvalidGraphic naming name.
SurfacePtr DecodeJpeg(const std::uint8_t* data, std::size_t size, const std::string& name);
// The same on a thread other than the loop's, in memory of its own (NewCanvasSurface).
std::unique_ptr<TSurface> DecodeJpegOnReader(const std::uint8_t* data, std::size_t size,
                                             const std::string& name);

// Decodes JPEG bytes straight onto a canvas-format surface, the picture's top-left corner at
// `at`, writing only inside the surface's clip rectangle. Throws EInvalidGraphic naming name;
// rows written before a fault in the data stay written. rowsDecoded tells, also when it throws,
// how many of the picture's rows from its top were decoded (whole, where inside the clip).
void DecodeJpegOnto(const std::uint8_t* data, std::size_t size, const std::string& name,
                    TSurface* target, TPoint at, int& rowsDecoded);

struct PictureSize {
    int width = 0, height = 0;
};

// The size a JPEG's headers declare, once they are read and checked as the decoder checks them;
// throws EInvalidGraphic naming name.
PictureSize JpegSize(const std::uint8_t* data, std::size_t size, const std::string& name);

// Decodes Windows bitmap bytes after checking its headers; throws EInvalidGraphic naming name.
SurfacePtr DecodeBmp(const std::uint8_t* data, std::size_t size, const std::string& name);

// True for the extensions DecodePicture knows, letter case ignored.
bool IsPictureExtension(const std::string& extension);
// True for the extensions of JPEG files, letter case ignored.
bool IsJpegExtension(const std::string& extension);

// Decodes by extension (".jpg", ".jpeg", ".bmp", letter case ignored); throws EInvalidGraphic.
SurfacePtr DecodePicture(const std::uint8_t* data, std::size_t size, const std::string& extension,
                         const std::string& name);
