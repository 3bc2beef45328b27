/*
 * Chooses which entries of an open list are shown, and whether the list opens below or above its
 * box.
 */
#include "list_layout.h"

#include <algorithm>

int firstShownEntry(int count, int rows, int highlighted) {
  if (rows <= 0 || count <= rows || highlighted < rows)
    return 0;
  // For example, count 8, rows 5, highlighted 6 gives min(2, 3) = 2, so entries 2 to 6 show, with
  // the highlight last.
  return std::min(highlighted - rows + 1, count - rows);
}

int openListTop(int boxTop, int boxBottom, int listHeight, int screenHeight) {
  if (boxBottom + listHeight <= screenHeight)
    return boxBottom;
  if (boxTop - listHeight >= 0)
    return boxTop - listHeight;
  return boxBottom;
}
