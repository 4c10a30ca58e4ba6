#pragma once

#include <string>
#include <string_view>

namespace tunedeck {

// A length as the lists show it: whole seconds (rounded, halves to the even neighbour) as "m:ss", or
// "h:mm:ss" from one hour on.
std::string durationText(double seconds);
// The whole seconds durationText shows.
long long wholeSeconds(double seconds);

// The seconds a shown length stands for ("4:46", "1:02:05"); 0 for a text with no ':' in it, which is no
// length at all.
long long durationSeconds(std::string_view text);

} // namespace tunedeck
