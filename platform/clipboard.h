#pragma once
// The desktop's clipboard, for text. A presenter with a desktop (the SDL
// window) installs hooks that reach the real clipboard; without them the
// clipboard lives inside the process, so headless runs and tests behave the
// same way. Text is UTF-16, as everywhere in the platform.

#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace pf {

struct ClipboardHooks {
  // Puts text on the desktop's clipboard; false when it could not.
  std::function<bool(std::u16string_view text)> setText;
  // The desktop clipboard's text; nullopt when it holds none or can't be read.
  std::function<std::optional<std::u16string>()> getText;
};
// Installs the hooks (both must be set; otherwise the in-process clipboard is
// used again). The presenter removes them with an empty ClipboardHooks.
void SetClipboardHooks(ClipboardHooks hooks);

bool SetClipboardText(std::u16string_view text);
// The clipboard's text; nullopt when there is none.
std::optional<std::u16string> GetClipboardText();

}  // namespace pf
