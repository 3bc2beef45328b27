// The simulator's command line: malformed profiles and scripts are refused with exit code 2
// and one clear message; the demonstration writes its three files.

#include <gtest/gtest.h>
#include <sys/stat.h>

#include "desktop_support/run_simulator.h"
#include "vevovuvado_version.h"

using namespace simtest;

// Each case runs in a fresh folder, so a missing p.json is really missing; errors give the file, a
// line where one is known, and a JSON pointer to the place.
TEST(SimCommandLine, MalformedProfilesAreRefusedWithFileAndPlace) {
  struct Case {
    const char* content;  // nullptr: the file does not exist
    const char* message;
  };
  const Case cases[] = {
      {nullptr, "p.json: cannot be read"},
      {"{ \"frontend_type\": 0,\n  \"x\" }", "p.json:2: not JSON, column 7"},
      {"{}", "p.json:1: at /: missing field \"frontend_type\""},
      {"\n\"text\"", "p.json:2: at /: expected an object, found a string"},
      {"{\"frontend_type\": 0, \"reception_type\": 0,\n \"demodulator\": 5}",
       "p.json:2: at /demodulator: expected a string, found an integer"},
  };
  for (const Case& c : cases) {
    const std::string dir = freshFolder();
    if (c.content)
      writeFile(dir + "/p.json", c.content);
    const SimRun run = runSimulator(dir, {"--profile", "p.json", "--headless"});
    EXPECT_EQ(run.exitCode, 2) << c.message;
    // rfind with position 0 can only match at the start, so the message must open the error output
    // right after the program's name.
    EXPECT_EQ(run.err.rfind(std::string("vevovuvado-desktop: ") + c.message, 0), 0u) << run.err;
    // The first newline must be the last character, which means exactly one line, ended by a
    // newline; an output without any newline fails too.
    EXPECT_EQ(run.err.find('\n'), run.err.size() - 1) << "one line: " << run.err;
  }
}

TEST(SimCommandLine, MalformedScriptsAreRefusedWithTheirLineNumber) {
  struct Case {
    const char* script;
    const char* message;
  };
  const Case cases[] = {
      {"wait 100\nkey purple\n", "script.txt:2: unknown key \"purple\""},
      {"# setup\n\nspin 3\n", "script.txt:3: unknown command \"spin\""},
      {"dish 1\n", "script.txt:1: dish takes 2 arguments, got 1"},
  };
  for (const Case& c : cases) {
    const std::string dir = freshFolder();
    const SimRun run = runScript(dir, c.script);
    EXPECT_EQ(run.exitCode, 2) << c.script;
    // Here the message may stand anywhere in the error output, not only at its start.
    EXPECT_NE(run.err.find(c.message), std::string::npos) << run.err;
    // Refused before the plug-in ran: it logged nothing.
    EXPECT_TRUE(readLines(dir + "/debug.log").empty());
  }
}

// Whatever a person hands the simulator, it answers with exit code 2 and one short line of
// printable text, before the plug-in runs and without blocking or filling the memory.
TEST(SimCommandLine, BadInputOfEveryKindGetsOneLineAndExitCode2) {
  // 10 << 20 bytes is 10 MiB, a single word with no line break in it.
  const std::string hugeWord(10u << 20, 'x');
  const std::string longArgument(100000, 'x');  // a single argument may have 128 KiB
  struct Case {
    const char* what;
    std::vector<std::string> args;
    const char* message;  // what the line says after "vevovuvado-desktop: "
  };
  // Long values are shown as their first 40 characters and "...", and control characters as
  // escapes such as \n and \x00, so each expected message stays short and printable.
  const Case cases[] = {
      {"directory as profile", {"--profile", "folder"}, "folder: is a directory"},
      {"directory as script", {"--script", "folder"}, "folder: is a directory"},
      {"FIFO as profile", {"--profile", "fifo"}, "fifo: is a FIFO (named pipe)"},
      {"FIFO as script", {"--script", "fifo"}, "fifo: is a FIFO (named pipe)"},
      {"FIFO as module", {"--module", "fifo"}, "fifo: is a FIFO (named pipe)"},
      {"endless device as profile", {"--profile", "/dev/zero"}, "/dev/zero: is a character device"},
      {"endless device as script", {"--script", "/dev/zero"}, "/dev/zero: is a character device"},
      {"oversized profile", {"--profile", "big"}, "big: larger than 16 MiB"},
      {"oversized script", {"--script", "big"}, "big: larger than 16 MiB"},
      {"NUL inside a script word",
       {"--script", "nul.txt"},
       "nul.txt:2: control character \\x00 in column 8"},
      {"10 MiB script word",
       {"--script", "huge.txt"},
       "huge.txt:1: unknown command \"xxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxx...\""},
      {"escaped newline in a profile key",
       {"--profile", "key.json"},
       "key.json:3: at /curr\\nt_transponder: unknown field"},
      {"escaped newline in a profile value",
       {"--profile", "value.json"},
       "value.json:1: at /demodulator: unknown demodulator \"STV\\n0288\""},
      {"newline in an unknown option", {"--fr\nob"}, "unknown option \"--fr\\nob\""},
      {"long unknown option",
       {longArgument},
       "unknown option \"xxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxx...\""},
      {"newline in a path", {"--log", "a\nb"}, "--log \"a\\nb\": a control character in the value"},
      {"path longer than any",
       {"--profile", longArgument},
       "--profile \"xxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxx...\": longer than 4096 characters"},
  };
  // All cases share one folder whose fixtures are made once; they cover a directory, a FIFO, an
  // endless device, an oversized file and files with control characters.
  const std::string dir = freshFolder();
  // Opening a FIFO for reading waits for a writer, so the simulator has to refuse it by its file
  // type or the run would hang.
  ASSERT_EQ(mkfifo((dir + "/fifo").c_str(), 0600), 0);
  ASSERT_EQ(mkdir((dir + "/folder").c_str(), 0700), 0);
  // One byte past the 16 MiB that the message names.
  writeFile(dir + "/big", std::string((16u << 20) + 1, ' '));
  writeFile(dir + "/nul.txt", std::string("wait 1\nwait 10\0junk\n", 20));
  writeFile(dir + "/huge.txt", hugeWord + "\n");
  writeFile(dir + "/key.json", "{\n  \"frontend_type\": 0,\n  \"curr\\nt_transponder\": null\n}");
  writeFile(dir + "/value.json",
            "{\"frontend_type\": 0, \"reception_type\": 0, \"demodulator\": \"STV\\n0288\"}");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<std::string> args = c.args;
    // --out sends every case to dir/out, where the check below expects no debug log.
    args.insert(args.end(), {"--out", "out"});
    const SimRun run = runSimulator(dir, args);
    EXPECT_EQ(run.exitCode, 2);
    EXPECT_EQ(run.err.rfind(std::string("vevovuvado-desktop: ") + c.message, 0), 0u)
        << run.err.substr(0, 300);
    // Only the first line is held to 300 characters of printable ASCII, 0x20 to 0x7E.
    const std::string firstLine = run.err.substr(0, run.err.find('\n'));
    EXPECT_LE(firstLine.size(), 300u);
    for (char ch : firstLine) {
      ASSERT_TRUE(ch >= 0x20 && ch < 0x7F) << "not printable: " << firstLine.substr(0, 300);
    }
    EXPECT_TRUE(readLines(dir + "/out/debug.log").empty()) << "refused before the plug-in ran";
  }
}

TEST(SimCommandLine, UnknownOptionsAndMissingValuesAreRefused) {
  // Each set lacks a value, carries a value the parser rejects, or combines options that are
  // refused together; the adapter cases cover missing or extra parts, letters, and numbers that
  // are negative or 256 and above.
  const std::vector<std::vector<std::string>> cases = {{"--frobnicate"},
                                                       {"--profile"},
                                                       {"--headless", "--out"},
                                                       {"--measure"},
                                                       {"--measure", "0.5"},
                                                       {"--measure", "3601"},
                                                       {"--measure", "10s"},
                                                       {"--measure-json", "m.json"},
                                                       {"--measure", "2", "--script", "s.txt"},
                                                       {"--adapter"},
                                                       {"--adapter", "x"},
                                                       {"--adapter", "0/"},
                                                       {"--adapter", "-1"},
                                                       {"--adapter", "1/0/0"},
                                                       {"--adapter", "99999"},
                                                       {"--adapter", "256"},
                                                       {"--adapter", "0/256"},
                                                       {"--satellite"},
                                                       {"--adapter", "0", "--profile", "p.json"},
                                                       {"--adapter", "0", "--measure", "2"},
                                                       {"--lnb", "UNIVERSAL"},
                                                       {"--satellite", "Hotbird-13.0E"},
                                                       {"--installation", "i.json"},
                                                       {"--diseqc", "B"},
                                                       {"--region", "uk-CrystalPalace"},
                                                       {"--channels", "c.conf"}};
  for (const auto& args : cases) {
    const std::string dir = freshFolder();
    const SimRun run = runSimulator(dir, args);
    EXPECT_EQ(run.exitCode, 2) << args[0];
    // Every one of these prints the usage text, unlike the file errors above.
    EXPECT_NE(run.err.find("usage: vevovuvado-desktop"), std::string::npos) << run.err;
  }
}

TEST(SimCommandLine, VersionIsTheProjectsAndRunsNothing) {
  const std::string dir = freshFolder();
  // --log is given so that the absent log file below shows that only the version was handled.
  const SimRun run = runSimulator(dir, {"--version", "--log", "debug.log"});
  EXPECT_EQ(run.exitCode, 0);
  // Standard output holds the name, the build's version string and a newline, nothing more.
  EXPECT_EQ(run.out, std::string("vevovuvado-desktop ") + VEVOVUVADO_VERSION + "\n");
  EXPECT_EQ(run.err, "");
  EXPECT_FALSE(std::ifstream(dir + "/debug.log").good()) << "the plug-in did not run";
}

TEST(SimCommandLine, ModuleThatCannotBeLoadedIsReported) {
  const std::string dir = freshFolder();
  const SimRun run = runSimulator(dir, {"--headless", "--module", "/nonexistent/module.so"});
  // A module that cannot be loaded exits with 1, not with the 2 used for refused input.
  EXPECT_EQ(run.exitCode, 1);
  EXPECT_NE(run.err.find("/nonexistent/module.so: cannot load the plug-in module"),
            std::string::npos)
      << run.err;
}

TEST(SimCommandLine, DemonstrationWritesWindowToneAndLogAndSaysWhere) {
  const std::string dir = freshFolder();
  // Without --out, the files go into vevovuvado-out under the run's folder.
  const SimRun run = runSimulator(dir, {"--headless"});
  ASSERT_EQ(run.exitCode, 0) << run.err;
  EXPECT_NE(run.out.find("vevovuvado-out/finder.png"), std::string::npos) << run.out;
  EXPECT_NE(run.out.find("vevovuvado-out/tone.wav"), std::string::npos) << run.out;
  EXPECT_NE(run.out.find("vevovuvado-out/debug.log"), std::string::npos) << run.out;
  // A PNG file starts with the byte 0x89 and then the letters PNG, so bytes 1 to 3 identify it.
  EXPECT_EQ(readFile(dir + "/vevovuvado-out/finder.png").substr(1, 3), "PNG");
  // It says where it writes before it starts, and the readings, the plot and the whole window
  // come with the rest.
  EXPECT_EQ(run.out.find("writing into vevovuvado-out/"), run.out.find('\n') + 1) << run.out;
  for (const char* file : {"readings.csv", "signal.png", "window.png"}) {
    EXPECT_NE(run.out.find(std::string("vevovuvado-out/") + file), std::string::npos) << file;
  }
  EXPECT_EQ(readFile(dir + "/vevovuvado-out/signal.png").substr(1, 3), "PNG");
  EXPECT_EQ(readFile(dir + "/vevovuvado-out/window.png").substr(1, 3), "PNG");
  // 64 data rows over sixteen seconds is one row every 250 ms.
  const auto rows = readLines(dir + "/vevovuvado-out/readings.csv");
  ASSERT_FALSE(rows.empty());
  EXPECT_EQ(rows[0].rfind("time_ms,snr_num,", 0), 0u) << rows[0];
  EXPECT_EQ(rows.size(), 65u);  // sixteen seconds of refreshes and the header
  const auto log = readLines(dir + "/vevovuvado-out/debug.log");
  // Exactly one "sound 1" line and two "[Vevovuvado] SwichtSkinExec verlassen" lines must appear
  // in the log.
  EXPECT_EQ(countLinesStartingWith(log, "sound 1"), 1);
  EXPECT_EQ(countLinesStartingWith(log, "[Vevovuvado] SwichtSkinExec verlassen"), 2);

  // The dish starts on the neighbour on the same carrier, a full signal: the tone plays, and the
  // tables say it is the wrong satellite (the CSV's identification). Then the pitch rises while
  // the dish comes onto the satellite: the sweep starts 5 s in and reaches the peak 8.75 s in;
  // the device's queue plays the tone about half a second after it was written, and below 0 dB
  // (before about 7 s) the tone is silent.
  const Wav wav = readWav(dir + "/vevovuvado-out/tone.wav");
  // 12000 samples a second, and at least 13 seconds of them, enough for the windows read up to
  // 12.5 s.
  ASSERT_EQ(wav.rate, 12000);
  ASSERT_GE(wav.samples.size(), 13u * 12000u);
  // Between 2.5 and 3.5 s the dish is on the neighbour with a full signal, so the tone already
  // plays at about 1370 Hz.
  EXPECT_NEAR(pitchHz(wav, 2.5, 3.5), 1370, 60);
  const double checkpoints[] = {8.0, 8.5, 9.0};
  double previous = 0;
  // Each 0.2 s window must be more than 50 Hz above the one before, the first compared with 0, so
  // the pitch must keep climbing as the dish nears the peak.
  for (double t : checkpoints) {
    const double pitch = pitchHz(wav, t - 0.2, t);
    EXPECT_GT(pitch, previous + 50) << "at " << t << " s";
    previous = pitch;
  }
  // Far off the satellite there is no tone; on the peak 12 dB give a phase step of 120, that is
  // 120 * 12000 / 1024 Hz.
  EXPECT_EQ(pitchHz(wav, 5.5, 6.5), 0);
  // 120 * 12000 / 1024 is 1406.25 Hz.
  EXPECT_NEAR(pitchHz(wav, 11.5, 12.5), 1406, 60);
  bool wrong = false;
  // At least one row must carry the wrong-satellite result for 13.0E, and the last row must
  // confirm 19.2E.
  for (const std::string& row : rows)
    wrong = wrong || row.find(",wrong,13.0E,") != std::string::npos;
  EXPECT_TRUE(wrong) << "the neighbour is flagged";
  EXPECT_NE(rows.back().find(",confirmed,19.2E,"), std::string::npos) << rows.back();
}

TEST(SimCommandLine, HelpDescribesEveryOptionTheKeysAndTheExitCodes) {
  const std::string dir = freshFolder();
  const SimRun run = runSimulator(dir, {"--help"});
  EXPECT_EQ(run.exitCode, 0);
  // Every option with its argument name, the key names and the three exit codes must appear in the
  // help text.
  for (const char* needed : {"--profile FILE",
                             "--script FILE",
                             "--headless",
                             "--out DIR",
                             "--csv FILE",
                             "--plot FILE",
                             "--png FILE",
                             "--wav FILE",
                             "--log FILE",
                             "--module FILE",
                             "--measure SECONDS",
                             "--measure-json FILE",
                             "--list-adapters",
                             "--adapter A[/F]",
                             "--installation FILE",
                             "--satellite NAME",
                             "--lnb NAME",
                             "--diseqc PORT",
                             "--region NAME",
                             "--channels FILE",
                             "--version",
                             "--help",
                             "W, S",
                             "A, D",
                             "F2 or g",
                             "Escape",
                             "Enter",
                             "P ",
                             "Exit codes:",
                             "  0  ",
                             "  1  ",
                             "  2  "}) {
    EXPECT_NE(run.out.find(needed), std::string::npos) << needed;
  }
  // It reads on an 80-column terminal.
  for (const std::string& line : readLines(dir + "/stdout.txt"))
    EXPECT_LE(line.size(), 79u) << line;
}

TEST(SimCommandLine, DemonstrationRunsOnEveryShippedProfile) {
  // Each shipped profile, satellite, terrestrial and cable, must run the demonstration headless
  // into its own --out folder and produce a PNG window and a 12000 Hz tone.
  for (const char* name : {"satellite_stv0288", "satellite_kelvorn_skin", "terrestrial", "cable"}) {
    const std::string dir = freshFolder();
    const SimRun run =
        runSimulator(dir, {"--headless", "--profile", profilePath(name), "--out", "here"});
    EXPECT_EQ(run.exitCode, 0) << name << ": " << run.err;
    EXPECT_EQ(readFile(dir + "/here/finder.png").substr(1, 3), "PNG") << name;
    EXPECT_EQ(readWav(dir + "/here/tone.wav").rate, 12000) << name;
  }
}
