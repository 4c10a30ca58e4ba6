#pragma once

#include <string>
#include <string_view>

namespace tunedeck {

// Text as a search compares it: letter case and accents ignored. Latin letters lose their marks (É, é and
// e are one; ß is ss, Æ is ae), Greek and Cyrillic capitals become small letters, combining marks drop
// out (so a name stored decomposed matches too). Other text, and bytes that are not UTF-8, stay as they
// are. Works on UTF-8 alone, without the locale or a display.
void appendSearchFolded(std::string_view utf8, std::string& out);
std::string searchFolded(std::string_view utf8);

} // namespace tunedeck
