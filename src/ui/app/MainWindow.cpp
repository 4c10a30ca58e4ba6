#include "app/MainWindow.h"

#include "app/MenuBinder.h"
#include "desktop/InotifyWatcher.h"
#include "views/FindBar.h"
#include "views/Icons.h"
#include "views/PlaylistRenameDelegate.h"
#include "views/PlaylistTreeView.h"
#include "views/SongListView.h"
#include "views/SplitterBar.h"
#include "views/StatusPanel.h"

#include <QApplication>
#include <QCloseEvent>
#include <QCursor>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QStatusBar>
#include <QTimer>
#include <QWindow>

#include <cmath>
#include <exception>

using tunedeck::Form1;
using tunedeck::Pane;
using tunedeck::WindowState;

namespace {

// The core holds the normal window to this size; the window system is told so that a drag cannot go below.
constexpr int kMinimumSize = tunedeck::WindowModel::kMinimumSize;

} // namespace

// The order matters: the menu guard, the accessible names and the gesture wiring use panes and
// panels that must exist by then. The three apply calls at the end set the starting state, as the
// model signals tell only of later changes.
MainWindow::MainWindow(Form1& form, QWidget* parent)
    : QMainWindow(parent), form_(form), tppX_(form.windowHost.twipsPerPixelX()),
      tppY_(form.windowHost.twipsPerPixelY()) {
    setObjectName("Form1");
    setWindowIcon(Icons::program());
    setCentralWidget(new QWidget(this));
    centralWidget()->setObjectName("client");
    // Panes are placed by the core's geometry, not by a layout.
    centralWidget()->setAutoFillBackground(true);
    buildPanes();
    buildStatusBar();
    // A menu, or a shortcut, acts on what the tree shows: a node the keyboard just moved to opens first.
    menus_ = new MenuBinder(
        form_.menu, menuBar(), this,
        [this](const std::string& name, int index) {
            playlistview_->openRestingNode();
            handle([&] { form_.menu_Click(name, index); });
        },
        [this](const std::string& name) {
            playlistview_->openRestingNode();
            handle([&] { form_.menu_AboutToShow(name); });
        });
    // A shortcut a pane's own keys would also take (Alt+Enter is Enter to a list) stays the menu's.
    for (QWidget* pane : {static_cast<QWidget*>(songview_), static_cast<QWidget*>(playlistview_),
                          static_cast<QWidget*>(songview2_)})
        menus_->guard(pane);
    setMinimumSize(toPixelsX(kMinimumSize), toPixelsY(kMinimumSize));
    nameForAccessibility();
    wireGestures();
    listenToModels();
    applyWindowModel();
    applyPanes();
    applyStatusBar();
}

MainWindow::~MainWindow() {
    // The base's destructor closes the window, and a name editor losing its focus then would hand its
    // text to a window that is half gone: an edit still open at the end is dropped, as Escape would.
    songview_->setHooks({});
    songview2_->setHooks({});
}

// Any number other than 1 gives the second panel.
QLabel* MainWindow::panel(int number) const {
    return number == 1 ? panel1_ : panel2_;
}

QLabel* MainWindow::notice() const {
    return notice_;
}

// Wraps a call into the core. Handlers can nest, for instance when a dialog's event loop delivers
// another gesture or a resize starts a second one, so a counter is kept and not a flag. The error
// message is shown while the count is still raised, so a requested end waits for that dialog too.
template <class F> void MainWindow::handle(F&& f) {
    ++handling_;
    try {
        f();
    } catch (const std::exception& e) {
        form_.message(e.what(), tunedeck::MsgButtons::Ok, tunedeck::MsgIcon::Critical);
    }
    --handling_;
    // An end asked for during a command waits for the command to finish.
    endIfRequested();
}

// Rounds to the nearest pixel. At 15 twips per pixel, 300 twips give 20 pixels, 307 give 20 and
// 308 give 21.
int MainWindow::toPixelsX(double twips) const {
    return static_cast<int>(std::lround(twips / tppX_));
}

int MainWindow::toPixelsY(double twips) const {
    return static_cast<int>(std::lround(twips / tppY_));
}

QRect MainWindow::toPixels(const tunedeck::Rect& r) const {
    return {toPixelsX(r.left), toPixelsY(r.top), toPixelsX(r.width), toPixelsY(r.height)};
}

// The way back is exact only where the factor makes it so: at 15 twips per pixel, 20 pixels are
// 300 twips, though 307 twips also came out as 20 pixels.
int MainWindow::toTwipsX(int pixels) const {
    return static_cast<int>(std::lround(pixels * tppX_));
}

int MainWindow::toTwipsY(int pixels) const {
    return static_cast<int>(std::lround(pixels * tppY_));
}

void MainWindow::buildPanes() {
    QWidget* area = centralWidget();
    // Created first so the panes lie over them: a drag can start only where a gap leaves a bar free.
    imgSplitter_ = new SplitterBar(Qt::SizeVerCursor, area);
    imgSplitter_->setObjectName("imgSplitter");
    imgSplitter2_ = new SplitterBar(Qt::SizeHorCursor, area);
    imgSplitter2_->setObjectName("imgSplitter2");

    songview_ = new SongListView(form_.songview, tppX_, area);
    songview_->setObjectName("songview");
    playlistview_ = new PlaylistTreeView(form_.playlistview, area);
    playlistview_->setObjectName("playlistview");
    PlaylistRenameDelegate::install(playlistview_, form_);
    songview2_ = new SongListView(form_.songview2, tppX_, area);
    songview2_->setObjectName("songview2");
    findBar_ = new FindBar(area);
    // Stays hidden until applyPanes finds that the core wants it shown; its size hint can be read
    // while it is hidden.
    findBar_->hide();
    // The bar's height is the field's own, in the twips the core lays out in.
    form_.panes.findBarHeight = toTwipsY(findBar_->sizeHint().height());
    // Tab goes through the window in screen order: the find bar, the songs, the tree, the playlist.
    setTabOrder(findBar_->field(), songview_);
    setTabOrder(songview_, playlistview_);
    setTabOrder(playlistview_, songview2_);

    picSplitter_ = new QWidget(area);
    picSplitter_->setObjectName("picSplitter");
    picSplitter_->setAutoFillBackground(true);
    QPalette grey = picSplitter_->palette();
    grey.setColor(QPalette::Window, QColor(128, 128, 128));
    picSplitter_->setPalette(grey);
    picSplitter_->hide();
}

void MainWindow::nameForAccessibility() {
    songview_->setAccessibleName(tr("Songs"));
    songview_->header()->setAccessibleName(tr("Song columns"));
    playlistview_->setAccessibleName(tr("Groups and playlists"));
    playlistview_->header()->setAccessibleName(tr("Groups and playlists"));
    songview2_->setAccessibleName(tr("Playlist"));
    songview2_->header()->setAccessibleName(tr("Playlist columns"));
    // A panel's name is its text, so that the counts are read and their changes announced (a label
    // with a name of its own announces none); what it is goes in the description.
    panel1_->setAccessibleDescription(tr("Songs status"));
    panel2_->setAccessibleDescription(tr("Playlist status"));
    notice_->setAccessibleDescription(tr("Program status"));
    imgSplitter_->setAccessibleName(tr("Splitter between the songs and the panes below"));
    imgSplitter2_->setAccessibleName(tr("Splitter between the tree and the playlist"));
}

void MainWindow::buildStatusBar() {
    QStatusBar* bar = statusBar();
    bar->setObjectName("StatusBar1");
    panel1_ = new StatusPanel(bar);
    panel1_->setObjectName("panel1");
    // Panel 1 stands under the tree at the split's width; panel 2 takes the rest.
    panel1_->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Preferred);
    panel2_ = new StatusPanel(bar);
    panel2_->setObjectName("panel2");
    panel2_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    bar->addWidget(panel1_);
    bar->addWidget(panel2_, 1);
    // The notice stands at the right and shares the room with panel 2, so that both stay readable.
    notice_ = new StatusPanel(bar);
    notice_->setObjectName("notice");
    notice_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    bar->addPermanentWidget(notice_, 1);
    notice_->hide();
}

void MainWindow::wireGestures() {
    connect(songview_, &SongListView::gotFocus, this, [this] { handle([&] { form_.songview_GotFocus(); }); });
    connect(songview_, &SongListView::keyDown, this,
            [this](int code) { handle([&] { form_.songview_KeyDown(code); }); });
    connect(songview_, &SongListView::renameKey, this,
            [this] { handle([&] { form_.startRename(tunedeck::Pane::songview); }); });
    connect(songview_, &SongListView::mouseUp, this,
            [this](int button) { handle([&] { form_.songview_MouseUp(button); }); });
    connect(songview_, &SongListView::dblClick, this, [this] { handle([&] { form_.songview_DblClick(); }); });
    connect(songview_, &SongListView::columnClick, this,
            [this](int position) { handle([&] { form_.songview_ColumnClick(position); }); });

    connect(songview2_, &SongListView::gotFocus, this,
            [this] { handle([&] { form_.songview2_GotFocus(); }); });
    connect(songview2_, &SongListView::keyDown, this,
            [this](int code) { handle([&] { form_.songview2_KeyDown(code); }); });
    connect(songview2_, &SongListView::renameKey, this,
            [this] { handle([&] { form_.startRename(tunedeck::Pane::songview2); }); });
    connect(songview2_, &SongListView::mouseUp, this,
            [this](int button) { handle([&] { form_.songview2_MouseUp(button); }); });
    connect(songview2_, &SongListView::dblClick, this,
            [this] { handle([&] { form_.songview2_DblClick(); }); });
    connect(songview2_, &SongListView::columnClick, this,
            [this](int position) { handle([&] { form_.songview2_ColumnClick(position); }); });

    // Drags copy from songview and move within songview2, the only drop target; names are edited in place.
    SongListHooks upper;
    upper.startDrag = [this] { return form_.songview_OLEStartDrag(); };
    upper.dragText = [this] { return form_.songview_OLESetData(); };
    upper.dragFiles = [this] { return form_.selectedSongFiles(form_.songview); };
    upper.afterLabelEdit = [this](bool& cancel, std::string& text) {
        handle([&] { form_.songview_AfterLabelEdit(cancel, text); });
    };
    songview_->setHooks(std::move(upper));
    SongListHooks lower;
    lower.startDrag = [this] { return form_.songview2_OLEStartDrag(); };
    lower.dragText = [this] { return form_.songview2_OLESetData(); };
    lower.dragFiles = [this] { return form_.selectedSongFiles(form_.songview2); };
    lower.dropGate = [this] { return form_.clipboard.dropGate; };
    lower.dragOver = [this](int position) { handle([&] { form_.songview2_OLEDragOver(position); }); };
    lower.drop = [this](const std::optional<std::string>& text, int effect) {
        handle([&] { form_.songview2_OLEDragDrop(text, effect); });
    };
    lower.afterLabelEdit = [this](bool& cancel, std::string& text) {
        handle([&] { form_.songview2_AfterLabelEdit(cancel, text); });
    };
    // A file manager's files land in the playlist on show or on a playlist node.
    lower.acceptsFiles = [this] { return form_.songview2_AcceptsFiles(); };
    lower.dropFiles = [this](const std::string& list) {
        handle([&] { form_.songview2_FileDrop(tunedeck::editing::parseUriList(list)); });
    };
    songview2_->setHooks(std::move(lower));
    playlistview_->setFileDropHooks(
        [this](tunedeck::TreeNode* node) { return form_.playlistview_AcceptsFiles(node); },
        [this](tunedeck::TreeNode* node, const std::string& list) {
            handle([&] { form_.playlistview_FileDrop(node, tunedeck::editing::parseUriList(list)); });
        });
    // Songs dragged from either list onto a playlist node are added to it.
    playlistview_->setSongDropHook([this](tunedeck::TreeNode* node, const std::string& text, int effect) {
        handle([&] { form_.playlistview_OLEDragDrop(node, text, effect); });
    });

    for (PaneView* pane : {static_cast<PaneView*>(songview_), static_cast<PaneView*>(playlistview_),
                           static_cast<PaneView*>(songview2_)})
        connect(pane, &PaneView::menuKey, this, [this] {
            playlistview_->openRestingNode();
            popupFromKey_ = true;
            handle([&] { form_.menuKey_Press(); });
            popupFromKey_ = false;
        });
    connect(findBar_, &FindBar::textEdited, this,
            [this](const QString& text) { handle([&] { form_.txtFind_Change(text.toStdString()); }); });
    connect(findBar_, &FindBar::keyDown, this,
            [this](int code) { handle([&] { form_.txtFind_KeyDown(code); }); });

    connect(playlistview_, &PlaylistTreeView::gotFocus, this,
            [this] { handle([&] { form_.playlistview_GotFocus(); }); });
    connect(playlistview_, &PlaylistTreeView::keyDown, this,
            [this](int code) { handle([&] { form_.playlistview_KeyDown(code); }); });
    connect(playlistview_, &PlaylistTreeView::keyPress, this, [this](int ascii) {
        handle([&] {
            int key = ascii;
            form_.playlistview_KeyPress(key);
        });
    });
    connect(playlistview_, &PlaylistTreeView::mouseUp, this,
            [this](int button) { handle([&] { form_.playlistview_MouseUp(button); }); });
    connect(playlistview_, &PlaylistTreeView::dblClick, this,
            [this] { handle([&] { form_.playlistview_DblClick(); }); });
    connect(playlistview_, &PlaylistTreeView::nodeClick, this,
            [this](tunedeck::TreeNode* node) { handle([&] { form_.playlistview_NodeClick(node); }); });
    connect(playlistview_, &PlaylistTreeView::nodeExpand, this,
            [this](tunedeck::TreeNode* node) { handle([&] { form_.playlistview_Expand(node); }); });

    // Grab bars report the pointer in twips within the bar. Each handler is a closure of its own, and no
    // capture holds a member-function pointer: GCC 12's sanitizer build called such a slot through a
    // wrong `this`.
    const auto wireBar = [this](SplitterBar* bar, void (SplitterBar::*signal)(QPoint), auto handler) {
        connect(bar, signal, this, [this, handler](QPoint p) {
            handle([&] { handler(form_, toTwipsX(p.x()), toTwipsY(p.y())); });
        });
    };
    using tunedeck::Form1;
    wireBar(imgSplitter_, &SplitterBar::mouseDown,
            [](Form1& f, int x, int y) { f.imgSplitter_MouseDown(x, y); });
    wireBar(imgSplitter_, &SplitterBar::mouseMove,
            [](Form1& f, int x, int y) { f.imgSplitter_MouseMove(x, y); });
    wireBar(imgSplitter_, &SplitterBar::mouseUp, [](Form1& f, int x, int y) { f.imgSplitter_MouseUp(x, y); });
    wireBar(imgSplitter2_, &SplitterBar::mouseDown,
            [](Form1& f, int x, int y) { f.imgSplitter2_MouseDown(x, y); });
    wireBar(imgSplitter2_, &SplitterBar::mouseMove,
            [](Form1& f, int x, int y) { f.imgSplitter2_MouseMove(x, y); });
    wireBar(imgSplitter2_, &SplitterBar::mouseUp,
            [](Form1& f, int x, int y) { f.imgSplitter2_MouseUp(x, y); });
}

// Each model's signal leads to the method that copies that model to the widgets. The connections
// are kept in a member for as long as the window lives.
void MainWindow::listenToModels() {
    listening_.push_back(form_.window.changed.connect([this] { applyWindowModel(); }));
    listening_.push_back(form_.panes.changed.connect([this] { applyPanes(); }));
    listening_.push_back(form_.StatusBar1.changed.connect([this] { applyStatusBar(); }));
}

// Carries the core's caption, bounds and state to the real window. The model holds outer bounds,
// frame included. Position and size are set only where they differ from the window's, so a change
// that the window already matches does not start another round of move and resize events.
void MainWindow::applyWindowModel() {
    const tunedeck::WindowModel& model = form_.window;
    setWindowTitle(QString::fromStdString(model.caption));
    const QRect outer(toPixelsX(model.left), toPixelsY(model.top), toPixelsX(model.width),
                      toPixelsY(model.height));
    // The frame's share of the outer size. It is empty until the window system has decorated the
    // window, which is why fitFrame corrects the size later.
    const QSize frame = frameGeometry().size() - geometry().size();
    const Qt::WindowStates now = windowState();
    const bool normalNow = !(now & (Qt::WindowMinimized | Qt::WindowMaximized | Qt::WindowFullScreen));
    // The bounds are those of the normal state; a maximised window keeps them for its restore.
    if (normalNow) {
        // Remembered for fitFrame, which needs the bounds that were asked for and not the ones the
        // window got without a known frame.
        requestedOuter_ = outer;
        if (frameGeometry().topLeft() != outer.topLeft())
            move(outer.topLeft());
        // move places the outer frame but resize sets the size inside it. For an outer size of 800
        // by 600 and a frame taking 2 by 30, the call asks for 798 by 570.
        if (frameGeometry().size() != outer.size())
            resize(outer.size() - frame);
    }
    // Only the minimised and maximised bits are replaced; others, such as full screen, stay as
    // they are.
    Qt::WindowStates wanted = now & ~(Qt::WindowMinimized | Qt::WindowMaximized);
    if (model.state == WindowState::Minimized)
        wanted |= Qt::WindowMinimized;
    else if (model.state == WindowState::Maximized)
        wanted |= Qt::WindowMaximized;
    // A hidden window is left alone here: showFromModel picks the matching show call for it.
    if (wanted != now && isVisible())
        setWindowState(wanted);
}

void MainWindow::showFromModel() {
    // Bounds go in while the window is still hidden and in no special state, so a window that
    // opens maximised already has its normal size to return to.
    applyWindowModel();
    switch (form_.window.state) {
    case WindowState::Maximized:
        showMaximized();
        break;
    case WindowState::Minimized:
        showMinimized();
        break;
    case WindowState::Normal:
        show();
        break;
    }
    fitFrame();
}

// Does its work once, at the first call that finds a visible window with a frame. Until then it
// returns without effect, and reportWindow tries again at each move, resize or state change. Where
// the window system reports no frame, nothing is ever corrected.
void MainWindow::fitFrame() {
    // The window manager's frame is known only once the window is up; the bounds asked for before then
    // were outer bounds, so they are set again with the frame taken off.
    const QSize frame = frameGeometry().size() - geometry().size();
    if (!isVisible() || frameKnown_ || frame == QSize(0, 0))
        return;
    // Set before the calls below, because they can raise move and resize events that come back
    // here through reportWindow.
    frameKnown_ = true;
    // The core's minimum is for the outer window, while Qt's limit is for the inside, so the frame
    // is taken off: with a frame 30 pixels high, the inner minimum height is 30 less.
    setMinimumSize(QSize(toPixelsX(kMinimumSize), toPixelsY(kMinimumSize)) - frame);
    // A minimised or maximised window keeps its size; only a normal one is put back at the bounds
    // first asked for.
    if (requestedOuter_.isValid() && !(windowState() & (Qt::WindowMinimized | Qt::WindowMaximized))) {
        move(requestedOuter_.topLeft());
        resize(requestedOuter_.size() - frame);
    }
}

// The opposite of applyWindowModel: it copies the real window's state and sizes into the model.
// Event handlers call it before Form_Resize, so that the core lays out from current numbers.
void MainWindow::reportWindow() {
    tunedeck::WindowModel& model = form_.window;
    fitFrame();
    const Qt::WindowStates s = windowState();
    // Minimised is tested first because a window can carry both bits, when it was maximised before
    // it was minimised; it then counts as minimised.
    model.state = (s & Qt::WindowMinimized)   ? WindowState::Minimized
                  : (s & Qt::WindowMaximized) ? WindowState::Maximized
                                              : WindowState::Normal;
    // In the other states the model keeps its last normal bounds, so the size of a maximised
    // window never replaces the one to restore.
    if (model.state == WindowState::Normal) {
        const QRect outer = frameGeometry();
        model.left = outer.x() * tppX_;
        model.top = outer.y() * tppY_;
        model.width = outer.width() * tppX_;
        model.height = outer.height() * tppY_;
    }
    // The central widget ends above the status bar, but the model's client height includes the
    // bar. A central area of 400 pixels and a bar of 25 give 425; a hidden bar counts as 0.
    const int statusHeight = statusBar()->isVisible() ? statusBar()->height() : 0;
    model.statusBarHeightPx = statusHeight;
    model.clientWidthPx = centralWidget()->width();
    model.clientHeightPx = centralWidget()->height() + statusHeight;
}

// Places every pane from the core's geometry, then sets what is visible. It reads the whole state
// each time, so calling it again without a change is harmless.
void MainWindow::applyPanes() {
    const tunedeck::PaneGeometry& g = form_.panes;
    songview_->setGeometry(toPixels(g.songviewShown()));
    findBar_->setGeometry(toPixels(g.findBar()));
    // Needs both flags: when the panes are hidden the bar goes with them, though the core still
    // has it switched on.
    findBar_->setVisible(g.panesVisible && g.findBarVisible);
    findBar_->showText(QString::fromStdString(form_.findText));
    playlistview_->setGeometry(toPixels(g.playlistview));
    songview2_->setGeometry(toPixels(g.songview2));
    imgSplitter_->setGeometry(toPixels(g.imgSplitter));
    imgSplitter2_->setGeometry(toPixels(g.imgSplitter2));
    picSplitter_->setGeometry(toPixels(g.picSplitter));
    for (QWidget* w : {static_cast<QWidget*>(songview_), static_cast<QWidget*>(imgSplitter_),
                       static_cast<QWidget*>(imgSplitter2_), static_cast<QWidget*>(playlistview_),
                       static_cast<QWidget*>(songview2_)})
        w->setVisible(g.panesVisible);
    picSplitter_->setVisible(g.picSplitterVisible);
    // Raised each time it shows, so that the drag bar lies over the panes it is moved across.
    if (g.picSplitterVisible)
        picSplitter_->raise();
}

void MainWindow::applyStatusBar() {
    panel1_->setText(QString::fromStdString(form_.StatusBar1.panelText(1)));
    panel2_->setText(QString::fromStdString(form_.StatusBar1.panelText(2)));
    panel1_->setWantedWidth(std::max(1, toPixelsX(form_.StatusBar1.panel1Width())));
    const QString notice = QString::fromStdString(form_.StatusBar1.notice());
    notice_->setText(notice);
    // A narrow window clips the notice: the whole of it stays readable in its tip.
    notice_->setToolTip(notice);
    notice_->setVisible(!notice.isEmpty());
}

void MainWindow::resizeEvent(QResizeEvent* event) {
    QMainWindow::resizeEvent(event);
    // The core may set a new size in here (the minimum); that starts a nested pass, as it should.
    reportWindow();
    handle([&] { form_.Form_Resize(); });
}

void MainWindow::moveEvent(QMoveEvent* event) {
    QMainWindow::moveEvent(event);
    // A move changes only the position, so the model is updated but no new layout is asked of the
    // core.
    reportWindow();
}

// A change of state may come without a resize, so the core is told from here too. When both events
// arrive, the layout simply runs twice.
void MainWindow::changeEvent(QEvent* event) {
    QMainWindow::changeEvent(event);
    if (event->type() != QEvent::WindowStateChange)
        return;
    reportWindow();
    handle([&] { form_.Form_Resize(); });
}

// The close is always accepted; nothing in the core can refuse it. Form_Unload runs while the
// window and its widgets still exist, and only then is the event loop told to end.
void MainWindow::closeEvent(QCloseEvent* event) {
    // Close box, File > Exit and a request to end all come here; a walk still loading the songs stops.
    form_.closing = true;
    unload();
    event->accept();
    QCoreApplication::quit();
}

void MainWindow::unload() {
    if (unloaded_)
        return;
    unloaded_ = true;
    // A form that has shut down follows nothing more.
    if (watchTick_)
        watchTick_->stop();
    if (deliveryRetry_)
        deliveryRetry_->stop();
    if (watcher_)
        disconnect(watcher_, nullptr, this, nullptr);
    handle([&] { form_.Form_Unload(); });
}

// Runs the same handler as unload but leaves unloaded_ false, so the real shutdown still does its
// own pass. After unload there is nothing more to write.
void MainWindow::commitSettings() {
    // A shutdown that follows writes again only what changed since.
    if (!unloaded_)
        handle([&] { form_.Form_Unload(); });
}

// May be called more than once: the filter is installed the first time only, while open popups and
// dialogs are cancelled at each call.
void MainWindow::requestEnd() {
    if (!endRequested_) {
        endRequested_ = true;
        // From now on every dialog that opens is cancelled as it shows.
        qApp->installEventFilter(this);
    }
    if (QWidget* popup = QApplication::activePopupWidget())
        popup->close();
    // Every open dialog is cancelled: the commands that opened them go on as after Cancel, and the
    // window closes once they are done.
    const QWidgetList windows = QApplication::topLevelWidgets();
    // The list is a copy taken beforehand. Closing a dialog does not finish the command that
    // opened it, as that goes on only when control returns to it. The direct check below therefore
    // closes the window only if nothing is running; otherwise the last handle to finish does so.
    for (QWidget* w : windows)
        if (w != this && w->isVisible() && w->isModal())
            w->close();
    endIfRequested();
}

// Until this call an end request is only remembered, so the window cannot close halfway through
// start-up. If one is waiting, the close and the unload happen inside this call and the result is
// false.
bool MainWindow::startRunning() {
    running_ = true;
    endIfRequested();
    return !unloaded_;
}

void MainWindow::followFolders(InotifyWatcher* watcher) {
    if (watchTick_ || unloaded_)
        return;
    watcher_ = watcher;
    deliveryRetry_ = new QTimer(this);
    deliveryRetry_->setSingleShot(true);
    deliveryRetry_->setInterval(kRetryMs);
    connect(deliveryRetry_, &QTimer::timeout, this, &MainWindow::deliverFolderEvents);
    if (watcher_) {
        connect(watcher_, &InotifyWatcher::settled, this, &MainWindow::deliverFolderEvents);
        // What came while the program started waits no longer than a retry.
        if (watcher_->hasEvents())
            deliveryRetry_->start();
    }
    watchTick_ = new QTimer(this);
    watchTick_->setInterval(Form1::kWatchTickMs);
    connect(watchTick_, &QTimer::timeout, this, [this] {
        // A tick missed under a command is no loss: the next one comes soon and checks the same.
        if (foldersMayChange())
            handle([&] { form_.watchTimer_Tick(); });
    });
    watchTick_->start();
}

bool MainWindow::foldersMayChange() const {
    // Timers and the watcher run inside a command's paint pump and its modal dialogs too; a list changed
    // there would move the rows the command works on.
    if (unloaded_ || handling() || labelEditOpen() || QApplication::activePopupWidget() ||
        QApplication::activeModalWidget())
        return false;
    for (const PaneView* view :
         {static_cast<const PaneView*>(songview_), static_cast<const PaneView*>(songview2_),
          static_cast<const PaneView*>(playlistview_)})
        if (view->dragging())
            return false;
    return true;
}

void MainWindow::deliverFolderEvents() {
    if (!watcher_ || !watcher_->hasEvents())
        return;
    if (!foldersMayChange()) {
        deliveryRetry_->start();
        return;
    }
    const tunedeck::FolderEvents events = watcher_->takeEvents();
    handle([&] { form_.folders_Changed(events); });
}

// The single place where a requested end becomes a close, called whenever one of its conditions
// may have changed. close leads through closeEvent and unload back to handle and so to here again;
// unloaded_ is true by then and stops the circle.
void MainWindow::endIfRequested() {
    if (endRequested_ && running_ && handling_ == 0 && !unloaded_ && !QApplication::activeModalWidget())
        close();
}

// Sees the events of every object in the application once requestEnd has installed it. A modal
// window other than this one is closed through the event queue, after its show has been dealt
// with, and not in the middle of it. The event is passed on in any case.
bool MainWindow::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::Show && watched->isWidgetType()) {
        auto* widget = static_cast<QWidget*>(watched);
        if (widget != this && widget->isWindow() && widget->isModal())
            QMetaObject::invokeMethod(widget, &QWidget::close, Qt::QueuedConnection);
    }
    return QMainWindow::eventFilter(watched, event);
}

void MainWindow::restoreAndActivate() {
    // Clears the minimised bit alone, so a window that was maximised before comes back maximised.
    if (isMinimized())
        setWindowState(windowState() & ~Qt::WindowMinimized);
    if (!isVisible())
        show();
    raise();
    activateWindow();
}

// Starts from the pointer's position and replaces it only for a menu asked for by key. With no
// focused pane the pointer's position stands even then.
void MainWindow::showPopupMenu() {
    QPoint at = QCursor::pos();
    if (popupFromKey_) {
        // From the keyboard the pop-up opens under the current row (the selected node), or at the pane's
        // top left when there is none.
        PaneView* pane = nullptr;
        switch (form_.focusControl) {
        case Pane::songview:
            pane = songview_;
            break;
        case Pane::songview2:
            pane = songview2_;
            break;
        case Pane::playlistview:
            pane = playlistview_;
            break;
        case Pane::None:
            break;
        }
        if (pane) {
            // An invalid current index gives an invalid rectangle, and a row scrolled out of view
            // does not meet the viewport; both fall back to the top left corner. Otherwise the
            // menu opens at the row's lower edge, set in by one row height: a row at left 0 and
            // top 20, 20 high, gives the point (20, 39).
            const QRect row = pane->visualRect(pane->currentIndex());
            const QPoint local = row.isValid() && pane->viewport()->rect().intersects(row)
                                     ? QPoint(row.left() + row.height(), row.bottom())
                                     : QPoint(0, 0);
            at = pane->viewport()->mapToGlobal(local);
        }
    }
    menus_->popup()->exec(at);
}

void MainWindow::focusFindBar() {
    // The panes are applied first, so that a bar the core has already switched on is visible
    // before it gets the focus.
    if (!findBar_->isVisible())
        applyPanes();
    findBar_->field()->setFocus(Qt::ShortcutFocusReason);
    // With the old text selected, the next key typed replaces it.
    findBar_->field()->selectAll();
}

// Starts editing in place on the pane's current entry. The result comes back later through that
// pane's own hooks or delegate, not from this call; with no pane nothing happens.
void MainWindow::startLabelEdit(Pane pane) {
    switch (pane) {
    case Pane::songview:
        songview_->editCurrentName();
        break;
    case Pane::songview2:
        songview2_->editCurrentName();
        break;
    case Pane::playlistview:
        playlistview_->edit(playlistview_->currentIndex());
        break;
    case Pane::None:
        break;
    }
}

namespace {

SongListView* listPane(MainWindow& window, Pane pane) {
    return pane == Pane::songview    ? window.songview()
           : pane == Pane::songview2 ? window.songview2()
                                     : nullptr;
}

} // namespace

int MainWindow::topRow(Pane pane) const {
    SongListView* view = listPane(const_cast<MainWindow&>(*this), pane);
    if (!view)
        return -1;
    const tunedeck::SongRow* row = view->listModel()->rowAt(view->indexAt(QPoint(0, 0)));
    return row ? row->position() : -1;
}

void MainWindow::setTopRow(Pane pane, int position) {
    SongListView* view = listPane(*this, pane);
    tunedeck::ListView& list = pane == Pane::songview ? form_.songview : form_.songview2;
    if (!view || position < 0 || position >= list.count())
        return;
    const QModelIndex index = view->listModel()->indexOf(list.at(position), 0);
    if (index.isValid())
        view->scrollTo(index, QAbstractItemView::PositionAtTop);
}

bool MainWindow::labelEditOpen() const {
    for (const PaneView* view :
         {static_cast<const PaneView*>(songview_), static_cast<const PaneView*>(songview2_),
          static_cast<const PaneView*>(playlistview_)})
        if (view->editing())
            return true;
    return false;
}
