#pragma once
// What a receiver fills in for the program's panel, as plain values: the rows it says about
// itself, the chart's SNR axis and where its dish points. The program
// adds what reads the same on every receiver and draws the whole (desktop/render/panel_view.h
// builds on these); nothing here knows how it is drawn.

#include <cmath>
#include <optional>
#include <string>
#include <vector>

// One readout line: a short label and its value ("Dish", "az +3.00°  el +1.00°  3.16° off").
struct PanelRow {
  std::string label;
  std::string value;
  bool operator==(const PanelRow& o) const { return label == o.label && value == o.value; }
};

// Something in the sky, in degrees from where the dish is meant to point.
struct PointingMark {
  double azimuthDeg = 0;    // east positive
  double elevationDeg = 0;  // up positive
  std::string label;
  bool operator==(const PointingMark& o) const {
    return azimuthDeg == o.azimuthDeg && elevationDeg == o.elevationDeg && label == o.label;
  }
};

// The pointing view: the dish's error as a dot on cross-hairs, rings at half the beamwidth
// (3 dB lost) and at the beamwidth (12 dB lost), and the other satellites where they lie
// (those beyond the edge are drawn at the edge, pointing the way).
struct PointingView {
  double azimuthDeg = 0;  // the dish's pointing error
  double elevationDeg = 0;
  double beamwidthDeg = 2;
  double spanDeg = 5;       // from the centre to the nearest edge
  std::string centreLabel;  // what the dish is meant to point at ("19.2E"), or empty
  std::vector<PointingMark> marks;

  bool operator==(const PointingView& o) const {
    return azimuthDeg == o.azimuthDeg && elevationDeg == o.elevationDeg &&
           beamwidthDeg == o.beamwidthDeg && spanDeg == o.spanDeg && centreLabel == o.centreLabel &&
           marks == o.marks;
  }
};

// The SNR axis of the panel's strip chart.
struct ChartAxis {
  double dbMin = 0;
  double dbMax = 15;
  double lockThresholdDb = std::nan("");  // NaN: no line
  bool shownInPercent = false;            // the finder shows its SNR in percent (terrestrial)
  bool hasPitchLane = false;              // the finder has a tone
};

// What the receiver's part of the panel says. The program adds what reads the same on every
// receiver (the carrier's state, the tone, the peak hold, the key legend, the chart's points).
struct ReceiverPanel {
  std::string title;  // "Satellite receiver · STV0299B", "Satellite card · adapter 0/0 (pci)"
  // The receiver's own rows, first in the panel. With FinderMode::none they are all it shows.
  std::vector<PanelRow> rows;
  // Rows after the program's, before the key notice ("Note": what is wrong).
  std::vector<PanelRow> notes;
  ChartAxis chart;
  // Where the dish points, drawn beside the chart; nullopt: the receiver does not know.
  std::optional<PointingView> pointing;
};
