/*
 * Builds the options and properties dialogs from the form's state and loads each before showing it
 * modally. The focused pane decides both what the properties are about and whether there is
 * anything to show: an empty playlist selection does nothing, while no selected song brings up the
 * options instead.
 */
#include "Form1.h"
#include "dialogs/frmOptions.h"
#include "dialogs/frmProperties.h"
#include "platform/AppError.h"

namespace tunedeck {

frmOptions Form1::optionsDialog() {
    // The callback keeps a pointer to this form, so the dialog must not outlive it.
    return frmOptions(platform, settings, window, [this] { itemrefresh_Click(); });
}

frmProperties Form1::propertiesDialog() {
    frmProperties::Subject subject;
    subject.isPlaylist = focusControl == Pane::playlistview;
    subject.playlist = playlistview.selectedItem();
    subject.playlistSongs = songview2.count();
    subject.songs = focusedList();
    // With no focused list this is false and otherSongs is left unset here.
    subject.numbered = subject.songs == &songview2;
    if (subject.songs)
        subject.otherSongs = subject.numbered ? &songview : &songview2;
    return frmProperties(platform, catalogue, subject);
}

void Form1::showOptionsDialog() {
    frmOptions dialog = optionsDialog();
    dialog.Form_Load();
    platform.showModal(&dialog);
}

void Form1::menuoptions_Click() {
    showOptionsDialog();
    // Whichever button closed the dialog.
    writeSetting("Options", "Caption", window.caption);
}

void Form1::itemproperties_Click() {
    if (focusControl == Pane::playlistview) {
        if (!playlistview.selectedItem())
            return;
    } else {
        const ListView* list = focusedList();
        const SongRow* row = list ? list->current() : nullptr;
        // The current row may be unselected, and then it does not count as a chosen song.
        if (!row || !row->selected()) {
            showOptionsDialog();
            return;
        }
    }
    frmProperties dialog = propertiesDialog();
    try {
        dialog.Form_Load();
    } catch (const AppError& e) {
        // A file that cannot be read gives no dialog, so nothing can be written to it.
        report(errors::following(e.what()));
        return;
    }
    platform.showModal(&dialog);
}

} // namespace tunedeck
