#include "panel_layout.h"

#include <algorithm>
#include <iterator>

namespace {
// The panel's parts stand this far from its edges and from each other, as a share of the
// panel's smaller side, within these bounds in pixels.
constexpr double kMarginShare = 0.025;
constexpr double kMarginMin = 2;
constexpr double kMarginMax = 12;
// A panel at least this many times wider than tall puts its parts side by side.
constexpr double kSideBySide = 1.8;
// Share of the height the readouts may take (above the chart and the pointing view).
constexpr double kTextShare = 0.36;
constexpr double kTextShareSideBySide = 0.5;
constexpr double kChartShare = 0.30;
constexpr double kChartShareWithoutPointing = 0.45;
constexpr double kChartWidthSideBySide = 0.40;
// Side by side, the chart and the pointing view give the text column width for a readable
// legend, down to this share of their own.
constexpr double kPicturesKeptSideBySide = 0.6;
constexpr double kPointingWidthSideBySide = 0.28;
// With the legend below it, the pointing view keeps at least this share of its side beside it.
constexpr double kPointingKeptBelow = 0.5;
constexpr double kSpans[] = {1, 2, 3, 5, 10, 15, 20, 30, 45, 90};

double fitting(double width, int columns, double height, int lines, double largest) {
  double px = largest;
  if (columns > 0)
    px = std::min(px, width / (columns * kMonoAdvanceEm));
  if (lines > 0)
    px = std::min(px, height / (lines * kLineSpacingEm));
  return std::max(0.0, px);
}

// The readouts at the top of `column` and the legend in what is left below them, with the
// readouts taking at most `textShare` of the height.
void stackText(const Area& column, double gap, const PanelMetrics& m, double textShare,
               PanelLayout* out) {
  out->textPx =
      fitting(column.width, m.textColumns, textShare * column.height, m.textLines, kLargestTextPx);
  out->text = {column.x, column.y, column.width, m.textLines * kLineSpacingEm * out->textPx};
  const double top = out->text.bottom() + gap;
  out->legend = {column.x, top, column.width, std::max(0.0, column.bottom() - top)};
}

double clampTo(double v, double lo, double hi) {
  return std::max(lo, std::min(hi, v));
}

struct LegendFit {
  double px = 0;
  int rows = 0;
  int perColumn = 0;
  bool readable() const { return rows > 0 && px >= kReadableTextPx; }
};

// The legend in `width` x `height` at up to `largest`: all of its rows in one column, else in
// two, else fewer rows (the last left out first), whichever first is readable. In an area too
// small for even one readable line, all rows as large as they fit.
LegendFit fitLegend(double width, double height, const std::vector<int>& rowColumns,
                    double largest) {
  const int n = static_cast<int>(rowColumns.size());
  for (int rows = n; rows >= 1; --rows) {
    const int widest = *std::max_element(rowColumns.begin(), rowColumns.begin() + rows);
    for (int columns = 1; columns <= std::min(2, rows); ++columns) {
      const int perColumn = (rows + columns - 1) / columns;
      const int across = columns * widest + (columns - 1) * kLegendGapColumns;
      const LegendFit fit{fitting(width, across, height, perColumn, largest), rows, perColumn};
      if (fit.readable())
        return fit;
    }
  }
  const int widest = n > 0 ? *std::max_element(rowColumns.begin(), rowColumns.end()) : 0;
  return {fitting(width, widest, height, n, largest), n, n};
}

void placeLegend(const Area& area, const LegendFit& fit, PanelLayout* out) {
  out->legend = area;
  out->legendPx = fit.px;
  out->legendRows = fit.rows;
  out->legendPerColumn = fit.perColumn;
  out->legend.height = std::min(area.height, fit.perColumn * kLineSpacingEm * fit.px);
}

// The space under the chart: the pointing view with the legend beside it, or, where the
// legend beside it would be unreadable or lose rows, the legend across the whole width below
// a smaller pointing view.
void layoutPointingAndLegend(const Area& rest, double gap, const PanelMetrics& m, double largest,
                             PanelLayout* out) {
  const double side = std::min(rest.height, 0.5 * rest.width);
  const double besideX = rest.x + side + gap;
  const Area beside{besideX, rest.y, std::max(0.0, rest.right() - besideX), rest.height};
  const LegendFit fitBeside = fitLegend(beside.width, beside.height, m.legendRowColumns, largest);
  const int all = static_cast<int>(m.legendRowColumns.size());
  if (!fitBeside.readable() || fitBeside.rows < all) {
    // As large as it fits with the pointing view as large as beside it; else just readable,
    // the pointing view keeping as much as it can.
    LegendFit fitBelow =
        fitLegend(rest.width, std::max(0.0, rest.height - gap - side), m.legendRowColumns, largest);
    if (!fitBelow.readable() || fitBelow.rows < all) {
      const double room = rest.height - gap - kPointingKeptBelow * side;
      fitBelow = fitLegend(rest.width, std::max(0.0, room), m.legendRowColumns, kReadableTextPx);
    }
    if (fitBelow.readable() && (!fitBeside.readable() || fitBelow.rows > fitBeside.rows)) {
      const double lines = fitBelow.perColumn * kLineSpacingEm * fitBelow.px;
      const double below = std::min(rest.width, rest.height - lines - gap);
      out->pointing = {rest.x + (rest.width - below) / 2, rest.y, below, below};
      placeLegend({rest.x, out->pointing.bottom() + gap, rest.width, lines}, fitBelow, out);
      return;
    }
  }
  out->pointing = {rest.x, rest.y, side, side};
  placeLegend(beside, fitBeside, out);
}
}  // namespace

size_t displayedColumns(const std::string& text) {
  size_t n = 0;
  for (unsigned char c : text)
    n += (c & 0xC0) != 0x80 ? 1 : 0;
  return n;
}

int rowLabelColumns(const PanelView& view) {
  size_t widest = 0;
  for (const PanelRow& row : view.rows)
    widest = std::max(widest, displayedColumns(row.label));
  return static_cast<int>(widest) + 2;
}

int legendKeyColumns(const PanelView& view) {
  size_t widest = 0;
  for (const LegendRow& row : view.legend)
    widest = std::max(widest, displayedColumns(row.keys));
  return static_cast<int>(widest) + 2;
}

PanelMetrics panelMetrics(const PanelView& view) {
  PanelMetrics m;
  m.textLines = 1 + static_cast<int>(view.rows.size());
  size_t columns = displayedColumns(view.title);
  const int label = rowLabelColumns(view);
  for (const PanelRow& row : view.rows)
    columns = std::max(columns, label + std::max(kValueColumns, displayedColumns(row.value)));
  m.textColumns = static_cast<int>(columns);
  m.legendLines = static_cast<int>(view.legend.size());
  const int keys = legendKeyColumns(view);
  for (const LegendRow& row : view.legend) {
    m.legendRowColumns.push_back(keys + static_cast<int>(displayedColumns(row.action)));
    m.legendColumns = std::max(m.legendColumns, m.legendRowColumns.back());
  }
  m.chart = view.chart.has_value();
  m.pointing = view.pointing.has_value();
  return m;
}

PanelLayout layoutPanel(const Area& panel, const PanelMetrics& m) {
  PanelLayout out;
  const double margin =
      clampTo(kMarginShare * std::min(panel.width, panel.height), kMarginMin, kMarginMax);
  const Area inner{panel.x + margin, panel.y + margin, std::max(0.0, panel.width - 2 * margin),
                   std::max(0.0, panel.height - 2 * margin)};
  const bool pictures = m.chart || m.pointing;

  if (pictures && inner.width >= kSideBySide * inner.height) {
    double side = m.pointing ? std::min(inner.height, kPointingWidthSideBySide * inner.width) : 0;
    double chartWidth = m.chart ? kChartWidthSideBySide * inner.width : 0;
    const int gaps = (m.chart ? 1 : 0) + (m.pointing ? 1 : 0);
    const double picturesWidth = side + chartWidth;
    // The legend at a readable size needs this width: the pictures give it up alike, where
    // they keep at least kPicturesKeptSideBySide of their width with it.
    const double readableWidth = m.legendColumns * kMonoAdvanceEm * kReadableTextPx;
    const double needed = readableWidth - (inner.width - picturesWidth - gaps * margin);
    const double kept = picturesWidth > 0 ? 1 - needed / picturesWidth : 1;
    if (needed > 0 && kept >= kPicturesKeptSideBySide) {
      side *= kept;
      chartWidth *= kept;
    }
    const Area column{inner.x, inner.y,
                      std::max(0.0, inner.width - side - chartWidth - gaps * margin), inner.height};
    stackText(column, margin, m, kTextShareSideBySide, &out);
    placeLegend(out.legend,
                fitLegend(out.legend.width, out.legend.height, m.legendRowColumns,
                          std::max(out.textPx, kReadableTextPx)),
                &out);
    double x = column.right() + margin;
    if (m.chart) {
      out.chart = {x, inner.y, chartWidth, inner.height};
      x = out.chart.right() + margin;
    }
    if (m.pointing)
      out.pointing = {x, inner.y + (inner.height - side) / 2, side, side};
    return out;
  }

  stackText(inner, margin, m, pictures ? kTextShare : 1.0, &out);
  const double largest = std::max(out.textPx, kReadableTextPx);
  double top = out.text.bottom() + margin;
  if (m.chart) {
    const double share = m.pointing ? kChartShare : kChartShareWithoutPointing;
    out.chart = {inner.x, top, inner.width, share * inner.height};
    top = out.chart.bottom() + margin;
  }
  const Area rest{inner.x, top, inner.width, std::max(0.0, inner.bottom() - top)};
  if (m.pointing) {
    layoutPointingAndLegend(rest, margin, m, largest, &out);
  } else {
    placeLegend(rest, fitLegend(rest.width, rest.height, m.legendRowColumns, largest), &out);
  }
  return out;
}

Area legendLine(const PanelLayout& layout, int row) {
  const int perColumn = std::max(1, layout.legendPerColumn);
  const int columns = layout.legendRows > perColumn ? 2 : 1;
  const double gap = (columns - 1) * kLegendGapColumns * kMonoAdvanceEm * layout.legendPx;
  const double width = (layout.legend.width - gap) / columns;
  const double line = kLineSpacingEm * layout.legendPx;
  return {layout.legend.x + (row / perColumn) * (width + gap),
          layout.legend.y + (row % perColumn) * line, width, line};
}

double pointingSpanDeg(double errorDeg, double beamwidthDeg) {
  const double needed = std::max(1.25 * beamwidthDeg, 1.15 * errorDeg);
  for (double span : kSpans) {
    if (span >= needed)
      return span;
  }
  return kSpans[std::size(kSpans) - 1];
}

PointingGeometry pointingGeometry(const Area& area, double spanDeg) {
  PointingGeometry g;
  const double side = std::min(area.width, area.height);
  g.centreX = area.x + area.width / 2;
  g.centreY = area.y + area.height / 2;
  g.radiusPx = std::max(0.0, side / 2 - std::max(3.0, 0.04 * side));
  g.pxPerDeg = spanDeg > 0 ? g.radiusPx / spanDeg : 0;
  return g;
}

ChartGeometry chartGeometry(const Area& area, bool pitchLane) {
  ChartGeometry g;
  // Small enough for the header's keys to fit the width too.
  g.labelPx = clampTo(std::min(0.075 * area.height, area.width / (52 * kMonoAdvanceEm)), 3, 12);
  const double axis = 5 * kMonoAdvanceEm * g.labelPx + 3;
  const double header = 1.4 * g.labelPx;
  const double footer = 1.3 * g.labelPx;
  const double width = std::max(0.0, area.width - 2 * axis);
  const double height = std::max(0.0, area.height - header - footer);
  const double lane = pitchLane ? 0.24 * height : 0;
  const double gap = pitchLane ? 0.5 * g.labelPx : 0;
  g.plot = {area.x + axis, area.y + header, width, std::max(0.0, height - lane - gap)};
  if (pitchLane)
    g.pitch = {g.plot.x, g.plot.bottom() + gap, width, lane};
  return g;
}

double chartX(const ChartGeometry& g, const StripChartView& view, double timeMs) {
  const double age = view.spanMs > 0 ? (view.nowMs - timeMs) / view.spanMs : 0;
  return g.plot.right() - clampTo(age, 0, 1) * g.plot.width;
}

double chartDbY(const ChartGeometry& g, const StripChartView& view, double db) {
  const double span = view.dbMax - view.dbMin;
  const double share = span > 0 ? (db - view.dbMin) / span : 0;
  return g.plot.bottom() - clampTo(share, 0, 1) * g.plot.height;
}

double chartPercentY(const ChartGeometry& g, double percent) {
  return g.plot.bottom() - clampTo(percent / 100, 0, 1) * g.plot.height;
}

double chartPitchY(const ChartGeometry& g, const StripChartView& view, double hz) {
  const double share = view.pitchMaxHz > 0 ? hz / view.pitchMaxHz : 0;
  return g.pitch.bottom() - clampTo(share, 0, 1) * g.pitch.height;
}
