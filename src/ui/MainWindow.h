#pragma once

#include "Form1.h"

#include <QMainWindow>

class QLabel;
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
    QLabel* panel(int number) const { return number == 1 ? panel1_ : panel2_; }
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

protected:
    void closeEvent(QCloseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void moveEvent(QMoveEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void buildPanes();
    void buildStatusBar();
    void wireGestures();
    void listenToModels();
    void applyWindowModel();
    void applyPanes();
    void applyStatusBar();
    void reportWindow();
    // Runs a handler; a failure that escapes it is shown rather than ending the program.
    template <class F> void handle(F&& f);

    tunedeck::Form1& form_;
    double tppX_;
    double tppY_;
    SongListView* songview_ = nullptr;
    PlaylistTreeView* playlistview_ = nullptr;
    SongListView* songview2_ = nullptr;
    SplitterBar* imgSplitter_ = nullptr;
    SplitterBar* imgSplitter2_ = nullptr;
    QWidget* picSplitter_ = nullptr;
    QLabel* panel1_ = nullptr;
    QLabel* panel2_ = nullptr;
    MenuBinder* menus_ = nullptr;
    bool applyingWindow_ = false;
    bool unloaded_ = false;
};
