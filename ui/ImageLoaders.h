// Decoders that turn file bytes into surfaces in the bitmap pixel format (32-bit XRGB).
// Internal to the toolkit; the fuzz targets call them directly.
#pragma once

#include <SDL.h>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

struct SurfaceDeleter {
    void operator()(SDL_Surface* s) const { SDL_FreeSurface(s); }
};
using SurfacePtr = std::unique_ptr<SDL_Surface, SurfaceDeleter>;

// The pixel format of every bitmap and form canvas.
inline constexpr Uint32 CanvasPixelFormat = SDL_PIXELFORMAT_RGB888;

// Largest width or height, and largest pixel count, that a picture may declare.
inline constexpr int MaxPictureSide = 8192;
inline constexpr std::int64_t MaxPicturePixels = 32 * 1024 * 1024;
// Most progressive scans a JPEG may hold, and most memory its decoder may take.
inline constexpr int MaxJpegScans = 500;
inline constexpr long MaxJpegMemory = 192L << 20;

// A new surface of the canvas format; throws EInvalidGraphic when memory runs out.
SurfacePtr CreateCanvasSurface(int width, int height);

// Decodes JPEG bytes (baseline or progressive); throws EInvalidGraphic naming name.
SurfacePtr DecodeJpeg(const std::uint8_t* data, std::size_t size, const std::string& name);

// Decodes Windows bitmap bytes after checking its headers; throws EInvalidGraphic naming name.
SurfacePtr DecodeBmp(const std::uint8_t* data, std::size_t size, const std::string& name);

// True for the extensions DecodePicture knows, letter case ignored.
bool IsPictureExtension(const std::string& extension);

// Decodes by extension (".jpg", ".jpeg", ".bmp", letter case ignored); throws EInvalidGraphic.
SurfacePtr DecodePicture(const std::uint8_t* data, std::size_t size, const std::string& extension,
                         const std::string& name);
