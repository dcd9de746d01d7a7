#include "BuiltInPictures.h"

#include "files/SysUtils.h"
#include "forms/Forms.h"

#include <string>

std::span<const std::uint8_t> BuiltInBytes(std::string_view name) {
    for (const BuiltInPicture& picture : BuiltInPictures()) {
        if (picture.name == name)
            return {picture.data, picture.size};
    }
    throw Exception("The built-in picture " + std::string(name) + " is missing.");
}

void LoadBuiltInPicture(TImage& image, std::string_view name) {
    const std::span<const std::uint8_t> bytes = BuiltInBytes(name);
    image.LoadPicture(bytes.data(), bytes.size(), ExtractFileExt(std::string(name)));
}
