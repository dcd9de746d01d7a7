// The pictures of the screens' controls, built into the executable.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

class TImage;

struct BuiltInPicture {
    std::string_view name; // path below screens/res, e.g. "mainUnit/Imgavto.jpg"
    const std::uint8_t* data;
    std::size_t size;
};

// Every built-in picture.
std::span<const BuiltInPicture> BuiltInPictures();

// The bytes of the built-in picture of that name; throws when there is none.
std::span<const std::uint8_t> BuiltInBytes(std::string_view name);

// Loads the built-in picture of that name into a control; throws when there is none.
void LoadBuiltInPicture(TImage& image, std::string_view name);
