#pragma once

#include <string>

namespace tunedeck {

// A count as the pattern "###,###,###" writes it: digits grouped by three with the locale's `separator`,
// and no digits at all for zero ("" for 0, "1,234" for 1234).
std::string groupDigits(long long value, const std::string& separator);

} // namespace tunedeck
