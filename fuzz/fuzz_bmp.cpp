// Any bytes through the bitmap loader: the header checks, SDL's decoder and the conversion to
// the canvas format. A surface that comes back is read whole, so a short one shows up.
#include "files/SysUtils.h"
#include "graphics/ImageLoaders.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    try {
        const SurfacePtr decoded = DecodeBmp(data, size, "input.bmp");
        const SDL_Surface* surface = Sdl(decoded);
        if (surface->format->format != CanvasPixelFormat || surface->w > MaxPictureSide ||
            surface->h > MaxPictureSide)
            std::abort();
        const auto* pixels = static_cast<const std::uint8_t*>(surface->pixels);
        unsigned sum = 0;
        for (int y = 0; y < surface->h; ++y)
            sum += pixels[static_cast<std::size_t>(y) * surface->pitch + surface->w * 4 - 1];
        volatile unsigned keep = sum;
        (void)keep;
    } catch (const EInvalidGraphic&) {
    }
    return 0;
}
