// The simulator's window at any size: the screen keeps its proportions, the panel's parts lie
// inside it without overlapping, every line of text fits its area as cairo measures it, and
// the pictures map values to pixels as their geometry says.

#include <cairo.h>
#include <gtest/gtest.h>

#include <cmath>

#include "cairo_text.h"
#include "panel_layout.h"
#include "panel_painter.h"
#include "screen_layout.h"
#include "window_layout.h"
#include "window_renderer.h"

namespace {
// Panels as the simulator fills them, with its longest lines.
PanelView satellitePanel() {
  PanelView v;
  v.title = "Satellite receiver \xC2\xB7 STV0299B";
  v.rows = {{"Tuned", "11836 MHz H  27500 kSym  19.2E"},
            {"Dish", "az +13.00\xC2\xB0  el -10.00\xC2\xB0  16.40\xC2\xB0 off"},
            {"Signal", "loss 25.0 dB, true SNR -13.0 dB"},
            {"Carrier", "no lock (needs 3.0 dB)"},
            {"Tone", "1406 Hz (step 120)"},
            {"Peak", "best 11.8 dB at az +0.12, el -0.04"}};
  v.legend = {{"W A S D", "move the dish (Shift: finer)"},
              {"\xE2\x86\x91 \xE2\x86\x93", "move between the lists and Sound"},
              {"Enter", "open a list, take an entry, tick Sound"},
              {"\xE2\x86\x90 \xE2\x86\x92", "previous or next entry of a list"},
              {"Esc", "close a list, or quit"},
              {"F2 g", "green key: compact view and back"},
              {"P", "forget the best reading"}};
  v.chart = StripChartView{};
  v.chart->hasPitchLane = true;
  v.pointing = PointingView{};
  return v;
}

PanelView cablePanel() {
  PanelView v;
  v.title = "Cable receiver";
  v.rows = {{"Finder", "not for this receiver: see its message"}};
  v.legend = {{"Enter Esc", "dismiss the message box"}, {"Esc", "then close the finder"}};
  return v;
}

struct Size {
  int width, height;
};
const Size kSizes[] = {{1280, 576}, {640, 360},  {320, 200},  {1920, 1080}, {700, 1000},
                       {400, 800},  {2400, 400}, {200, 1200}, {1000, 300},  {64, 48},
                       {900, 500},  {800, 600},  {640, 480},  {1366, 768},  {1600, 900}};

// The width of `text` in DejaVu Sans Mono at `px`, as the painter sets it.
double measured(const std::string& text, double px) {
  releaseFontCachesAtExit();
  cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 4, 4);
  cairo_t* cr = cairo_create(surface);
  cairo_select_font_face(cr, "DejaVu Sans Mono", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_BOLD);
  cairo_set_font_size(cr, px);
  cairo_font_options_t* options = cairo_font_options_create();
  cairo_font_options_set_hint_metrics(options, CAIRO_HINT_METRICS_OFF);
  cairo_set_font_options(cr, options);
  cairo_font_options_destroy(options);
  cairo_text_extents_t extents;
  cairo_text_extents(cr, text.c_str(), &extents);
  cairo_destroy(cr);
  cairo_surface_destroy(surface);
  return extents.x_advance;
}
}  // namespace

TEST(WindowLayout, ScreenKeepsItsProportionsAndThePanelTakesTheRest) {
  for (const Size s : kSizes) {
    const WindowLayout l = layoutWindow(s.width, s.height);
    const Area window{0, 0, static_cast<double>(s.width), static_cast<double>(s.height)};
    EXPECT_TRUE(window.contains(l.screen)) << s.width << "x" << s.height;
    EXPECT_TRUE(window.contains(l.panel)) << s.width << "x" << s.height;
    EXPECT_FALSE(l.screen.overlaps(l.panel)) << s.width << "x" << s.height;
    EXPECT_NEAR(l.screen.width / l.screen.height, double(kScreenWidth) / kScreenHeight, 1e-9);
    EXPECT_NEAR(l.screen.width, kScreenWidth * l.scale, 1e-9);
    // The panel always keeps a good part of the window.
    EXPECT_GE(l.panel.width * l.panel.height, 0.3 * s.width * s.height)
        << s.width << "x" << s.height;
  }
  // The default window shows the screen at its own size.
  EXPECT_EQ(layoutWindow(kDefaultWindowWidth, kDefaultWindowHeight).scale, 1.0);
}

TEST(PanelLayout, EveryPartFitsInsideWithoutOverlapAndEveryLineFitsItsArea) {
  for (const PanelView& view : {satellitePanel(), cablePanel()}) {
    const PanelMetrics m = panelMetrics(view);
    for (const Size s : kSizes) {
      const WindowLayout w = layoutWindow(s.width, s.height);
      const PanelLayout l = layoutPanel(w.panel, m);
      const std::string where =
          view.title + " at " + std::to_string(s.width) + "x" + std::to_string(s.height);
      std::vector<Area> parts = {l.text, l.legend};
      if (view.chart)
        parts.push_back(l.chart);
      if (view.pointing)
        parts.push_back(l.pointing);
      for (size_t i = 0; i < parts.size(); ++i) {
        EXPECT_TRUE(w.panel.contains(parts[i])) << where << " part " << i;
        for (size_t j = i + 1; j < parts.size(); ++j)
          EXPECT_FALSE(parts[i].overlaps(parts[j])) << where << " parts " << i << ", " << j;
      }
      EXPECT_LE(m.textLines * kLineSpacingEm * l.textPx, l.text.height + 1e-6) << where;
      EXPECT_LE(l.legendPerColumn * kLineSpacingEm * l.legendPx, l.legend.height + 1e-6) << where;
      EXPECT_GE(l.legendRows, 1) << where;
      EXPECT_LE(l.legendRows, m.legendLines) << where;
      EXPECT_LE(l.legendRows, 2 * l.legendPerColumn) << where;
      EXPECT_LE(l.textPx, kLargestTextPx);
      const int label = rowLabelColumns(view);
      EXPECT_LE(measured(view.title, l.textPx), l.text.width + 0.01) << where;
      for (const PanelRow& row : view.rows) {
        const double width = label * kMonoAdvanceEm * l.textPx + measured(row.value, l.textPx);
        EXPECT_LE(width, l.text.width + 0.01) << where << ": " << row.value;
      }
      // Each line shown lies in the legend's area, apart from the others, and its text fits it.
      const int keys = legendKeyColumns(view);
      for (int i = 0; i < l.legendRows; ++i) {
        const Area line = legendLine(l, i);
        const std::string& action = view.legend[static_cast<size_t>(i)].action;
        EXPECT_TRUE(l.legend.contains(line)) << where << ": " << action;
        const Area inset{line.x + 1e-6, line.y + 1e-6, line.width - 2e-6, line.height - 2e-6};
        for (int j = 0; j < i; ++j)
          EXPECT_FALSE(inset.overlaps(legendLine(l, j))) << where << ": " << action;
        const double width = keys * kMonoAdvanceEm * l.legendPx + measured(action, l.legendPx);
        EXPECT_LE(width, line.width + 0.01) << where << ": " << action;
      }
      if (view.pointing) {
        EXPECT_NEAR(l.pointing.width, l.pointing.height, 1e-9) << where;
      }
    }
  }
}

TEST(PanelLayout, LegendStaysReadableAtCommonWindowSizes) {
  // Where the pointing view leaves the legend too little width beside it, the legend goes
  // below it, or the pictures beside it give up width, or its last rows are left out: never
  // smaller than readable. The old layout set it at 5 px at 900x500.
  struct Case {
    Size size;
    int rows;  // at least this many of its first rows shown
  };
  const Case cases[] = {{{1280, 576}, 7}, {{900, 500}, 7},   {{800, 600}, 7},
                        {{640, 480}, 6},  {{1920, 1080}, 7}, {{1366, 768}, 7},
                        {{1600, 900}, 7}, {{1000, 300}, 7},  {{400, 800}, 6}};
  const PanelView view = satellitePanel();
  const PanelMetrics m = panelMetrics(view);
  for (const Case& c : cases) {
    const std::string where = std::to_string(c.size.width) + "x" + std::to_string(c.size.height);
    const PanelLayout l = layoutPanel(layoutWindow(c.size.width, c.size.height).panel, m);
    EXPECT_GE(l.legendPx, kReadableTextPx) << where;
    EXPECT_GE(l.legendRows, c.rows) << where;
  }
  // A panel too narrow for its longer lines shows those that fit, first ones first.
  const PanelLayout narrow = layoutPanel(layoutWindow(640, 360).panel, m);
  EXPECT_GE(narrow.legendPx, kReadableTextPx);
  EXPECT_GE(narrow.legendRows, 1);
  EXPECT_LT(narrow.legendRows, m.legendLines);
  // A legend that fits beside the pointing view stays there, and the view keeps its size: as
  // tall as the space under the chart, or half its width.
  const WindowLayout window = layoutWindow(1280, 576);
  const PanelLayout wide = layoutPanel(window.panel, m);
  EXPECT_GE(wide.legend.x, wide.pointing.right());
  EXPECT_GE(wide.pointing.width,
            std::min(window.panel.bottom() - wide.chart.bottom() - 24, 0.5 * wide.chart.width));
}

TEST(PanelPainter, LegendDrawsTheRowsItsLayoutShowsAndNoOthers) {
  // Outside the pictures, the keys are the only yellow: every pixel of it (at least a third
  // covered by a glyph) lies in the key column of a line shown, and each line shown has some.
  const PanelView view = satellitePanel();
  const int keys = legendKeyColumns(view);
  const uint32_t key = panelColor(PanelColor::key);
  const uint32_t fill = panelColor(PanelColor::fill);
  auto yellow = [&](uint32_t rgb) {
    const int r = (rgb >> 16) & 0xFF;
    const int g = (rgb >> 8) & 0xFF;
    const int b = rgb & 0xFF;
    const int keyR = (key >> 16) & 0xFF;
    const int fillR = (fill >> 16) & 0xFF;
    return r - fillR > (keyR - fillR) / 3 && r - b > 60 && g - b > 40;
  };
  for (const Size s : kSizes) {
    const std::string where = std::to_string(s.width) + "x" + std::to_string(s.height);
    const WindowLayout w = layoutWindow(s.width, s.height);
    const PanelLayout l = layoutPanel(w.panel, panelMetrics(view));
    if (l.legendPx < kReadableTextPx)
      continue;  // too small a window to tell glyphs apart
    Image screen;
    const Image image = renderWindow(screen, view, s.width, s.height);
    std::vector<int> perLine(static_cast<size_t>(l.legendRows), 0);
    int stray = 0;
    for (int y = static_cast<int>(w.panel.y); y < static_cast<int>(w.panel.bottom()); ++y) {
      for (int x = static_cast<int>(w.panel.x); x < static_cast<int>(w.panel.right()); ++x) {
        const Area pixel{x + 0.0, y + 0.0, 1, 1};
        if (pixel.overlaps(l.chart) || pixel.overlaps(l.pointing) ||
            !yellow(image.argb[static_cast<size_t>(y) * image.width + x] & 0xFFFFFF))
          continue;
        bool placed = false;
        for (int i = 0; i < l.legendRows && !placed; ++i) {
          const Area line = legendLine(l, i);
          const Area keyColumn{line.x - 1, line.y - 1, keys * kMonoAdvanceEm * l.legendPx + 2,
                               line.height + 2};
          if (keyColumn.contains(pixel)) {
            ++perLine[static_cast<size_t>(i)];
            placed = true;
          }
        }
        stray += placed ? 0 : 1;
      }
    }
    EXPECT_EQ(stray, 0) << where;
    for (int i = 0; i < l.legendRows; ++i)
      EXPECT_GT(perLine[static_cast<size_t>(i)], 0) << where << " line " << i;
  }
}

TEST(PanelLayout, TextGrowsWithTheWindow) {
  const PanelMetrics m = panelMetrics(satellitePanel());
  double previous = 0;
  for (const Size s : {Size{320, 144}, Size{640, 288}, Size{1280, 576}, Size{1920, 864}}) {
    const double px = layoutPanel(layoutWindow(s.width, s.height).panel, m).textPx;
    EXPECT_GT(px, previous) << s.width;
    previous = px;
  }
  EXPECT_GE(previous, 20.0);
}

TEST(PanelLayout, PointingSpanShowsTheRingsAndTheDish) {
  struct Case {
    double error, beamwidth, span;
  };
  const Case cases[] = {{0, 2, 3},   {0.5, 2, 3}, {3.16, 2, 5}, {4.4, 2, 10},
                        {4.3, 2, 5}, {0, 0.5, 1}, {12, 2, 15},  {200, 2, 90}};
  for (const Case& c : cases)
    EXPECT_EQ(pointingSpanDeg(c.error, c.beamwidth), c.span) << c.error << " " << c.beamwidth;
  const PointingGeometry g = pointingGeometry({100, 50, 200, 200}, 5);
  EXPECT_EQ(g.centreX, 200);
  EXPECT_EQ(g.centreY, 150);
  EXPECT_NEAR(g.radiusPx, 92, 1e-9);
  EXPECT_NEAR(g.pxPerDeg * 5, g.radiusPx, 1e-9);
}

TEST(PanelLayout, ChartMapsTimeAndValuesIntoItsAreasAndClampsTheRest) {
  StripChartView view;
  view.nowMs = 61000;
  view.spanMs = 60000;
  view.dbMin = 0;
  view.dbMax = 15;
  view.pitchMaxHz = 2000;
  const ChartGeometry g = chartGeometry({0, 0, 600, 200}, true);
  EXPECT_TRUE((Area{0, 0, 600, 200}).contains(g.plot));
  EXPECT_TRUE((Area{0, 0, 600, 200}).contains(g.pitch));
  EXPECT_FALSE(g.plot.overlaps(g.pitch));
  EXPECT_DOUBLE_EQ(chartX(g, view, 1000), g.plot.x);
  EXPECT_DOUBLE_EQ(chartX(g, view, 61000), g.plot.right());
  EXPECT_DOUBLE_EQ(chartX(g, view, 31000), g.plot.x + g.plot.width / 2);
  EXPECT_DOUBLE_EQ(chartX(g, view, -5000), g.plot.x);
  EXPECT_DOUBLE_EQ(chartX(g, view, 70000), g.plot.right());
  EXPECT_DOUBLE_EQ(chartDbY(g, view, 15), g.plot.y);
  EXPECT_DOUBLE_EQ(chartDbY(g, view, -13), g.plot.bottom());
  EXPECT_DOUBLE_EQ(chartDbY(g, view, 7.5), g.plot.y + g.plot.height / 2);
  EXPECT_DOUBLE_EQ(chartPercentY(g, 100), g.plot.y);
  EXPECT_DOUBLE_EQ(chartPitchY(g, view, 1000), g.pitch.y + g.pitch.height / 2);
  EXPECT_TRUE(chartGeometry({0, 0, 600, 200}, false).pitch.width == 0);
}

TEST(PanelLayout, ChartPlacesAReadingAtItsAgeWhateverTheTimeSinceTheStart) {
  // Readings only in the last 30 s (the finder opened 30 s ago): the newest at the right edge
  // ("now"), the oldest half way ("-30 s"); an hour into the run the same ages land alike.
  const ChartGeometry g = chartGeometry({10, 20, 600, 200}, true);
  for (double now : {30000.0, 3600000.0}) {
    StripChartView view;
    view.nowMs = now;
    EXPECT_DOUBLE_EQ(chartX(g, view, now), g.plot.right()) << now;
    EXPECT_DOUBLE_EQ(chartX(g, view, now - 30000), g.plot.x + g.plot.width / 2) << now;
    EXPECT_DOUBLE_EQ(chartX(g, view, now - 15000), g.plot.x + 0.75 * g.plot.width) << now;
    EXPECT_DOUBLE_EQ(chartX(g, view, now - 60000), g.plot.x) << now;
  }
}

TEST(PanelPainter, DishDotLandsWhereThePointingGeometryPutsIt) {
  PanelView view = satellitePanel();
  view.pointing->azimuthDeg = 1.5;
  view.pointing->elevationDeg = -0.5;
  view.pointing->spanDeg = 3;
  Image screen;
  const Image image = renderWindow(screen, view, 1280, 576);
  const PanelLayout l = layoutPanel(layoutWindow(1280, 576).panel, panelMetrics(view));
  const PointingGeometry g = pointingGeometry(l.pointing, 3);
  double sumX = 0, sumY = 0;
  int n = 0;
  for (int y = 0; y < image.height; ++y) {
    for (int x = 0; x < image.width; ++x) {
      if ((image.argb[static_cast<size_t>(y) * image.width + x] & 0xFFFFFF) ==
          panelColor(PanelColor::dish)) {
        sumX += x;
        sumY += y;
        ++n;
      }
    }
  }
  ASSERT_GT(n, 10);
  EXPECT_NEAR(sumX / n + 0.5, g.centreX + 1.5 * g.pxPerDeg, 1.0);
  EXPECT_NEAR(sumY / n + 0.5, g.centreY + 0.5 * g.pxPerDeg, 1.0);
}
