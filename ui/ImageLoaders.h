// Surfaces in the bitmap pixel format (32-bit XRGB): the decoders that turn file bytes into
// them, and the fills and copies between them. Internal to the toolkit; the fuzz targets call
// the decoders directly.
#pragma once

#include "Graphics.h"

#include <SDL.h>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

// The toolkit's rectangles as SDL's and back.
inline SDL_Rect ToSdl(const TRect& r) {
    return {r.Left, r.Top, r.Width(), r.Height()};
}
inline TRect FromSdl(const SDL_Rect& r) {
    return {r.x, r.y, r.x + r.w, r.y + r.h};
}

// The pixel format of every bitmap and form canvas.
inline constexpr Uint32 CanvasPixelFormat = SDL_PIXELFORMAT_RGB888;

// A surface of the canvas format, taking the memory of the last screen-sized surface given back
// when the size matches, so that paints do not fault in megabytes of fresh pages each time; the
// pixels are left as they were. nullptr when memory runs out.
SDL_Surface* TakeCanvasSurface(int width, int height);
// Gives a surface back: a large canvas-format one keeps its memory for the next taker, any
// other is freed. Null is ignored.
void GiveBackSurface(SDL_Surface* surface);
// Frees the memory kept for the next taker; called when the toolkit shuts down.
void FreeSpareSurface();

struct SurfaceDeleter {
    void operator()(SDL_Surface* s) const { GiveBackSurface(s); }
};
using SurfacePtr = std::unique_ptr<SDL_Surface, SurfaceDeleter>;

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

// A new surface of the canvas format; throws EInvalidGraphic when memory runs out.
SurfacePtr CreateCanvasSurface(int width, int height);

// Fills the part of rect (the whole surface when rect is null) inside the surface's clip rectangle
// with a canvas-format colour. Plain stores keep the pixels in the cache for what is drawn next,
// where SDL's own fill streams them past it.
void FillCanvasArea(SDL_Surface* surface, const SDL_Rect* rect, Uint32 color);

// Copies a rectangle of from (all of it when fromRect is null) onto to with its corner at
// (dest->x, dest->y), clipped like SDL_BlitSurface, which it replaces for surfaces of one format
// without blending; dest becomes the area written. Row copies of libc outrun SDL's copy blit.
void BlitCanvas(SDL_Surface* from, const SDL_Rect* fromRect, SDL_Surface* to, SDL_Rect* dest);

// Decodes JPEG bytes (baseline or progressive); throws EInvalidGraphic naming name.
SurfacePtr DecodeJpeg(const std::uint8_t* data, std::size_t size, const std::string& name);

// Decodes Windows bitmap bytes after checking its headers; throws EInvalidGraphic naming name.
SurfacePtr DecodeBmp(const std::uint8_t* data, std::size_t size, const std::string& name);

// True for the extensions DecodePicture knows, letter case ignored.
bool IsPictureExtension(const std::string& extension);

// Decodes by extension (".jpg", ".jpeg", ".bmp", letter case ignored); throws EInvalidGraphic.
SurfacePtr DecodePicture(const std::uint8_t* data, std::size_t size, const std::string& extension,
                         const std::string& name);
