#include "metadata/Genres.h"

#include "util/AsciiText.h"

namespace tunedeck {

int genreNumber(std::string_view name) {
    // Other taggers' spellings of names in the table, so that their tags find the number.
    static constexpr struct {
        std::string_view name;
        int number;
    } kAliases[] = {
        {"Jazz-Funk", 29},        {"Alt. Rock", 40},   {"Alternative Rock", 40}, {"Gangsta", 59},
        {"Folk Rock", 81},        {"Fast Fusion", 84}, {"Avant-garde", 90},      {"Dancehall", 125},
        {"Hardcore Techno", 129}, {"Worldbeat", 133},  {"Negerpunk", 133},
    };
    for (std::size_t i = 0; i < kAllGenreNames.size(); ++i)
        if (equalsNoCase(kAllGenreNames[i], name))
            return static_cast<int>(i);
    for (const auto& alias : kAliases)
        if (equalsNoCase(alias.name, name))
            return alias.number;
    return -1;
}

} // namespace tunedeck
