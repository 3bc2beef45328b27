/*
 * Renders a recording of SignalPoints into an Image of three stacked charts that share one time
 * range. The charts show SNR with lock shading and threshold, the tone's pitch, and the dish's
 * pointing error in azimuth and elevation. plotGeometry divides the image into the three areas and
 * picks a label size, and plotRanges derives every axis range from the data. plotX and plotY map
 * times and values into an area. frame, timeAxis, polyline and legendEntry draw with these
 * mappings, and colours come from a table indexed by PlotColor.
 */
#include "signal_plot.h"

#include <algorithm>
#include <functional>

#include "cairo_text.h"
#include "estring.h"
#include "surface_image.h"

namespace {
struct PlotPaletteRow {
  PlotColor role;
  uint32_t rgb;
};
// One row per role, in the order of the enum.
constexpr PlotPaletteRow kPlotPalette[] = {
    {PlotColor::background, 0xFFFFFF}, {PlotColor::text, 0x202428},
    {PlotColor::grid, 0xD8DCE0},       {PlotColor::shown, 0x1F66C0},
    {PlotColor::trueSnr, 0xF08A10},    {PlotColor::lock, 0xDDF1E0},
    {PlotColor::threshold, 0x8A7AA0},  {PlotColor::pitch, 0x9A3CB8},
    {PlotColor::azimuth, 0x2A9A3A},    {PlotColor::elevation, 0xC82828},
};
const char* const kFamily = "DejaVu Sans";

void color(cairo_t* cr, PlotColor role) {
  setSourceColor(cr, plotColor(role));
}

// The family, weight and size are set anew on each call, so a bold title does not leave later text
// bold. The point x,y is where the text's baseline starts.
void text(cairo_t* cr, double x, double y, const std::string& s, double px, bool bold = false) {
  releaseFontCachesAtExit();
  cairo_select_font_face(cr, kFamily, CAIRO_FONT_SLANT_NORMAL,
                         bold ? CAIRO_FONT_WEIGHT_BOLD : CAIRO_FONT_WEIGHT_NORMAL);
  cairo_set_font_size(cr, px);
  cairo_move_to(cr, x, y);
  cairo_show_text(cr, s.c_str());
}

// This returns only the width; callers subtract it from the x at which the text should end.
double rightAligned(cairo_t* cr, const std::string& s) {
  return textWidth(cr, s);
}

// NaN values are skipped. A range of only NaNs leaves lo and hi at their starting infinities, and
// plotRanges checks for that.
void rangeOf(double v, double* lo, double* hi) {
  if (std::isnan(v))
    return;
  *lo = std::min(*lo, v);
  *hi = std::max(*hi, v);
}

// One chart's frame, horizontal grid lines with labels every `step` from `lo` to `hi`, and
// its caption above it.
void frame(cairo_t* cr, const Area& a, double lo, double hi, double step, const char* unit,
           const std::string& caption, double px) {
  cairo_set_line_width(cr, 1);
  // Lines start at the first multiple of step at or above lo, with the epsilon keeping an exact
  // multiple from being lost to rounding. The step/1000 slack includes hi itself. For example, lo
  // 0, hi 15 and step 5 give lines at 0, 5, 10 and 15.
  for (double v = std::ceil(lo / step - 1e-9) * step; v <= hi + step / 1000; v += step) {
    // Rounding and adding 0.5 centres a 1 px line on one pixel row, so it does not blur across
    // two.
    const double y = std::round(plotY(a, v, lo, hi)) + 0.5;
    color(cr, PlotColor::grid);
    cairo_move_to(cr, a.x, y);
    cairo_line_to(cr, a.right(), y);
    cairo_stroke(cr);
    color(cr, PlotColor::text);
    cairo_set_font_size(cr, px);
    // + 0.0 turns the -0 that a range starting at 0 gives into 0.
    const std::string label = eString::sprintf("%.0f", v + 0.0) + unit;
    // Labels end 6 px left of the area, and the 0.35*px drop sets the text roughly level with its
    // line.
    text(cr, a.x - 6 - rightAligned(cr, label), y + px * 0.35, label, px);
  }
  color(cr, PlotColor::text);
  // The outline is inset by half a pixel so its 1 px stroke falls inside the area.
  cairo_rectangle(cr, a.x + 0.5, a.y + 0.5, a.width - 1, a.height - 1);
  cairo_stroke(cr);
  text(cr, a.x, a.y - 0.6 * px, caption, px * 1.05, true);
}

void timeAxis(cairo_t* cr, const Area& a, const PlotRanges& r, double px) {
  const double seconds = (r.toMs - r.fromMs) / 1000;
  double step = 1;
  // The first step that gives at most 12 ticks wins; a 60 s span takes 5 s steps, and spans beyond
  // 12 hours keep 3600.
  for (double s : {1.0, 2.0, 5.0, 10.0, 30.0, 60.0, 120.0, 300.0, 600.0, 1800.0, 3600.0}) {
    step = s;
    if (seconds / s <= 12)
      break;
  }
  cairo_set_line_width(cr, 1);
  // Ticks fall on multiples of step in host seconds, so labels show absolute host time rather than
  // time since the first point.
  for (double t = std::ceil(r.fromMs / 1000 / step) * step; t * 1000 <= r.toMs; t += step) {
    const double x = std::round(plotX(a, r, t * 1000)) + 0.5;
    color(cr, PlotColor::grid);
    cairo_move_to(cr, x, a.y + 1);
    cairo_line_to(cr, x, a.bottom() - 1);
    cairo_stroke(cr);
    color(cr, PlotColor::text);
    cairo_set_font_size(cr, px);
    const std::string label = eString::sprintf("%g", t);
    text(cr, x - textWidth(cr, label) / 2, a.bottom() + 1.3 * px, label, px);
  }
}

void polyline(cairo_t* cr, const std::vector<SignalPoint>& points,
              const std::function<double(const SignalPoint&)>& value,
              const std::function<double(double)>& x, const std::function<double(double)>& y) {
  // A NaN value ends the current run, so gaps in the data show as breaks instead of being bridged.
  bool drawing = false;
  for (const SignalPoint& p : points) {
    const double v = value(p);
    if (std::isnan(v)) {
      drawing = false;
      continue;
    }
    if (drawing)
      cairo_line_to(cr, x(p.timeMs), y(v));
    else
      cairo_move_to(cr, x(p.timeMs), y(v));
    drawing = true;
  }
  // The whole path is stroked at once, in the colour and width the caller set.
  cairo_stroke(cr);
}

// Each entry draws a colour swatch and then its name, and moves *x past both so the next entry
// follows on the same line.
void legendEntry(cairo_t* cr, double* x, double y, PlotColor role, const std::string& name,
                 double px) {
  color(cr, role);
  cairo_rectangle(cr, *x, y - 0.75 * px, 1.6 * px, 0.8 * px);
  cairo_fill(cr);
  color(cr, PlotColor::text);
  cairo_set_font_size(cr, px);
  text(cr, *x + 2 * px, y, name, px);
  *x += 2 * px + textWidth(cr, name) + 1.5 * px;
}
}  // namespace

uint32_t plotColor(PlotColor role) {
  // The table is indexed by the enum's value, so it depends on the rows staying in enum order.
  return kPlotPalette[static_cast<int>(role)].rgb;
}

PlotGeometry plotGeometry(int width, int height) {
  PlotGeometry g;
  // The label size is height/55 kept within 8..14; a 660 px tall image gives 12.
  g.labelPx = std::max(8.0, std::min(14.0, height / 55.0));
  const double left = 6 * g.labelPx;
  const double right = 5 * g.labelPx;
  const double top = 3.6 * g.labelPx;      // title and the first caption
  const double between = 3.8 * g.labelPx;  // time labels and the next caption
  const double bottom = 3.0 * g.labelPx;
  // Height left after the margins is split 46/22/32 between SNR, pitch and dish. At 660 px high:
  // 660 - 43.2 - 91.2 - 36 = 489.6, so the areas are about 225, 108 and 157 px.
  const double plotting = std::max(30.0, height - top - 2 * between - bottom);
  const double w = std::max(30.0, width - left - right);
  g.snr = {left, top, w, 0.46 * plotting};
  g.pitch = {left, g.snr.bottom() + between, w, 0.22 * plotting};
  g.dish = {left, g.pitch.bottom() + between, w, 0.32 * plotting};
  return g;
}

PlotRanges plotRanges(const std::vector<SignalPoint>& points, const PlotOptions& options) {
  PlotRanges r;
  // An empty recording keeps PlotRanges' own defaults.
  if (points.empty())
    return r;
  r.fromMs = points.front().timeMs;
  // The span is at least one second, so a single point or equal times still give a time axis with
  // width.
  r.toMs = std::max(points.back().timeMs, r.fromMs + 1000);
  double dbLo = INFINITY, dbHi = -INFINITY, hzHi = 0, degLo = INFINITY, degHi = -INFINITY;
  for (const SignalPoint& p : points) {
    rangeOf(p.trueSnrDb, &dbLo, &dbHi);
    // A shown value in percent is left out of the dB range because it is drawn on its own 0..100
    // scale.
    if (!options.shownInPercent)
      rangeOf(p.shown, &dbLo, &dbHi);
    if (!std::isnan(p.pitchHz))
      hzHi = std::max(hzHi, p.pitchHz);
    rangeOf(p.azimuthDeg, &degLo, &degHi);
    rangeOf(p.elevationDeg, &degLo, &degHi);
  }
  // The threshold is included so its dashed line always falls inside the SNR axis.
  rangeOf(options.lockThresholdDb, &dbLo, &dbHi);
  if (!std::isfinite(dbLo)) {
    dbLo = 0;
    dbHi = 15;
  }
  if (!std::isfinite(degLo)) {
    degLo = -1;
    degHi = 1;
  }
  // Each end is padded by 0.5 dB and rounded outward to a multiple of 5; data from 3.2 to 11.8 dB
  // gives 0..15.
  r.dbMin = std::floor((dbLo - 0.5) / 5) * 5;
  r.dbMax = std::ceil((dbHi + 0.5) / 5) * 5;
  // The pitch axis tops out at the highest pitch plus 50, rounded up to 500s and never below 500;
  // 1200 Hz gives 1500.
  r.pitchMaxHz = std::max(500.0, std::ceil((hzHi + 50) / 500) * 500);
  // Degrees are padded by 0.25 and rounded outward to whole degrees; -0.6..1.1 gives -1..2.
  r.degMin = std::floor(degLo - 0.25);
  r.degMax = std::ceil(degHi + 0.25);
  return r;
}

double plotX(const Area& a, const PlotRanges& r, double timeMs) {
  const double span = r.toMs - r.fromMs;
  // With a zero span every time maps to the left edge instead of dividing by zero.
  return a.x + (span > 0 ? (timeMs - r.fromMs) / span : 0) * a.width;
}

double plotY(const Area& a, double value, double lo, double hi) {
  const double share = hi > lo ? (value - lo) / (hi - lo) : 0;
  // The share is clamped, so values outside lo..hi are drawn at the area's edge rather than off
  // it.
  return a.bottom() - std::max(0.0, std::min(1.0, share)) * a.height;
}

Image renderSignalPlot(const std::vector<SignalPoint>& points, const PlotOptions& options) {
  // Sizes below 200 are raised to 200 so the three areas keep some room.
  const int width = std::max(200, options.width);
  const int height = std::max(200, options.height);
  cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height);
  cairo_t* cr = cairo_create(surface);
  color(cr, PlotColor::background);
  cairo_paint(cr);
  const PlotGeometry g = plotGeometry(width, height);
  const PlotRanges r = plotRanges(points, options);
  const double px = g.labelPx;
  color(cr, PlotColor::text);
  text(cr, g.snr.x, 1.4 * px, options.title, px * 1.2, true);
  auto X = [&](double t) { return plotX(g.snr, r, t); };

  // SNR, with the time the finder showed lock shaded.
  color(cr, PlotColor::lock);
  // Each locked point shades up to the next point's time, at least 1 px wide, so the last point's
  // lock is never shaded. All the rectangles are filled at once.
  for (size_t i = 0; i + 1 < points.size(); ++i) {
    if (points[i].locked) {
      cairo_rectangle(cr, X(points[i].timeMs), g.snr.y,
                      std::max(1.0, X(points[i + 1].timeMs) - X(points[i].timeMs)), g.snr.height);
    }
  }
  cairo_fill(cr);
  const char* caption = options.shownInPercent ? "SNR: true (dB) and as the finder showed it (%)"
                        : options.relative     ? "SNR (relative, no dB): as the finder showed it"
                                               : "SNR (dB): as the finder showed it, and true";
  // Grid lines come every 10 dB when the axis spans more than 30, else every 5. A relative SNR
  // gets no unit.
  frame(cr, g.snr, r.dbMin, r.dbMax, r.dbMax - r.dbMin > 30 ? 10 : 5, options.relative ? "" : " dB",
        caption, px);
  timeAxis(cr, g.snr, r, px);
  auto dbY = [&](double v) { return plotY(g.snr, v, r.dbMin, r.dbMax); };
  if (!std::isnan(options.lockThresholdDb)) {
    const double dash[] = {6, 4};
    // The dash pattern (6 on, 4 off) is cleared right after, so later lines stay solid.
    cairo_set_dash(cr, dash, 2, 0);
    color(cr, PlotColor::threshold);
    cairo_set_line_width(cr, 1.5);
    cairo_move_to(cr, g.snr.x, dbY(options.lockThresholdDb));
    cairo_line_to(cr, g.snr.right(), dbY(options.lockThresholdDb));
    cairo_stroke(cr);
    cairo_set_dash(cr, nullptr, 0, 0);
  }
  if (options.shownInPercent) {
    color(cr, PlotColor::text);
    // In percent mode the shown trace's own scale is labelled down the right edge at 0, 50 and
    // 100.
    for (double percent : {0.0, 50.0, 100.0}) {
      text(cr, g.snr.right() + 6, plotY(g.snr, percent, 0, 100) + 0.35 * px,
           eString::sprintf("%.0f%%", percent), px);
    }
  }
  // Broad lines under narrow ones, so that both show where they coincide.
  cairo_set_line_width(cr, 6);
  color(cr, PlotColor::trueSnr);
  polyline(
      cr, points, [](const SignalPoint& p) { return p.trueSnrDb; }, X, dbY);
  cairo_set_line_width(cr, 2);
  color(cr, PlotColor::shown);
  // The shown trace uses the 0..100 scale in percent mode, and the dB axis otherwise.
  polyline(
      cr, points, [](const SignalPoint& p) { return p.shown; }, X,
      options.shownInPercent
          ? std::function<double(double)>([&](double v) { return plotY(g.snr, v, 0, 100); })
          : std::function<double(double)>(dbY));
  // The legend starts 45% across the chart, on the caption's line above the area.
  double legendX = g.snr.x + g.snr.width * 0.45;
  const double legendY = g.snr.y - 0.6 * px;
  legendEntry(cr, &legendX, legendY, PlotColor::shown, "shown", px);
  if (options.hasTruth)
    legendEntry(cr, &legendX, legendY, PlotColor::trueSnr, "true", px);
  legendEntry(cr, &legendX, legendY, PlotColor::lock, "lock", px);
  if (!std::isnan(options.lockThresholdDb))
    legendEntry(cr, &legendX, legendY, PlotColor::threshold, "lock threshold", px);

  // The pitch of the tone, where one played.
  auto pitchX = [&](double t) { return plotX(g.pitch, r, t); };
  // Pitch grid lines come every 1000 Hz when the axis tops 1500, else every 500.
  frame(cr, g.pitch, 0, r.pitchMaxHz, r.pitchMaxHz > 1500 ? 1000 : 500, " Hz",
        "Tone pitch (Hz) while it played", px);
  timeAxis(cr, g.pitch, r, px);
  cairo_set_line_width(cr, 2);
  color(cr, PlotColor::pitch);
  polyline(
      cr, points, [](const SignalPoint& p) { return p.pitchHz; }, pitchX,
      [&](double v) { return plotY(g.pitch, v, 0, r.pitchMaxHz); });

  // The dish's pointing error.
  auto dishX = [&](double t) { return plotX(g.dish, r, t); };
  auto degY = [&](double v) { return plotY(g.dish, v, r.degMin, r.degMax); };
  const double degSpan = r.degMax - r.degMin;
  // The degree grid step is 5, 2 or 1 as the span exceeds 10, exceeds 4, or neither.
  frame(cr, g.dish, r.degMin, r.degMax, degSpan > 10 ? 5 : (degSpan > 4 ? 2 : 1), "\xC2\xB0",
        options.hasTruth ? "Dish pointing error (degrees)"
                         : "Dish pointing error: not known on a real card",
        px);
  timeAxis(cr, g.dish, r, px);
  // Azimuth is drawn broad and elevation narrow over it, so both stay visible where they coincide.
  cairo_set_line_width(cr, 6);
  color(cr, PlotColor::azimuth);
  polyline(
      cr, points, [](const SignalPoint& p) { return p.azimuthDeg; }, dishX, degY);
  cairo_set_line_width(cr, 2);
  color(cr, PlotColor::elevation);
  polyline(
      cr, points, [](const SignalPoint& p) { return p.elevationDeg; }, dishX, degY);
  legendX = g.dish.x + g.dish.width * 0.45;
  legendEntry(cr, &legendX, g.dish.y - 0.6 * px, PlotColor::azimuth, "azimuth (east +)", px);
  legendEntry(cr, &legendX, g.dish.y - 0.6 * px, PlotColor::elevation, "elevation (up +)", px);
  color(cr, PlotColor::text);
  cairo_set_font_size(cr, px);
  // The time axis caption is right-aligned under the dish chart, below its tick labels.
  text(cr, g.dish.right() - textWidth(cr, "host time (s)"), g.dish.bottom() + 2.6 * px,
       "host time (s)", px);

  cairo_destroy(cr);
  // The pixels are copied out before the surface is destroyed.
  Image image = imageFromSurface(surface);
  cairo_surface_destroy(surface);
  return image;
}
