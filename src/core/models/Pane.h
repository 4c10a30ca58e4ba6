#pragma once

namespace tunedeck {

// The three panes of the main window, as the handlers name them.
enum class Pane { None, songview, playlistview, songview2 };

} // namespace tunedeck
