// Windows bitmaps through SDL's own decoder.
#include "platform/Pictures.h"

#include <SDL.h>

#include <memory>

namespace platform {

namespace {
struct SurfaceFree {
    void operator()(SDL_Surface* s) const { SDL_FreeSurface(s); }
};
using OwnedSurface = std::unique_ptr<SDL_Surface, SurfaceFree>;
} // namespace

bool DecodeBmp(std::span<const std::uint8_t> bytes,
               const std::function<std::optional<PixelRows>(int width, int height)>& into,
               std::string& reason) {
    SDL_RWops* stream = SDL_RWFromConstMem(bytes.data(), static_cast<int>(bytes.size()));
    OwnedSurface loaded(stream ? SDL_LoadBMP_RW(stream, 1) : nullptr);
    if (!loaded) {
        reason = SDL_GetError();
        return false;
    }
    const std::optional<PixelRows> rows = into(loaded->w, loaded->h);
    if (!rows) {
        reason = "Out of memory";
        return false;
    }
    // SDL converts into the rows as they are: every pixel copied, none blended.
    OwnedSurface target(SDL_CreateRGBSurfaceWithFormatFrom(rows->pixels, rows->width, rows->height,
                                                           32, static_cast<int>(rows->pitch),
                                                           SDL_PIXELFORMAT_RGB888));
    if (!target || SDL_SetSurfaceBlendMode(loaded.get(), SDL_BLENDMODE_NONE) != 0 ||
        SDL_BlitSurface(loaded.get(), nullptr, target.get(), nullptr) != 0) {
        reason = SDL_GetError();
        return false;
    }
    return true;
}

} // namespace platform
