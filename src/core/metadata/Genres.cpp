/*
 * Holds the genre names as a constant table, indexed by genre number.
 */
#include "metadata/Genres.h"

namespace tunedeck {

// The position is the genre number, so "Rock" is 17 and the order must stay. A tag's genre byte
// can reach 255, so check it against the size before indexing.
const std::array<std::string_view, 44> kGenreNames{
    "Blues",   "Classic Rock", "Country",    "Dance",      "Disco",       "funk",         "Grunge",
    "Hip-Hop", "Jazz",         "Metal",      "New Age",    "Oldies",      "Other",        "Pop",
    "R&B",     "Rap",          "Reggae",     "Rock",       "Techno",      "Industrial",   "Alternative",
    "Ska",     "Death Metal",  "Pranks",     "Soundtrack", "Euro-Techno", "Ambient",      "Trip-Hop",
    "Vocal",   "Jazz+Funk",    "Fusion",     "Trance",     "Classical",   "Instrumental", "Acid",
    "House",   "Game",         "Sound Clip", "Gospel",     "Noise",       "AlternRock",   "Bass",
    "Soul",    "Punk",
};

} // namespace tunedeck
