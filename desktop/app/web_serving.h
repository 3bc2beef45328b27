#pragma once
// --serve: the finder's page for a phone on the local network, served while the finder runs.
// At each refresh the GUI thread copies what the finder shows (the reading, snr_num's colour, the
// bars, the peak hold) onto the board and goes on; the server's own threads do the rest. A reset
// of the peak hold asked for on the page is carried out on the GUI thread at the next refresh,
// as the window's P key does.

#include <atomic>
#include <memory>
#include <string>
#include <vector>

#include "finder_server.h"
#include "finder_session.h"
#include "serve_address.h"
#include "snapshot_board.h"

// What the page says the finder runs on, and how its chart is scaled.
struct ServedReceiver {
  std::string title;          // the panel's: "Satellite receiver · STV0299B"
  bool hasDishError = false;  // the simulated receiver knows where its dish points
  std::string snrUnit = "dB";
  ChartScale scale;
};
// The receiver of `session` as the desktop panel describes it. A real card's name, reading path
// and trouble are read again at each refresh: they change as the card is found out.
ServedReceiver servedReceiver(const FinderSession& session);

class WebServing {
 public:
  WebServing(FinderSession& session, ServedReceiver receiver);
  // Stops the server, then stops publishing.
  ~WebServing();
  WebServing(const WebServing&) = delete;
  WebServing& operator=(const WebServing&) = delete;

  // False with the system's reason when it cannot listen there.
  bool start(const ServeAddress& address, std::string* error);
  // Where to open the page.
  std::vector<std::string> urls() const { return pageUrls(where.host, server.port()); }

 private:
  // GUI thread, after each refresh is recorded.
  void publish(const Reading& reading, const SignalPoint& point, const std::string& row);

  FinderSession& session;
  const ServedReceiver receiver;
  SnapshotBoard board;
  FinderServer server;
  ServeAddress where;
  std::atomic<bool> peakResetAsked{false};
};

// Parses `where` ([ADDRESS:]PORT), serves the page there and says where to open it on standard
// output. nullptr with a one-line reason when the address is bad or cannot be listened on.
std::unique_ptr<WebServing> serveFinderPage(FinderSession& session, const std::string& where,
                                            std::string* error);
