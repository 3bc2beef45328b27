#pragma once
// The satellite measurement's widgets on a bare finder window, as the layout would create them,
// for tests that run update() without building the whole window.

#include "plugin/my_ebeamseek.h"

inline void createMeasurementRoster(my_eBeamseek* w) {
  w->snrBar = new eProgress(w);
  w->agc1Bar = new eProgress(w);
  w->agcBar = new eProgress(w);
  w->berBar = new eProgress(w);
  w->offsetBar = new eProgress(w);
  w->snrNum = new eLabel(w);
  w->agcNum = new eLabel(w);
  w->agc1Num = new eLabel(w);
  w->berNum = new eLabel(w);
  w->freqNum = new eLabel(w);
  w->offsetNum = new eLabel(w);
  w->symNum = new eLabel(w);
  w->syncBox = new eCheckbox(w);
  w->fecBox = new eCheckbox(w);
  w->lockBox = new eCheckbox(w);
}
