#pragma once
// The shell's execute service: opening a document or an address with a verb,
// as the about box opens the maker's web site. Here an address is handed to
// the desktop's own opener: the program named by $BROWSER when that is set,
// else `xdg-open`.
//
// The opener is started directly with an argument vector (posix_spawnp),
// never through a shell, so nothing in the address is interpreted: the
// address is one argument, exactly as given. The call does not wait for the
// opener; a thread of the platform collects its exit status, so no zombie is
// left behind however long it runs. The opener's standard input is
// /dev/null and it inherits no descriptor beyond standard output and error.
//
// $BROWSER follows the desktop convention: a list of commands separated by
// ':'; the first one is used. A command is split into words at spaces and
// tabs (no quoting: no shell); a word "%s" stands for the address, and
// without one the address is added as the last word.

#include <cstdint>
#include <string_view>

#include "platform/handles.h"

namespace pf {

// ExecuteRequest::flags (the platform's values).
constexpr std::uint32_t kExecuteNoErrorUi = 0x00000400;  // show no error messages (we never do)

struct ExecuteRequest {
  std::uint32_t flags = 0;         // kExecute*
  HWin owner = nullptr;            // may be null; not used beyond checking it
  std::u16string_view verb;        // u"Open" (any ASCII case) or empty, which means Open
  std::u16string_view file;        // the address or document to open (required)
  std::u16string_view parameters;  // must be empty: an address takes none
  std::u16string_view directory;   // must be empty
  int show = 0;                    // show mode; the desktop's opener decides
};

// Why the last ShellExecute failed (Ok after a success).
enum class ExecuteError {
  Ok,
  BadRequest,     // unknown verb, empty or unsafe address, parameters or a directory given
  NoOpener,       // $BROWSER is set but names no command
  SpawnFailed,    // the opener could not be started (not installed, not executable)
};

// Starts the opener for `request.file` and returns at once. True when it was
// started; false, with the reason in LastExecuteError(), otherwise. An
// address is refused (BadRequest) when it is empty, not valid UTF-16, holds a
// control character, or begins with '-' (it would be read as an option).
bool ShellExecute(const ExecuteRequest& request);
ExecuteError LastExecuteError();

}  // namespace pf
