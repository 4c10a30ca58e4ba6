#include "CommandFixture.h"

#include "menus/KeyCodes.h"

#include <gtest/gtest.h>

using namespace tunedeck;

namespace {

// Four songs in three folders; the find looks at names, artists (second level), albums and categories.
class SongFindTest : public test::CommandFixture {
protected:
    SongFindTest() {
        // 16,000 bytes a second in 128 kbit/s frames.
        LibraryFixture::song("Jazz/Quartet/Blue in Green.mp3", 960000);
        LibraryFixture::song("Jazz/Quartet/So What.mp3", 1920000);
        LibraryFixture::song("Pop/Beyonc\xC3\xA9/Halo.mp3", 480000);
        LibraryFixture::song("Rock/Loud.mp3", 160000);
        build();
        form.updatePanel1();
        focus(Pane::songview);
    }
    std::vector<std::string> shownNames() const {
        std::vector<std::string> out;
        for (int i = 0; i < form.songview.shownCount(); ++i)
            out.push_back(form.songview.shownAt(i)->text);
        return out;
    }
};

} // namespace

// Typing filters songview and panel 1 counts and times the songs shown against all of them; Esc shows
// every song again, hides the bar and hands the focus back to the list.
TEST_F(SongFindTest, TypingFiltersAndEscUndoes) {
    const std::string all = form.StatusBar1.panelText(1);
    ASSERT_EQ(all, "4 Song(s) (3:40)");
    form.itemfind_Click();
    EXPECT_TRUE(form.panes.findBarVisible);
    form.txtFind_Change("quartet");
    EXPECT_EQ(shownNames().size(), 2u);
    EXPECT_EQ(form.StatusBar1.panelText(1), "2 of 4 Song(s) (3:00)");
    form.txtFind_Change("quartet what");
    EXPECT_EQ(shownNames(), std::vector<std::string>{"So What"});
    EXPECT_EQ(form.StatusBar1.panelText(1), "1 of 4 Song(s) (2:00)");
    form.txtFind_Change("beyonce");
    EXPECT_EQ(shownNames(), std::vector<std::string>{"Halo"});
    form.txtFind_Change("");
    EXPECT_EQ(form.StatusBar1.panelText(1), all);
    form.txtFind_Change("nothing like it");
    EXPECT_EQ(form.StatusBar1.panelText(1), "0 of 4 Song(s) (0:00)");

    platform.focusMoves.clear();
    form.txtFind_KeyDown(kEscape);
    EXPECT_FALSE(form.panes.findBarVisible);
    EXPECT_EQ(form.findText, "");
    EXPECT_EQ(form.songview.shownCount(), 4);
    EXPECT_EQ(form.StatusBar1.panelText(1), all);
    EXPECT_EQ(platform.focusMoves, std::vector<Pane>{Pane::songview});
}

// Enter goes to the songs found and chooses the first one when none is chosen; a choice already made stays.
TEST_F(SongFindTest, EnterGoesToTheFirstSongFound) {
    form.itemfind_Click();
    form.txtFind_Change("quartet what");
    platform.focusMoves.clear();
    form.txtFind_KeyDown(kEnter);
    ASSERT_EQ(form.songview.selectedRows().size(), 1u);
    EXPECT_EQ(form.songview.selectedRows()[0]->text, "So What");
    EXPECT_EQ(form.songview.current(), form.songview.selectedRows()[0]);
    EXPECT_EQ(platform.focusMoves, std::vector<Pane>{Pane::songview});

    form.txtFind_Change("quartet");
    form.txtFind_KeyDown(kEnter);
    ASSERT_EQ(form.songview.selectedRows().size(), 1u);
    EXPECT_EQ(form.songview.selectedRows()[0]->text, "So What");

    form.songview.clearSelection();
    form.txtFind_Change("nothing like it");
    form.txtFind_KeyDown(kEnter);
    EXPECT_EQ(form.songview.selectedCount(), 0);
}

// Commands act on the songs shown: Select All and Invert leave hidden songs alone, Copy takes only the
// shown selection, and a Refresh keeps the find.
TEST_F(SongFindTest, CommandsActOnTheSongsShown) {
    form.itemfind_Click();
    form.txtFind_Change("jazz");
    form.menu_AboutToShow("menuedit");
    form.menu_Click("itemselectall");
    EXPECT_EQ(form.songview.selectedCount(), 2);
    form.songview.setCurrent(form.songview.shownAt(0));
    form.menu_AboutToShow("menuedit");
    form.menu_Click("itemcopy");
    EXPECT_EQ(form.clipboard.names, (std::vector<std::string>{"Blue in Green", "So What"}));
    form.menu_AboutToShow("menuedit");
    form.menu_Click("iteminvertselection");
    EXPECT_EQ(form.songview.selectedCount(), 2);
    EXPECT_FALSE(row(form.songview, "Loud")->selected());

    song("Jazz/Solo.mp3");
    form.menu_Click("itemrefresh");
    EXPECT_EQ(shownNames().size(), 3u);
    EXPECT_EQ(form.StatusBar1.panelText(1).rfind("3 of 5 Song(s)", 0), 0u);
}
