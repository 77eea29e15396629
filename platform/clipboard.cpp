// The clipboard: the presenter's hooks, or a text kept in the process.
#include "platform/clipboard.h"

#include <utility>

namespace pf {
namespace {

struct Clipboard {
  ClipboardHooks hooks;
  std::optional<std::u16string> local;  // used while no hooks are installed
};

Clipboard& State() {
  static Clipboard clipboard;
  return clipboard;
}

bool Hooked() { return State().hooks.setText && State().hooks.getText; }

}  // namespace

void SetClipboardHooks(ClipboardHooks hooks) { State().hooks = std::move(hooks); }

bool SetClipboardText(std::u16string_view text) {
  if (Hooked()) return State().hooks.setText(text);
  State().local = std::u16string(text);
  return true;
}

std::optional<std::u16string> GetClipboardText() {
  if (Hooked()) return State().hooks.getText();
  return State().local;
}

}  // namespace pf
