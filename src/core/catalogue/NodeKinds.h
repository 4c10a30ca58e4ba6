#pragma once

namespace tunedeck {

// What a tree node's tag, and songview2's list tag, say of what they stand for. Folder nodes carry their
// category path ("/Jazz") instead, and a personal playlist's node its file as key.

// Personal Playlists and each playlist under it; also the key of that parent node.
inline constexpr char kPersonalTag[] = "custom";
// The fixed nodes (Groups, Categories, Artists, Albums); in songview2's list tag: a group is on show.
inline constexpr char kGroupTag[] = "group";

} // namespace tunedeck
