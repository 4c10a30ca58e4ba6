#pragma once

#include <QIcon>

// The program's own pictures. Image numbers are those the list rows and tree nodes carry.
class Icons {
public:
    static constexpr int kSong = 1;
    static constexpr int kTopNode = 2;
    static constexpr int kExpandedNode = 3;
    static constexpr int kGroupNode = 4;
    static constexpr int kItemNode = 5;

    static QIcon program();
    // A null icon for 0 and for numbers the set does not have.
    static QIcon picture(int image);
};
