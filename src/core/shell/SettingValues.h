#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace tunedeck {

// The forms values take in the settings file.

// The number at the start of the text: blanks skipped, then an optional sign, digits, a "." fraction
// and an exponent, up to the first other character. A text without a leading number gives 0; a number
// too large for a double gives nothing.
std::optional<double> leadingNumber(std::string_view text);

// The leading number rounded half to even, or nothing when it does not lie within [low, high].
std::optional<int> wholeSetting(std::string_view text, int low, int high);

// "True" and "False" in any letter case, or a number (0 false, any other true); anything else is false.
bool booleanSetting(std::string_view text);

// "True" or "False".
std::string booleanText(bool value);

// Decimal with "." before a fraction and none for a whole number (1392, 1392.5), whatever the locale.
std::string numberText(double value);

// A songs or playlist folder as read: an empty value names no folder, so the default's stands (never the
// root, which walks the whole machine); the root is stored as "/" and comes back in the folders' own form,
// "". Any other text is used as read.
std::string folderSetting(std::string_view text, const std::string& def);

// The first `count` characters (UTF-8 code points) of the text, with blanks around them removed.
std::string cutAndTrim(std::string_view text, std::size_t count);

} // namespace tunedeck
