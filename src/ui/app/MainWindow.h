#pragma once

#include "Form1.h"
#include "desktop/InotifyWatcher.h"
#include "models/Signal.h"

#include <QMainWindow>
#include <QPointer>

#include <vector>

class FindBar;
class QLabel;
class QTimer;
class StatusPanel;
class MenuBinder;
class PlaylistTreeView;
class SongListView;
class SplitterBar;

// The main window over Form1: the menus, the three panes placed where the core's pane geometry puts them,
// the grab bars and the drag bar, the two-panel status bar, and the window's caption, state and bounds.
// Every gesture goes to the handler Form1 declares for it; nothing here decides what a gesture does.
class MainWindow : public QMainWindow {
    Q_OBJECT
public:
    explicit MainWindow(tunedeck::Form1& form, QWidget* parent = nullptr);
    ~MainWindow() override;

    tunedeck::Form1& form() const { return form_; }
    SongListView* songview() const { return songview_; }
    PlaylistTreeView* playlistview() const { return playlistview_; }
    SongListView* songview2() const { return songview2_; }
    SplitterBar* imgSplitter() const { return imgSplitter_; }
    SplitterBar* imgSplitter2() const { return imgSplitter2_; }
    QWidget* picSplitter() const { return picSplitter_; }
    FindBar* findBar() const { return findBar_; }
    QLabel* panel(int number) const;
    // The notice beside the two panels (StatusBar1's notice); hidden while there is none.
    QLabel* notice() const;
    MenuBinder* menus() const { return menus_; }
    QWidget* client() const { return centralWidget(); }

    // Conversions with the screen's twips-per-pixel factors.
    int toPixelsX(double twips) const;
    int toPixelsY(double twips) const;
    QRect toPixels(const tunedeck::Rect& twips) const;
    int toTwipsX(int pixels) const;
    int toTwipsY(int pixels) const;

    // Shows the window in the state and at the bounds the window model holds.
    void showFromModel();
    // Another copy of the program asked this one to come to the front.
    void restoreAndActivate();
    // The pop-up menu at the pointer, modal: the chosen command has run when this returns.
    void showPopupMenu();
    void startLabelEdit(tunedeck::Pane pane);
    void focusFindBar();
    // The list position at the top of a song list's view, and scrolling one there (WindowHost).
    int topRow(tunedeck::Pane pane) const;
    void setTopRow(tunedeck::Pane pane, int position);
    bool labelEditOpen() const;
    // True while a handler runs (nested ones counted): outside changes wait until it returns.
    bool handling() const { return handling_ > 0; }

    // The shutdown (Form_Unload), run once however the program ends: the close event, or the application
    // quitting without one (the session manager may end it so).
    void unload();
    // The desktop session is ending: the settings are written now, for the session manager may end the
    // program without another word. The window stays open, in case the logout is cancelled.
    void commitSettings();
    // The system asks the program to end (SIGTERM and the like): an open dialog or menu is cancelled, as
    // is any that opens from now on, and the window closes the normal way once no command is running.
    void requestEnd();
    // Start-up is over; an end asked for meanwhile happens now. False when the window has closed.
    bool startRunning();
    // From now on outside changes reach the form: the watcher's settled batches and the form's watch
    // timer, both only between commands. Without a watcher the timer alone checks the folders.
    void followFolders(InotifyWatcher* watcher);
    // How soon a batch held back by a command or an open edit is offered again.
    static constexpr int kRetryMs = 100;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void moveEvent(QMoveEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void buildPanes();
    void buildStatusBar();
    void nameForAccessibility();
    void wireGestures();
    void listenToModels();
    void applyWindowModel();
    void applyPanes();
    void applyStatusBar();
    void fitFrame();
    void reportWindow();
    // Runs a handler; a failure that escapes it is shown rather than ending the program.
    template <class F> void handle(F&& f);

    tunedeck::Form1& form_;
    double tppX_;
    double tppY_;
    SongListView* songview_ = nullptr;
    PlaylistTreeView* playlistview_ = nullptr;
    SongListView* songview2_ = nullptr;
    FindBar* findBar_ = nullptr;
    SplitterBar* imgSplitter_ = nullptr;
    SplitterBar* imgSplitter2_ = nullptr;
    QWidget* picSplitter_ = nullptr;
    StatusPanel* panel1_ = nullptr;
    StatusPanel* panel2_ = nullptr;
    MenuBinder* menus_ = nullptr;
    std::vector<tunedeck::Connection> listening_;
    QRect requestedOuter_;
    bool frameKnown_ = false;
    bool unloaded_ = false;
    bool running_ = false;
    bool endRequested_ = false;
    int handling_ = 0; // handlers running, nested ones counted
    // The next pop-up was asked for from the keyboard: it opens at the focused pane's current row.
    bool popupFromKey_ = false;
    void endIfRequested();
    // No command runs, no in-place edit, menu or drag is open: the lists may change under the user now.
    bool foldersMayChange() const;
    void deliverFolderEvents();

    StatusPanel* notice_ = nullptr;
    QPointer<InotifyWatcher> watcher_;
    QTimer* watchTick_ = nullptr;
    QTimer* deliveryRetry_ = nullptr;
};
