/*
 * Places labels greedily in call order: each choice is checked against the bounds and every box
 * taken before it.
 */
#include "label_room.h"

bool LabelRoom::free(const Area& box) const {
  if (!bounds.contains(box))
    return false;
  for (const Area& other : taken) {
    if (other.overlaps(box))
      return false;
  }
  return true;
}

Area LabelRoom::place(const std::vector<Area>& places) {
  Area chosen = places.front();
  for (const Area& box : places) {
    if (free(box)) {
      chosen = box;
      break;
    }
  }
  taken.push_back(chosen);
  return chosen;
}
