#include "models/ListView.h"
#include "util/Duration.h"

#include <gtest/gtest.h>

#include <map>
#include <random>

using namespace tunedeck;

namespace {

ListView makeList() {
    return ListView({{"Name", 100, Align::Left, SortKind::Text},
                     {"#", 100, Align::Left, SortKind::Number},
                     {"Length", 100, Align::Left, SortKind::Duration}});
}

SongRow* addRow(ListView& list, const std::string& name, const std::string& order,
                const std::string& length) {
    SongRow* row = list.add(name);
    row->setSubItem(1, order);
    row->setSubItem(2, length);
    list.rowChanged(row);
    return row;
}

std::vector<std::string> names(const ListView& list) {
    std::vector<std::string> out;
    for (SongRow* row : list.rows())
        out.push_back(row->text);
    return out;
}

} // namespace

// A key another row carries is refused and the row keeps its old key.
TEST(ListView, RefusesDuplicateKeys) {
    ListView list = makeList();
    SongRow* a = list.add("a");
    SongRow* b = list.add("b");
    list.setKey(a, "Key0");
    list.setKey(b, "Key1");
    EXPECT_THROW(list.setKey(b, "Key0"), DuplicateKeyError);
    EXPECT_EQ(b->key(), "Key1");
    EXPECT_EQ(list.find("Key0"), a);
    list.setKey(a, "Key5");
    EXPECT_EQ(list.find("Key0"), nullptr);
    EXPECT_EQ(list.find("Key5"), a);
}

// Numeric columns order by value, text columns by collation, and a second direction reverses.
TEST(ListView, ArrangesByColumnKind) {
    ListView list = makeList();
    addRow(list, "beta", "010", "10:05");
    addRow(list, "Alpha", "1000", "9:30");
    addRow(list, "gamma", "002", "1:02:03");
    list.setSortKey(2);
    list.setSorted(true);
    EXPECT_EQ(names(list), (std::vector<std::string>{"Alpha", "beta", "gamma"}));
    list.setSortKey(1);
    EXPECT_EQ(names(list), (std::vector<std::string>{"gamma", "beta", "Alpha"}));
    list.setSortKey(0);
    list.setSortOrder(1);
    EXPECT_EQ(names(list), (std::vector<std::string>{"gamma", "beta", "Alpha"}));
    EXPECT_EQ(list.at(0)->position(), 0);
}

// While sorting is on, a row whose texts change moves to its place; positions follow.
TEST(ListView, SortedRowsTakeTheirPlace) {
    ListView list = makeList();
    list.setSortKey(1);
    list.setSorted(true);
    addRow(list, "c", "003", "");
    addRow(list, "a", "001", "");
    addRow(list, "b", "002", "");
    EXPECT_EQ(names(list), (std::vector<std::string>{"a", "b", "c"}));
    SongRow* a = list.at(0);
    a->setSubItem(1, "004");
    list.rowChanged(a);
    EXPECT_EQ(names(list), (std::vector<std::string>{"b", "c", "a"}));
    EXPECT_EQ(a->position(), 2);
}

// Selection counts follow removals, inversion and clearing.
TEST(ListView, SelectionFollowsChanges) {
    ListView list = makeList();
    for (const char* n : {"a", "b", "c", "d"})
        list.add(n);
    list.setSelected(list.at(1), true);
    list.setSelected(list.at(3), true);
    list.setCurrent(list.at(1));
    list.removeIf([](const SongRow& r) { return r.text == "b"; });
    EXPECT_EQ(list.selectedCount(), 1);
    EXPECT_EQ(list.current(), nullptr);
    list.invertSelection();
    EXPECT_EQ(list.selectedCount(), 2);
    EXPECT_EQ(names(list), (std::vector<std::string>{"a", "c", "d"}));
    EXPECT_FALSE(list.at(2)->selected());
    list.remove(list.at(0));
    EXPECT_EQ(list.selectedCount(), 1);
    EXPECT_EQ(list.at(0)->position(), 0);
}

namespace {

ListView makeSongList() {
    return ListView({{"Name", 100, Align::Left, SortKind::Text},
                     {"Artist", 100, Align::Left, SortKind::Text},
                     {"Album", 100, Align::Left, SortKind::Text},
                     {"Length", 100, Align::Left, SortKind::Duration},
                     {"Category", 100, Align::Left, SortKind::Text},
                     {"Size", 100, Align::Right, SortKind::Number}});
}

} // namespace

// Every form of key reads back as given and finds its row: a playlist position, a library row's file (with
// and without a folder), and any other text, including ones that look almost like the first two.
TEST(ListView, KeysOfEveryFormReadBack) {
    struct Case {
        const char* tag;
        const char* name;
        std::string key;
    };
    const Case cases[] = {
        {"", "a", "Key0"},
        {"", "b", "Key2147483647"},
        {"/Jazz", "c", "/music/Jazz/c.mp3"},
        {"", "d", "/music/d.mp3"},
        {"/Jazz", "e", "/elsewhere/Jazz/e.mp3"},
        {"/Jazz", "f", "/music/Rock/f.mp3"},
        {"/Jazz", "g", "/music/Jazz/g.mp3x"},
        {"", "h", "Key07"},
        {"", "i", "Key-1"},
        {"", "j", "Key2147483648"},
        {"", "k", "Key"},
        {"", "l", "free text"},
    };
    ListView list = makeList();
    for (const Case& c : cases) {
        SongRow* row = list.add(c.name);
        row->tag = c.tag;
        list.setKey(row, c.key);
    }
    for (const Case& c : cases) {
        const SongRow* row = list.find(c.key);
        ASSERT_NE(row, nullptr) << c.key;
        EXPECT_EQ(row->text, c.name);
        EXPECT_EQ(row->key(), c.key);
    }
    EXPECT_EQ(list.find("Key00"), nullptr);
    EXPECT_EQ(list.find("/music/Jazz/C.mp3"), nullptr);
    EXPECT_EQ(list.find("Key0")->keyNumber(), 0);
    EXPECT_EQ(list.find("Key07")->keyNumber(), -1);
}

// A library row renamed and keyed by its new file is found by the new path only; a duplicate is refused
// whatever form either key takes.
TEST(ListView, RenamedRowMovesInTheIndex) {
    ListView list = makeList();
    SongRow* a = list.add("a");
    a->tag = "/Jazz";
    list.setKey(a, "/music/Jazz/a.mp3");
    SongRow* b = list.add("b");
    b->tag = "/Jazz";
    list.setKey(b, "/music/Jazz/b.mp3");
    a->text = "z";
    list.setKey(a, "/music/Jazz/z.mp3");
    EXPECT_EQ(list.find("/music/Jazz/z.mp3"), a);
    EXPECT_EQ(list.find("/music/Jazz/a.mp3"), nullptr);
    EXPECT_THROW(list.setKey(b, "/music/Jazz/z.mp3"), DuplicateKeyError);
    EXPECT_EQ(b->key(), "/music/Jazz/b.mp3");
    list.setKeyNumber(b, 3);
    EXPECT_THROW(list.setKey(a, "Key3"), DuplicateKeyError);
    EXPECT_EQ(list.find("Key3"), b);
    EXPECT_EQ(b->key(), "Key3");
}

// The key index agrees with a plain map through many keys set, changed, removed and cleared in any order.
TEST(ListView, KeyIndexAgreesWithAMap) {
    ListView list = makeList();
    std::map<std::string, const SongRow*> model;
    std::mt19937 gen(11);
    std::vector<SongRow*> rows;
    for (int step = 0; step < 20000; ++step) {
        const unsigned pick = gen() % 10;
        if (pick < 4 || rows.empty()) {
            SongRow* row = list.add("r" + std::to_string(step));
            row->tag = "/F" + std::to_string(gen() % 5);
            rows.push_back(row);
        } else if (pick < 8) {
            SongRow* row = rows[gen() % rows.size()];
            // The last form is the same path as the second, given as the row's parts.
            const unsigned form = gen() % 4;
            const std::string key = form == 0   ? "Key" + std::to_string(gen() % 3000)
                                    : form == 2 ? "k" + std::to_string(gen() % 3000)
                                                : "/m" + std::string(row->tag) + "/" + row->text + ".mp3";
            const auto set = [&] { form == 3 ? list.setPathKey(row, "/m") : list.setKey(row, key); };
            const std::string old = row->key();
            const bool taken = model.count(key) != 0 && model[key] != row;
            if (taken) {
                EXPECT_THROW(set(), DuplicateKeyError);
                EXPECT_EQ(row->key(), old);
            } else {
                set();
                EXPECT_EQ(row->key(), key);
                model.erase(old);
                model[key] = row;
            }
        } else {
            const std::size_t i = gen() % rows.size();
            model.erase(rows[i]->key());
            list.remove(rows[i]);
            rows.erase(rows.begin() + static_cast<std::ptrdiff_t>(i));
        }
        if (step % 5000 == 4999) {
            for (const auto& [key, row] : model)
                ASSERT_EQ(list.find(key), row) << key;
        }
    }
    for (int n = 0; n < 3000; ++n) {
        const std::string key = "Key" + std::to_string(n);
        EXPECT_EQ(list.find(key), model.count(key) ? model[key] : nullptr) << key;
    }
}

// A song's columns, kept as numbers and shared names, show and sort exactly as the same texts given as
// plain texts: lengths that round alike, sizes under half a kilobyte, names shared and repeated.
TEST(ListView, SongColumnsShowAndSortAsTheirTexts) {
    std::mt19937 gen(5);
    const char* names[] = {"beta", "Alpha", "(unknown)", "", "alpha", "Gamma ray"};
    const long long sizes[] = {0, 511, 512, 1024, 4000000, 4000001, 3999999, 123456789, 40000000000LL};
    ListView songs = makeSongList();
    ListView texts = makeSongList();
    for (int i = 0; i < 400; ++i) {
        SongColumns c;
        c.artist = names[gen() % 6];
        c.album = names[gen() % 6];
        c.category = names[gen() % 6];
        c.size = sizes[gen() % 9] + static_cast<long long>(gen() % 3);
        c.bitRate = (gen() % 2) != 0 ? 112 : 128;
        c.thousandsSeparator = (gen() % 2) != 0 ? "," : "\xE2\x80\xAF";
        const std::string name = names[gen() % 6];
        SongRow* song = songs.add(name);
        song->setSong(c);
        SongRow* plain = texts.add(name);
        for (int k = 1; k <= SongRow::kMaxSubItems; ++k)
            plain->setSubItem(k, song->subItem(k));
        texts.setKey(plain, "Key" + std::to_string(i));
        songs.setKey(song, "Key" + std::to_string(i));
    }
    EXPECT_EQ(songs.at(0)->subItem(6), "");
    std::string scratch;
    for (const SongRow* row : songs.rows())
        for (int column = 0; column <= SongRow::kMaxSubItems; ++column)
            EXPECT_EQ(row->columnView(column, scratch), row->columnText(column)) << column;
    for (int column = 0; column < 6; ++column)
        for (int order = 0; order < 2; ++order) {
            for (ListView* list : {&songs, &texts}) {
                list->setSorted(false);
                list->setSortKey(column);
                list->setSortOrder(order);
                list->setSorted(true);
            }
            for (int p = 0; p < songs.count(); ++p) {
                ASSERT_EQ(songs.at(p)->key(), texts.at(p)->key()) << column << " " << order << " " << p;
                EXPECT_EQ(songs.at(p)->columnText(column), texts.at(p)->columnText(column));
            }
        }
}

// A song's length from its frames shows and sorts as given, whatever its size says at the bit rate,
// rounded from its hundredths as found; a length or size past what the row packs falls back to the size
// at the bit rate, with the size kept whole.
TEST(ListView, SongLengthFromFramesShowsAndSorts) {
    struct Case {
        long long size;
        long long hundredths; // below 0: none from the frames
        const char* length;
        const char* sizeText;
    };
    const Case cases[] = {
        {4000000, 25049, "4:10", "3,906KB"},
        {4000000, 25051, "4:11", "3,906KB"},
        {4000000, -1, "4:46", "3,906KB"},
        {4000000, 0, "0:00", "3,906KB"},
        {100000, 372500, "1:02:05", "98KB"},
        {(1LL << 38) - 1, 6100, "1:01", "268,435,456KB"},
        // 256 GiB and more: the size stays exact and the length is reckoned from it.
        {(1LL << 38) + 1000, 6100, "5453:55:36", "268,435,457KB"},
        {1000, (1LL << 25) - 1, "93:12:24", "1KB"},
        {1000, 1LL << 25, "0:00", "1KB"},
    };
    ListView songs = makeSongList();
    int n = 0;
    for (const Case& c : cases) {
        SongColumns columns;
        columns.size = c.size;
        columns.bitRate = 112;
        columns.hundredths = c.hundredths;
        columns.thousandsSeparator = ",";
        SongRow* row = songs.add("s" + std::to_string(n++));
        row->setSong(columns);
        EXPECT_EQ(row->subItem(3), c.length) << row->text;
        EXPECT_EQ(row->subItem(5), c.sizeText) << row->text;
        EXPECT_EQ(row->secondsShown(3), durationSeconds(c.length)) << row->text;
    }
    // By Length: the shorter song first, though its file is the bigger.
    ListView two = makeSongList();
    const long long sizes[] = {9000000, 1000000, 5000000};
    const long long hundredths[] = {3000, 20000, 10000};
    for (int i = 0; i < 3; ++i) {
        SongColumns columns;
        columns.size = sizes[i];
        columns.bitRate = 112;
        columns.hundredths = hundredths[i];
        two.add(std::string(1, static_cast<char>('a' + i)))->setSong(columns);
    }
    two.setSortKey(3);
    two.setSortOrder(0);
    two.setSorted(true);
    EXPECT_EQ(names(two), (std::vector<std::string>{"a", "c", "b"}));
    two.setSortKey(5);
    EXPECT_EQ(names(two), (std::vector<std::string>{"b", "c", "a"}));
}

// The key index finds every row through any mix of removals, key changes and growth: rows that share a run
// of the table stay reachable when one before them goes.
TEST(ListView, FindsEveryKeyThroughRemovalsAndRenames) {
    ListView list = makeList();
    std::vector<SongRow*> rows;
    for (int i = 0; i < 3000; ++i) {
        rows.push_back(list.add("r"));
        list.setKey(rows.back(), "/music/song" + std::to_string(i) + ".mp3");
    }
    // Every third row goes, every fifth left takes a new key.
    std::vector<std::pair<std::string, SongRow*>> expected;
    for (int i = 0; i < 3000; ++i) {
        SongRow* row = rows[static_cast<std::size_t>(i)];
        if (i % 3 == 0) {
            list.remove(row);
        } else if (i % 5 == 0) {
            list.setKey(row, "renamed" + std::to_string(i));
            expected.emplace_back("renamed" + std::to_string(i), row);
        } else {
            expected.emplace_back("/music/song" + std::to_string(i) + ".mp3", row);
        }
    }
    for (const auto& [key, row] : expected)
        ASSERT_EQ(list.find(key), row) << key;
    for (int i = 0; i < 3000; i += 3)
        EXPECT_EQ(list.find("/music/song" + std::to_string(i) + ".mp3"), nullptr);
    EXPECT_EQ(list.find("/music/song5.mp3"), nullptr);
    list.clear();
    EXPECT_EQ(list.find(expected.front().first), nullptr);
}

// A path key given as its parts is found by the whole path however the bytes fall among the parts, and a
// fresh fill's keys, taken into the index at its end, are found as if each had been checked in.
TEST(ListView, PathKeysFromPartsAreFoundByTheWholePath) {
    ListView list = makeList();
    std::vector<std::pair<std::string, SongRow*>> made;
    {
        const ListView::FreshKeys fresh(list);
        for (int i = 0; i < 2500; ++i) {
            const std::string root = std::string("/music").substr(0, static_cast<std::size_t>(i % 7));
            SongRow* row = list.add(std::string(static_cast<std::size_t>(i % 23), 'n') + std::to_string(i));
            row->tag = std::string(static_cast<std::size_t>(i % 11), 'f') + "/F" + std::to_string(i / 100);
            row->ending = i % 2 ? ".MP3" : ".mp3";
            list.setPathKey(row, root);
            made.emplace_back(root + row->tag.str() + "/" + row->text + row->ending, row);
            // A lookup halfway takes in what the fill has made so far.
            if (i == 1200) {
                ASSERT_EQ(list.find(made.front().first), made.front().second);
            }
        }
    }
    for (const auto& [key, row] : made) {
        ASSERT_EQ(list.find(key), row) << key;
        EXPECT_EQ(row->key(), key);
    }
    // The list holds rows now: a second fill checks its keys.
    SongRow* again = list.add(made[7].second->text);
    again->tag = made[7].second->tag;
    again->ending = made[7].second->ending;
    const ListView::FreshKeys fresh(list);
    EXPECT_THROW(list.setPathKey(again, ""), DuplicateKeyError);
    EXPECT_EQ(again->key(), "");
}
