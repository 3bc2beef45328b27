// vevovuvado-desktop --serve as a person starts it: bad addresses and a taken port refused with
// one line and exit code 2, and a scripted run in real time (--real-time) whose page serves the
// readings the finder shows (the CSV it writes), takes a reset of the peak hold, and goes away
// with the program.

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <httplib.h>
#include <netinet/in.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <nlohmann/json.hpp>
#include <string>
#include <thread>
#include <vector>

#include "desktop_support/run_simulator.h"
#include "look_angles.h"

// posix_spawn passes this environment on, so the shell and the simulator see the test's own
// variables.
extern char** environ;

namespace {
using namespace simtest;
using Clock = std::chrono::steady_clock;

// Counts newline characters, not lines: "a\nb" gives 1, and a complete one-line message ending in
// "\n" gives 1. An error that lacks its final newline would count as zero lines.
size_t lineCount(const std::string& text) {
  return static_cast<size_t>(std::count(text.begin(), text.end(), '\n'));
}

// Every malformed spec is run headless and must end with exit code 2 and exactly one stderr line.
// That line starts with the option and its value in quotes.
TEST(WebProgram, RefusesABadServeAddressWithOneLine) {
  const std::string dir = freshFolder();
  for (const char* spec : {"abc", "70000", "-1", "localhost:8080", "::1:8080", "1.2.3:80",
                           "127.0.0.1:", "[::1]x:80"}) {
    SCOPED_TRACE(spec);
    const SimRun run = runSimulator(dir, {"--headless", "--serve", spec});
    EXPECT_EQ(run.exitCode, 2);
    EXPECT_EQ(lineCount(run.err), 1u) << run.err;
    // rfind with start position 0 only matches at the very beginning, so a result of 0 means the
    // text starts with the prefix.
    EXPECT_EQ(run.err.rfind("vevovuvado-desktop: --serve \"", 0), 0u) << run.err;
  }
  // The value is quoted as every option's is: escaped, so the line stays printable.
  const SimRun run = runSimulator(dir, {"--headless", "--serve", "\xff:80"});
  // The byte 0xff reaches the message as the four characters \xff, so the one line stays printable
  // text.
  EXPECT_EQ(run.err,
            "vevovuvado-desktop: --serve \"\\xff:80\": the address must be a numeric IPv4 one "
            "(0.0.0.0 for every network) or an IPv6 one in brackets\n");
}

// Binding to loopback port 0 lets the kernel pick a free port, and listen makes it really taken.
// getsockname then reads back which port was given.
TEST(WebProgram, RefusesAPortAlreadyTakenWithOneLine) {
  const int taken = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  ASSERT_EQ(::bind(taken, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
  ASSERT_EQ(::listen(taken, 1), 0);
  socklen_t length = sizeof address;
  ::getsockname(taken, reinterpret_cast<sockaddr*>(&address), &length);
  // sin_port is in network byte order, so ntohs turns it into the number printed in the address.
  const std::string port = std::to_string(ntohs(address.sin_port));

  const std::string dir = freshFolder();
  // The socket stays open while the simulator runs and is closed only afterwards, so its listen
  // must fail with EADDRINUSE.
  const SimRun run = runSimulator(dir, {"--headless", "--serve", "127.0.0.1:" + port});
  ::close(taken);
  EXPECT_EQ(run.exitCode, 2);
  EXPECT_EQ(run.err, "vevovuvado-desktop: --serve \"127.0.0.1:" + port +
                         "\": cannot listen there: Address already in use\n");
}

// Each case serves on port 0 and runs a script of 500 ms, so the program ends by itself with exit
// 0. Only the wildcard IPv4 address adds a warning line to stderr.
TEST(WebProgram, SaysInOneLineWhenThePageIsOpenToTheNetwork) {
  const std::string dir = freshFolder();
  writeFile(dir + "/script.txt", "wait 500\n");
  struct Case {
    const char* where;
    const char* warning;  // empty: none
  };
  for (const Case& c : {Case{"127.0.0.1:0", ""}, Case{"[::1]:0", ""},
                        Case{"0.0.0.0:0",
                             "vevovuvado-desktop: the finder's page is open to every IPv4 network "
                             "this machine is on (0.0.0.0): anyone there can see the readings and "
                             "reset the peak\n"}}) {
    SCOPED_TRACE(c.where);
    const SimRun run =
        runSimulator(dir, {"--headless", "--script", "script.txt", "--serve", c.where});
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(run.err, c.warning);
  }
}

// --help must name both options and the wildcard address. Every line the program wrote to
// stdout.txt must fit in 79 characters.
TEST(WebProgram, HelpDescribesServingAndRealTime) {
  const std::string dir = freshFolder();
  const SimRun run = runSimulator(dir, {"--help"});
  EXPECT_EQ(run.exitCode, 0);
  for (const char* needed : {"--serve [ADDRESS:]PORT", "0.0.0.0", "--real-time"})
    EXPECT_NE(run.out.find(needed), std::string::npos) << needed;
  for (const std::string& line : readLines(dir + "/stdout.txt"))
    EXPECT_LE(line.size(), 79u) << line;
}

// Real time without a script is refused at start-up with exit code 2.
TEST(WebProgram, RealTimeNeedsAScript) {
  const SimRun run = runSimulator(freshFolder(), {"--headless", "--real-time"});
  EXPECT_EQ(run.exitCode, 2);
  EXPECT_NE(run.err.find("--real-time needs a --script"), std::string::npos) << run.err;
}

// The program running in the background, its output in files of `folder`.
class Background {
 public:
  // Builds a single /bin/sh -c command: cd into the folder, then exec the simulator so the spawned
  // pid becomes the program itself. Every word is quoted and output is redirected into stdout.txt
  // and stderr.txt.
  Background(const std::string& folder, const std::vector<std::string>& args) : dir(folder) {
    std::vector<std::string> words{"/bin/sh", "-c", ""};
    std::string command = "cd " + quoted(dir) + " && exec " + quoted(VEVOVUVADO_SIM_PATH);
    for (const std::string& a : args)
      command += " " + quoted(a);
    command += " >stdout.txt 2>stderr.txt";
    words[2] = command;
    // posix_spawn wants a null-terminated array of mutable char pointers. These point into
    // `words`, which outlives the call.
    std::vector<char*> argv;
    for (std::string& w : words)
      argv.push_back(w.data());
    argv.push_back(nullptr);
    // Taken just before spawning, so wait() measures the run from its start.
    started = Clock::now();
    if (posix_spawn(&pid, argv[0], nullptr, nullptr, argv.data(), environ) != 0)
      pid = -1;
  }
  // A program still running when the test ends is killed with SIGKILL and reaped. wait() sets pid
  // to -1, so a finished program is left alone.
  ~Background() {
    if (pid > 0) {
      ::kill(pid, SIGKILL);
      waitpid(pid, nullptr, 0);
    }
  }
  // The port of the page it printed; 0 when none came within 20 s.
  int port() const {
    // Polls stdout.txt every 20 ms. The line only counts once its newline is there, so the port
    // number is complete. Offset 38 is the length of the searched prefix, and stoi stops at the
    // first non-digit.
    const auto until = Clock::now() + std::chrono::seconds(20);
    while (Clock::now() < until) {
      const std::string out = readFile(dir + "/stdout.txt");
      const size_t at = out.find("the finder's page at http://127.0.0.1:");
      if (at != std::string::npos && out.find('\n', at) != std::string::npos)
        return std::stoi(out.substr(at + 38));
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return 0;
  }
  // Its exit code, and how long it ran.
  int wait(double* seconds) {
    int status = 0;
    waitpid(pid, &status, 0);
    pid = -1;
    *seconds = std::chrono::duration<double>(Clock::now() - started).count();
    // A program ended by a signal has no exit status and reports -1.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }

 private:
  const std::string dir;
  pid_t pid = -1;
  Clock::time_point started;
};

// The cells of a CSV line, split at commas outside quotes.
std::vector<std::string> csvCells(const std::string& line) {
  // Starts with one empty cell, so an empty line gives one empty cell. Quotes are dropped and only
  // toggle the state: `1,"2,5",x` gives {"1", "2,5", "x"}, and `"a""b"` gives "ab".
  std::vector<std::string> cells(1);
  bool quoted = false;
  for (char c : line) {
    if (c == '"')
      quoted = !quoted;
    else if (c == ',' && !quoted)
      cells.emplace_back();
    else
      cells.back() += c;
  }
  return cells;
}

// The dish points straight for 2.5 s, then 2.5 degrees off for 1.5 s. That is 4 s of waits, which
// --real-time spends on the wall clock.
TEST(WebProgram, ServesTheRunsReadingsInRealTime) {
  const std::string dir = freshFolder();
  writeFile(dir + "/script.txt",
            "dish 0 0\n"
            "wait 2500\n"
            "dish 2.5 0\n"
            "wait 1500\n");
  Background program(dir, {"--script", "script.txt", "--real-time", "--serve", "127.0.0.1:0",
                           "--csv", "readings.csv"});
  const int port = program.port();
  ASSERT_GT(port, 0) << readFile(dir + "/stderr.txt");
  httplib::Client client("127.0.0.1", port);
  client.set_read_timeout(5, 0);

  // The latest reading once there is one.
  std::string latest;
  // Tries up to 100 times, 50 ms apart, until /readings answers 200 with a body.
  for (int tries = 0; tries < 100 && latest.empty(); ++tries) {
    if (const auto answer = client.Get("/readings"); answer && answer->status == 200)
      latest = answer->body;
    else
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  ASSERT_FALSE(latest.empty());
  const nlohmann::json reading = nlohmann::json::parse(latest);

  // A reset of the peak hold shows in the next refresh's event.
  std::this_thread::sleep_for(std::chrono::milliseconds(800));
  const std::string self = "http://127.0.0.1:" + std::to_string(port);
  // A POST without an Origin header is refused with 403. The same POST carrying the page's own
  // origin is accepted with 202.
  EXPECT_EQ(client.Post("/peak/reset")->status, 403) << "a reset without the page's origin";
  const auto reset = client.Post("/peak/reset", httplib::Headers{{"Origin", self}}, "", "");
  ASSERT_TRUE(reset);
  EXPECT_EQ(reset->status, 202);
  std::string events;
  bool sawReset = false;
  httplib::Client stream("127.0.0.1", port);
  stream.set_read_timeout(3, 0);
  // The callback stops the stream once an event shows a peak with a null SNR, or after 200000
  // bytes. The 3 s read timeout bounds the wait if neither comes.
  stream.Get("/events", [&](const char* data, size_t length) {
    events.append(data, length);
    sawReset = events.find("\"peak\":{\"snr\":null") != std::string::npos;
    return !sawReset && events.size() < 200000;
  });
  EXPECT_TRUE(sawReset) << events.substr(0, 2000);

  // Fetched while the program still runs. The finished file must later start with this body and
  // have more lines.
  const auto served = client.Get("/readings.csv");
  ASSERT_TRUE(served);
  EXPECT_EQ(served->status, 200);

  double seconds = 0;
  EXPECT_EQ(program.wait(&seconds), 0) << readFile(dir + "/stderr.txt");
  EXPECT_GE(seconds, 3.9) << "the script's 4 s of waits passed on the wall clock";
  // Once the program has exited, nothing listens on the port and the request fails.
  EXPECT_FALSE(httplib::Client("127.0.0.1", port).Get("/readings")) << "the server ended with it";

  // The served CSV is the file as it was then: its beginning, row for row.
  const std::string file = readFile(dir + "/readings.csv");
  ASSERT_FALSE(served->body.empty());
  EXPECT_EQ(file.compare(0, served->body.size(), served->body), 0) << served->body;
  EXPECT_GT(lineCount(file), lineCount(served->body));
  // The JSON reading is one of the rows, cell for cell.
  const std::vector<std::string> header = csvCells(readLines(dir + "/readings.csv").front());
  bool found = false;
  for (const std::string& line : readLines(dir + "/readings.csv")) {
    const std::vector<std::string> cells = csvCells(line);
    // The JSON reading is matched to the row whose first cell equals its time_ms.
    if (cells[0] != std::to_string(reading["time_ms"].get<int64_t>()))
      continue;
    found = true;
    EXPECT_EQ(cells[1], reading["snr"]["text"]);
    EXPECT_DOUBLE_EQ(std::stod(cells[1]), reading["snr"]["value"].get<double>());
    EXPECT_EQ(reading["snr"]["unit"], "dB");
    // The frequency cell carries leading spaces, stripped before comparing with the JSON text.
    EXPECT_EQ(cells[5].substr(cells[5].find_first_not_of(' ')), reading["frequency"]["text"]);
    EXPECT_DOUBLE_EQ(std::stod(cells[5]), reading["frequency"]["value"].get<double>());
    EXPECT_EQ(cells[8], reading["lock"].get<bool>() ? "1" : "0");
    // Column 12 is snr_sound, as the header check just below confirms.
    EXPECT_EQ(std::stoi(cells[12]), reading["tone"]["snr_sound"].get<int>());
    EXPECT_EQ(header[12], "snr_sound");
    EXPECT_GT(reading["sequence"].get<int>(), 0);
    EXPECT_EQ(reading["time"].get<std::string>().size(), 24u) << reading["time"];
  }
  EXPECT_TRUE(found) << latest;
}
}  // namespace

namespace {
// With a site, the page's reading says where to point at the satellite tuned and where the
// simulated dish points, as the pointing library computes them.
TEST(WebProgram, TheReadingSaysWhereToPointWithASite) {
  // The dish is set 1 degree off in azimuth and -0.5 in elevation. A site and a declination are
  // given, but no mount offset, so mountElevation must be null.
  const std::string dir = freshFolder();
  writeFile(dir + "/script.txt", "dish 1 -0.5\nwait 1500\n");
  Background program(dir, {"--script", "script.txt", "--real-time", "--serve", "127.0.0.1:0",
                           "--site", "52.52,13.405,34", "--declination", "4.4"});
  const int port = program.port();
  ASSERT_GT(port, 0) << readFile(dir + "/stderr.txt");
  httplib::Client client("127.0.0.1", port);
  client.set_read_timeout(5, 0);
  nlohmann::json reading;
  // Waits for a reading that carries "pointing". Each try sleeps 50 ms, whatever the answer.
  for (int tries = 0; tries < 100 && !reading.contains("pointing"); ++tries) {
    if (const auto answer = client.Get("/readings"); answer && answer->status == 200)
      reading = nlohmann::json::parse(answer->body);
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  ASSERT_TRUE(reading.contains("pointing")) << reading.dump();
  const nlohmann::json& p = reading["pointing"];
  const LookAngles look = lookAngles({52.52, 13.405, 34}, 19.2);
  EXPECT_EQ(p["satellite"], "19.2E");
  EXPECT_NEAR(p["azimuthTrue"].get<double>(), look.azimuth, 1e-9);
  EXPECT_NEAR(p["azimuthMagnetic"].get<double>(), look.azimuth - 4.4, 1e-9);
  EXPECT_NEAR(p["elevation"].get<double>(), look.elevation, 1e-9);
  EXPECT_NEAR(p["skew"].get<double>(), look.skew, 1e-9);
  EXPECT_TRUE(p["mountElevation"].is_null()) << "no offset given";
  EXPECT_NEAR(p["dish"]["azimuth"].get<double>(), look.azimuth + 1, 1e-9);
  EXPECT_NEAR(p["dish"]["elevation"].get<double>(), look.elevation - 0.5, 1e-9);
  double seconds = 0;
  EXPECT_EQ(program.wait(&seconds), 0) << readFile(dir + "/stderr.txt");
}
}  // namespace
