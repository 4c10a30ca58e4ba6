#pragma once

#include <array>
#include <string_view>

namespace tunedeck {

// The first 44 names of the ID3v1 genre list, by number; number 5 is written "funk".
extern const std::array<std::string_view, 44> kGenreNames;

} // namespace tunedeck
