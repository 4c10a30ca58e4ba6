#pragma once

#include "models/Menu.h"

#include <QObject>

#include <functional>
#include <string>
#include <unordered_map>
#include <vector>

class QAction;
class QMenu;
class QMenuBar;
class QWidget;

// Builds Qt menus from the core menu tree and keeps them in step with it: one QAction per item (a
// sub-menu's own action for sub-menus), captions, shortcuts, separators, visibility and enabled state.
// The item "contextmenu" becomes the pop-up menu and never enters the bar.
class MenuBinder : public QObject {
    Q_OBJECT
public:
    using ClickHandler = std::function<void(const std::string& name, int index)>;
    using ShowHandler = std::function<void(const std::string& name)>;

    MenuBinder(tunedeck::Menu& menu, QMenuBar* bar, QWidget* window, ClickHandler onClick,
               ShowHandler onAboutToShow);

    QMenu* popup() const { return popup_; }
    // The widget's key presses that are a menu shortcut never reach it: they reach it only when the item is
    // off, and then the key must do nothing.
    void guard(QWidget* widget);
    QAction* action(const std::string& name, int index = -1) const;
    QAction* action(const tunedeck::MenuItem* item) const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QMenu* makeMenu(const tunedeck::MenuItem& item, QWidget* parent);
    void addItems(QMenu* menu, const tunedeck::MenuItem& parent);
    void update(const tunedeck::MenuItem* item);
    void refreshBeforeShortcut(const tunedeck::MenuItem& item);

    tunedeck::Menu& menu_;
    QWidget* window_;
    ClickHandler onClick_;
    ShowHandler onAboutToShow_;
    QMenu* popup_ = nullptr;
    tunedeck::Connection listening_;
    std::unordered_map<const tunedeck::MenuItem*, QAction*> actions_;
    std::unordered_map<const QAction*, const tunedeck::MenuItem*> items_;
    std::vector<QWidget*> guarded_;
};
