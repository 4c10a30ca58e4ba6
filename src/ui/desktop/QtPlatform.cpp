/*
 * Answers the core's requests to the desktop with Qt, ICU and GIO: message boxes, dialogs, the
 * busy cursor, sort keys, standard folders, the clipboard, and handing files to other
 * applications. The window given to attach() becomes the owner of boxes and dialogs, so it is best
 * set before they are shown. Costly helpers, the folder watcher and the collator, are made at
 * their first use and then kept. Sort keys may be asked for from several threads, and collator()
 * gives each of them a collator of its own; the widget calls belong to the GUI thread, as Qt
 * requires.
 */
#include "desktop/QtPlatform.h"

#include "desktop/GioShell.h"
#include "desktop/InotifyWatcher.h"
#include "desktop/ScreenTwips.h"
#include "dialogs/AboutDialog.h"
#include "dialogs/DirDialog.h"
#include "dialogs/OptionsDialog.h"
#include "dialogs/PropertiesDialog.h"
#include "dialogs/frmDir.h"
#include "views/Icons.h"
#include "views/SongListDragDrop.h"

#include <QApplication>
#include <QClipboard>
#include <QCoreApplication>
#include <QFile>
#include <QLocale>
#include <QMessageBox>
#include <QMimeData>
#include <QStandardPaths>
#include <QStorageInfo>

#include <unicode/ucol.h>

#include <vector>

using tunedeck::MsgButtons;
using tunedeck::MsgIcon;
using tunedeck::MsgResult;

namespace {

QMessageBox::Icon qtIcon(MsgIcon icon) {
    switch (icon) {
    case MsgIcon::Critical:
        return QMessageBox::Critical;
    case MsgIcon::Question:
        return QMessageBox::Question;
    case MsgIcon::Exclamation:
        return QMessageBox::Warning;
    case MsgIcon::Information:
        return QMessageBox::Information;
    case MsgIcon::None:
        break;
    }
    return QMessageBox::NoIcon;
}

} // namespace

QtPlatform::QtPlatform() = default;

QtPlatform::~QtPlatform() {
    if (collator_)
        ucol_close(collator_);
}

// Made on the first call. One that got no inotify instance is kept too, so later calls return null
// again rather than trying anew.
InotifyWatcher* QtPlatform::watcher() {
    if (!watcher_)
        watcher_ = std::make_unique<InotifyWatcher>();
    return watcher_->isOpen() ? watcher_.get() : nullptr;
}

tunedeck::FolderWatcher* QtPlatform::folderWatcher() {
    return watcher();
}

void QtPlatform::attach(QWidget* window) {
    window_ = window;
}

MsgResult QtPlatform::messageBox(const std::string& text, MsgButtons buttons, MsgIcon icon,
                                 const std::string& title) {
    QString body = QString::fromStdString(text);
    // Each carriage return becomes one line feed, which plain text in the box shows as a line
    // break.
    body.replace('\r', '\n');
    QMessageBox::StandardButtons choice = QMessageBox::Yes | QMessageBox::No;
    if (buttons == MsgButtons::Ok)
        choice = QMessageBox::Ok;
    else if (buttons == MsgButtons::YesToAllNoCancel)
        choice = QMessageBox::YesToAll | QMessageBox::No | QMessageBox::Cancel;
    // A box shown before the window is visible, or while it is hidden, stands on its own instead
    // of belonging to a window the user cannot see.
    QWidget* owner = window_ && window_->isVisible() ? window_ : nullptr;
    QMessageBox box(qtIcon(icon), QString::fromStdString(title), body, choice, owner);
    // Names come from the file system: "<b>" in a song's name is part of the name, not markup.
    box.setTextFormat(Qt::PlainText);
    if (buttons != MsgButtons::Ok) {
        box.setDefaultButton(returnAnswer(buttons) == MsgResult::Yes ? QMessageBox::Yes : QMessageBox::No);
        // Escape, or closing the box, gives the mildest answer on offer: Cancel where there is
        // such a button, otherwise No. It never counts as a yes.
        box.setEscapeButton(buttons == MsgButtons::YesToAllNoCancel ? QMessageBox::Cancel : QMessageBox::No);
    }
    const int answer = box.exec();
    switch (answer) {
    case QMessageBox::Ok:
        return MsgResult::Ok;
    case QMessageBox::Yes:
        return MsgResult::Yes;
    case QMessageBox::YesToAll:
        return MsgResult::YesToAll;
    case QMessageBox::Cancel:
        return MsgResult::Cancel;
    default:
        break;
    }
    // The No button ends here, along with any answer not listed above; a box with only OK can give
    // nothing but Ok.
    return buttons == MsgButtons::Ok ? MsgResult::Ok : MsgResult::No;
}

// Calls nest, as Qt stacks override cursors: after two calls with true and one with false the busy
// cursor still shows. The count keeps an extra false from taking off a cursor set elsewhere.
void QtPlatform::setBusy(bool busy) {
    if (busy) {
        ++busyDepth_;
        QApplication::setOverrideCursor(Qt::BusyCursor);
    } else if (busyDepth_ > 0) {
        --busyDepth_;
        QApplication::restoreOverrideCursor();
    }
}

void QtPlatform::doEvents() {
    // Clicks and keys stay queued until the main loop runs again, but timers, repaints and socket
    // notifiers are served here, so their slots can run in the middle of the caller's work.
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

std::string QtPlatform::thousandsSeparator() {
    if (!separator_)
        separator_ = QLocale().groupSeparator().toStdString();
    return *separator_;
}

const UCollator* QtPlatform::collator() {
    // Threads arriving together wait here until the first has finished, so all of them see the
    // collator and its thread set. A failed opening counts as done: it is not tried again, and
    // every caller then gets null.
    std::call_once(collatorOpened_, [this] {
        collatorThread_ = std::this_thread::get_id();
        UErrorCode status = U_ZERO_ERROR;
        collator_ = ucol_open(QLocale().name().toUtf8().constData(), &status);
        if (U_FAILURE(status)) {
            collator_ = nullptr;
        } else {
            // Digit runs compare as numbers; secondary strength ignores letter case but keeps accents.
            ucol_setAttribute(collator_, UCOL_NUMERIC_COLLATION, UCOL_ON, &status);
            ucol_setStrength(collator_, UCOL_SECONDARY);
        }
    });
    // The thread that opened the collator uses the original; null goes back to any thread, and
    // collationKey() then falls back to case folding.
    if (!collator_ || std::this_thread::get_id() == collatorThread_)
        return collator_;
    // A collator is used by one thread at a time; each other thread keeps a copy of its own.
    struct Copy {
        const QtPlatform* owner = nullptr;
        UCollator* collator = nullptr;
        ~Copy() {
            if (collator)
                ucol_close(collator);
        }
    };
    thread_local Copy copy;
    // The copy is one per thread, not per object, so it is replaced when another QtPlatform asks.
    // A clone that failed is null and is tried again on the next call.
    if (copy.owner != this || !copy.collator) {
        if (copy.collator)
            ucol_close(copy.collator);
        UErrorCode status = U_ZERO_ERROR;
        copy.collator = ucol_clone(collator_, &status);
        if (U_FAILURE(status))
            copy.collator = nullptr;
        copy.owner = this;
    }
    return copy.collator;
}

// Turns a text into bytes whose plain byte order is the collator's order: "Track 2" comes before
// "Track 10", and "ABBA" and "abba" get equal keys. Without a collator the key is the case-folded
// text, where "10" comes before "2".
std::string QtPlatform::collationKey(const std::string& text) {
    const UCollator* coll = collator();
    const QString s = QString::fromStdString(text);
    if (!coll)
        return s.toCaseFolded().toStdString();
    const auto* chars = reinterpret_cast<const UChar*>(s.utf16());
    const auto length = static_cast<int32_t>(s.size());
    // A first guess that spares most names a second call: 10 UTF-16 units get 56 bytes.
    std::string key(static_cast<std::size_t>(s.size()) * 4 + 16, '\0');
    auto* bytes = reinterpret_cast<uint8_t*>(key.data());
    // ICU returns the full length needed, terminating zero included, even when the buffer is too
    // small; the key is then made again at exactly that size.
    int32_t need = ucol_getSortKey(coll, chars, length, bytes, static_cast<int32_t>(key.size()));
    if (need > static_cast<int32_t>(key.size())) {
        key.resize(static_cast<std::size_t>(need));
        bytes = reinterpret_cast<uint8_t*>(key.data());
        need = ucol_getSortKey(coll, chars, length, bytes, need);
    }
    // The key's own terminating zero byte is left off.
    key.resize(need > 0 ? static_cast<std::size_t>(need - 1) : 0);
    return key;
}

std::string QtPlatform::programFolder() {
    return QCoreApplication::applicationDirPath().toStdString();
}

std::string QtPlatform::userConfigFolder() {
    return QStandardPaths::writableLocation(QStandardPaths::AppConfigLocation).toStdString();
}

std::string QtPlatform::musicFolder() {
    // Qt reads xdg-user-dirs; the name goes back to the file system's bytes.
    return QFile::encodeName(QStandardPaths::writableLocation(QStandardPaths::MusicLocation)).toStdString();
}

// "play" is the same hand-off: the desktop keeps one application per type, and the retry after a failed
// "open" tells the same story twice.
int QtPlatform::shellOpen(const std::string& verb, const std::string& file) {
    // Any other verb is refused before the file is looked at.
    if (verb != "open" && verb != "play")
        return tunedeck::ShellResult::kNoAssociation;
    return tunedeck::gio::launchPlaylist(file);
}

std::string QtPlatform::playlistPlayerName() {
    return tunedeck::gio::defaultPlaylistPlayer();
}

std::string QtPlatform::textEditorPath() {
    return tunedeck::gio::textEditorExecutable();
}

int QtPlatform::openInTextEditor(const std::string& file) {
    return tunedeck::gio::openInTextEditor(file);
}

bool QtPlatform::moveToTrash(const std::string& path) {
    return tunedeck::gio::moveToTrash(path);
}

void QtPlatform::copyFilesToClipboard(const std::string& uriList, const std::string& plainText) {
    // Not freed here: the clipboard takes ownership of the data.
    auto* data = new QMimeData;
    data->setData(songmime::kUriList, QByteArray::fromStdString(uriList));
    data->setData(songmime::kPlainText, QByteArray::fromStdString(plainText));
    QGuiApplication::clipboard()->setMimeData(data);
}

std::vector<std::string> QtPlatform::volumes() {
    std::vector<std::string> mountPoints;
    for (const QStorageInfo& volume : QStorageInfo::mountedVolumes())
        if (volume.isValid())
            mountPoints.push_back(volume.rootPath().toStdString());
    return tunedeck::chooserDrives(mountPoints);
}

// A dialog opened from another dialog belongs to that one; the others to the main window.
QWidget* QtPlatform::dialogOwner() const {
    // With a dialog already open, the new one must be its child, or it could open behind it or be
    // blocked by it.
    if (QWidget* modal = QApplication::activeModalWidget())
        return modal;
    return window_;
}

void QtPlatform::showModal(tunedeck::ModalDialog dialog) {
    const double x = screenTwipsPerPixelX();
    const double y = screenTwipsPerPixelY();
    // Each dialog lives only for its exec(), which returns once the user closes it, so the object
    // the variant points to must last until then. A new kind of dialog needs its own lambda here.
    std::visit(tunedeck::Overloaded{
                   // About is always opened from the main window.
                   [&](tunedeck::frmAbout* d) { AboutDialog(*d, x, y, window_).exec(); },
                   [&](tunedeck::frmOptions* d) { OptionsDialog(*d, x, y, dialogOwner()).exec(); },
                   [&](tunedeck::frmProperties* d) {
                       PropertiesDialog(*d, Icons::picture(tunedeck::TreePicture::Song),
                                        Icons::picture(tunedeck::TreePicture::ItemNode), x, y, dialogOwner())
                           .exec();
                   },
                   [&](tunedeck::frmDir* d) { DirDialog(*d, x, y, dialogOwner()).exec(); },
               },
               dialog);
}
