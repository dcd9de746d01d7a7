// The picture format the system decodes for the toolkit: Windows bitmaps.
#pragma once

#include "base/Pixels.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>

namespace platform {

// Decodes Windows bitmap bytes into canvas-format pixels: into gives the rows of the picture's
// size to write (none when memory runs out). False with reason filled in when the bytes hold no
// bitmap the decoder reads, or when memory runs out ("Out of memory").
bool DecodeBmp(std::span<const std::uint8_t> bytes,
               const std::function<std::optional<PixelRows>(int width, int height)>& into,
               std::string& reason);

} // namespace platform
