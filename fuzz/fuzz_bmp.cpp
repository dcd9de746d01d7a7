// Any bytes through the bitmap loader: the header checks, SDL's decoder and the conversion to
// the canvas format. A surface that comes back is read whole, so a short one shows up.
#include "files/SysUtils.h"
#include "graphics/ImageLoaders.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    try {
        const SurfacePtr decoded = DecodeBmp(data, size, "input.bmp");
        const TSurface* surface = decoded.get();
        if (surface->width > MaxPictureSide || surface->height > MaxPictureSide)
            std::abort();
        unsigned sum = 0;
        for (int y = 0; y < surface->height; ++y)
            sum += surface->Row(y)[surface->width - 1];
        volatile unsigned keep = sum;
        (void)keep;
    } catch (const EInvalidGraphic&) {
    }
    return 0;
}
