/*
 * Paints the receiver's on-screen display with cairo in three layers: a gradient background, then
 * the visible window, then each visible overlay centred over that window's client area. A window
 * is drawn as its frame and title bar, then its children clipped to the client area, then its open
 * lists. Message boxes are laid out here from their text, and any other overlay is painted as a
 * window. ScreenCanvas keeps one ARGB32 surface and paints over it each time. imageFromSurface
 * copies an image surface into an Image, and renderScreen runs both once on a fresh canvas.
 */
#include "screen_renderer.h"

#include <cairo.h>

#include <algorithm>
#include <cstddef>
#include <cstring>

#include "cairo_text.h"
#include "eskin.h"
#include "ewindow.h"
#include "osd_palette.h"
#include "screen_layout.h"
#include "surface_image.h"
#include "text_placement.h"
#include "widget_painter.h"

namespace {
const char* const kTitleFont = "eWindow.TitleBar";
const char* const kChildFont = "eWindow.Childs";
constexpr int kMessageBoxMinWidth = 440;
constexpr double kMessagePadding = 12;
constexpr double kHintHeight = 32;

void fill(cairo_t* cr, double x, double y, double w, double h, uint32_t rgb) {
  setSourceColor(cr, rgb);
  cairo_rectangle(cr, x, y, w, h);
  cairo_fill(cr);
}

void paintScreenBackground(cairo_t* cr) {
  const uint32_t base = osdColor(OsdColor::screen);
  // The gradient runs down the full screen height, from the palette's screen colour at the top to
  // a fixed colour at the bottom.
  cairo_pattern_t* gradient = cairo_pattern_create_linear(0, 0, 0, kScreenHeight);
  cairo_pattern_add_color_stop_rgb(gradient, 0, ((base >> 16) & 0xFF) / 255.0,
                                   ((base >> 8) & 0xFF) / 255.0, (base & 0xFF) / 255.0);
  cairo_pattern_add_color_stop_rgb(gradient, 1, 0.10, 0.13, 0.20);
  cairo_set_source(cr, gradient);
  cairo_rectangle(cr, 0, 0, kScreenWidth, kScreenHeight);
  cairo_fill(cr);
  cairo_pattern_destroy(gradient);
}

// The frame, the title bar with `title`, and the empty client area at `client`.
void paintFrame(cairo_t* cr, const eRect& client, const std::string& title) {
  // The frame surrounds the client area by kFrameBorder on every side, with the title bar above
  // the client area. For example, a 400x300 client area at (100,143) gives a 406x346 frame at
  // (97,100).
  const double left = client.left() - kFrameBorder;
  const double top = client.top() - kFrameBorder - kTitleBarHeight;
  const double width = client.width() + 2 * kFrameBorder;
  const double height = client.height() + kTitleBarHeight + 2 * kFrameBorder;
  fill(cr, left, top, width, height, osdColor(OsdColor::frame));
  // The fills overlap in order: the frame colour first, then the title bar and the client area
  // over it. Only the border strips keep the frame colour.
  fill(cr, client.left(), top + kFrameBorder, client.width(), kTitleBarHeight,
       osdColor(OsdColor::titleFill));
  fill(cr, client.left(), client.top(), client.width(), client.height(),
       osdColor(OsdColor::windowFill));
  selectFont(cr, eSkin::getActive()->queryFont(kTitleFont));
  setSourceColor(cr, osdColor(OsdColor::text));
  drawLines(cr, {title},
            {client.left() + 6.0, top + kFrameBorder, client.width() - 12.0,
             static_cast<double>(kTitleBarHeight)},
            kAlignLeft, kLabelFlagVerticalCentre);
}

uint32_t windowTextColor(const eWidget& window) {
  // A foreground colour that is set but marked invalid counts as none, so the palette's text
  // colour is used.
  if (window.hasForegroundColor() && window.getForegroundColor().valid)
    return window.getForegroundColor().rgb;
  return osdColor(OsdColor::text);
}

// A window with its frame and every visible child; returns its client area on the screen.
eRect paintWindow(cairo_t* cr, eWidget* window, const eRect& client) {
  paintFrame(cr, client, window->getText());
  // One context serves both the children and the open lists, so both see the same focus and
  // default text colour.
  PaintContext context{window->getFocus(), windowTextColor(*window), {}};
  cairo_save(cr);
  cairo_rectangle(cr, client.left(), client.top(), client.width(), client.height());
  // The clip keeps children inside the client area. Open lists are painted after the restore, so
  // they are not cut at its edge.
  cairo_clip(cr);
  paintChildren(cr, window, client.left(), client.top(), context);
  cairo_restore(cr);
  paintOpenLists(cr, context);
  return client;
}

// A message box as the receiver shows one: its caption as title, its text wrapped to the box,
// and a hint that OK closes it.
void paintMessageBox(cairo_t* cr, const eMessageBox& box, const eRect& over) {
  // The width is at least kMessageBoxMinWidth and at most the screen less both borders. For
  // example, a box 300 wide becomes 440, and one 900 wide becomes 714.
  const int width =
      std::min(std::max(box.getSize().width, kMessageBoxMinWidth), kScreenWidth - 2 * kFrameBorder);
  selectFont(cr, eSkin::getActive()->queryFont(kChildFont));
  const std::vector<std::string> lines =
      wrapLines(cr, box.getMessage(), width - 2 * kMessagePadding);
  cairo_font_extents_t font;
  cairo_font_extents(cr, &font);
  const double textHeight = lines.size() * (font.ascent + font.descent);
  // The height is the wrapped lines, padding above the text, between the text and the hint, and
  // below the hint, plus the hint itself. For example, 3 lines at 20 px give 60 + 36 + 32 = 128.
  const int height = static_cast<int>(textHeight + 3 * kMessagePadding + kHintHeight + 0.5);
  const eRect client = centreClientArea(over, eSize(width, height));
  paintFrame(cr, client, box.getText());

  // paintFrame left the title font selected, so the body font is chosen again.
  selectFont(cr, eSkin::getActive()->queryFont(kChildFont));
  setSourceColor(cr, osdColor(OsdColor::text));
  drawLines(cr, lines,
            {client.left() + kMessagePadding, client.top() + kMessagePadding,
             width - 2 * kMessagePadding, textHeight + 1},
            kAlignLeft, 0);

  const double hintWidth = 90;
  // The OK hint is 90 px wide, centred across the box and kMessagePadding above its bottom edge.
  const double hintX = client.left() + (width - hintWidth) / 2;
  const double hintY = client.bottom() - kMessagePadding - kHintHeight;
  fill(cr, hintX, hintY, hintWidth, kHintHeight, osdColor(OsdColor::hint));
  setSourceColor(cr, osdColor(OsdColor::text));
  drawLines(cr, {"OK"}, {hintX, hintY, hintWidth, kHintHeight}, kAlignCentre,
            kLabelFlagVerticalCentre);
}

void paintOverlay(cairo_t* cr, eWidget* overlay, const eRect& over) {
  // Only message boxes get the text layout; any other overlay is drawn as a window of its own
  // size.
  if (const auto* box = dynamic_cast<const eMessageBox*>(overlay)) {
    paintMessageBox(cr, *box, over);
    return;
  }
  paintWindow(cr, overlay, centreClientArea(over, overlay->getSize()));
}

}  // namespace

Image imageFromSurface(cairo_surface_t* surface) {
  cairo_surface_flush(surface);
  Image image;
  image.width = cairo_image_surface_get_width(surface);
  image.height = cairo_image_surface_get_height(surface);
  // The vector is sized before the data check, so a surface without data still yields width*height
  // zeroed pixels.
  image.argb.resize(static_cast<size_t>(image.width) * static_cast<size_t>(image.height));
  const unsigned char* data = cairo_image_surface_get_data(surface);
  const int stride = cairo_image_surface_get_stride(surface);
  if (!data)
    return image;
  // Rows are copied one at a time because the surface's stride can exceed width*4 bytes.
  for (int y = 0; y < image.height; ++y) {
    std::memcpy(&image.argb[static_cast<size_t>(y) * static_cast<size_t>(image.width)],
                data + static_cast<std::ptrdiff_t>(y) * stride,
                static_cast<size_t>(image.width) * sizeof(uint32_t));
  }
  // Everything drawn is opaque; make it so exactly, whatever antialiasing left behind.
  for (uint32_t& pixel : image.argb)
    pixel |= 0xFF000000u;
  return image;
}

ScreenCanvas::ScreenCanvas()
    : surface_(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, kScreenWidth, kScreenHeight)) {}

ScreenCanvas::~ScreenCanvas() {
  cairo_surface_destroy(surface_);
}

void ScreenCanvas::paint(eWidget* window, const std::vector<eWidget*>& overlays) {
  // A new context is made for each paint and destroyed at the end, while the surface persists
  // between paints.
  cairo_t* cr = cairo_create(surface_);
  paintScreenBackground(cr);

  // Message boxes centre over the window; without a visible window, over the screen.
  eRect over(ePoint(0, 0), eSize(kScreenWidth, kScreenHeight));
  // Without a visible window, over stays the whole screen, so overlays centre on the screen
  // instead.
  if (window && window->isVisible()) {
    const eRect client =
        placeClientArea(window->getPosition(), window->getProperty("cposition"), window->getSize());
    over = paintWindow(cr, window, client);
  }
  // Overlays are painted in list order, so later ones cover earlier ones, and all of them centre
  // over the same rectangle.
  for (eWidget* overlay : overlays) {
    if (overlay && overlay->isVisible())
      paintOverlay(cr, overlay, over);
  }
  cairo_destroy(cr);
  // The flush lets readers of surface() see the finished pixels.
  cairo_surface_flush(surface_);
}

Image ScreenCanvas::image() const {
  return imageFromSurface(surface_);
}

Image renderScreen(eWidget* window, const std::vector<eWidget*>& overlays) {
  ScreenCanvas canvas;
  canvas.paint(window, overlays);
  return canvas.image();
}
