/*
 * Sorts the song lists by a clicked column: a second click on the sorted column turns the order
 * round, another column starts ascending. Clicks count columns from 1, sort keys from 0.
 */
#include "Form1.h"

namespace tunedeck {

void Form1::sortColumns(ListView& list, int index) {
    const int column = list.sortKey();
    // Read before sorting is switched off, because only a list that was sorted turns its order
    // round.
    const bool wasSorted = list.sorted();
    list.setSorted(false);
    if (wasSorted && column == index) {
        list.setSortOrder(list.sortOrder() == 0 ? 1 : 0);
    } else {
        list.setSortOrder(0);
        list.setSortKey(index);
    }
    list.setSorted(true);
}

void Form1::songview_ColumnClick(int position) {
    sortColumns(songview, position - 1);
}

void Form1::songview2_ColumnClick(int position) {
    sortColumns(songview2, position - 1);
}

void Form1::itemsort_Click(int index) {
    if (focusControl == Pane::songview2)
        songview2_ColumnClick(index + 1);
    else if (focusControl == Pane::songview)
        // songview has no "#" column: its columns sit one place to the left.
        songview_ColumnClick(index >= 1 ? index : 1);
}

void Form1::itemsort2_Click(int index) {
    itemsort_Click(index);
}

} // namespace tunedeck
