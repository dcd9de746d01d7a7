// Any bytes as the icon sheet, the way the task screen draws it: the file is read as a bitmap,
// one cell cut out, keyed on its lower-left pixel and stretched to 100 and to 75 pixels.
// Cells beyond a small sheet's edge must draw nothing, never memory from outside the sheet.
#include "ObjectLayout.h"
#include "Random.h"
#include "files/SysUtils.h"

#include <cstdio>
#include <string>
#include <unistd.h>

namespace {

std::string SheetPath() {
    static const std::string path = "/tmp/count-fuzz-sheet-" + std::to_string(getpid()) + ".bmp";
    return path;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string path = SheetPath();
    if (std::FILE* file = std::fopen(path.c_str(), "wb")) {
        std::fwrite(data, 1, size, file);
        std::fclose(file);
    }
    TBitmap canvas(600, 400);
    canvas.Canvas().FillRect({0, 0, 600, 400});
    for (const int count : {5, 10}) {
        RandSeed(size * 11 + static_cast<std::size_t>(count));
        try {
            drawobjects(canvas.Canvas(), count, path);
        } catch (const Exception&) {
        }
    }
    return 0;
}
