#pragma once
// Labels of a picture that must not cover each other: each label says where it would like to
// stand, best place first, and takes the first of those places that lies inside the picture
// and is still free. The pointing view's satellite names use it, where a satellite pinned to
// the field's edge can otherwise write its name across the one in the centre.

#include <vector>

#include "area.h"

class LabelRoom {
 public:
  explicit LabelRoom(const Area& picture) : bounds(picture) {}

  // Marks `box` as taken, e.g. by a label that stays where it is.
  void take(const Area& box) { taken.push_back(box); }

  // The first of `places` that is inside the bounds and overlaps nothing taken; when none is,
  // the first place. The place chosen is taken from then on. `places` must not be empty.
  Area place(const std::vector<Area>& places);

 private:
  bool free(const Area& box) const;

  Area bounds;
  std::vector<Area> taken;
};
