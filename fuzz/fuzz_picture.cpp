// Any bytes through loading by extension, as TPicture does for a file of the asset folder:
// the first byte picks the extension, the rest is the file.
#include "files/SysUtils.h"
#include "graphics/Graphics.h"

#include <array>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0)
        return 0;
    static const std::array<std::string, 6> extensions{".jpg", ".JPG", ".jpeg",
                                                       ".bmp", ".BMP", ".gif"};
    const std::string& extension = extensions[data[0] % extensions.size()];
    try {
        TPicture picture;
        picture.LoadFromMemory(data + 1, size - 1, extension, "input" + extension);
        TBitmap canvas(64, 48);
        canvas.Canvas().Draw(-3, -2, picture);
    } catch (const Exception&) {
    }
    return 0;
}
