#include "BuiltInPictures.h"

#include "Forms.h"
#include "SysUtils.h"

#include <string>

void LoadBuiltInPicture(TImage& image, std::string_view name) {
    for (const BuiltInPicture& picture : BuiltInPictures()) {
        if (picture.name == name) {
            image.LoadPicture(picture.data, picture.size, ExtractFileExt(std::string(name)));
            return;
        }
    }
    throw Exception("The built-in picture " + std::string(name) + " is missing.");
}
