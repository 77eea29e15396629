// The shell's execute service: starting the desktop's opener for an address.
#include "platform/execute.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "platform/utf.h"
#include "platform/window.h"

// The opener is given this process's own environment, so it sees the same $BROWSER and PATH.
extern char** environ;

namespace pf {
namespace {

// One error slot for the whole process, read by LastExecuteError; ShellExecute resets it to Ok
// before checking anything.
ExecuteError& LastError() {
  static ExecuteError error = ExecuteError::Ok;
  return error;
}

bool Fail(ExecuteError error) {
  LastError() = error;
  return false;
}

// An empty verb counts as open; otherwise only ASCII letters are folded, so u"OPEN" matches, while
// u"opens" fails on length.
bool IsOpenVerb(std::u16string_view verb) {
  if (verb.empty()) return true;
  constexpr std::u16string_view kOpen = u"open";
  if (verb.size() != kOpen.size()) return false;
  for (std::size_t i = 0; i < verb.size(); ++i) {
    char16_t c = verb[i];
    if (c >= u'A' && c <= u'Z') c = static_cast<char16_t>(c - u'A' + u'a');
    if (c != kOpen[i]) return false;
  }
  return true;
}

// An address fit to be one argument of another program.
bool SafeAddress(std::u16string_view file) {
  // A leading '-' is refused so that the opener cannot take the address as an option.
  if (file.empty() || file.front() == u'-') return false;
  for (std::size_t i = 0; i < file.size(); ++i) {
    const char16_t c = file[i];
    if (c < 0x20 || c == 0x7F) return false;
    // A high surrogate must be followed by a low one, and both are skipped together; a low
    // surrogate on its own is refused.
    if (c >= 0xD800 && c <= 0xDBFF) {
      if (i + 1 >= file.size() || file[i + 1] < 0xDC00 || file[i + 1] > 0xDFFF) return false;
      ++i;
    } else if (c >= 0xDC00 && c <= 0xDFFF) {
      return false;
    }
  }
  return true;
}

// The words of the opener's command line with the address put in.
std::vector<std::string> OpenerWords(const std::string& address, bool* ok) {
  *ok = true;
  std::vector<std::string> words;
  const char* browser = std::getenv("BROWSER");
  // An unset or empty $BROWSER falls back to xdg-open with the address as its only argument.
  if (browser == nullptr || *browser == '\0') {
    words = {"xdg-open", address};
    return words;
  }
  std::string command(browser);
  // Only the first ':'-separated command is used: "ff %s:other" becomes "ff %s".
  command = command.substr(0, command.find(':'));
  bool placed = false;
  std::string word;
  auto flush = [&] {
    if (word.empty()) return;
    // Only a whole word "%s" is replaced; "x%sy" stays as it is.
    if (word == "%s") {
      word = address;
      placed = true;
    }
    words.push_back(word);
    word.clear();
  };
  for (char c : command) {
    if (c == ' ' || c == '\t') {
      flush();
    } else {
      word.push_back(c);
    }
  }
  flush();
  // No words means the first command was blank, for example $BROWSER set to ":ff" or to spaces
  // only.
  if (words.empty()) {
    *ok = false;
    return words;
  }
  if (!placed) words.push_back(address);
  return words;
}

// Collects the opener's exit status whenever it ends, so that it never stays
// behind as a zombie, without making the caller wait.
void Reap(pid_t pid) {
  std::thread([pid] {
    int status = 0;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
  }).detach();
}

}  // namespace

bool ShellExecute(const ExecuteRequest& request) {
  LastError() = ExecuteError::Ok;
  if (!IsOpenVerb(request.verb) || !request.parameters.empty() || !request.directory.empty() ||
      !SafeAddress(request.file)) {
    return Fail(ExecuteError::BadRequest);
  }
  if (request.owner != nullptr && !IsWindow(request.owner)) return Fail(ExecuteError::BadRequest);
  bool ok = false;
  std::vector<std::string> words = OpenerWords(Utf16ToUtf8(request.file), &ok);
  if (!ok) return Fail(ExecuteError::NoOpener);
  std::vector<char*> argv;
  argv.reserve(words.size() + 1);
  // argv points into `words`, so `words` must live until the spawn returns.
  for (std::string& w : words) argv.push_back(w.data());
  argv.push_back(nullptr);

  posix_spawn_file_actions_t actions;
  if (posix_spawn_file_actions_init(&actions) != 0) return Fail(ExecuteError::SpawnFailed);
  posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
#if defined(__GLIBC__) && (__GLIBC__ > 2 || (__GLIBC__ == 2 && __GLIBC_MINOR__ >= 34))
  // On glibc 2.34 or later, the child closes every descriptor above standard error.
  posix_spawn_file_actions_addclosefrom_np(&actions, STDERR_FILENO + 1);
#endif
  pid_t pid = -1;
  const int rc = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  // When the spawn fails, no child exists, so nothing is reaped.
  if (rc != 0) return Fail(ExecuteError::SpawnFailed);
  Reap(pid);
  return true;
}

ExecuteError LastExecuteError() { return LastError(); }

}  // namespace pf
