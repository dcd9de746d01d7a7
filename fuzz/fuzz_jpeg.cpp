// Any bytes through the JPEG loader: it returns a surface of the canvas format or throws
// EInvalidGraphic, and never reads outside its input or takes more than its memory cap.
#include "files/SysUtils.h"
#include "graphics/ImageLoaders.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    try {
        const SurfacePtr decoded = DecodeJpeg(data, size, "input.jpg");
        const TSurface* surface = decoded.get();
        if (surface->width > MaxPictureSide || surface->height > MaxPictureSide)
            std::abort();
    } catch (const EInvalidGraphic&) {
    }
    return 0;
}
