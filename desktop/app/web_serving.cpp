/*
 * Feeds the finder's web page. After each recorded reading, publish copies the reading, the
 * colours and bars read from the finder's widgets, the peak hold and the receiver's state into a
 * snapshot on the board, and the server serves it from there. The constructor hooks publish onto
 * the session's onRecorded and turns the page's peak-reset request into an atomic flag; the
 * destructor stops the server and unhooks. serveFinderPage parses the address, starts listening
 * and prints the page's addresses, with a warning when the address is not loopback.
 */
#include "web_serving.h"

#include <time.h>

#include <cmath>
#include <cstdio>

#include "carrier_state.h"
#include "dump/host_windows.h"
#include "input/shown_text.h"
#include "page_pointing.h"
#include "panel_content.h"
#include "snapshot_json.h"

namespace {
int64_t unixMicroseconds() {
  timespec ts{};
  clock_gettime(CLOCK_REALTIME, &ts);
  // Whole seconds become microseconds and the nanoseconds are truncated: 2 s and 1,500 ns give
  // 2,000,001.
  return static_cast<int64_t>(ts.tv_sec) * 1000000 + ts.tv_nsec / 1000;
}

SkinColour skinColour(const gColor& colour) {
  SkinColour c;
  // An invalid colour leaves the SkinColour at its default.
  if (colour.valid) {
    c.name = colour.name;
    c.rgb = colour.rgb;
  }
  return c;
}

BarState barState(eWidget* finder, const char* name) {
  BarState bar;
  auto* progress = dynamic_cast<eProgress*>(finder->search(name));
  // A bar that is missing, is not a progress widget, or is hidden gives a BarState with present
  // false.
  if (!progress || !progress->isVisible())
    return bar;
  bar.present = true;
  bar.percent = progress->getPerc();
  const eString fill = progress->getProperty("leftColor");
  // The fill colour is looked up in the active skin through the widget's leftColor property;
  // without that property the colour keeps its default.
  if (!fill.empty())
    bar.colour = skinColour(eSkin::getActive()->queryColor(fill));
  return bar;
}
}  // namespace

ServedReceiver servedReceiver(const FinderSession& session) {
  const DesktopReceiver& room = session.receiver();
  const PanelView panel = session.panel();
  ServedReceiver r;
  r.title = panel.title;
  r.hasDishError = room.hasDishModel();
  r.snrUnit = shownSnrUnit(room);
  r.scale.unit = r.snrUnit;
  // A receiver without a chart (the cable one's finder shows only a message) keeps the default.
  if (panel.chart) {
    const StripChartView& chart = *panel.chart;
    // In percent the scale runs from 0 to 100 with no lock threshold. Otherwise it uses the
    // chart's dB limits, with a threshold only when that is not NaN: dbMin 0, dbMax 15 and
    // threshold 6 give a 0 to 15 scale with a line at 6.
    r.scale.minimum = chart.shownInPercent ? 0 : chart.dbMin;
    r.scale.maximum = chart.shownInPercent ? 100 : chart.dbMax;
    r.scale.hasLockThreshold = !chart.shownInPercent && !std::isnan(chart.lockThresholdDb);
    r.scale.lockThreshold = r.scale.hasLockThreshold ? chart.lockThresholdDb : 0;
  }
  return r;
}

WebServing::WebServing(FinderSession& s, ServedReceiver r)
    : session(s), receiver(std::move(r)), board(receiver.scale), server(board) {
  // The server's threads only set the flag; the reset itself happens in publish, on the GUI
  // thread.
  server.onPeakReset = [this] { peakResetAsked.store(true); };
  session.onRecorded = [this](const Reading& reading, const SignalPoint& point,
                              const std::string& row) { publish(reading, point, row); };
}

WebServing::~WebServing() {
  server.stop();
  // Clearing onRecorded stops the session from calling publish on this object after it is gone.
  session.onRecorded = nullptr;
}

bool WebServing::start(const ServeAddress& address, std::string* error) {
  where = address;
  return server.start(address.host, address.port, error);
}

void WebServing::publish(const Reading& reading, const SignalPoint& point, const std::string& row) {
  // exchange reads and clears the flag in one step, so several requests before one refresh reset
  // the peak once.
  if (peakResetAsked.exchange(false))
    session.resetPeak();
  FinderSnapshot s;
  s.reading = reading;
  s.publishedUnixUs = unixMicroseconds();
  // Without a finder window, the colours and bars stay at their defaults.
  if (eWidget* finder = finderWindow()) {
    if (eWidget* label = finder->search("snr_num"); label && label->hasForegroundColor())
      s.snrColour = skinColour(label->getForegroundColor());
    s.snrBar = barState(finder, "snr");
    s.agc1Bar = barState(finder, "agc1");
    s.agcBar = barState(finder, "agc");
    s.berBar = barState(finder, "ber");
  }
  const PeakHold& peak = session.peakHold();
  s.hasPeak = peak.has();
  s.peakSnr = peak.snr();
  s.peakAzimuthDeg = peak.azimuthDeg();
  s.peakElevationDeg = peak.elevationDeg();
  // A card may tell only once it locks that its SNR is no dB figure.
  s.snrUnit = shownSnrUnit(session.receiver());
  s.peakText = peakText(peak, s.snrUnit);
  s.receiver = receiver.title;
  const DesktopReceiver& room = session.receiver();
  s.card = room.hardwareText();
  s.path = room.readingPathText();
  s.trouble = room.trouble();
  s.cardFrequencyMHz = room.cardFrequencyMHz();
  // The carrier box is set only when the receiver reports a status; otherwise s.carrier keeps its
  // default.
  if (const std::optional<uint32_t> status = room.carrierStatus())
    s.carrier = (*status & carrierstate::kCarrier) ? BoxState::ticked : BoxState::unticked;
  s.hasDishError = receiver.hasDishError;
  s.pointing = pagePointing(session.pointingNow());
  if (reading.identification)
    s.identification = pageIdentification(*reading.identification);
  board.publish(std::move(s), point, row);
}

std::unique_ptr<WebServing> serveFinderPage(FinderSession& session, const std::string& where,
                                            std::string* error) {
  ServeAddress address;
  if (!parseServeAddress(where, &address, error))
    return nullptr;
  // The receiver's description is taken once here; the parts that change are read again in
  // publish.
  auto serving = std::make_unique<WebServing>(session, servedReceiver(session));
  std::string reason;
  if (!serving->start(address, &reason)) {
    *error = quotedText(where) + ": cannot listen there: " + reason;
    return nullptr;
  }
  const std::vector<std::string> urls = serving->urls();
  std::printf("vevovuvado-desktop: the finder's page at %s\n", urls.front().c_str());
  for (size_t i = 1; i < urls.size(); ++i)
    std::printf("  also at %s\n", urls[i].c_str());
  std::fflush(stdout);
  // Only an address that is not loopback gets the warning, since then others on the network can
  // reach the page.
  if (!isLoopback(address.host)) {
    std::fprintf(stderr,
                 "vevovuvado-desktop: the finder's page is open to %s: anyone there can see "
                 "the readings and reset the peak\n",
                 networkName(address.host).c_str());
  }
  return serving;
}
