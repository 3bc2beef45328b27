// The renderer's arithmetic: where a bar's fill, a line of text, a window and an open list go.

#include <gtest/gtest.h>

#include "bar_fill.h"
#include "label_room.h"
#include "list_layout.h"
#include "screen_layout.h"
#include "text_placement.h"

namespace {
// Cases are width, start, percentage and the expected span. The values fit edges rounded to the
// nearest pixel: 476 at 49% and 51% gives 233.24 and 242.76, expected 233 and 243. Percentages are
// clamped to 0..100. A negative start is taken as 0, so 20% of 476 = 95.2 is expected as 95. A
// width of 0 or less gives an empty span.
TEST(BarFillSpan, ClampsPercentagesAndEndsAtTheBar) {
  struct Case {
    int width, start, perc, from, to;
  };
  const Case cases[] = {
      {476, 0, 0, 0, 0},      {476, 0, 50, 0, 238},    {476, 0, 100, 0, 476},
      {476, 0, 101, 0, 476},  {476, 0, -5, 0, 0},      {476, 49, 2, 233, 243},
      {476, 99, 2, 471, 476}, {476, 120, 2, 476, 476}, {476, -10, 20, 0, 95},
      {101, 0, 50, 0, 51},    {0, 0, 50, 0, 0},        {-3, 0, 50, 0, 0},
  };
  for (const Case& c : cases) {
    const BarSpan span = barFillSpan(c.width, c.start, c.perc);
    EXPECT_EQ(span.from, c.from) << c.width << " " << c.start << " " << c.perc;
    EXPECT_EQ(span.to, c.to) << c.width << " " << c.start << " " << c.perc;
  }
}

// The cases fit an inset of 2 that never exceeds half the spare room: left 12, right 10+100-40-2 =
// 68, centre 10+60/2 = 40, and text 98 wide gets an inset of 1. Text at least as wide as the box
// starts at its left edge, 10, whatever the alignment, and an unknown alignment acts as left.
TEST(AlignedTextX, PlacesTextByAlignmentAndKeepsWideTextReadable) {
  struct Case {
    double boxX, boxWidth, textWidth;
    int align;
    double x;
  };
  const Case cases[] = {
      {10, 100, 40, kAlignLeft, 12},    {10, 100, 40, kAlignRight, 68},
      {10, 100, 40, kAlignCentre, 40},  {10, 100, 40, 7, 12},
      {10, 100, 95, kAlignRight, 13},   {10, 100, 96, kAlignRight, 12},
      {10, 100, 98, kAlignLeft, 11},    {10, 100, 100, kAlignLeft, 10},
      {10, 100, 150, kAlignCentre, 10}, {10, 100, 150, kAlignRight, 10},
  };
  for (const Case& c : cases)
    EXPECT_DOUBLE_EQ(alignedTextX(c.boxX, c.boxWidth, c.textWidth, c.align), c.x)
        << "align " << c.align << " text " << c.textWidth;
}

// Without bit 64 the baseline is top + 2 + ascent = 20. With it the lines are centred: (30-24)/2 +
// 18 = 21, and two lines in 80 give 16 + 18 = 34. Zero lines are placed as one, and flags 1 keeps
// the top placement.
TEST(FirstBaselineY, CentresWithFlag64AndStartsAtTheTopOtherwise) {
  struct Case {
    double boxY, boxHeight, ascent, lineHeight;
    int lines, flags;
    double baseline;
  };
  const Case cases[] = {
      {0, 30, 18, 24, 1, 0, 20},  {0, 30, 18, 24, 1, 64, 21}, {100, 40, 18, 24, 1, 64, 126},
      {0, 80, 18, 24, 2, 64, 34}, {0, 30, 18, 24, 0, 64, 21}, {0, 30, 18, 24, 1, 1, 20},
  };
  for (const Case& c : cases)
    EXPECT_DOUBLE_EQ(firstBaselineY(c.boxY, c.boxHeight, c.ascent, c.lineHeight, c.lines, c.flags),
                     c.baseline)
        << "lines " << c.lines << " flags " << c.flags;
}

// On failure the point must stay untouched, which the -99 sentinel checks; a negative part is
// valid.
TEST(ParseClientPosition, AcceptsOnlyXColonY) {
  struct Case {
    const char* text;
    bool ok;
    int x, y;
  };
  const Case cases[] = {
      {"120:120", true, 120, 120}, {"0:5", true, 0, 5},    {"-4:7", true, -4, 7},
      {"", false, 0, 0},           {"120", false, 0, 0},   {"120:", false, 0, 0},
      {"a:b", false, 0, 0},        {"1:2:3", false, 0, 0}, {"12:34px", false, 0, 0},
  };
  for (const Case& c : cases) {
    ePoint p(-99, -99);
    EXPECT_EQ(parseClientPosition(c.text, &p), c.ok) << c.text;
    if (c.ok) {
      EXPECT_EQ(p, ePoint(c.x, c.y)) << c.text;
    } else {
      EXPECT_EQ(p, ePoint(-99, -99)) << c.text;
    }
  }
}

// A valid cposition is the client's top-left; an empty or bad one falls back to the window
// position plus the frame. The frame is then pulled onto the screen: 600:500 moves until it meets
// the right and bottom edges, and a client larger than the screen pins to the top-left.
TEST(PlaceClientArea, UsesCpositionThenWindowPositionAndStaysOnScreen) {
  const int top = kFrameBorder + kTitleBarHeight;
  struct Case {
    ePoint position;
    const char* cposition;
    eSize size;
    ePoint client;
  };
  const Case cases[] = {
      {{0, 0}, "120:120", {500, 380}, {120, 120}},
      {{0, 0}, "", {500, 380}, {kFrameBorder, top}},
      {{50, 60}, "", {200, 100}, {50 + kFrameBorder, 60 + top}},
      {{0, 0}, "bad", {200, 100}, {kFrameBorder, top}},
      {{0, 0},
       "600:500",
       {500, 380},
       {kScreenWidth - kFrameBorder - 500, kScreenHeight - kFrameBorder - 380}},
      {{0, 0}, "-50:0", {100, 100}, {kFrameBorder, top}},
      {{0, 0}, "100:100", {900, 700}, {kFrameBorder, top}},
  };
  for (const Case& c : cases) {
    const eRect r = placeClientArea(c.position, c.cposition, c.size);
    EXPECT_EQ(r.topLeft(), c.client) << c.cposition << " " << c.position.x;
    EXPECT_EQ(r.size(), c.size);
  }
}

// Horizontally the box lands at 120 + (500-440)/2 = 150; vertically the whole frame, title bar
// included, is centred, not the client area alone.
TEST(CentreClientArea, CentresTheFramedBoxOverAnother) {
  const eRect window(ePoint(120, 120), eSize(500, 380));
  const eRect box = centreClientArea(window, eSize(440, 100));
  EXPECT_EQ(box.left(), 150);
  // The frame (title bar included) is centred: equal room above and below it.
  const int frameTop = box.top() - kTitleBarHeight - kFrameBorder;
  const int frameBottom = box.bottom() + kFrameBorder;
  EXPECT_EQ(frameTop - window.top(), window.bottom() - frameBottom);
}

// With 10 entries and 5 rows, highlight 5 needs first 1 and highlight 9 needs 5. A highlight past
// the end holds at 10-5 = 5, and zero rows or zero entries give 0.
TEST(FirstShownEntry, ScrollsToKeepTheHighlightVisible) {
  struct Case {
    int count, rows, highlighted, first;
  };
  const Case cases[] = {
      {3, 5, 2, 0},  {10, 5, 0, 0},  {10, 5, 4, 0}, {10, 5, 5, 1},
      {10, 5, 9, 5}, {10, 5, 20, 5}, {10, 0, 3, 0}, {0, 5, 0, 0},
  };
  for (const Case& c : cases)
    EXPECT_EQ(firstShownEntry(c.count, c.rows, c.highlighted), c.first)
        << c.count << " " << c.rows << " " << c.highlighted;
}

// The list goes below when boxBottom + height stays within the screen, and 426+150 = 576 still
// counts. Otherwise it goes above at boxTop - height, 450-150 = 300. When neither fits it goes
// below and is cut.
TEST(OpenListTop, OpensBelowThenAboveThenBelowCut) {
  struct Case {
    int boxTop, boxBottom, listHeight, screenHeight, top;
  };
  const Case cases[] = {
      {100, 135, 150, 576, 135},  // room below
      {450, 485, 150, 576, 300},  // no room below: above
      {426, 576, 91, 576, 335},   // exactly fills above
      {50, 500, 100, 576, 500},   // room nowhere: below, cut
      {400, 426, 150, 576, 426},  // exactly fills below
  };
  for (const Case& c : cases)
    EXPECT_EQ(openListTop(c.boxTop, c.boxBottom, c.listHeight, c.screenHeight), c.top)
        << c.boxTop << " " << c.listHeight;
}
// place returns the first candidate inside the picture that overlaps nothing taken, or else the
// first candidate. below overlaps the centre label and outside crosses the picture's edge.
TEST(LabelRoom, ALabelTakesTheFirstFreePlaceInsideAndKeepsItFromTheNext) {
  const Area picture{0, 0, 100, 100};
  const Area centre{50, 50, 30, 10};
  const Area below{60, 55, 40, 10};
  const Area above{60, 35, 40, 10};
  const Area lower{60, 70, 40, 10};
  const Area outside{70, 95, 40, 10};
  struct Case {
    const char* what;
    std::vector<Area> places;
    Area expected;
  };
  const Case cases[] = {
      {"its first place is free", {above, below}, above},
      {"the first covers the centre label", {below, above, lower}, above},
      {"the first reaches out of the picture", {outside, lower}, lower},
      {"no place is free: the first", {below, outside}, below},
  };
  for (const Case& c : cases) {
    LabelRoom room(picture);
    room.take(centre);
    const Area got = room.place(c.places);
    EXPECT_EQ(got.x, c.expected.x) << c.what;
    EXPECT_EQ(got.y, c.expected.y) << c.what;
  }

  // Two labels that would both stand above: the second goes to its next place.
  LabelRoom room(picture);
  room.take(centre);
  EXPECT_EQ(room.place({above, lower}).y, above.y);
  EXPECT_EQ(room.place({above, lower}).y, lower.y);
}
}  // namespace
