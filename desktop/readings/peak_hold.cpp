#include "peak_hold.h"

#include <cmath>
#include <cstdio>

void PeakHold::offer(double snr, double azimuthDeg, double elevationDeg) {
  if (std::isnan(snr) || (held && snr <= best))
    return;
  held = true;
  best = snr;
  azimuth = azimuthDeg;
  elevation = elevationDeg;
}

std::string peakText(const PeakHold& peak, const std::string& unit) {
  if (!peak.has())
    return "best: none yet";
  char figure[64];
  // A relative figure is no dB: it says so where a unit would stand.
  if (unit == "%")
    std::snprintf(figure, sizeof figure, "%.0f%%", peak.snr());
  else if (unit == "relative")
    std::snprintf(figure, sizeof figure, "%.1f (relative)", peak.snr());
  else
    std::snprintf(figure, sizeof figure, "%.1f %s", peak.snr(), unit.c_str());
  // A real card does not know where its dish points: the best reading stands alone.
  if (std::isnan(peak.azimuthDeg()))
    return std::string("best ") + figure;
  char place[64];
  std::snprintf(place, sizeof place, " at az %+.2f, el %+.2f", peak.azimuthDeg(),
                peak.elevationDeg());
  return std::string("best ") + figure + place;
}
