// Start-up and memory of the desktop window against a bare SDL window (the
// floor), measured side by side under an Xvfb of this program's own, rounds
// interleaved: the time from starting the process until the X server maps its
// window (seen through our own X connection: a MapNotify on the root window
// for a window whose _NET_WM_PID is the child's), and the resident memory half
// a second later. Also one full repaint of a 720 x 960 window (a 240 x 320
// screen at scale 3): the copy into the window surface and its presentation.
//
//   desktop_bench [--benchmark_...]      DESKTOP_BENCH_ROUNDS=N (default 9)
//
// The figures come as counters, and as a table on standard output with the
// ratios of corvella to the floor.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <SDL.h>
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "platform/presenter_sdl/window_surface.h"
#include "platform/surface.h"

// The parent's environment, which Measure copies into each child's environment after dropping its
// display variables.
extern char** environ;

namespace {

namespace fs = std::filesystem;

// Set once by main, before any benchmark runs, to the private server's display name. Measure opens
// its own X connection to it and gives it to each child as DISPLAY, so every program measured uses
// the same server.
std::string g_display;

// Xvfb on a free display number, for the whole run.
class Xvfb {
 public:
  // With -displayfd, Xvfb writes its display number and a newline on the pipe once it accepts
  // connections, so the constructor blocks until then; "99\n" gives ":99". If pipe fails, or the
  // server exits before writing, nothing is read and Display() stays empty, which main reports as
  // a failed start.
  Xvfb() {
    int fds[2];
    if (pipe(fds) != 0) return;
    pid_ = fork();
    if (pid_ == 0) {
      // The server gets SIGTERM if this process dies, so an aborted run leaves no server behind.
      prctl(PR_SET_PDEATHSIG, SIGTERM);
      close(fds[0]);
      const std::string fd = std::to_string(fds[1]);
      const int null = open("/dev/null", O_WRONLY);
      dup2(null, 1);
      dup2(null, 2);
      execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", "1280x1024x24", "-nolisten", "tcp", "-br",
             static_cast<char*>(nullptr));
      _exit(127);
    }
    // The parent's copy of the write end must be closed, or read would never see end of file when
    // the child exits without writing.
    close(fds[1]);
    std::string number;
    char c = 0;
    while (read(fds[0], &c, 1) == 1 && c != '\n') number += c;
    close(fds[0]);
    if (!number.empty()) display_ = ":" + number;
  }
  ~Xvfb() {
    // pid_ stays -1 when pipe failed, so nothing is signalled; otherwise the server is ended and
    // reaped when main returns, after every benchmark.
    if (pid_ > 0) {
      kill(pid_, SIGTERM);
      waitpid(pid_, nullptr, 0);
    }
  }
  Xvfb(const Xvfb&) = delete;
  Xvfb& operator=(const Xvfb&) = delete;
  const std::string& Display() const { return display_; }

 private:
  pid_t pid_ = -1;
  std::string display_;
};

// One start of a program: ok is set only when its window was seen mapped before the deadline;
// otherwise both figures stay 0.
struct Sample {
  double mappedMs = 0;
  double residentMb = 0;
  bool ok = false;
};

// Returns the window's _NET_WM_PID, or -1 when the property is absent, has another format or
// count, or the window is already gone (the X error is swallowed by IgnoreXError).
long WindowPid(::Display* display, Window window) {
  const Atom pidAtom = XInternAtom(display, "_NET_WM_PID", False);
  Atom type = 0;
  int format = 0;
  unsigned long count = 0;
  unsigned long after = 0;
  unsigned char* data = nullptr;
  long pid = -1;
  if (XGetWindowProperty(display, window, pidAtom, 0, 1, False, XA_CARDINAL, &type, &format, &count, &after,
                         &data) == Success &&
      data != nullptr) {
    // Xlib returns 32-bit property items in an array of long, hence the read through a long.
    if (format == 32 && count == 1) pid = *reinterpret_cast<long*>(data);
    XFree(data);
  }
  return pid;
}

// VmRSS is given in kB: atof skips the spaces after the prefix and stops at " kB", so "VmRSS:
// 20480 kB" gives 20.0 MB. A missing process or line gives 0.
double ResidentMb(pid_t pid) {
  std::ifstream status("/proc/" + std::to_string(pid) + "/status");
  std::string line;
  while (std::getline(status, line)) {
    if (line.rfind("VmRSS:", 0) == 0) return std::atof(line.c_str() + 6) / 1024.0;
  }
  return 0;
}

// A window can be destroyed between its MapNotify and the property read; returning 0 keeps Xlib's
// default handler from ending the whole benchmark.
int IgnoreXError(::Display*, XErrorEvent*) { return 0; }

// Starts `args` with a throw-away settings file and runtime folder, waits for
// its window to be mapped, measures, and ends it.
Sample Measure(const std::vector<std::string>& args) {
  Sample sample;
  ::Display* display = XOpenDisplay(g_display.c_str());
  if (display == nullptr) return sample;
  XSetErrorHandler(IgnoreXError);
  // Selected on the root and synced before the fork, so the server already reports maps of
  // top-level windows when the child's window appears.
  XSelectInput(display, XDefaultRootWindow(display), SubstructureNotifyMask);
  XSync(display, False);

  char pattern[] = "/tmp/cvbench-XXXXXX";
  if (mkdtemp(pattern) == nullptr) {
    XCloseDisplay(display);
    return sample;
  }
  const fs::path dir = pattern;
  fs::create_directories(dir / "run");
  // The runtime folder is made owner-only, as XDG runtime folders are expected to be.
  fs::permissions(dir / "run", fs::perms::owner_all);
  // The child inherits everything but DISPLAY and WAYLAND_DISPLAY, which are replaced by the
  // private display; its registry and config paths point into the throw-away folder, so each start
  // finds no saved settings.
  std::vector<std::string> env;
  for (char** e = environ; *e != nullptr; ++e) {
    const std::string kv = *e;
    if (kv.rfind("DISPLAY=", 0) == 0 || kv.rfind("WAYLAND_DISPLAY=", 0) == 0) continue;
    env.push_back(kv);
  }
  env.push_back("DISPLAY=" + g_display);
  env.push_back("CORVELLA_REGISTRY=" + (dir / "registry.reg").string());
  env.push_back("XDG_RUNTIME_DIR=" + (dir / "run").string());
  env.push_back("XDG_CONFIG_HOME=" + (dir / "config").string());

  // Taken before the fork, so the figure includes fork and exec.
  const auto started = std::chrono::steady_clock::now();
  const pid_t pid = fork();
  // The child only uses strings built before the fork; execve does no PATH search, so args[0] must
  // be a path.
  if (pid == 0) {
    std::vector<char*> argv;
    for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    std::vector<char*> envp;
    for (auto& s : env) envp.push_back(s.data());
    envp.push_back(nullptr);
    prctl(PR_SET_PDEATHSIG, SIGKILL);
    const int null = open("/dev/null", O_WRONLY);
    dup2(null, 1);
    dup2(null, 2);
    execve(argv[0], argv.data(), envp.data());
    _exit(127);
  }
  // Events already queued are drained first; then select waits at most 20 ms on the X connection,
  // so the loop wakes on new events and still checks the 20 s deadline.
  const auto deadline = started + std::chrono::seconds(20);
  const int fd = ConnectionNumber(display);
  while (!sample.ok && std::chrono::steady_clock::now() < deadline) {
    while (XPending(display) > 0) {
      XEvent event;
      XNextEvent(display, &event);
      // Only a map of a window carrying the child's pid counts; maps of any other window are
      // ignored.
      if (event.type == MapNotify && WindowPid(display, event.xmap.window) == pid) {
        sample.mappedMs = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - started).count();
        sample.ok = true;
      }
    }
    if (sample.ok) break;
    fd_set set;
    FD_ZERO(&set);
    FD_SET(fd, &set);
    timeval tv{0, 20000};
    select(fd + 1, &set, nullptr, nullptr, &tv);
  }
  XCloseDisplay(display);
  if (sample.ok) {
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    sample.residentMb = ResidentMb(pid);
  }
  // SIGTERM first, then polled every 50 ms; after 200 tries (about 10 s) the child is killed and
  // reaped.
  kill(pid, SIGTERM);
  for (int i = 0; i < 200; ++i) {
    if (waitpid(pid, nullptr, WNOHANG) == pid) break;
    if (i == 199) {
      kill(pid, SIGKILL);
      waitpid(pid, nullptr, 0);
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  // The error_code overload keeps a failed removal from throwing.
  std::error_code ignored;
  fs::remove_all(dir, ignored);
  return sample;
}

struct Summary {
  double median = 0;
  double low = 0;
  double high = 0;
};

// Takes a copy to sort. For an even count the median averages the middle two: {3, 1, 4, 2} sorts
// to 1 2 3 4, giving median 2.5, low 1, high 4. Empty input gives all zeros.
Summary Summarise(std::vector<double> values) {
  Summary s;
  if (values.empty()) return s;
  std::sort(values.begin(), values.end());
  const std::size_t n = values.size();
  s.median = n % 2 == 1 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
  s.low = values.front();
  s.high = values.back();
  return s;
}

struct Program {
  const char* name;
  std::vector<std::string> args;
  std::vector<double> mapped;
  std::vector<double> resident;
};

// Filled by StartupAndMemory and read afterwards by PrintTable; index 0 is the program and index 1
// the floor, the pair every ratio uses.
std::vector<Program> g_programs;

void StartupAndMemory(benchmark::State& state) {
  const char* roundsText = std::getenv("DESKTOP_BENCH_ROUNDS");
  // A missing, non-numeric or non-positive value is clamped so at least one round runs.
  const int rounds = std::max(roundsText != nullptr ? std::atoi(roundsText) : 9, 1);
  g_programs = {
      {"corvella --scale 2", {CORVELLA_EXE, "--scale", "2"}, {}, {}},
      {"bare SDL window, window surface (floor)", {DESKTOP_FLOOR_EXE}, {}, {}},
      {"bare SDL window, renderer + streaming texture", {DESKTOP_FLOOR_EXE, "--renderer"}, {}, {}},
  };
  for (auto _ : state) {
    // Rounds are interleaved, each starting every program once in turn, so a slow spell of the
    // machine falls on all three alike. The first failed start ends the benchmark with no counters
    // set.
    for (int round = 0; round < rounds; ++round) {
      for (Program& p : g_programs) {
        const Sample s = Measure(p.args);
        if (!s.ok) {
          state.SkipWithError((std::string(p.name) + ": no window was mapped").c_str());
          return;
        }
        p.mapped.push_back(s.mappedMs);
        p.resident.push_back(s.residentMb);
      }
    }
  }
  const Summary cm = Summarise(g_programs[0].mapped);
  const Summary fm = Summarise(g_programs[1].mapped);
  const Summary cr = Summarise(g_programs[0].resident);
  const Summary fr = Summarise(g_programs[1].resident);
  state.counters["corvella_mapped_ms"] = cm.median;
  state.counters["floor_mapped_ms"] = fm.median;
  // A zero floor median gives a ratio of 0 rather than a division by zero.
  state.counters["startup_ratio"] = fm.median > 0 ? cm.median / fm.median : 0;
  state.counters["corvella_rss_mb"] = cr.median;
  state.counters["floor_rss_mb"] = fr.median;
  state.counters["memory_ratio"] = fr.median > 0 ? cr.median / fr.median : 0;
}
// Real time, since most of the run is spent waiting on other processes.
BENCHMARK(StartupAndMemory)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

// One full repaint at scale 3: the whole 240 x 320 screen copied into the
// 720 x 960 window surface and presented.
void FullRepaintAtScale3(benchmark::State& state) {
  if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
    state.SkipWithError(SDL_GetError());
    return;
  }
  SDL_Window* window = SDL_CreateWindow("repaint", 0, 0, 720, 960, SDL_WINDOW_SHOWN);
  SDL_Surface* out = window != nullptr ? SDL_GetWindowSurface(window) : nullptr;
  if (out == nullptr) {
    state.SkipWithError(SDL_GetError());
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    return;
  }
  pf::Surface screen(240, 320);
  for (int y = 0; y < 320; ++y) {
    // Every pixel differs in shade: x = 1, y = 1 gives 20 * 0x010101 = 0x141414; the mask keeps it
    // to 24 bits.
    for (int x = 0; x < 240; ++x) screen.Set(x, y, static_cast<pf::Pixel>((x * 7 + y * 13) * 0x010101 & 0xFFFFFF));
  }
  for (auto _ : state) {
    // Scaling 240 x 320 by 3 exactly fills the 720 x 960 surface.
    pf::ScaleIntoSurface(screen, screen.Bounds(), 3, out);
    SDL_UpdateWindowSurface(window);
  }
  SDL_DestroyWindow(window);
  SDL_QuitSubSystem(SDL_INIT_VIDEO);
}
BENCHMARK(FullRepaintAtScale3)->Unit(benchmark::kMicrosecond);

// Only the copy, for comparison: no X server involved.
void CopyOnlyAtScale3(benchmark::State& state) {
  // An off-screen surface of the same size in memory, so the difference from FullRepaintAtScale3
  // is the cost of presenting.
  SDL_Surface* out = SDL_CreateRGBSurfaceWithFormat(0, 720, 960, 32, SDL_PIXELFORMAT_RGB888);
  pf::Surface screen(240, 320, 0x123456);
  for (auto _ : state) pf::ScaleIntoSurface(screen, screen.Bounds(), 3, out);
  SDL_FreeSurface(out);
}
BENCHMARK(CopyOnlyAtScale3)->Unit(benchmark::kMicrosecond);

void PrintTable() {
  // Prints nothing when the start-up benchmark was filtered out or failed before its first sample.
  if (g_programs.empty() || g_programs[0].mapped.empty()) return;
  std::printf("\n%-48s %28s %28s\n", "program", "window mapped: median (min-max)", "resident: median (min-max)");
  for (const Program& p : g_programs) {
    const Summary m = Summarise(p.mapped);
    const Summary r = Summarise(p.resident);
    std::printf("%-48s %10.1f ms (%5.1f-%5.1f) %12.1f MB (%4.1f-%4.1f)\n", p.name, m.median, m.low, m.high, r.median,
                r.low, r.high);
  }
  const Summary cm = Summarise(g_programs[0].mapped);
  const Summary fm = Summarise(g_programs[1].mapped);
  const Summary cr = Summarise(g_programs[0].resident);
  const Summary fr = Summarise(g_programs[1].resident);
  std::printf("corvella / floor: start-up %.2fx (goal 1.3x), resident memory %.2fx (goal 2x), over %zu rounds\n",
              cm.median / fm.median, cr.median / fr.median, g_programs[0].mapped.size());
}

}  // namespace

// Order matters: the server must be up, DISPLAY pointed at it and WAYLAND_DISPLAY removed before
// SDL in this process opens a window, and the hint set before the repaint benchmark takes its
// window surface.
int main(int argc, char** argv) {
  Xvfb xvfb;
  if (xvfb.Display().empty()) {
    std::fprintf(stderr, "desktop_bench: Xvfb did not start (Debian package xvfb)\n");
    return 1;
  }
  g_display = xvfb.Display();
  setenv("DISPLAY", g_display.c_str(), 1);
  unsetenv("WAYLAND_DISPLAY");
  SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  PrintTable();
  // The server is stopped after this, when xvfb is destroyed on return.
  SDL_Quit();
  return 0;
}
