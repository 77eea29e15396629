// The shell's execute service: the opener gets the address as one argument,
// is started without a shell and without waiting, and leaves no zombie.
#include "platform/execute.h"

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace {

using namespace pf;

// A scratch folder with a fake opener that waits for a "go" file, then writes
// its arguments one a line into "argv". Were the caller to wait for it, it
// would give up after about 10 seconds and write "gave-up" instead.
class Execute : public ::testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/corvella-execute-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    dir_ = pattern;
    const std::string script = dir_ + "/opener";
    std::ofstream out(script);
    out << "#!/bin/sh\n"
           "d=$(dirname \"$0\")\n"
           "i=0\n"
           "while [ ! -e \"$d/go\" ]; do\n"
           "  i=$((i+1)); if [ $i -gt 500 ]; then echo x > \"$d/gave-up\"; exit 1; fi\n"
           "  sleep 0.02\n"
           "done\n"
           "for a in \"$0\" \"$@\"; do printf '%s\\n' \"$a\"; done > \"$d/argv.tmp\"\n"
           "mv \"$d/argv.tmp\" \"$d/argv\"\n";
    out.close();
    ASSERT_EQ(chmod(script.c_str(), 0700), 0);
    if (const char* b = std::getenv("BROWSER")) savedBrowser_ = b;
    if (const char* p = std::getenv("PATH")) savedPath_ = p;
  }
  void TearDown() override {
    if (savedBrowser_) {
      setenv("BROWSER", savedBrowser_->c_str(), 1);
    } else {
      unsetenv("BROWSER");
    }
    if (savedPath_) setenv("PATH", savedPath_->c_str(), 1);
    for (const char* name : {"opener", "xdg-open", "go", "argv", "gave-up", "argv.tmp", "pwned"}) {
      unlink((dir_ + "/" + name).c_str());
    }
    rmdir(dir_.c_str());
  }

  bool Exists(const std::string& name) const { return access((dir_ + "/" + name).c_str(), F_OK) == 0; }

  // Lets the opener go on and returns the lines it wrote (bounded wait).
  std::vector<std::string> ReleaseAndReadArgv() {
    std::ofstream(dir_ + "/go") << "go\n";
    for (int i = 0; i < 1000 && !Exists("argv"); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    std::ifstream in(dir_ + "/argv");
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
  }

  std::string dir_;
  std::optional<std::string> savedBrowser_;
  std::optional<std::string> savedPath_;
};

// Children of this process (any state), from /proc.
int ChildProcesses() {
  int count = 0;
  const std::string self = std::to_string(getpid());
  DIR* proc = opendir("/proc");
  if (proc == nullptr) return -1;
  while (dirent* e = readdir(proc)) {
    if (e->d_name[0] < '0' || e->d_name[0] > '9') continue;
    std::ifstream stat(std::string("/proc/") + e->d_name + "/stat");
    std::string line;
    if (!std::getline(stat, line)) continue;
    const auto close = line.rfind(')');
    if (close == std::string::npos) continue;
    std::istringstream rest(line.substr(close + 1));
    std::string state, parent;
    rest >> state >> parent;
    if (parent == self) ++count;
  }
  closedir(proc);
  return count;
}

ExecuteRequest OpenRequest(std::u16string_view address) {
  ExecuteRequest r;
  r.flags = kExecuteNoErrorUi;
  r.verb = u"Open";
  r.file = address;
  return r;
}

TEST_F(Execute, BrowserGetsTheAddressAsOneArgumentWithoutShellOrWaiting) {
  // Openers of earlier cases may still be ending.
  for (int i = 0; i < 500 && ChildProcesses() != 0; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  ASSERT_EQ(ChildProcesses(), 0);
  setenv("BROWSER", (dir_ + "/opener").c_str(), 1);
  // Shell syntax in the address must reach the opener untouched.
  const std::string address = "http://example.org/a b?x=1&y=$(touch " + dir_ + "/pwned);'q'`id`|*";
  const std::u16string wide(address.begin(), address.end());
  ASSERT_TRUE(ShellExecute(OpenRequest(wide)));
  EXPECT_EQ(LastExecuteError(), ExecuteError::Ok);
  // Returned while the opener still waits for "go".
  EXPECT_FALSE(Exists("argv"));
  EXPECT_FALSE(Exists("gave-up"));
  const std::vector<std::string> argv = ReleaseAndReadArgv();
  ASSERT_EQ(argv.size(), 2u);
  EXPECT_EQ(argv[0], dir_ + "/opener");
  EXPECT_EQ(argv[1], address);
  EXPECT_FALSE(Exists("pwned"));
  EXPECT_FALSE(Exists("gave-up"));
  // The ended opener is collected: no zombie child stays.
  int children = -1;
  for (int i = 0; i < 500 && (children = ChildProcesses()) != 0; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  EXPECT_EQ(children, 0);
}

TEST_F(Execute, BrowserCommandWordsAndPlaceholder) {
  // The first command of the list; words split at spaces; %s is the address.
  setenv("BROWSER", (dir_ + "/opener --new %s --last:/bin/false").c_str(), 1);
  ASSERT_TRUE(ShellExecute(OpenRequest(u"https://example.org/")));
  EXPECT_EQ(ReleaseAndReadArgv(),
            (std::vector<std::string>{dir_ + "/opener", "--new", "https://example.org/", "--last"}));
}

TEST_F(Execute, WithoutBrowserXdgOpenIsFoundOnThePath) {
  unsetenv("BROWSER");
  ASSERT_EQ(rename((dir_ + "/opener").c_str(), (dir_ + "/xdg-open").c_str()), 0);
  setenv("PATH", (dir_ + ":" + savedPath_.value_or("/usr/bin")).c_str(), 1);
  ASSERT_TRUE(ShellExecute(OpenRequest(u"https://example.org/\u05D0")));
  const std::vector<std::string> argv = ReleaseAndReadArgv();
  ASSERT_EQ(argv.size(), 2u);
  EXPECT_EQ(argv[1], "https://example.org/\xD7\x90");  // UTF-8 of alef
}

TEST_F(Execute, FailuresAreReported) {
  const int before = ChildProcesses();  // openers of earlier cases may still be ending
  setenv("BROWSER", (dir_ + "/no-such-opener").c_str(), 1);
  EXPECT_FALSE(ShellExecute(OpenRequest(u"https://example.org/")));
  EXPECT_EQ(LastExecuteError(), ExecuteError::SpawnFailed);
  setenv("BROWSER", " : ", 1);
  EXPECT_FALSE(ShellExecute(OpenRequest(u"https://example.org/")));
  EXPECT_EQ(LastExecuteError(), ExecuteError::NoOpener);

  setenv("BROWSER", (dir_ + "/opener").c_str(), 1);
  struct Case {
    std::u16string_view verb;
    std::u16string address;
    std::u16string_view parameters;
  };
  const Case bad[] = {
      {u"Print", u"https://example.org/", u""},        // a verb we don't have
      {u"Open", u"", u""},                              // nothing to open
      {u"Open", u"--help", u""},                        // would be read as an option
      {u"Open", u"https://a/\nb", u""},                 // control character
      {u"Open", std::u16string(u"https://a/") + char16_t(0xD800), u""},  // broken UTF-16
      {u"Open", u"https://example.org/", u"-x"},        // parameters are not taken
  };
  for (const Case& c : bad) {
    ExecuteRequest r = OpenRequest(c.address);
    r.verb = c.verb;
    r.parameters = c.parameters;
    EXPECT_FALSE(ShellExecute(r));
    EXPECT_EQ(LastExecuteError(), ExecuteError::BadRequest);
  }
  EXPECT_FALSE(Exists("argv"));
  EXPECT_LE(ChildProcesses(), before) << "nothing was started";
}

}  // namespace
