// The decoders that turn picture file bytes into surfaces of the canvas format, and the limits
// that keep a bad file from costing much. Internal to the toolkit; the fuzz targets call the
// decoders directly.
#pragma once

#include "Surfaces.h"

#include <cstddef>
#include <cstdint>
#include <string>

// Largest width or height, and largest pixel count, that a picture may declare: with the
// decoder's memory cap they keep any one picture well under 256 MB.
inline constexpr int MaxPictureSide = 8192;
inline constexpr std::int64_t MaxPicturePixels = 24 * 1024 * 1024;
// Most progressive scans a JPEG may hold, and most memory its decoder may take.
inline constexpr int MaxJpegScans = 500;
inline constexpr long MaxJpegMemory = 96L << 20;
// Most 8 x 8 blocks, summed over all scans, that a JPEG may make the decoder go through: a large
// picture may hold fewer scans than MaxJpegScans, so no file keeps a paint busy for seconds.
inline constexpr std::int64_t MaxJpegScanBlocks = 32L << 20;

// Decodes JPEG bytes (baseline or progressive); throws EInvalidGraphic naming name.
SurfacePtr DecodeJpeg(const std::uint8_t* data, std::size_t size, const std::string& name);

// Decodes JPEG bytes straight onto a canvas-format surface, the picture's top-left corner at
// `at`, writing only inside the surface's clip rectangle. Throws EInvalidGraphic naming name;
// rows written before a fault in the data stay written.
void DecodeJpegOnto(const std::uint8_t* data, std::size_t size, const std::string& name,
                    SDL_Surface* target, TPoint at);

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
