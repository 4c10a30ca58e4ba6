#include "views/Icons.h"

#include <QtGlobal>

#include <array>

// The pictures are compiled into a static library, whose resource registration the linker would drop.
// Q_INIT_RESOURCE must stand in the global namespace.
static void loadResources() {
    static const bool done = [] {
        Q_INIT_RESOURCE(tunedeck);
        return true;
    }();
    (void)done;
}

QIcon Icons::program() {
    loadResources();
    static const QIcon icon(QStringLiteral(":/icons/tunedeck.svg"));
    return icon;
}

QIcon Icons::picture(int image) {
    loadResources();
    // Loaded once: the views ask for a picture on every paint of every row.
    static const std::array<QIcon, 6> set = {
        QIcon(),
        QIcon(QStringLiteral(":/icons/song.svg")),
        QIcon(QStringLiteral(":/icons/top-node.svg")),
        QIcon(QStringLiteral(":/icons/open-node.svg")),
        QIcon(QStringLiteral(":/icons/group-node.svg")),
        QIcon(QStringLiteral(":/icons/item-node.svg")),
    };
    if (image < 0 || image >= static_cast<int>(set.size()))
        return {};
    return set[static_cast<std::size_t>(image)];
}
