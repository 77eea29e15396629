// Automation scripts of the headless presenter: any bytes either parse into
// commands that are all within the screen and well formed, or are refused
// with a message and a line of the script.
// Covers: platform/presenter_headless/script.cpp

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <utility>

#include "platform/presenter_headless/script.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  // The count is one more than the number of newlines, so "a\nb" has 2 lines and an empty text has
  // 1. Every error line and command line must fall between 1 and this count.
  std::size_t lines = 1;
  for (char c : text) lines += c == '\n' ? 1 : 0;
  // The same text is parsed for a 240 by 320 screen and for a 1 by 1 screen. On the 1 by 1 screen
  // only the point 0,0 is inside, so any other coordinate must be refused there.
  for (const auto& [width, height] : {std::pair{240, 320}, std::pair{1, 1}}) {
    pf::Script script;
    pf::ScriptError error;
    if (!pf::ParseScript(text, width, height, &script, &error)) {
      if (error.message.empty() || error.line < 1 || static_cast<std::size_t>(error.line) > lines) {
        __builtin_trap();
      }
      // A refused script must leave no partly parsed commands behind.
      if (!script.commands.empty()) __builtin_trap();
      continue;
    }
    int previous = 0;
    for (const pf::ScriptCommand& command : script.commands) {
      if (command.line <= previous || static_cast<std::size_t>(command.line) > lines) __builtin_trap();
      previous = command.line;
      switch (command.op) {
        case pf::ScriptOp::Tap:
        case pf::ScriptOp::Down:
        case pf::ScriptOp::Up:
        case pf::ScriptOp::Move:
          if (command.x < 0 || command.x >= width || command.y < 0 || command.y >= height) {
            __builtin_trap();
          }
          break;
        case pf::ScriptOp::Key:
          if (command.key < 1 || command.key > 254) __builtin_trap();
          break;
        case pf::ScriptOp::Type:
          if (command.text.empty()) __builtin_trap();
          break;
        case pf::ScriptOp::Screenshot:
          if (command.path.empty()) __builtin_trap();
          break;
        case pf::ScriptOp::Wheel:
          // Wheel notches must be nonzero and between -100 and 100.
          if (command.notches == 0 || command.notches < -100 || command.notches > 100) __builtin_trap();
          break;
        case pf::ScriptOp::Quit:
          break;
      }
    }
  }
  return 0;
}
