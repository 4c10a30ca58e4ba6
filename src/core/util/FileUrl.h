#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace tunedeck {

// %XX escapes undone, byte for byte; a '%' not followed by two hex digits stays as it is.
std::string percentDecode(std::string_view text);

// Every byte but letters, digits and "!$&'()*+,-./:=@_~" written as %XX, as the desktop's file managers
// write their URLs: any file name, UTF-8 or not, comes back whole from percentDecode.
std::string percentEncode(std::string_view text);

// The file URL of an absolute path: "file://" and the path percent-encoded.
std::string fileUrl(std::string_view path);

// The path part of a file URL (file:///p, file://localhost/p, file:/p), still percent-encoded; nullopt for
// a URL of another machine or no file URL at all. The scheme's letter case does not count.
std::optional<std::string_view> fileUrlPath(std::string_view url);

// The path a file URL of this machine names, unescaped; nullopt when it names none: another machine's, no
// file URL, or one that escapes a '/' or a NUL, which no file's name can hold.
std::optional<std::string> fileUrlFile(std::string_view url);

} // namespace tunedeck
