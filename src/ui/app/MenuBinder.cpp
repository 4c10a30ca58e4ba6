/*
 * Turns the core menu tree into Qt menus and carries events both ways between them. The
 * constructor walks the tree once, and two maps filled on the way lead from item to action and
 * back. Later changes to an item reach its action through update, while a triggered action calls
 * the click handler with the item's name and index. An application-wide event filter covers
 * shortcuts, where no menu opens: it runs the show handlers first, so that the item's state is
 * current.
 */
#include "app/MenuBinder.h"

#include <QAction>
#include <QApplication>
#include <QKeyEvent>
#include <QMenu>
#include <QMenuBar>

#include <algorithm>

using tunedeck::MenuItem;

namespace {

// Climbs until the next parent up is the root, which has no parent itself. For an item in a
// sub-menu of contextmenu, top goes from the item to the sub-menu to contextmenu, and the answer
// is false.
bool inBar(const MenuItem& item) {
    const MenuItem* top = &item;
    while (top->parent() && top->parent()->parent())
        top = top->parent();
    return top->name != "contextmenu";
}

} // namespace

MenuBinder::MenuBinder(tunedeck::Menu& menu, QMenuBar* bar, QWidget* window, ClickHandler onClick,
                       ShowHandler onAboutToShow)
    : QObject(window), menu_(menu), window_(window), onClick_(std::move(onClick)),
      onAboutToShow_(std::move(onAboutToShow)) {
    for (const auto& top : menu_.root().children()) {
        if (top->name == "contextmenu") {
            popup_ = makeMenu(*top, window_);
            continue;
        }
        // A top-level item becomes a menu even when it has no children, unlike the deeper ones in
        // addItems.
        QMenu* m = makeMenu(*top, bar);
        bar->addMenu(m);
    }
    // Without a contextmenu item an empty menu stands in, so popup() has a menu to return.
    if (!popup_)
        popup_ = new QMenu(window_);
    // Tests make several windows over one core; each binder listens only while it lives.
    listening_ = menu_.itemChanged.connect([this](MenuItem* item) { update(item); });
    // A shortcut must see the item states its menu would have if opened now.
    qApp->installEventFilter(this);
}

QAction* MenuBinder::action(const std::string& name, int index) const {
    return action(menu_.find(name, index));
}

// Gives null for an item not in the map, such as the root or a null pointer.
QAction* MenuBinder::action(const MenuItem* item) const {
    auto it = actions_.find(item);
    return it == actions_.end() ? nullptr : it->second;
}

QMenu* MenuBinder::makeMenu(const MenuItem& item, QWidget* parent) {
    auto* m = new QMenu(QString::fromStdString(item.caption), parent);
    m->setObjectName(QString::fromStdString(item.name));
    QAction* own = m->menuAction();
    actions_[&item] = own;
    items_[own] = &item;
    const std::string name = item.name;
    // The pop-up's items are set by the handler that opens it; only its shortcuts ask for them (below).
    if (name != "contextmenu")
        connect(m, &QMenu::aboutToShow, this, [this, name] { onAboutToShow_(name); });
    addItems(m, item);
    update(&item);
    return m;
}

void MenuBinder::addItems(QMenu* menu, const MenuItem& parent) {
    for (const auto& child : parent.children()) {
        // The recursive makeMenu has already registered and updated a sub-menu's action, so the
        // rest of the loop is for leaves only.
        if (!child->children().empty()) {
            menu->addMenu(makeMenu(*child, menu));
            continue;
        }
        QAction* a = child->isSeparator() ? menu->addSeparator() : menu->addAction(QString());
        a->setObjectName(QString::fromStdString(child->name));
        if (!child->shortcut.empty()) {
            a->setShortcut(QKeySequence(QString::fromStdString(child->shortcut), QKeySequence::PortableText));
            a->setShortcutContext(Qt::WindowShortcut);
            // A menu that is never in the bar (the pop-up) lends its shortcuts to the window.
            if (!inBar(*child))
                window_->addAction(a);
        }
        // Must come before update, which finds the action through this map and would otherwise
        // leave the new action without its text.
        actions_[child.get()] = a;
        items_[a] = child.get();
        if (!child->isSeparator()) {
            const std::string name = child->name;
            const int index = child->index;
            connect(a, &QAction::triggered, this, [this, name, index] { onClick_(name, index); });
        }
        update(child.get());
    }
}

void MenuBinder::update(const MenuItem* item) {
    QAction* a = action(item);
    if (!a)
        return;
    if (!item->isSeparator()) {
        QString text = QString::fromStdString(item->caption);
        // After a tab the menu draws the key in the shortcut column, without binding it.
        if (!item->keyHint.empty())
            text += '\t' + QKeySequence(QString::fromStdString(item->keyHint), QKeySequence::PortableText)
                               .toString(QKeySequence::NativeText);
        a->setText(text);
    }
    a->setVisible(item->visible());
    a->setEnabled(item->enabled());
}

void MenuBinder::refreshBeforeShortcut(const MenuItem& item) {
    // Collected from the inside out and run in reverse, as a user would open the menus: for an
    // item in B, itself in A, the chain holds B, A and the handlers run for A, then B.
    std::vector<const MenuItem*> chain;
    for (const MenuItem* p = item.parent(); p && p != &menu_.root(); p = p->parent())
        chain.push_back(p);
    for (auto it = chain.rbegin(); it != chain.rend(); ++it)
        onAboutToShow_((*it)->name);
}

void MenuBinder::guard(QWidget* widget) {
    guarded_.push_back(widget);
}

bool MenuBinder::eventFilter(QObject* watched, QEvent* event) {
    // Returning true ends the delivery of the key press. Only the guarded widget itself matches,
    // not its children.
    if (event->type() == QEvent::KeyPress &&
        std::find(guarded_.begin(), guarded_.end(), watched) != guarded_.end()) {
        const QKeySequence pressed(static_cast<QKeyEvent*>(event)->keyCombination());
        for (const auto& [a, item] : items_)
            if (!a->shortcut().isEmpty() && a->shortcut() == pressed)
                return true;
        return false;
    }
    if (event->type() != QEvent::ShortcutOverride)
        return false;
    // Once per key press: the event goes to the focus widget first, then up its parents.
    auto* widget = qobject_cast<QWidget*>(watched);
    if (!widget || widget->window() != window_)
        return false;
    QObject* focus = QApplication::focusObject();
    if (focus ? watched != focus : watched != window_)
        return false;
    const auto* key = static_cast<QKeyEvent*>(event);
    const QKeySequence pressed(key->keyCombination());
    // Disabled actions are refreshed too, since a show handler may enable them before Qt matches
    // the shortcut. The handlers' item changes come back through update, which leaves items_
    // alone, so the loop stays valid.
    for (const auto& [a, item] : items_) {
        if (!a->shortcut().isEmpty() && a->shortcut() == pressed)
            refreshBeforeShortcut(*item);
    }
    // The event goes on, so the focus widget can still claim the key for itself.
    return false;
}
