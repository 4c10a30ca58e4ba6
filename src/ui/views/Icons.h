#pragma once

#include "models/TreePicture.h"

#include <QIcon>

// The program's own pictures, by the tunedeck::TreePicture numbers the list rows and tree nodes carry.
class Icons {
public:
    static QIcon program();
    // A null icon for 0 and for numbers the set does not have.
    static QIcon picture(int image);
};
