// UTF-8, the text of the whole program.
#pragma once

#include <string>
#include <vector>

// The code points of UTF-8 text; malformed bytes are skipped.
std::vector<char32_t> DecodeUtf8(const std::string& text);
