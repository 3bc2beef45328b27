#pragma once
// Where the parts of the simulator's panel go inside the panel's area, and how the chart and
// the pointing view map values to pixels. Pure arithmetic, so that "nothing is cut at any
// window size" can be checked for many sizes, and a test can find a value's pixel on screen.
//
// The panel's text is set in DejaVu Sans Mono: every character advances kMonoAdvanceEm of the
// font size, so a line's width follows from its length alone.

#include <cstddef>
#include <string>
#include <vector>

#include "area.h"
#include "panel_view.h"

inline constexpr double kMonoAdvanceEm = 0.6021;  // DejaVu Sans Mono: 1233 / 2048
inline constexpr double kLineSpacingEm = 1.25;    // baseline to baseline
inline constexpr double kLargestTextPx = 28;      // text grows with the window up to this
// The key legend is not set smaller than this while any of it fits at this size: it moves
// below the pointing view, into two columns, or leaves out its last rows instead.
inline constexpr double kReadableTextPx = 10;
// Between the legend's two columns, in advances.
inline constexpr int kLegendGapColumns = 3;

// Characters (UTF-8 code points) in `text`: its width in advances.
size_t displayedColumns(const std::string& text);

// What the layout needs to know of the content.
struct PanelMetrics {
  int textLines = 0;    // the title and the readout rows
  int textColumns = 0;  // the widest of them
  int legendLines = 0;
  int legendColumns = 0;              // the widest row
  std::vector<int> legendRowColumns;  // each row's width, the key column included, in order
  bool chart = false;
  bool pointing = false;
};
// The label column of the readouts and the key column of the legend are as wide as their
// widest entry plus two spaces. Values get at least kValueColumns, so that the layout stays
// put while the values change (the simulated Signal row, the longest that changes, takes 49).
inline constexpr size_t kValueColumns = 50;
PanelMetrics panelMetrics(const PanelView& view);
int rowLabelColumns(const PanelView& view);
int legendKeyColumns(const PanelView& view);

struct PanelLayout {
  double textPx = 0;  // font size of the title and readouts
  Area text;
  double legendPx = 0;
  Area legend;              // the legend's lines, in one column or two
  int legendRows = 0;       // the legend's first rows, which are shown; the rest are left out
  int legendPerColumn = 0;  // rows in the first column; those after it go into a second one
  Area chart;               // empty without a chart
  Area pointing;            // a square; empty without a pointing view
};

// Lays the parts out without overlap inside `panel` (less a margin): a column of text, chart,
// then the pointing view beside the legend (or above it, where the legend would be too small
// beside it); or, in a panel much wider than tall, the text with the legend, the chart and the
// pointing view side by side. Each text's size is the largest (up to kLargestTextPx) at which
// all its lines fit their area; the legend's is at least kReadableTextPx where any of it fits
// at that size, with as many of its rows, first ones first, as fit.
PanelLayout layoutPanel(const Area& panel, const PanelMetrics& metrics);
// Where the legend's row `row` (below legendRows) goes: one line of its column.
Area legendLine(const PanelLayout& layout, int row);

// The pointing view's scale: the smallest of 1, 2, 3, 5, 10, 15, 20, 30, 45, 90 degrees from
// the centre to the edge that shows both rings and the dish `errorDeg` off.
double pointingSpanDeg(double errorDeg, double beamwidthDeg);

struct PointingGeometry {
  double centreX = 0;
  double centreY = 0;
  double pxPerDeg = 0;
  double radiusPx = 0;  // from the centre to the edge of the drawn field
};
// The view drawn in the square `area` showing `spanDeg` from the centre to the edge. A mark at
// (az, el) degrees is drawn at (centreX + az * pxPerDeg, centreY - el * pxPerDeg).
PointingGeometry pointingGeometry(const Area& area, double spanDeg);

struct ChartGeometry {
  Area plot;           // the SNR traces
  Area pitch;          // the pitch lane under it; empty without one
  double labelPx = 0;  // size of the axis labels
};
ChartGeometry chartGeometry(const Area& area, bool pitchLane);
// Pixel positions of a time, an SNR in dB, a percentage and a pitch, clamped to their area. A
// time stands at its age: `view.nowMs` at the right edge, `view.spanMs` earlier at the left.
double chartX(const ChartGeometry& g, const StripChartView& view, double timeMs);
double chartDbY(const ChartGeometry& g, const StripChartView& view, double db);
double chartPercentY(const ChartGeometry& g, double percent);
double chartPitchY(const ChartGeometry& g, const StripChartView& view, double hz);
