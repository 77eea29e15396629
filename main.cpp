// Linux entry: takes the platform's options off the arguments, starts the
// platform, calls the program's entry routine and returns its code. What is
// left of the arguments, joined by single spaces, is the program's command
// line.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>
#include <utility>

#include "app/startup.h"
#include "corvella_version.h"
#include "platform/clock.h"
#include "platform/endpoint.h"
#include "platform/constants.h"
#include "platform/message.h"
#include "platform/presenter_headless/headless_presenter.h"
#include "platform/presenter_headless/script.h"
#include "platform/presenter_sdl/sdl_presenter.h"
#include "platform/shell.h"
#include "platform/system.h"
#include "platform/utf.h"
#include "platform/window.h"
#include "resources/resource_script.h"

namespace {

// The text is printed as is by --help. Its exit codes (1 when no copy runs, 2 for a bad script)
// match what CloseRunningCopy, RunProgram and main return.
constexpr char kUsage[] =
    "usage: corvella [options] [/today]\n"
    "\n"
    "Shows the day's lesson of the course. \"/today\" opens today's lesson even\n"
    "when another one was chosen by hand.\n"
    "\n"
    "Options:\n"
    "  --help              show this text and exit\n"
    "  --version           show the program's version and exit\n"
    "  --os-version M.N    the platform version the program sees (default 4.20;\n"
    "                      newer than 4.20 puts the menu bar at the bottom)\n"
    "  --close-running     ask the copy running for this user to close, and exit\n"
    "                      (exit code 1 when none runs)\n"
    "  --headless          no window (the default when there is no display): the\n"
    "                      program runs until a script, --close-running, Ctrl-C\n"
    "                      or kill closes it\n"
    "  --script FILE       run the automation script FILE (implies --headless);\n"
    "                      a bad script stops before the program starts (exit\n"
    "                      code 2); after its last command the program keeps\n"
    "                      running unless the script ended with quit\n"
    "  --screen WxH        the handheld's screen in pixels, each side 64 to 2048\n"
    "                      (default 240x320)\n"
    "  --scale N           show each screen pixel as N x N window pixels, 1 to 16\n"
    "                      (default: the last run's, else the largest that fits\n"
    "                      the desktop; ignored without a window)\n"
    "\n"
    "Script commands, one a line, each run once the program is idle (blank lines\n"
    "and lines starting with # are skipped; X, Y are screen pixels):\n"
    "  tap X Y             the stylus touches and lifts\n"
    "  down X Y, up X Y    the stylus touches, the stylus lifts\n"
    "  key NAME            a key pressed and released: Left, Right, Up, Down,\n"
    "                      Prior, Next, Home, End, Return, Escape, Back, Tab,\n"
    "                      Space, Insert, Delete, Shift, Ctrl, Alt, F1 to F12, a\n"
    "                      letter or digit, or a code (0x25); modifiers before\n"
    "                      it with + are held around it (Ctrl+C)\n"
    "  wheel N             the wheel turns N notches (negative: on, positive: back)\n"
    "  type TEXT           the rest of the line (UTF-8) typed as characters\n"
    "  screenshot F.png    write the screen as a PNG file\n"
    "  quit                close the program\n"
    "\n"
    "Environment:\n"
    "  CORVELLA_REGISTRY   the settings file (default\n"
    "                      $XDG_CONFIG_HOME/corvella/registry.reg)\n"
    "  XDG_RUNTIME_DIR     where the running copy can be found\n"
    "  CORVELLA_TODAY      a date YYYY-MM-DD the program takes for today instead\n"
    "                      of the clock's (for tests and for reading ahead)\n";

// Holds what ParseOptions read from the arguments. A later repeat of an option overwrites the
// earlier one, and --script also sets headless, whatever order the options come in.
struct Options {
  bool help = false;
  bool showVersion = false;
  bool closeRunning = false;
  pf::PlatformVersion version;
  bool headless = false;
  std::string scriptPath;  // empty: no script
  // main calls SetScreenSize only when this is above 0. ParseScreen sets width and height
  // together, so both are 0 or both are in range.
  int screenWidth = 0;     // 0: the platform's default screen
  int screenHeight = 0;
  // Passed on unchanged as the SDL presenter's scale.
  int scale = 0;  // 0: the largest that fits
  // The leftover arguments, already joined by single spaces; an argument that holds spaces can no
  // longer be told apart from two.
  std::string commandLine;
};

// Ends the process right away with exit code 2, before the platform starts, so nothing needs to be
// stopped.
[[noreturn]] void Fail(const std::string& message) {
  std::fprintf(stderr, "corvella: %s\n(see corvella --help)\n", message.c_str());
  std::exit(2);
}

// Splits at the first dot, so "4.2.0" fails because "2.0" is not all digits.
pf::PlatformVersion ParseVersion(const std::string& text) {
  const auto dot = text.find('.');
  const auto digits = [](std::string_view s) {
    // At most 4 digits per part, so atoi cannot overflow. Leading zeros pass, so "04.020" gives
    // {4, 20}.
    return !s.empty() && s.size() <= 4 && s.find_first_not_of("0123456789") == std::string_view::npos;
  };
  if (dot == std::string::npos || !digits(std::string_view(text).substr(0, dot)) ||
      !digits(std::string_view(text).substr(dot + 1))) {
    Fail("--os-version wants a version like 4.20, not \"" + text + "\"");
  }
  // "4.20" gives {4, 20}.
  return {std::atoi(text.substr(0, dot).c_str()), std::atoi(text.substr(dot + 1).c_str())};
}

// A whole number of 1 to `digits` decimal digits within min .. max, or -1.
int ParseBounded(std::string_view text, std::size_t digits, int min, int max) {
  // The digit limit keeps atoi within int. The check is done on the text, so a sign, blanks or an
  // empty part all return -1.
  if (text.empty() || text.size() > digits || text.find_first_not_of("0123456789") != std::string_view::npos) {
    return -1;
  }
  const int value = std::atoi(std::string(text).c_str());
  // Leading zeros count toward the digits: "0064" with 4 digits gives 64, but "00064" is refused.
  return value >= min && value <= max ? value : -1;
}

void ParseScreen(const std::string& text, Options* options) {
  const auto x = text.find('x');
  // Only a lower-case 'x' splits the text, and only the first one. "240x320" gives 240 and 320;
  // "240X320" fails.
  const int width = x == std::string::npos ? -1 : ParseBounded(std::string_view(text).substr(0, x), 4, 64, 2048);
  const int height = x == std::string::npos ? -1 : ParseBounded(std::string_view(text).substr(x + 1), 4, 64, 2048);
  if (width < 0 || height < 0) {
    Fail("--screen wants a size like 240x320, each side 64 to 2048, not \"" + text + "\"");
  }
  options->screenWidth = width;
  options->screenHeight = height;
}

// CORVELLA_TODAY, when set: the date the program takes for today, a real
// date written YYYY-MM-DD (years 1900 to 9999).
void TakeTodayFromEnvironment() {
  const char* value = std::getenv("CORVELLA_TODAY");
  // An unset or empty variable leaves the clock's date in use.
  if (value == nullptr || *value == '\0') return;
  const std::string_view text = value;
  int year = -1;
  int month = -1;
  int day = -1;
  // The fixed layout needs zero-padded fields: "2008-9-30" has 9 characters, so it fails even
  // though each number would be valid.
  if (text.size() == 10 && text[4] == '-' && text[7] == '-') {
    year = ParseBounded(text.substr(0, 4), 4, 1900, 9999);
    month = ParseBounded(text.substr(5, 2), 2, 1, 12);
    day = ParseBounded(text.substr(8, 2), 2, 1, 31);
  }
  if (year > 0 && month > 0 && day > 0) {
    // February is given 29 days here, and the leap test on the next lines removes the 29th in
    // common years.
    static constexpr int kDays[] = {31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
    // 2023-02-29 passes the table (29 ≤ 29) but not the leap test, so it fails. 1900-02-29 also
    // fails, since 1900 is divisible by 100 but not by 400.
    if (day > kDays[month - 1] || (month == 2 && day == 29 && !leap)) day = -1;
  }
  if (year < 0 || month < 0 || day < 0) {
    Fail("CORVELLA_TODAY wants a date like 2008-09-30, not \"" + std::string(text) + "\"");
  }
  // Runs before StartPlatform, so the override is in place before any date is read.
  pf::SetLocalDateOverride(pf::LocalDate{year, month, day});
}

Options ParseOptions(int argc, char** argv) {
  Options options;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    // Takes i by reference and moves it past the value, so the value is not read again as an
    // argument. A missing value ends the run through Fail.
    const auto value = [&](const char* name) -> std::string {
      if (i + 1 >= argc) Fail(std::string(name) + " needs a value");
      return argv[++i];
    };
    if (arg == "--help") {
      options.help = true;
    } else if (arg == "--version") {
      options.showVersion = true;
    } else if (arg == "--close-running") {
      options.closeRunning = true;
    } else if (arg == "--os-version") {
      options.version = ParseVersion(value("--os-version"));
    } else if (arg == "--headless") {
      options.headless = true;
    } else if (arg == "--script") {
      options.scriptPath = value("--script");
      // An explicitly empty file name is refused here, because an empty scriptPath means "no
      // script" everywhere else.
      if (options.scriptPath.empty()) Fail("--script needs a file name");
      options.headless = true;
    } else if (arg == "--screen") {
      ParseScreen(value("--screen"), &options);
    } else if (arg == "--scale") {
      const std::string text = value("--scale");
      options.scale = ParseBounded(text, 2, 1, 16);
      if (options.scale < 0) Fail("--scale wants a whole number from 1 to 16, not \"" + text + "\"");
    } else if (arg.rfind("--", 0) == 0) {
      Fail("unknown option " + arg);
    } else if (arg.size() > 1 && arg[0] == '-') {
      // No single-dash options: "-h" or a mistyped "-headless" must not start
      // the reader with it as its command line.
      Fail("unknown option " + arg);
    } else {
      // A lone "-" (size 1) falls through to here and becomes part of the command line.
      if (!options.commandLine.empty()) options.commandLine += ' ';
      options.commandLine += arg;
    }
  }
  return options;
}

// Sends the close request to the copy running for this user.
int CloseRunningCopy() {
  // Nothing found is reported two ways: a copy that holds the endpoint but was too slow to answer,
  // or no copy at all. Both give exit code 1.
  pf::HWin running = pf::FindWindow(u"Corvella", u"Corvella");
  if (running == nullptr) {
    if (pf::RemoteCopyDidNotAnswer()) {
      std::fprintf(stderr, "corvella: the running copy did not answer in time; it was not closed\n");
    } else {
      std::fprintf(stderr, "corvella: no running copy found\n");
    }
    return 1;
  }
  // Once the request is sent the result is 0; the answer of the running copy is not looked at.
  pf::SendMessage(running, pf::kMsgCloseRequest, 0, 0);
  return 0;
}

// Whether a desktop session is there to open a window on.
bool DisplayConfigured() {
  const auto set = [](const char* name) {
    const char* value = std::getenv(name);
    return value != nullptr && *value != '\0';
  };
  // A variable that is set but empty counts as unset.
  return set("DISPLAY") || set("WAYLAND_DISPLAY");
}

// Runs the program with the desktop window when there is a display and no
// reason to stay headless, else with the headless presenter.
int RunProgram(const Options& options, pf::Script script) {
  // Built on every run so that the Stop call below can be made without a test; Stop is reached
  // even when Start never ran.
  pf::SdlPresenter desktop;
  bool windowed = false;
  if (!options.headless) {
    std::string why;
    if (!DisplayConfigured()) {
      why = "no display (DISPLAY and WAYLAND_DISPLAY are unset)";
    } else {
      pf::SdlPresenterOptions sdl;
      sdl.scale = options.scale;
      // Tells the presenter whether --screen fixed the size.
      sdl.screenGiven = options.screenWidth > 0;
      // On failure Start puts its reason in why, which is then printed before falling back to the
      // headless presenter.
      windowed = desktop.Start(sdl, &why);
    }
    if (!windowed) {
      std::fprintf(stderr, "corvella: %s; running without a window (end it with --close-running)\n",
                   why.c_str());
    }
  }
  // --script forces headless mode, so a windowed run always gets an empty script here.
  pf::HeadlessPresenter headless(std::move(script));
  if (!windowed) {
    // Interrupted or terminated, the program closes the regular way (the
    // desktop window's SDL does the same for its own).
    pf::HeadlessPresenter::CloseOnTerminationSignals();
    headless.Install();
  }

  const std::u16string commandLine = pf::Utf8ToUtf16(options.commandLine);
  // The entry routine runs until the program closes; for a headless run, a script, the close
  // request or a signal ends it.
  int code = CorvellaMain(nullptr, nullptr, commandLine.c_str(), pf::kShowNormal);
  // A failed script overrides the program's own exit code with 2.
  if (headless.Failed()) code = 2;
  // A script cut short only produces a warning; the exit code stays as it was.
  if (headless.ScriptPending()) {
    std::fprintf(stderr, "corvella: script %s: the program ended before line %d\n",
                 options.scriptPath.c_str(), headless.NextLine());
  }
  desktop.Stop();
  headless.Uninstall();
  return code;
}

}  // namespace

int main(int argc, char** argv) {
  // Bad options exit with 2 inside ParseOptions, so "--help --bogus" fails instead of printing
  // help.
  const Options options = ParseOptions(argc, argv);
  // --help is checked before --version and wins when both are given. Both return before
  // CORVELLA_TODAY is read, so a bad date cannot stop them.
  if (options.help) {
    std::fputs(kUsage, stdout);
    return 0;
  }
  if (options.showVersion) {
    std::fputs("corvella " CORVELLA_VERSION "\n", stdout);
    return 0;
  }
  TakeTodayFromEnvironment();
  // The version and screen size are set first because LoadScript below checks the script against
  // ScreenWidth() and ScreenHeight().
  pf::SetPlatformVersion(options.version);
  if (options.screenWidth > 0) pf::SetScreenSize(options.screenWidth, options.screenHeight);
  // The whole script is checked before anything starts.
  pf::Script script;
  // With --close-running the script is never loaded, so it neither runs nor fails.
  if (!options.scriptPath.empty() && !options.closeRunning) {
    pf::ScriptError error;
    if (!pf::LoadScript(options.scriptPath, pf::ScreenWidth(), pf::ScreenHeight(), &script, &error)) {
      std::fprintf(stderr, "corvella: %s\n", pf::FormatScriptError(options.scriptPath, error).c_str());
      // Exits before the platform starts, so nothing needs to be stopped.
      return 2;
    }
  }
  InstallProgramResources();
  // The program is found by, and finds, the copy running for this user.
  pf::SetEndpointEnabled(true);
  // A failed start returns without calling StopPlatform.
  if (!pf::StartPlatform()) {
    std::fprintf(stderr, "corvella: the platform could not start\n");
    return 1;
  }
  // Only a warning: the program still runs, but other copies cannot find it and it cannot find
  // them.
  if (pf::EndpointPath().empty()) {
    std::fprintf(stderr,
                 "corvella: no private place for the running copy's endpoint (XDG_RUNTIME_DIR too long, "
                 "not ours or open to others); another copy will not be found\n");
  }
  int code = 0;
  if (options.closeRunning) {
    code = CloseRunningCopy();
  } else if (pf::FindWindow(u"Corvella", u"Corvella") == nullptr && pf::RemoteCopyDidNotAnswer()) {
    // A copy holds the endpoint but is too busy to answer: never start a
    // second one beside it.
    std::fprintf(stderr, "corvella: a running copy did not answer in time; not starting a second one\n");
    code = 1;
  } else {
    // Reached both when no copy is found and when one answers; neither case is handled further
    // here.
    code = RunProgram(options, std::move(script));
  }
  // Every branch after a successful start comes through here.
  pf::StopPlatform();
  return code;
}
