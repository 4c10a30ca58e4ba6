#pragma once

namespace tunedeck {

// Key codes as the views pass them to the key handlers (the desktop's virtual-key numbers).
constexpr int kEnter = 13;
constexpr int kEscape = 27;
constexpr int kDelete = 46;

} // namespace tunedeck
