/*
 * Computes where text sits in a box from the box's geometry and the text's measured extents alone,
 * without touching cairo.
 */
#include "text_placement.h"

double alignedTextX(double boxX, double boxWidth, double textWidth, int align) {
  const double room = boxWidth - 2 * kTextPadding;
  if (textWidth >= room) {
    // Example: a box 100 wide leaves 96 of room; text 120 wide gives spare -20, so x stays at
    // boxX, while text 98 wide gives spare 2 and x = boxX + 1.
    const double spare = boxWidth - textWidth;
    return boxX + (spare > 0 ? spare / 2 : 0);
  }
  switch (align) {
    case kAlignRight:
      return boxX + boxWidth - kTextPadding - textWidth;
    case kAlignCentre:
      return boxX + (boxWidth - textWidth) / 2;
    default:
      return boxX + kTextPadding;
  }
}

double firstBaselineY(double boxY, double boxHeight, double ascent, double lineHeight,
                      int lineCount, int flags) {
  if (flags & kLabelFlagVerticalCentre) {
    const double block = lineHeight * (lineCount > 0 ? lineCount : 1);
    return boxY + (boxHeight - block) / 2 + ascent;
  }
  return boxY + kTextPadding + ascent;
}
