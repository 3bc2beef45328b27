/*
 * Paints a window's widget tree with cairo. paintChildren walks the children depth first, places
 * each at its rectangle offset by the parent's client origin, and sends it by its kind string to
 * one painter, then recurses into its client area under a clip. A PaintContext carries the focused
 * widget and the text colour passed down from parents, and gathers the combo boxes found open.
 * Those lists are painted later by paintOpenLists, after the whole tree, so they cover the widgets
 * beneath them.
 */
#include "widget_painter.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "bar_fill.h"
#include "cairo_text.h"
#include "eskin.h"
#include "ewidgets.h"
#include "list_layout.h"
#include "osd_palette.h"
#include "screen_layout.h"
#include "text_placement.h"

namespace {
// Where a widget lands on the screen.
struct Box {
  double x;
  double y;
  double width;
  double height;
  // The same rectangle in the form the text helpers take.
  TextBox asText() const { return {x, y, width, height}; }
};

const char* const kChildFont = "eWindow.Childs";
// The combo's text area is narrowed by this width, and paintArrow centres its triangle inside it.
constexpr double kArrowZone = 28.0;  // the combo box's arrow at its right end
// Added to the font's ascent plus descent to give each row of an open list its height.
constexpr double kListRowPadding = 8.0;

// A widget without a font of its own takes the skin's font under this name.
gFont fontOf(const eWidget& widget) {
  return widget.hasFont() ? widget.getFont() : eSkin::getActive()->queryFont(kChildFont);
}

// A colour the skin did not know comes back black and invalid; text keeps the inherited colour
// then rather than vanishing into the dark background.
uint32_t textColorOf(const eWidget& widget, uint32_t inherited) {
  if (widget.hasForegroundColor() && widget.getForegroundColor().valid)
    return widget.getForegroundColor().rgb;
  return inherited;
}

void fillRect(cairo_t* cr, const Box& box, uint32_t rgb) {
  setSourceColor(cr, rgb);
  cairo_rectangle(cr, box.x, box.y, box.width, box.height);
  cairo_fill(cr);
}

void outlineRect(cairo_t* cr, const Box& box, uint32_t rgb, double lineWidth) {
  setSourceColor(cr, rgb);
  cairo_set_line_width(cr, lineWidth);
  // Inset by half the line width so the stroke lies inside the box: with width 2 the path starts 1
  // pixel in and is 2 pixels smaller each way.
  cairo_rectangle(cr, box.x + lineWidth / 2, box.y + lineWidth / 2, box.width - lineWidth,
                  box.height - lineWidth);
  cairo_stroke(cr);
}

void drawText(cairo_t* cr, const eWidget& widget, const std::string& text, const TextBox& area,
              int align, int flags, uint32_t inherited,
              TextOverflow overflow = TextOverflow::clip) {
  // Font and colour go into the cairo state before drawLines, which draws with whatever is set.
  selectFont(cr, fontOf(widget));
  setSourceColor(cr, textColorOf(widget, inherited));
  drawLines(cr, splitLines(text), area, align, flags, overflow);
}

void paintLabel(cairo_t* cr, const eLabel& label, const Box& box, uint32_t inherited) {
  // Labels and check box captions spill past their box; combo boxes and buttons keep the default
  // clip.
  drawText(cr, label, label.getText(), box.asText(), label.getAlign(), label.getFlags(), inherited,
           TextOverflow::spill);
}

void paintCheckbox(cairo_t* cr, const eCheckbox& check, const Box& box, uint32_t inherited) {
  // The mark follows the box height less 8, held between 8 and 22: height 20 gives 12, height 40
  // gives 22, height 10 gives 8.
  const double side = std::clamp(box.height - 8, 8.0, 22.0);
  // The mark sits at the left padding, centred vertically in the box.
  const Box mark{box.x + kTextPadding, box.y + (box.height - side) / 2, side, side};
  fillRect(cr, mark, osdColor(OsdColor::fieldFill));
  outlineRect(cr, mark, osdColor(OsdColor::frame), 1.5);
  if (check.isChecked()) {
    setSourceColor(cr, osdColor(OsdColor::tick));
    // The tick's line width grows with the mark but is never under 2: side 22 gives about 3.1.
    cairo_set_line_width(cr, std::max(2.0, side / 7));
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    // The tick's three points are fractions of the side, so its shape scales with the mark.
    cairo_move_to(cr, mark.x + side * 0.22, mark.y + side * 0.52);
    cairo_line_to(cr, mark.x + side * 0.42, mark.y + side * 0.74);
    cairo_line_to(cr, mark.x + side * 0.80, mark.y + side * 0.26);
    cairo_stroke(cr);
  }
  // The caption begins 5 pixels right of the mark and takes the rest of the box's width.
  const double captionX = mark.x + side + 5;
  const TextBox caption{captionX, box.y, box.x + box.width - captionX, box.height};
  drawText(cr, check, check.getText(), caption, check.getAlign(), check.getFlags(), inherited,
           TextOverflow::spill);
}

// The fill colour is the skin colour named by the bar's "leftColor"; a bar without one, or
// with a name the skin lacks, uses the display's default fill.
uint32_t barFillColor(const eProgress& bar) {
  const eString name = bar.getProperty("leftColor");
  if (!name.empty()) {
    const gColor color = eSkin::getActive()->queryColor(name);
    if (color.valid)
      return color.rgb;
  }
  return osdColor(OsdColor::barFill);
}

void paintProgress(cairo_t* cr, const eProgress& bar, const Box& box) {
  // Three layers: the frame fills the box, the trough lies 1 pixel inside it, and the fill area 1
  // pixel inside the trough, so the fill is 4 pixels narrower and lower than the box.
  fillRect(cr, box, osdColor(OsdColor::frame));
  const Box trough{box.x + 1, box.y + 1, box.width - 2, box.height - 2};
  fillRect(cr, trough, osdColor(OsdColor::barTrough));
  const Box inner{trough.x + 1, trough.y + 1, trough.width - 2, trough.height - 2};
  // A box 4 pixels or less wide or high leaves no fill area, and only the frame and trough show.
  if (inner.width <= 0 || inner.height <= 0)
    return;
  // barFillSpan works on the fill width truncated to whole pixels and returns pixel offsets from
  // its left edge.
  const BarSpan span = barFillSpan(static_cast<int>(inner.width), bar.getStart(), bar.getPerc());
  // An empty span, such as at zero percent, draws no fill.
  if (span.to <= span.from)
    return;
  fillRect(cr,
           {inner.x + span.from, inner.y, static_cast<double>(span.to - span.from), inner.height},
           barFillColor(bar));
}

void paintArrow(cairo_t* cr, const Box& box, uint32_t rgb) {
  // The arrow is a downward triangle 12 pixels wide and 7 high, centred in the arrow zone and
  // vertically in the box.
  const double cx = box.x + box.width - kArrowZone / 2;
  const double cy = box.y + box.height / 2;
  setSourceColor(cr, rgb);
  cairo_move_to(cr, cx - 6, cy - 3);
  cairo_line_to(cr, cx + 6, cy - 3);
  cairo_line_to(cr, cx, cy + 4);
  cairo_close_path(cr);
  cairo_fill(cr);
}

void paintCombo(cairo_t* cr, const eComboBox& combo, const Box& box, uint32_t inherited,
                PaintContext& context) {
  fillRect(cr, box, osdColor(OsdColor::fieldFill));
  outlineRect(cr, box, osdColor(OsdColor::frame), 1);
  const eListBoxEntryText* current = combo.getCurrent();
  // The current entry's text is shown when there is one; otherwise the combo's own text.
  const std::string text = current ? current->getText() : combo.getText();
  // The text starts 2 pixels in and stops short of the arrow zone, so it never runs under the
  // arrow.
  const TextBox area{box.x + 2, box.y, box.width - kArrowZone - 2, box.height};
  drawText(cr, combo, text, area, kAlignLeft, kLabelFlagVerticalCentre, inherited);
  // The arrow takes the colour the combo's text would have.
  paintArrow(cr, box, textColorOf(combo, inherited));
  if (combo.isOpen())
    context.openCombos.push_back({&combo, box.x, box.y, box.width, box.height});
}

void paintButton(cairo_t* cr, const eButton& button, const Box& box, uint32_t inherited) {
  fillRect(cr, box, osdColor(OsdColor::fieldFill));
  outlineRect(cr, box, osdColor(OsdColor::frame), 1);
  drawText(cr, button, button.getText(), box.asText(), kAlignCentre, kLabelFlagVerticalCentre,
           inherited);
}

void paintOne(cairo_t* cr, const eWidget& widget, const Box& box, PaintContext& context) {
  const uint32_t inherited = context.inheritedText;
  // Each kind string must match the widget's real class, since the casts below rely on it; unknown
  // kinds paint nothing.
  const char* kind = widget.kind();
  if (std::strcmp(kind, "progress") == 0) {
    paintProgress(cr, static_cast<const eProgress&>(widget), box);
  } else if (std::strcmp(kind, "checkbox") == 0) {
    paintCheckbox(cr, static_cast<const eCheckbox&>(widget), box, inherited);
  } else if (std::strcmp(kind, "combobox") == 0) {
    paintCombo(cr, static_cast<const eComboBox&>(widget), box, inherited, context);
  } else if (std::strcmp(kind, "button") == 0) {
    paintButton(cr, static_cast<const eButton&>(widget), box, inherited);
  } else if (std::strcmp(kind, "label") == 0) {
    paintLabel(cr, static_cast<const eLabel&>(widget), box, inherited);
  }
  // Plain widgets and nested windows draw nothing of their own; their children still show.
}
}  // namespace

void paintChildren(cairo_t* cr, const eWidget* parent, double originX, double originY,
                   PaintContext& context) {
  for (const eWidget* child : parent->getChildren()) {
    if (!child->isVisible())
      continue;
    const eRect rect = child->getRect();
    // A widget with no width or height is skipped together with all its children.
    if (rect.width() <= 0 || rect.height() <= 0)
      continue;
    const Box box{originX + rect.left(), originY + rect.top(), static_cast<double>(rect.width()),
                  static_cast<double>(rect.height())};
    paintOne(cr, *child, box, context);
    // Only widgets with children open a clip and a nested context.
    if (!child->getChildren().empty()) {
      // A widget's children show only inside its client area.
      const eRect client = child->getClientRect();
      // Children inherit this widget's text colour when it has a valid one, otherwise the colour
      // passed to it, and collect open combos in a fresh list.
      PaintContext inner{context.focus, textColorOf(*child, context.inheritedText), {}};
      // save and restore keep the clip to this child's client area from reaching its siblings.
      cairo_save(cr);
      cairo_rectangle(cr, box.x + client.left(), box.y + client.top(), client.width(),
                      client.height());
      cairo_clip(cr);
      paintChildren(cr, child, box.x + client.left(), box.y + client.top(), inner);
      cairo_restore(cr);
      // Open combos found deeper in the tree are handed up, so the caller's context ends up
      // holding all of them.
      context.openCombos.insert(context.openCombos.end(), inner.openCombos.begin(),
                                inner.openCombos.end());
    }
    // The focus outline is drawn after the children, so it lies on top of them.
    if (child == context.focus)
      outlineRect(cr, box, osdColor(OsdColor::focus), 2);
  }
}

void paintOpenLists(cairo_t* cr, const PaintContext& context) {
  for (const OpenCombo& open : context.openCombos) {
    const eComboBox& combo = *open.box;
    // A combo with no entries gets no list.
    const int count = combo.getCount();
    if (count == 0)
      continue;
    // At most kOpenListRows rows show; longer lists show a window of entries.
    const int rows = std::min(count, kOpenListRows);
    selectFont(cr, fontOf(combo));
    cairo_font_extents_t font;
    cairo_font_extents(cr, &font);
    // Example: ascent 14 and descent 4 give rows 26 high; the list adds 2 for its 1-pixel border
    // top and bottom.
    const double rowHeight = font.ascent + font.descent + kListRowPadding;
    const double listHeight = rows * rowHeight + 2;
    // openListTop works in whole pixels on the box's top and bottom edges, the list height rounded
    // to nearest and the screen height.
    const double top = openListTop(static_cast<int>(open.y), static_cast<int>(open.y + open.height),
                                   static_cast<int>(listHeight + 0.5), kScreenHeight);
    const Box list{open.x, top, open.width, listHeight};
    fillRect(cr, list, osdColor(OsdColor::fieldFill));
    outlineRect(cr, list, osdColor(OsdColor::focus), 1);
    // firstShownEntry chooses the first entry of the shown window from the count, the rows and the
    // highlighted entry.
    const int first = firstShownEntry(count, rows, combo.highlighted());
    const uint32_t text = textColorOf(combo, context.inheritedText);
    for (int row = 0; row < rows; ++row) {
      const int index = first + row;
      // Rows start 1 pixel inside the list's border, one row height apart.
      const Box line{list.x + 1, list.y + 1 + row * rowHeight, list.width - 2, rowHeight};
      if (index == combo.highlighted())
        fillRect(cr, line, osdColor(OsdColor::listHighlight));
      selectFont(cr, fontOf(combo));
      // The colour is set again on each row because the highlight fill changed the cairo source.
      setSourceColor(cr, text);
      drawLines(cr, {combo.getEntries()[static_cast<size_t>(index)]->getText()},
                {line.x + 2, line.y, line.width - 4, line.height}, kAlignLeft,
                kLabelFlagVerticalCentre);
    }
  }
}
