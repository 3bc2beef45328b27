/*
 * Decides when the window needs a new frame and draws it. It keeps the last drawn panel and widget
 * change count so that unchanged parts are not redrawn. stale() builds the panel that the draw()
 * after it reuses.
 */
#include "window_frames.h"

#include <algorithm>

#include "dump/host_windows.h"

bool WindowFrames::screenStale() const {
  // Until the first draw the screen counts as stale, whatever the change count is.
  return !hasDrawn || eWidget::changeCount() != widgetChangesDrawn;
}

bool WindowFrames::stale(const FinderSession& simulation, int width, int height) {
  // Sizes below 1 are raised to 1 before being compared with the canvas.
  width = std::max(1, width);
  height = std::max(1, height);
  nextPanel = simulation.panel();
  nextPanelBuilt = true;
  return screenStale() || nextPanel != lastPanel || width != window.width() ||
         height != window.height();
}

const std::vector<PixelRect>& WindowFrames::draw(const FinderSession& simulation, int width,
                                                 int height) {
  // Without a stale() call just before, the panel is built here. The flag is then cleared, so the
  // next draw builds a fresh panel unless stale() runs again.
  if (!nextPanelBuilt)
    nextPanel = simulation.panel();
  nextPanelBuilt = false;
  const bool screenChanged = screenStale();
  if (screenChanged) {
    screen.paint(finderWindow(), visibleMessageBoxes());
    // The change count is recorded only when the screen was repainted.
    widgetChangesDrawn = eWidget::changeCount();
  }
  hasDrawn = true;
  const std::vector<PixelRect>& changed =
      window.draw(screen.surface(), screenChanged, nextPanel, width, height);
  lastPanel = std::move(nextPanel);
  // Only frames that changed some pixels are counted.
  if (!changed.empty())
    ++drawn;
  return changed;
}
