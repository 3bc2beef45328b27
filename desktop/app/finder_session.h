#pragma once
// One receiver with the plug-in loaded into it, as the desktop program runs it: the host's main
// loop, the stand-in host's service layer described by the receiver, the receiver's skin and
// devices behind the device seam. It loads the plug-in module with dlopen and calls
// plugin_exec exactly as the receiver's GUI host does, and records a reading at each refresh of
// the finder (for the CSV file, the panel's chart and peak hold, and the plot). The receiver is
// any that implements DesktopReceiver (receivers/desktop_receiver.h): the session asks it what
// differs, and never asks what kind it is. One at a time per process (the host's state is
// global).

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "desktop_receiver.h"
#include "device_override.h"
#include "host/host.h"
#include "host/receiver.h"
#include "lock_follower.h"
#include "panel_view.h"
#include "pointing_plan.h"
#include "readings/measurement_tap.h"
#include "readings/peak_hold.h"
#include "readings/reading.h"
#include "readings/readings_csv.h"
#include "readings/readings_history.h"
#include "screen_renderer.h"
#include "script/script_runner.h"
#include "wav_file.h"

// Makes the loop the host's eApp before anything that needs one is built.
struct HostClock {
  explicit HostClock(eMainloop::Time mode);
  ~HostClock();
  eMainloop loop;
};

class FinderSession : public ScriptTarget {
 public:
  // Builds the receiver on the host once the host's clock runs: `make` describes it to `host`.
  FinderSession(eMainloop::Time time, const ReceiverMaker& make);
  ~FinderSession() override;
  FinderSession(const FinderSession&) = delete;
  FinderSession& operator=(const FinderSession&) = delete;

  // Loads the module and finds plugin_exec; false with the loader's reason.
  bool loadModule(const std::string& path, std::string* error);
  // Runs the plug-in with `driver` feeding its modal loops; returns plugin_exec's result once
  // the tune the finder asked for as it closed (back to the playing transponder) has reached
  // the receiver; its lock is not waited for.
  int runPlugin(eInputDriver& driver);

  eMainloop& loop() { return clock.loop; }
  DesktopReceiver& receiver() override { return *room; }
  const DesktopReceiver& receiver() const { return *room; }
  StandInReceiver& host() { return hostReceiver; }

  // From now on every refresh is appended to `path` as a CSV row (see readings_csv.h). False,
  // with *error set, when the file cannot be made.
  bool recordCsv(const std::string& path, std::string* error);
  // True while every row so far has been written (or none is recorded).
  bool csvWritten() const { return !csvFailed; }
  const ReadingsHistory& readings() const { return history; }
  // The peak hold starts again from the next refresh.
  void resetPeak() { peak.reset(); }
  const PeakHold& peakHold() const { return peak; }
  // Which satellite the locked stream is, read from its tables through the receiver's demux;
  // nullptr where the receiver has none.
  const SatelliteIdentifier* identifier() const { return streamIdentifier.get(); }
  // --scan: once a locked stream's NIT has confirmed the satellite the finder is set to, that
  // satellite's transponders go to `path` (writeScan()), once; what happened is scanReport().
  void scanWhenIdentified(std::string path) { scanPath = std::move(path); }
  // "wrote 5 transponders of 19.2E to FILE", or why nothing was written (yet).
  std::string scanReport() const;
  bool scanDone() const { return scanWritten; }
  // The window's key N: the same into "scan-19.2E.conf" (the satellite the finder is set to) in
  // the current folder; returns the line that says what happened.
  std::string scanKey();
  // A line the panel shows until the next one (a key that does nothing on this receiver).
  void setNotice(std::string text) { notice = std::move(text); }

  // For measurements; each is called only while set.
  // On the GUI thread once each refresh of the finder is over (its widgets show it from then
  // on), with its reading and the loop time of its measurement in microseconds.
  std::function<void(const Reading& reading, int64_t measuredUs)> onRefresh;
  // On the GUI thread once each refresh is recorded (history, peak hold, CSV): --serve's page.
  // With the reading come its chart point and CSV row (without the line end), made once.
  std::function<void(const Reading& reading, const SignalPoint& point, const std::string& csvRow)>
      onRecorded;
  // On the writing thread for every block the audio device accepts: the loop time of the
  // write, where the block begins on the device's play-out timeline (12000 samples a second,
  // sample 0 at loop time 0) and its samples. Set it before runPlugin().
  std::function<void(int64_t writtenUs, int64_t firstSample, const int8_t* samples, size_t count)>
      onToneWritten;
  // On a thread of the module just before it sleeps (the tone thread's passes). Set it before
  // runPlugin().
  std::function<void()> onModuleSleep;

  // The finder window (and message boxes over it) as the receiver's screen shows them.
  Image screen();
  // Where the dish stands (--site, or the installation file's), for the panel's and the page's
  // pointing; nullopt (as at the start): not known, and neither shows any.
  void setPointingContext(std::optional<PointingContext> context) { where = std::move(context); }
  // Where to point the dish at the satellite tuned now (before any tune, the one playing), and
  // where the model's dish points where the receiver has one; nullopt without a site or
  // without a satellite tuned.
  std::optional<PointingNow> pointingNow() const;

  // What the panel shows now.
  PanelView panel() const;
  // The program's whole window at `width` x `height` pixels: the screen and the panel.
  Image window(int width, int height);
  // The plot of the whole run (shown SNR, and what the receiver knows beside it) as a PNG file.
  bool writePlot(const std::string& path, std::string* error);
  // What the loudspeaker plays goes, as it plays, to a WAV file and to a listener, and is not
  // kept beyond that. Both are asked for before the plug-in runs.
  // Streams into a WAV file at `path`; false with the reason when it cannot be created.
  bool recordSound(const std::string& path, std::string* error);
  // Gathers what plays for takeSound() (the desktop window's sound output).
  void listenToSound();
  // What played since the last call, up to now.
  std::vector<int8_t> takeSound();
  // Everything up to now into the WAV file, which is then complete; false with the reason.
  bool finishSound(std::string* error);

  // ScriptTarget
  eWidget* findWidget(const std::string& name) override;
  bool writeDump(const std::string& path, std::string* error) override;
  bool writePng(const std::string& path, std::string* error) override;
  bool writeWindowPng(const std::string& path, int width, int height, std::string* error) override;
  bool writeScan(const std::string& path, std::string* error) override;

 private:
  using PluginExec = int (*)(void*);

  // At the finder's measurement: the receiver's side now, the widgets once the refresh is over.
  void measured();
  void record(Reading reading, int64_t measuredUs);
  // Runs the identification with the refresh `reading` and puts what it says there.
  void followStream(Reading* reading);
  // The tuned satellite's transponders to `path` once a table has confirmed it; `said` is the
  // line that says what was written, or why nothing was.
  bool scanTo(const std::string& path, std::string* said);
  std::string whyNoScan() const;
  const eTransponder* tunedTransponder();
  void toneWritten(const int8_t* samples, long accepted);
  void playedSound(const int8_t* samples, size_t count);  // the audio device's play-out sink
  // Prints the receiver's notice on standard error once, as soon as there is one.
  void tellNoticeOnce();

  HostClock clock;
  StandInReceiver hostReceiver;
  std::unique_ptr<DesktopReceiver> room;
  // Read through the receiver's demux, so gone before the receiver.
  std::unique_ptr<SatelliteIdentifier> streamIdentifier;
  std::unique_ptr<LockFollower> follower;
  eSkin skin;
  MeasurementTap tap;
  InstalledSeam seam{tap};

  WavWriter wav;
  bool listening = false;
  std::mutex heardMutex;  // taken inside the audio device's lock
  std::vector<int8_t> heard;
  void* module = nullptr;
  PluginExec pluginExec = nullptr;

  CsvFile csv;
  bool csvFailed = false;
  ReadingsHistory history;
  PeakHold peak;
  std::optional<Reading> lastReading;
  std::string scanPath;
  std::string scanSaid;
  bool scanWritten = false;
  std::string notice;
  bool noticeTold = false;
  std::optional<PointingContext> where;
};
