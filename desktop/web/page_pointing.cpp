/*
 * Copies the program's pointing into the page's form field by field, leaving the declination unset
 * when it is not known, and the dish figures unset with hasDish false when there is no dish.
 */
#include "page_pointing.h"

std::optional<PagePointing> pagePointing(const std::optional<PointingNow>& now) {
  if (!now)
    return std::nullopt;
  const SatellitePointing& p = now->pointing;
  PagePointing page;
  page.satellite = p.satellite.position;
  page.azimuthTrue = p.look.azimuth;
  page.azimuthMagnetic = p.azimuthMagnetic;
  if (now->declination.known)
    page.declination = now->declination.degrees;
  page.elevation = p.look.elevation;
  page.mountElevation = p.mountElevation;
  page.skew = p.look.skew;
  page.belowHorizon = p.look.belowHorizon;
  if (now->dish) {
    page.hasDish = true;
    page.dishAzimuth = now->dish->azimuth;
    page.dishElevation = now->dish->elevation;
  }
  return page;
}
