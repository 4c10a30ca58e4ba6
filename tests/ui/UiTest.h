#pragma once

#include "views/PlaylistTreeView.h"
#include "views/SongListView.h"

#include <QAbstractItemModelTester>
#include <QApplication>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QMimeData>

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

namespace uitest {

// The first node below `nodes`, depth first, that shows `text`; null when none does.
inline tunedeck::TreeNode* nodeByText(const std::vector<std::unique_ptr<tunedeck::TreeNode>>& nodes,
                                      const std::string& text) {
    for (const auto& n : nodes) {
        if (n->text == text)
            return n.get();
        if (tunedeck::TreeNode* inner = nodeByText(n->children(), text))
            return inner;
    }
    return nullptr;
}

// One application for the whole test program; Qt wants it before any widget.
inline QApplication& app() {
    static int argc = 1;
    static char name[] = "tunedeck-ui-test";
    static char* argv[] = {name, nullptr};
    static QApplication* instance = new QApplication(argc, argv);
    return *instance;
}

// A base for fixtures whose members are widgets: it makes the application before them.
struct WithApp {
    WithApp() { app(); }
};

inline std::vector<std::string>& modelFaults() {
    static std::vector<std::string> faults;
    return faults;
}

// Runs QAbstractItemModelTester over a model and collects what it finds, so a test can expect none.
class ModelCheck {
public:
    explicit ModelCheck(QAbstractItemModel* model) {
        modelFaults().clear();
        previous_ = qInstallMessageHandler(&ModelCheck::collect);
        tester_ = std::make_unique<QAbstractItemModelTester>(
            model, QAbstractItemModelTester::FailureReportingMode::Warning);
    }
    ~ModelCheck() { qInstallMessageHandler(previous_); }
    ModelCheck(const ModelCheck&) = delete;
    ModelCheck& operator=(const ModelCheck&) = delete;

    const std::vector<std::string>& faults() const { return modelFaults(); }

private:
    static void collect(QtMsgType type, const QMessageLogContext& context, const QString& text) {
        if (context.category && std::strcmp(context.category, "qt.modeltest") == 0 && type != QtDebugMsg)
            modelFaults().push_back(text.toStdString());
    }

    QtMessageHandler previous_ = nullptr;
    std::unique_ptr<QAbstractItemModelTester> tester_;
};

// Model checks over several models at once, for fixtures whose tests move rows through the views: each
// test ends by expecting no faults.
class ModelChecks {
public:
    explicit ModelChecks(std::initializer_list<QAbstractItemModel*> models) {
        for (QAbstractItemModel* model : models)
            checks_.push_back(std::make_unique<ModelCheck>(model));
    }
    void expectNone() const { EXPECT_EQ(modelFaults(), std::vector<std::string>{}); }

private:
    std::vector<std::unique_ptr<ModelCheck>> checks_;
};

// The models behind a main window's three panes.
template <class Window> ModelChecks paneChecks(const Window& window) {
    return ModelChecks{window.songview()->listModel(), window.playlistview()->treeModel(),
                       window.songview2()->listModel()};
}

// What a drop was answered: whether it was taken, and with which action.
struct DropAnswer {
    bool taken = false;
    Qt::DropAction action = Qt::IgnoreAction;
};

// Delivers a drag's enter, move and drop of `data` onto `target` at `at`, offering `actions`; a refused
// enter or move ends the drag there. `over` runs while the drag is over the target, before the drop. The
// drop's handler runs once the events have been processed.
inline DropAnswer dragOnto(QWidget* target, QPoint at, const QMimeData& data, Qt::DropActions actions,
                           const std::function<void()>& over = {}) {
    QDragEnterEvent enter(at, actions, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &enter);
    if (!enter.isAccepted())
        return {};
    QDragMoveEvent move(at, actions, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &move);
    if (!move.isAccepted())
        return {};
    if (over)
        over();
    QDropEvent drop(at, actions, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &drop);
    QCoreApplication::processEvents();
    return {drop.isAccepted(), drop.dropAction()};
}

} // namespace uitest
