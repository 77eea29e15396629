// The real executable: headless runs driven by scripts, option errors, and a
// smoke test of the desktop window under Xvfb. Every run gets its own
// settings file and runtime directory in a temporary folder.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "tests/presenters/png_read.h"
#include "tests/presenters/x11_grab.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;
using presenter_test::Picture;
using presenter_test::ReadPng;

struct Result {
  int code = -1;  // exit code; -1 when it had to be killed
  std::string err;
};

class Child {
 public:
  // Starts `args` (argv[0] included) in `cwd` with `env` over the test's
  // own environment (an empty value unsets), standard error to `errPath`.
  Child(const std::vector<std::string>& args, const fs::path& cwd,
        const std::map<std::string, std::string>& env, const fs::path& errPath) {
    std::map<std::string, std::string> all;
    for (char** e = environ; *e != nullptr; ++e) {
      const std::string kv = *e;
      const auto eq = kv.find('=');
      if (eq != std::string::npos) all[kv.substr(0, eq)] = kv.substr(eq + 1);
    }
    for (const auto& [k, v] : env) {
      if (v.empty()) {
        all.erase(k);
      } else {
        all[k] = v;
      }
    }
    std::vector<std::string> envStrings;
    for (const auto& [k, v] : all) envStrings.push_back(k + "=" + v);
    pid_ = fork();
    if (pid_ == 0) {
      std::vector<char*> argv;
      for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
      argv.push_back(nullptr);
      std::vector<char*> envp;
      for (auto& s : envStrings) envp.push_back(s.data());
      envp.push_back(nullptr);
      prctl(PR_SET_PDEATHSIG, SIGKILL);  // never outlive a test that crashed
      if (chdir(cwd.c_str()) != 0) _exit(126);
      const int err = open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
      const int out = open("/dev/null", O_WRONLY);
      if (err < 0 || out < 0) _exit(126);
      dup2(err, 2);
      dup2(out, 1);
      execve(argv[0], argv.data(), envp.data());
      _exit(127);
    }
  }
  ~Child() {
    if (pid_ > 0) {
      kill(pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
    }
  }
  Child(const Child&) = delete;
  Child& operator=(const Child&) = delete;

  // The exit code, or -1 after killing it when it outlives the timeout.
  int Wait(std::chrono::seconds timeout) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    for (;;) {
      int status = 0;
      const pid_t r = waitpid(pid_, &status, WNOHANG);
      if (r == pid_) {
        pid_ = -1;
        return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
      }
      if (std::chrono::steady_clock::now() > deadline) return -1;
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
  }
  void Signal(int signal) const {
    if (pid_ > 0) kill(pid_, signal);
  }
  bool Running() const { return pid_ > 0 && waitpid(pid_, nullptr, WNOHANG) == 0; }
  pid_t Pid() const { return pid_; }

 private:
  pid_t pid_ = -1;
};

std::string ReadFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

class ProgramTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Short: the endpoint's socket path under run/ must stay within the 108
    // bytes a Unix socket address holds.
    char pattern[] = "/tmp/cvp-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    dir_ = pattern;
    fs::create_directories(dir_ / "run");
    chmod((dir_ / "run").c_str(), 0700);
  }
  void TearDown() override { fs::remove_all(dir_); }

  std::map<std::string, std::string> Env(const fs::path& base) const {
    return {{"CORVELLA_REGISTRY", (base / "registry.reg").string()},
            {"XDG_RUNTIME_DIR", (base / "run").string()},
            {"XDG_CONFIG_HOME", (base / "config").string()},
            {"DISPLAY", ""},
            {"WAYLAND_DISPLAY", ""}};
  }

  // A settings file with a font chosen, so that the run does not begin with
  // the first run's "Choose Font".
  static void SeedFontName(const fs::path& base) {
    std::ofstream(base / "registry.reg", std::ios::binary)
        << "Windows Registry Editor Version 5.00\n\n[HKEY_CURRENT_USER\\Software\\Tarnwick\\Corvella]\n"
           "\"FontName\"=\"DejaVu Sans\"\n";
  }

  void WriteScript(const std::string& name, const std::string& text) const {
    std::ofstream(dir_ / name, std::ios::binary) << text;
  }

  Result Run(std::vector<std::string> args, std::map<std::string, std::string> extraEnv = {}) {
    args.insert(args.begin(), CORVELLA_EXE);
    auto env = Env(dir_);
    for (const auto& [k, v] : extraEnv) env[k] = v;
    Result result;
    {
      Child child(args, dir_, env, dir_ / "stderr.txt");
      result.code = child.Wait(std::chrono::seconds(60));
    }
    result.err = ReadFile(dir_ / "stderr.txt");
    return result;
  }

  fs::path dir_;
};

// The lesson area of a 240 x 320 screenshot: below the task bar and the
// command bar, left of the scroll bar.
std::vector<std::uint32_t> LessonArea(const Picture& picture) {
  std::vector<std::uint32_t> area;
  for (int y = 60; y < 320; ++y) {
    for (int x = 0; x < 220; ++x) area.push_back(picture.At(x, y) & 0xFFFFFFu);
  }
  return area;
}

TEST_F(ProgramTest, HeadlessScriptTakesAScreenshotAndQuits) {
  // The test font: the same pictures whatever fonts the machine has.
  std::ofstream(dir_ / "registry.reg", std::ios::binary)
      << "Windows Registry Editor Version 5.00\n\n[HKEY_CURRENT_USER\\Software\\Tarnwick\\Corvella]\n"
         "\"FontName\"=\"Corvella Test\"\n";
  WriteScript("s.txt",
              "# the whole screen, the next lesson, and back\n"
              "screenshot out.png\nkey Right\nscreenshot next.png\nkey Left\nscreenshot back.png\nquit\n");
  const Result r = Run({"--headless", "--script", "s.txt"});
  ASSERT_EQ(r.code, 0) << r.err;
  Picture shots[3];
  const char* names[3] = {"out.png", "next.png", "back.png"};
  for (int i = 0; i < 3; ++i) {
    SCOPED_TRACE(names[i]);
    ASSERT_TRUE(ReadPng((dir_ / names[i]).string(), &shots[i]));
    ASSERT_EQ(shots[i].width, 240);
    ASSERT_EQ(shots[i].height, 320);
  }
  // The lesson area holds text in the lesson's colours (the test font draws
  // solid boxes), not only the white of an empty view.
  std::map<std::uint32_t, int> colours;
  for (std::uint32_t p : LessonArea(shots[0])) ++colours[p];
  EXPECT_GT(colours[0x000000], 1000) << "no black text in the lesson area";
  EXPECT_GT(colours[0x000080] + colours[0x0000FF], 100) << "no navy or blue headings in the lesson area";
  EXPECT_GT(colours[0xFFFFFF], 10000);
  // The next lesson shows other text; back again, the first one as it was.
  const auto first = LessonArea(shots[0]);
  const auto next = LessonArea(shots[1]);
  int changed = 0;
  for (std::size_t i = 0; i < first.size(); ++i) changed += first[i] != next[i] ? 1 : 0;
  EXPECT_GT(changed, 200) << "the screen did not change with the lesson";
  EXPECT_TRUE(LessonArea(shots[2]) == first) << "back on the first lesson, the screen differs";
}

// Options on the real command line: "/today" drops a lesson chosen by hand,
// and --os-version newer than 4.20 puts the menu bar at the bottom.
TEST_F(ProgramTest, TodayAndTheVersionOnTheCommandLine) {
  const std::string handChosen =
      "Windows Registry Editor Version 5.00\n\n[HKEY_CURRENT_USER\\Software\\Tarnwick\\Corvella]\n"
      "\"Lesson\"=dword:000000f5\n\"Flags\"=dword:d1140044\n\"FontName\"=\"Corvella Test\"\n";
  WriteScript("s.txt", "screenshot shot.png\nquit\n");
  struct Case {
    std::vector<std::string> args;
    bool keepsTheHandChosenLesson;
    bool barAtTheBottom;
  };
  const Case cases[] = {{{"--script", "s.txt"}, true, false},
                        {{"--script", "s.txt", "/today"}, false, false},
                        {{"--script", "s.txt", "--os-version", "5.0"}, true, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args.back());
    std::ofstream(dir_ / "registry.reg", std::ios::binary) << handChosen;
    const Result r = Run(c.args);
    ASSERT_EQ(r.code, 0) << r.err;
    const std::string settings = ReadFile(dir_ / "registry.reg");
    EXPECT_EQ(settings.find("\"Flags\"=dword:d1140044") != std::string::npos, c.keepsTheHandChosenLesson)
        << settings;
    EXPECT_EQ(settings.find("\"Lesson\"=dword:000000f5") != std::string::npos, c.keepsTheHandChosenLesson)
        << settings;
    Picture shot;
    ASSERT_TRUE(ReadPng((dir_ / "shot.png").string(), &shot));
    ASSERT_EQ(shot.height, 320);
    // The bar's buttons are drawn in colours; the view's lowest rows are
    // white or text. Count the coloured pixels of the lowest 20 rows.
    int coloured = 0;
    for (int y = 300; y < 320; ++y) {
      for (int x = 0; x < 200; ++x) {
        const std::uint32_t p = shot.At(x, y) & 0xFFFFFFu;
        const int red = static_cast<int>(p >> 16);
        const int green = static_cast<int>((p >> 8) & 0xFF);
        const int blue = static_cast<int>(p & 0xFF);
        coloured += (green > red + 40 || red > blue + 40) ? 1 : 0;
      }
    }
    EXPECT_EQ(coloured > 20, c.barAtTheBottom) << coloured;
  }
}

// No display and no --headless: the program says so and runs without a
// window until it is closed from outside.
TEST_F(ProgramTest, WithoutADisplayItFallsBackToHeadless) {
  Child program({CORVELLA_EXE}, dir_, Env(dir_), dir_ / "stderr.txt");
  const fs::path socket = dir_ / "run" / "corvella" / "instance.sock";
  for (int i = 0; i < 600 && !fs::exists(socket) && program.Running(); ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  ASSERT_TRUE(fs::exists(socket)) << ReadFile(dir_ / "stderr.txt");
  {
    Child closer({CORVELLA_EXE, "--close-running"}, dir_, Env(dir_), dir_ / "close-stderr.txt");
    EXPECT_EQ(closer.Wait(std::chrono::seconds(30)), 0) << ReadFile(dir_ / "close-stderr.txt");
  }
  EXPECT_EQ(program.Wait(std::chrono::seconds(30)), 0);
  EXPECT_NE(ReadFile(dir_ / "stderr.txt")
                .find("corvella: no display (DISPLAY and WAYLAND_DISPLAY are unset); running without a window"),
            std::string::npos)
      << ReadFile(dir_ / "stderr.txt");
  EXPECT_NE(ReadFile(dir_ / "registry.reg").find("\"Lesson\"=dword:"), std::string::npos);
}

TEST_F(ProgramTest, ScriptAloneRunsHeadlessOnTheChosenScreen) {
  WriteScript("s.txt", "screenshot wide.png\nquit\n");
  // A display that does not exist: --script must not even try it.
  const Result r = Run({"--screen", "320x240", "--script", "s.txt"}, {{"DISPLAY", ":4242"}});
  ASSERT_EQ(r.code, 0) << r.err;
  Picture picture;
  ASSERT_TRUE(ReadPng((dir_ / "wide.png").string(), &picture));
  EXPECT_EQ(picture.width, 320);
  EXPECT_EQ(picture.height, 240);
}

TEST_F(ProgramTest, BadScriptStopsBeforeTheProgramStarts) {
  WriteScript("s.txt", "screenshot out.png\n\ntap 240 10\nquit\n");
  const Result r = Run({"--script", "s.txt"});
  EXPECT_EQ(r.code, 2);
  EXPECT_NE(r.err.find("corvella: script s.txt:3: tap: 240 10 is off the 240 x 320 screen\n"),
            std::string::npos)
      << r.err;
  EXPECT_FALSE(fs::exists(dir_ / "out.png"));
  EXPECT_FALSE(fs::exists(dir_ / "registry.reg"));

  const Result missing = Run({"--script", "nowhere.txt"});
  EXPECT_EQ(missing.code, 2);
  EXPECT_NE(missing.err.find("corvella: script nowhere.txt: cannot read it"), std::string::npos)
      << missing.err;
}

TEST_F(ProgramTest, FailedScreenshotEndsTheProgramWithAnError) {
  WriteScript("s.txt", "screenshot missing-dir/out.png\nquit\n");
  const Result r = Run({"--headless", "--script", "s.txt"});
  EXPECT_EQ(r.code, 2);
  EXPECT_NE(r.err.find("corvella: script s.txt:1: screenshot: "), std::string::npos) << r.err;
}

TEST_F(ProgramTest, BadPresenterOptionsExitWithCode2) {
  WriteScript("s.txt", "quit\n");
  const std::vector<std::vector<std::string>> cases = {
      {"--screen", "0x0"},     {"--screen", "240"},       {"--screen", "240x"},
      {"--screen", "x320"},    {"--screen", "-240x320"},  {"--screen", "240x320x1"},
      {"--screen", "63x320"},  {"--screen", "240x99999"}, {"--screen", "240 x 320"},
      {"--scale", "0"},        {"--scale", "17"},         {"--scale", "2.5"},
      {"--scale", ""},         {"--screen"},              {"--script"},
      {"--scale"},             {"--headles"},             {"--script=s.txt"},
      // No single-dash options: not even the usual ones.
      {"-h"},                  {"-headless"},             {"-today"},
  };
  for (const auto& args : cases) {
    const Result r = Run(args);
    std::string shown;
    for (const auto& a : args) shown += a + " ";
    EXPECT_EQ(r.code, 2) << shown << r.err;
    EXPECT_EQ(r.err.rfind("corvella: ", 0), 0u) << shown << r.err;
  }
}

TEST_F(ProgramTest, ADisplayThatCannotBeReachedGivesANoteAndAHeadlessRun) {
  // No --script: the program tries the display, says it cannot have it, and
  // runs without a window (never invisibly on a driver that shows nothing).
  Child program({CORVELLA_EXE}, dir_, [&] {
    auto env = Env(dir_);
    env["DISPLAY"] = ":4242";
    return env;
  }(), dir_ / "stderr.txt");
  const fs::path socket = dir_ / "run" / "corvella" / "instance.sock";
  for (int i = 0; i < 600 && !fs::exists(socket) && program.Running(); ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  ASSERT_TRUE(fs::exists(socket)) << ReadFile(dir_ / "stderr.txt");
  {
    Child closer({CORVELLA_EXE, "--close-running"}, dir_, Env(dir_), dir_ / "close-stderr.txt");
    EXPECT_EQ(closer.Wait(std::chrono::seconds(30)), 0);
  }
  EXPECT_EQ(program.Wait(std::chrono::seconds(30)), 0);
  const std::string err = ReadFile(dir_ / "stderr.txt");
  EXPECT_NE(err.find("corvella: cannot open the display"), std::string::npos) << err;
  EXPECT_NE(err.find("running without a window"), std::string::npos) << err;
}

TEST_F(ProgramTest, HeadlessWithoutScriptClosesOnTerminationSignals) {
  for (const int signal : {SIGTERM, SIGINT}) {
    Child program({CORVELLA_EXE, "--headless"}, dir_, Env(dir_), dir_ / "stderr.txt");
    // Started once it listens for other copies.
    const fs::path socket = dir_ / "run" / "corvella" / "instance.sock";
    for (int i = 0; i < 600 && !fs::exists(socket) && program.Running(); ++i) {
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    ASSERT_TRUE(fs::exists(socket)) << ReadFile(dir_ / "stderr.txt");
    program.Signal(signal);
    // Closed the regular way: exit code 0, not death by the signal.
    EXPECT_EQ(program.Wait(std::chrono::seconds(30)), 0) << signal << ReadFile(dir_ / "stderr.txt");
    EXPECT_FALSE(fs::exists(socket));
  }
}

TEST_F(ProgramTest, HelpDocumentsThePresenterOptions) {
  const fs::path out = dir_ / "help.txt";
  {
    // Standard output is what --help writes; catch it in a file.
    Child child({"/bin/sh", "-c", "exec \"$0\" --help > help.txt", CORVELLA_EXE}, dir_, Env(dir_),
                dir_ / "stderr.txt");
    ASSERT_EQ(child.Wait(std::chrono::seconds(30)), 0);
  }
  const std::string help = ReadFile(out);
  for (const char* option : {"--headless", "--script FILE", "--screen WxH", "--scale N"}) {
    EXPECT_NE(help.find(option), std::string::npos) << option;
  }
}

// ---------------------------------------------------------------------------
// The desktop window under Xvfb

// An X server of its own for one test: Xvfb picks a free display number.
class Xvfb {
 public:
  // `screen`: the display's size and depth, as Xvfb's -screen takes it.
  explicit Xvfb(const char* screen = "1024x768x24") {
    const char* candidates[] = {"/usr/bin/Xvfb", "/usr/local/bin/Xvfb"};
    for (const char* c : candidates) {
      if (access(c, X_OK) == 0) path_ = c;
    }
    if (path_.empty()) return;
    int fds[2];
    if (pipe(fds) != 0) return;
    pid_ = fork();
    if (pid_ == 0) {
      prctl(PR_SET_PDEATHSIG, SIGTERM);
      close(fds[0]);
      const std::string fd = std::to_string(fds[1]);
      const int null = open("/dev/null", O_WRONLY);
      dup2(null, 1);
      dup2(null, 2);
      execl(path_.c_str(), path_.c_str(), "-displayfd", fd.c_str(), "-screen", "0", screen,
            "-nolisten", "tcp", "-br", static_cast<char*>(nullptr));
      _exit(127);
    }
    close(fds[1]);
    std::string number;
    char c = 0;
    while (read(fds[0], &c, 1) == 1 && c != '\n') number += c;
    close(fds[0]);
    if (!number.empty()) display_ = ":" + number;
  }
  ~Xvfb() {
    if (pid_ > 0) {
      kill(pid_, SIGTERM);
      waitpid(pid_, nullptr, 0);
    }
  }
  Xvfb(const Xvfb&) = delete;
  Xvfb& operator=(const Xvfb&) = delete;

  bool Installed() const { return !path_.empty(); }
  const std::string& Display() const { return display_; }

 private:
  std::string path_;
  std::string display_;
  pid_t pid_ = -1;
};

class DesktopTest : public ProgramTest {
 protected:
  // The program's environment with the display of `xvfb`.
  std::map<std::string, std::string> DesktopEnv(const Xvfb& xvfb) {
    auto env = Env(dir_);
    env["DISPLAY"] = xvfb.Display();
    // The leak check stays on: the libraries' own blocks it must not count
    // are listed in platform/font.cpp, each with what it is.
    return env;
  }

  static std::unique_ptr<presenter_test::XConnection> ConnectTo(const Xvfb& xvfb) {
    std::unique_ptr<presenter_test::XConnection> x;
    for (int i = 0; i < 100; ++i) {
      x = std::make_unique<presenter_test::XConnection>(xvfb.Display());
      if (x->Connected()) break;
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return x;
  }
};

TEST_F(DesktopTest, WindowUnderXvfbShowsTheScreenScaled) {
  Xvfb xvfb;
  if (!xvfb.Installed()) GTEST_SKIP() << "Xvfb is not installed (Debian package xvfb)";
  ASSERT_FALSE(xvfb.Display().empty()) << "Xvfb did not start";

  // The same screen, headless, for comparison (its own settings and runtime).
  const fs::path other = dir_ / "headless";
  fs::create_directories(other / "run");
  chmod((other / "run").c_str(), 0700);
  std::ofstream(other / "s.txt") << "screenshot expected.png\nquit\n";
  {
    Child headless({CORVELLA_EXE, "--script", "s.txt"}, other, Env(other), other / "stderr.txt");
    ASSERT_EQ(headless.Wait(std::chrono::seconds(60)), 0) << ReadFile(other / "stderr.txt");
  }
  Picture expected;
  ASSERT_TRUE(ReadPng((other / "expected.png").string(), &expected));

  Child program({CORVELLA_EXE, "--scale", "2"}, dir_, DesktopEnv(xvfb), dir_ / "stderr.txt");
  const auto x = ConnectTo(xvfb);
  ASSERT_TRUE(x->Connected());

  // Wait until the window shows the program's screen: everything below the
  // task bar (whose clock may differ by a minute) matches the headless
  // picture, each screen pixel as a 2 x 2 block.
  presenter_test::XGrab shown;
  double matching = 0;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  while (std::chrono::steady_clock::now() < deadline && program.Running()) {
    if (x->GrabWindowTitled("Corvella", &shown) && shown.width == 480 && shown.height == 640) {
      int same = 0;
      int total = 0;
      for (int y = 26; y < 320; ++y) {
        for (int px = 0; px < 240; ++px) {
          ++total;
          const std::uint32_t want = expected.At(px, y);
          same += (shown.At(2 * px, 2 * y) == want && shown.At(2 * px + 1, 2 * y) == want &&
                   shown.At(2 * px, 2 * y + 1) == want && shown.At(2 * px + 1, 2 * y + 1) == want)
                      ? 1
                      : 0;
        }
      }
      matching = static_cast<double>(same) / total;
      if (matching > 0.99) break;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  // The whole display, as a screenshot tool would take it: not blank.
  presenter_test::XGrab root;
  ASSERT_TRUE(x->GrabRoot(&root));
  bool rootBlank = true;
  for (std::uint32_t p : root.pixels) rootBlank = rootBlank && p == root.pixels.front();

  EXPECT_EQ(shown.width, 480);
  EXPECT_EQ(shown.height, 640);
  EXPECT_GT(matching, 0.99);
  EXPECT_FALSE(rootBlank);

  // Closed from outside, like a second copy would.
  {
    Child closer({CORVELLA_EXE, "--close-running"}, dir_, Env(dir_), dir_ / "close-stderr.txt");
    EXPECT_EQ(closer.Wait(std::chrono::seconds(30)), 0) << ReadFile(dir_ / "close-stderr.txt");
  }
  EXPECT_EQ(program.Wait(std::chrono::seconds(30)), 0) << ReadFile(dir_ / "stderr.txt");
}

TEST_F(DesktopTest, ClosingTheWindowClosesTheProgramAndASecondCopyShowsNone) {
  Xvfb xvfb;
  if (!xvfb.Installed()) GTEST_SKIP() << "Xvfb is not installed (Debian package xvfb)";
  ASSERT_FALSE(xvfb.Display().empty()) << "Xvfb did not start";
  // No --scale: the largest that fits 1024 x 768 is 2.
  Child program({CORVELLA_EXE}, dir_, DesktopEnv(xvfb), dir_ / "stderr.txt");
  const auto x = ConnectTo(xvfb);
  ASSERT_TRUE(x->Connected());
  presenter_test::XGrab shown;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  while (std::chrono::steady_clock::now() < deadline && program.Running() &&
         !x->GrabWindowTitled("Corvella", &shown)) {
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  EXPECT_EQ(shown.width, 480);
  EXPECT_EQ(shown.height, 640);

  // A second copy finds the first, brings it forward and ends without ever
  // showing a window of its own.
  {
    Child second({CORVELLA_EXE}, dir_, DesktopEnv(xvfb), dir_ / "second-stderr.txt");
    EXPECT_EQ(second.Wait(std::chrono::seconds(30)), 0) << ReadFile(dir_ / "second-stderr.txt");
  }
  EXPECT_EQ(x->CountWindowsTitled("Corvella"), 1);

  ASSERT_TRUE(x->CloseWindowTitled("Corvella"));
  EXPECT_EQ(program.Wait(std::chrono::seconds(30)), 0) << ReadFile(dir_ / "stderr.txt");
}

// The share of the screen below the task bar (whose clock may turn) that
// `shown` holds as `scale` x `scale` blocks of `expected`'s pixels.
double MatchScaled(const presenter_test::XGrab& shown, const Picture& expected, int scale) {
  if (shown.width != expected.width * scale || shown.height != expected.height * scale) return 0;
  int same = 0;
  int total = 0;
  for (int y = 26; y < expected.height; ++y) {
    for (int px = 0; px < expected.width; ++px) {
      ++total;
      const std::uint32_t want = expected.At(px, y);
      bool all = true;
      for (int dy = 0; dy < scale && all; ++dy) {
        for (int dx = 0; dx < scale && all; ++dx) all = shown.At(scale * px + dx, scale * y + dy) == want;
      }
      same += all ? 1 : 0;
    }
  }
  return total > 0 ? static_cast<double>(same) / total : 0;
}

// Waits until the window titled "Corvella" shows `expected` at `scale`.
double WaitForPicture(presenter_test::XConnection& x, const Child& program, const Picture& expected, int scale) {
  presenter_test::XGrab shown;
  double matching = 0;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  while (std::chrono::steady_clock::now() < deadline && program.Running()) {
    if (x.GrabWindowTitled("Corvella", &shown)) matching = MatchScaled(shown, expected, scale);
    if (matching > 0.99) break;
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  return matching;
}

TEST_F(DesktopTest, TheScreenFollowsTheWindowsSizeAndIsDrawnWithoutGl) {
  Xvfb xvfb("1280x1024x24");  // room for the window made larger
  if (!xvfb.Installed()) GTEST_SKIP() << "Xvfb is not installed (Debian package xvfb)";
  ASSERT_FALSE(xvfb.Display().empty()) << "Xvfb did not start";

  // The 600 x 450 screen the window will hold, headless, before and after a
  // wheel notch.
  const fs::path other = dir_ / "headless";
  fs::create_directories(other / "run");
  chmod((other / "run").c_str(), 0700);
  SeedFontName(other);
  SeedFontName(dir_);
  std::ofstream(other / "s.txt") << "screenshot wide.png\nwheel -1\nscreenshot scrolled.png\nquit\n";
  {
    Child headless({CORVELLA_EXE, "--screen", "600x450", "--script", "s.txt"}, other, Env(other),
                   other / "stderr.txt");
    ASSERT_EQ(headless.Wait(std::chrono::seconds(60)), 0) << ReadFile(other / "stderr.txt");
  }
  Picture wide;
  Picture scrolled;
  ASSERT_TRUE(ReadPng((other / "wide.png").string(), &wide));
  ASSERT_TRUE(ReadPng((other / "scrolled.png").string(), &scrolled));

  Child program({CORVELLA_EXE, "--scale", "2"}, dir_, DesktopEnv(xvfb), dir_ / "stderr.txt");
  const auto x = ConnectTo(xvfb);
  ASSERT_TRUE(x->Connected());
  int w = 0;
  int h = 0;
  for (int i = 0; i < 300 && program.Running() && !(x->SizeOfWindowTitled("Corvella", &w, &h) &&
                                                     x->CountWindowsTitled("Corvella") == 1);
       ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  EXPECT_EQ(w, 480);
  EXPECT_EQ(h, 640);

  // The window draws into its own surface: no GL library is mapped.
  const std::string maps = ReadFile("/proc/" + std::to_string(program.Pid()) + "/maps");
  ASSERT_FALSE(maps.empty());
  EXPECT_EQ(maps.find("libGL"), std::string::npos);
  EXPECT_EQ(maps.find("libLLVM"), std::string::npos);

  // Made larger, the window holds a larger screen at the same scale: more
  // of the lesson, laid out for the new width (a full paint).
  ASSERT_TRUE(x->ResizeWindowTitled("Corvella", 1200, 900));
  EXPECT_GT(WaitForPicture(*x, program, wide, 2), 0.99);

  // The wheel moves the view three rows (a partial update), and Ctrl+Q
  // closes the program with its settings written.
  ASSERT_TRUE(x->FocusWindowTitled("Corvella"));
  ASSERT_TRUE(x->SendWheelToWindowTitled("Corvella", false));
  EXPECT_GT(WaitForPicture(*x, program, scrolled, 2), 0.99);
  ASSERT_TRUE(x->SendKeyToWindowTitled("Corvella", "q", true));
  EXPECT_EQ(program.Wait(std::chrono::seconds(30)), 0) << ReadFile(dir_ / "stderr.txt");
  const std::string registry = ReadFile(dir_ / "registry.reg");
  EXPECT_NE(registry.find("\"LastPosition\"=dword:00000003"), std::string::npos) << registry;
  // The window's own placement, under a key of its own: 1200 x 900 at scale 2.
  EXPECT_NE(registry.find("[HKEY_CURRENT_USER\\Software\\Corvella\\Desktop Window]"), std::string::npos)
      << registry;
  EXPECT_NE(registry.find("b0,04,00,00,84,03,00,00,02,00,00,00"), std::string::npos) << registry;
}

// The lesson the settings file holds ("Lesson"=dword:...), or -1.
int StoredLesson(const fs::path& registry) {
  const std::string text = ReadFile(registry);
  const auto at = text.find("\"Lesson\"=dword:");
  if (at == std::string::npos) return -1;
  return static_cast<int>(std::strtol(text.substr(at + 15, 8).c_str(), nullptr, 16));
}

TEST_F(DesktopTest, ASecondStartBringsAHiddenWindowBackOnItsLessonAndOneInFrontToToday) {
  Xvfb xvfb;
  if (!xvfb.Installed()) GTEST_SKIP() << "Xvfb is not installed (Debian package xvfb)";
  ASSERT_FALSE(xvfb.Display().empty()) << "Xvfb did not start";
  // Today's lesson, then the next one chosen by hand.
  SeedFontName(dir_);
  WriteScript("s.txt", "quit\n");
  ASSERT_EQ(Run({"--script", "s.txt"}).code, 0);
  const int today = StoredLesson(dir_ / "registry.reg");
  WriteScript("s.txt", "key Right\nquit\n");
  ASSERT_EQ(Run({"--script", "s.txt"}).code, 0);
  const int chosen = StoredLesson(dir_ / "registry.reg");
  ASSERT_GT(today, 0);
  ASSERT_NE(chosen, today);

  const auto x = ConnectTo(xvfb);
  ASSERT_TRUE(x->Connected());
  const auto start = [&](const char* errName) {
    Child second({CORVELLA_EXE}, dir_, DesktopEnv(xvfb), dir_ / errName);
    EXPECT_EQ(second.Wait(std::chrono::seconds(30)), 0) << ReadFile(dir_ / errName);
  };
  const auto waitShown = [&](const Child& program, int count) {
    for (int i = 0; i < 300 && program.Running() && x->CountWindowsTitled("Corvella") != count; ++i) {
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    return x->CountWindowsTitled("Corvella");
  };
  {
    // Behind (here: taken off the screen, as minimised): brought back,
    // on the lesson it shows.
    Child program({CORVELLA_EXE}, dir_, DesktopEnv(xvfb), dir_ / "stderr.txt");
    ASSERT_EQ(waitShown(program, 1), 1);
    ASSERT_TRUE(x->HideWindowTitled("Corvella"));
    ASSERT_EQ(waitShown(program, 0), 0);
    std::this_thread::sleep_for(std::chrono::milliseconds(300));  // the program hears of it
    start("second-stderr.txt");
    EXPECT_EQ(waitShown(program, 1), 1);
    Child closer({CORVELLA_EXE, "--close-running"}, dir_, Env(dir_), dir_ / "close-stderr.txt");
    EXPECT_EQ(closer.Wait(std::chrono::seconds(30)), 0);
    EXPECT_EQ(program.Wait(std::chrono::seconds(30)), 0) << ReadFile(dir_ / "stderr.txt");
  }
  EXPECT_EQ(StoredLesson(dir_ / "registry.reg"), chosen);
  {
    // In front: today's lesson.
    Child program({CORVELLA_EXE}, dir_, DesktopEnv(xvfb), dir_ / "stderr.txt");
    ASSERT_EQ(waitShown(program, 1), 1);
    start("second-stderr.txt");
    EXPECT_EQ(x->CountWindowsTitled("Corvella"), 1);
    Child closer({CORVELLA_EXE, "--close-running"}, dir_, Env(dir_), dir_ / "close-stderr.txt");
    EXPECT_EQ(closer.Wait(std::chrono::seconds(30)), 0);
    EXPECT_EQ(program.Wait(std::chrono::seconds(30)), 0) << ReadFile(dir_ / "stderr.txt");
  }
  EXPECT_EQ(StoredLesson(dir_ / "registry.reg"), today);
}

// ---------------------------------------------------------------------------
// Closing from outside while a menu or a message box is open

// The value lines of the settings file that the run changes.
std::map<std::string, std::string> Settings(const fs::path& registry) {
  std::map<std::string, std::string> values;
  std::istringstream in(ReadFile(registry));
  std::string line;
  while (std::getline(in, line)) {
    for (const char* name : {"\"Lesson\"=", "\"Bookmarks\"=", "\"Flags\"=", "\"LastPosition\"="}) {
      if (line.rfind(name, 0) == 0) values[name] = line.substr(std::strlen(name));
    }
  }
  return values;
}

TEST_F(ProgramTest, CloseFromOutsideWithTheGoMenuOrTheBookmarkPromptOpenKeepsTheRunsChanges) {
  // During the run: the next article (Go menu, N), bookmarked (Go menu, B).
  const std::string changes = "tap 18 41\nkey N\ntap 18 41\nkey B\n";
  const auto runIn = [&](const std::string& name, const std::string& script, bool signal) {
    const fs::path base = dir_ / name;
    fs::create_directories(base / "run");
    chmod((base / "run").c_str(), 0700);
    SeedFontName(base);
    std::ofstream(base / "s.txt", std::ios::binary) << script;
    Child program({CORVELLA_EXE, "--script", "s.txt"}, base, Env(base), base / "stderr.txt");
    if (signal) {
      // The script's last command shows that the menu or box is up.
      for (int i = 0; i < 600 && !fs::exists(base / "open.png") && program.Running(); ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
      }
      EXPECT_TRUE(fs::exists(base / "open.png")) << name << ReadFile(base / "stderr.txt");
      std::this_thread::sleep_for(std::chrono::milliseconds(200));
      program.Signal(SIGTERM);
    }
    // One signal or one quit: closed the regular way, exit code 0.
    EXPECT_EQ(program.Wait(std::chrono::seconds(60)), 0) << name << ReadFile(base / "stderr.txt");
    return Settings(base / "registry.reg");
  };
  const auto expected = runIn("plain", changes + "quit\n", false);
  ASSERT_EQ(expected.size(), 4u);
  EXPECT_NE(expected.at("\"Bookmarks\"="), "hex:00,00");
  struct Case {
    const char* name;
    std::string open;  // what is open when the close comes
  };
  const Case cases[] = {
      {"menu", "tap 18 41\n"},
      // Bookmarked already: Bookmark asks "Remove Bookmark?" (Yes, No, Cancel).
      {"prompt", "tap 18 41\nkey B\n"},
  };
  for (const Case& c : cases) {
    for (const bool signal : {false, true}) {
      const std::string name = std::string(c.name) + (signal ? "-sigterm" : "-quit");
      const std::string script = changes + c.open + "screenshot open.png\n" + (signal ? "" : "quit\n");
      // The lesson chosen during the run is stored, the bookmark under the
      // prompt stays, and the prompt was not turned off (Flags unchanged).
      EXPECT_EQ(runIn(name, script, signal), expected) << name;
    }
  }
}

// Real input through the X server, as a user gives it: keys (one with Ctrl
// held), clicks on the lesson and on the bar's Go button, and text typed
// into the menu that opens. The window shows what a headless run of the same
// input shows, step by step, and closing the window writes the settings the
// headless run wrote.
TEST_F(DesktopTest, RealClicksKeysAndTextReachTheProgramAndClosingTheWindowWritesTheSettings) {
  Xvfb xvfb;
  if (!xvfb.Installed()) GTEST_SKIP() << "Xvfb is not installed (Debian package xvfb)";
  ASSERT_FALSE(xvfb.Display().empty()) << "Xvfb did not start";
  const std::string testFont =
      "Windows Registry Editor Version 5.00\n\n[HKEY_CURRENT_USER\\Software\\Tarnwick\\Corvella]\n"
      "\"FontName\"=\"Corvella Test\"\n";
  std::ofstream(dir_ / "registry.reg", std::ios::binary) << testFont;

  // The same input, headless: a picture after each step, and the settings.
  const fs::path other = dir_ / "headless";
  fs::create_directories(other / "run");
  chmod((other / "run").c_str(), 0700);
  std::ofstream(other / "registry.reg", std::ios::binary) << testFont;
  std::ofstream(other / "s.txt") << "screenshot first.png\n"
                                    "key Right\nscreenshot right.png\n"
                                    "tap 120 300\nscreenshot paged.png\n"
                                    "tap 18 41\ntype n\nscreenshot typed.png\n"
                                    "key Ctrl+Home\nkey Next\nscreenshot end.png\n"
                                    "quit\n";
  {
    Child headless({CORVELLA_EXE, "--script", "s.txt"}, other, Env(other), other / "stderr.txt");
    ASSERT_EQ(headless.Wait(std::chrono::seconds(60)), 0) << ReadFile(other / "stderr.txt");
  }
  std::map<std::string, Picture> expected;
  for (const char* name : {"first", "right", "paged", "typed", "end"}) {
    ASSERT_TRUE(ReadPng((other / (std::string(name) + ".png")).string(), &expected[name])) << name;
  }
  // Each step shows something new.
  const auto differ = [&](const char* a, const char* b) { return expected[a].pixels != expected[b].pixels; };
  ASSERT_TRUE(differ("first", "right") && differ("right", "paged") && differ("paged", "typed") &&
              differ("typed", "end") && differ("first", "end"));
  const auto headlessSettings = Settings(other / "registry.reg");

  Child program({CORVELLA_EXE, "--scale", "2"}, dir_, DesktopEnv(xvfb), dir_ / "stderr.txt");
  const auto x = ConnectTo(xvfb);
  ASSERT_TRUE(x->Connected());
  ASSERT_TRUE(x->HasXTest()) << "Xvfb without its test extension";
  ASSERT_GT(WaitForPicture(*x, program, expected["first"], 2), 0.99) << ReadFile(dir_ / "stderr.txt");
  ASSERT_TRUE(x->FocusWindowTitled("Corvella"));

  // A step whose input did not arrive ends the test there (each wait for a
  // picture that never comes takes its full 30 seconds).
  ASSERT_TRUE(x->PressKeys({"Right"}));
  ASSERT_GT(WaitForPicture(*x, program, expected["right"], 2), 0.99) << "the key Right";
  // A click on the lower half of the lesson pages on (the middle of the
  // 2 x 2 window pixels of screen pixel (120, 300)).
  ASSERT_TRUE(x->ClickInWindowTitled("Corvella", 2 * 120 + 1, 2 * 300 + 1));
  ASSERT_GT(WaitForPicture(*x, program, expected["paged"], 2), 0.99) << "the click on the lesson";
  // The Go menu, and "n" typed as text alone: Next Article.
  ASSERT_TRUE(x->ClickInWindowTitled("Corvella", 2 * 18 + 1, 2 * 41 + 1));
  ASSERT_TRUE(x->TypeText(U"n"));
  ASSERT_GT(WaitForPicture(*x, program, expected["typed"], 2), 0.99) << "the typed text in the menu";
  ASSERT_TRUE(x->PressKeys({"Control_L", "Home"}));
  ASSERT_TRUE(x->PressKeys({"Next"}));
  ASSERT_GT(WaitForPicture(*x, program, expected["end"], 2), 0.99) << "Ctrl+Home and Page Down";

  // Closed by the window's close button: exit code 0 and the settings of the
  // run in the file, as the headless run left them.
  ASSERT_TRUE(x->CloseWindowTitled("Corvella"));
  EXPECT_EQ(program.Wait(std::chrono::seconds(30)), 0) << ReadFile(dir_ / "stderr.txt");
  const auto settings = Settings(dir_ / "registry.reg");
  EXPECT_EQ(settings, headlessSettings);
  // Paged down: a position only the close can have written.
  ASSERT_EQ(settings.count("\"LastPosition\"="), 1u);
  EXPECT_NE(settings.at("\"LastPosition\"="), "dword:00000000");
}

}  // namespace
