#pragma once

namespace tunedeck {

// The pictures of the song lists and the tree by their number in the picture set the views load; a node
// and a row carry the number.
struct TreePicture {
    static constexpr int None = 0;
    static constexpr int Song = 1;
    static constexpr int TopNode = 2;   // Groups and Personal Playlists, closed
    static constexpr int OpenNode = 3;  // any fixed node while expanded
    static constexpr int GroupNode = 4; // Categories, Artists, Albums
    static constexpr int ItemNode = 5;  // a folder of songs or a personal playlist
};

} // namespace tunedeck
