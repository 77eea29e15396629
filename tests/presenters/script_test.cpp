// The script language: every command with good arguments, and every kind of
// bad line with its message and line number.
#include "platform/presenter_headless/script.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/constants.h"

namespace pf {
namespace {

TEST(Script, ParsesEveryCommandAndSkipsBlankAndCommentLines) {
  const std::string text =
      "# a comment\n"
      "\n"
      "tap 0 0\r\n"
      "  down\t239 319  \n"
      "up 5 6\n"
      "   # indented comment\n"
      "key Left\n"
      "key 0x25\n"
      "type hello world \n"
      "type \xD7\xA9\xD7\x9C\xD7\x95\xD7\x9D\n"
      "type \xF0\x9F\x98\x80\n"
      "screenshot out/shot.PNG\n"
      "quit";
  Script script;
  ScriptError error;
  // On a 240 x 320 screen, 239 319 is the last pixel in each direction. The line and message are
  // only printed if parsing fails.
  ASSERT_TRUE(ParseScript(text, 240, 320, &script, &error)) << error.line << ": " << error.message;
  // Of the 13 lines, 3 are blank or comments, which leaves 10 commands.
  ASSERT_EQ(script.commands.size(), 10u);
  const auto& c = script.commands;
  EXPECT_EQ(c[0].op, ScriptOp::Tap);
  EXPECT_EQ(c[0].line, 3);
  EXPECT_EQ(c[1].op, ScriptOp::Down);
  EXPECT_EQ(c[1].x, 239);
  EXPECT_EQ(c[1].y, 319);
  EXPECT_EQ(c[2].op, ScriptOp::Up);
  EXPECT_EQ(c[2].line, 5);
  EXPECT_EQ(c[3].key, kVkLeft);
  // The hex form 0x25 parses to the same code as the name Left.
  EXPECT_EQ(c[4].key, kVkLeft);
  EXPECT_EQ(c[5].op, ScriptOp::Type);
  EXPECT_EQ(c[5].text, u"hello world ");  // the rest of the line, blanks at the end kept
  EXPECT_EQ(c[6].text, u"\u05E9\u05DC\u05D5\u05DD");
  EXPECT_EQ(c[7].text, u"\U0001F600");  // two UTF-16 units
  EXPECT_EQ(c[7].text.size(), 2u);
  EXPECT_EQ(c[8].op, ScriptOp::Screenshot);
  EXPECT_EQ(c[8].path, "out/shot.PNG");
  EXPECT_EQ(c[9].op, ScriptOp::Quit);
  EXPECT_EQ(c[9].line, 13);
}

// Both an empty text and a text of only blank and comment lines succeed with no commands.
TEST(Script, EmptyScriptIsFine) {
  Script script;
  ScriptError error;
  EXPECT_TRUE(ParseScript("", 240, 320, &script, &error));
  EXPECT_TRUE(ParseScript("\n\n# nothing\n", 240, 320, &script, &error));
  EXPECT_TRUE(script.commands.empty());
}

// Names are matched case-insensitively ("right", "UP", "f12", "alt"). A single digit names a digit
// key, while longer numbers and the 0x form are raw codes, accepted from 1 to 254, so 0x0, 255 and
// 0xFF give 0. Zero means "not a key", and "F01", "Enter" and the empty name get it too.
TEST(Script, KeyNames) {
  struct Case {
    const char* name;
    std::uint32_t key;
  };
  const Case cases[] = {
      {"Left", kVkLeft},   {"right", kVkRight}, {"UP", kVkUp},          {"Down", kVkDown},
      {"Prior", kVkPrior}, {"Next", kVkNext},   {"Home", kVkHome},      {"End", kVkEnd},
      {"Return", kVkReturn}, {"Escape", kVkEscape}, {"Back", kVkBack},  {"Tab", kVkTab},
      {"Space", kVkSpace}, {"F1", kVkF1},       {"F3", kVkF3},          {"f12", kVkF12},
      {"Ctrl", kVkControl}, {"alt", kVkMenu},   {"Shift", kVkShift},    {"Delete", kVkDelete},
      {"a", kVkA},         {"Z", kVkZ},         {"0", kVk0},            {"9", kVk9},
      {"0x25", 0x25},      {"0XfE", 0xFE},      {"13", 13},             {"254", 254},
      // Not keys.
      {"F0", 0},           {"F13", 0},          {"F01", 0},             {"0x0", 0},
      {"255", 0},          {"0xFF", 0},         {"0x", 0},              {"0x1G", 0},
      {"-1", 0},           {"?", 0},            {"Enter", 0},           {"", 0},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ScriptKeyCode(c.name), c.key) << c.name;
  }
}

// A chord is modifiers joined by + and then one key. Each modifier may appear once and must come
// before the key, and an empty last part fails. Ctrl+C gives kVkA + 2, the third letter.
TEST(Script, KeyChordsAndTheWheel) {
  struct Case {
    const char* name;
    std::uint32_t key;
    std::vector<std::uint32_t> modifiers;
  };
  const Case cases[] = {
      {"Ctrl+C", kVkA + 2, {kVkControl}},
      {"shift+Space", kVkSpace, {kVkShift}},
      {"Alt+F3", kVkF3, {kVkMenu}},
      {"Ctrl+Shift+Home", kVkHome, {kVkControl, kVkShift}},
      {"F10", kVkF10, {}},
      // Not chords: a modifier that is no modifier, one twice, nothing after.
      {"C+Ctrl", 0, {}},
      {"Ctrl+Ctrl", 0, {}},
      {"Ctrl+Shift+Ctrl+A", 0, {}},
      {"Ctrl+", 0, {}},
      {"+", 0, {}},
      {"Banana+A", 0, {}},
  };
  for (const Case& c : cases) {
    // The vector starts with a stray 99, so the check below shows ScriptKeyChord leaves only the
    // chord's modifiers in it. When the key is 0, the vector is not checked.
    std::vector<std::uint32_t> modifiers{99};
    EXPECT_EQ(ScriptKeyChord(c.name, &modifiers), c.key) << c.name;
    if (c.key != 0) {
      EXPECT_EQ(modifiers, c.modifiers) << c.name;
    }
  }
  Script script;
  ScriptError error;
  // wheel takes a signed count of notches, and key takes chords: Q is kVkA + 16.
  ASSERT_TRUE(ParseScript("wheel -3\nwheel 1\nkey Ctrl+Q\n", 240, 320, &script, &error)) << error.message;
  ASSERT_EQ(script.commands.size(), 3u);
  EXPECT_EQ(script.commands[0].op, ScriptOp::Wheel);
  EXPECT_EQ(script.commands[0].notches, -3);
  EXPECT_EQ(script.commands[1].notches, 1);
  EXPECT_EQ(script.commands[2].key, kVkA + 16);
  EXPECT_EQ(script.commands[2].modifiers, std::vector<std::uint32_t>{kVkControl});
}

TEST(Script, BadLinesStopWithTheirLineAndReason) {
  struct Case {
    std::string_view text;
    int line;
    const char* message;
  };
  const Case cases[] = {
      {"jump 1 2", 1, "unknown command \"jump\""},
      {"quit\nTAP 1 2", 2, "unknown command \"TAP\""},
      {"# ok\n\ntap 1", 3, "tap wants X Y, got 1 argument"},
      {"tap", 1, "tap wants X Y, got 0 arguments"},
      {"down 1 2 3", 1, "down wants X Y, got 3 arguments"},
      {"up x 2", 1, "up: bad X \"x\""},
      {"tap 1 -2", 1, "tap: bad Y \"-2\""},
      {"tap 1.5 2", 1, "tap: bad X \"1.5\""},
      {"tap 99999999999 2", 1, "tap: bad X \"99999999999\""},
      {"tap 240 0", 1, "tap: 240 0 is off the 240 x 320 screen"},
      {"tap 0 320", 1, "tap: 0 320 is off the 240 x 320 screen"},
      {"key", 1, "key wants a key name, got 0 arguments"},
      {"key Left Right", 1, "key wants a key name, got 2 arguments"},
      {"key Banana", 1, "key: unknown key \"Banana\""},
      {"key 0x100", 1, "key: unknown key \"0x100\""},
      {"key Meta+V", 1, "key: unknown modifier \"Meta\""},
      {"key Control+", 1, "key: unknown key \"Control+\""},
      {"key Control+Banana", 1, "key: unknown key \"Banana\""},
      {"type", 1, "type wants text"},
      {"type ", 1, "type wants text"},
      {"type \xFF\xFE", 1, "type: the text is not valid UTF-8"},
      {"screenshot", 1, "screenshot wants a file name, got 0 arguments"},
      {"screenshot a.png b.png", 1, "screenshot wants a file name, got 2 arguments"},
      {"screenshot shot.bmp", 1, "screenshot: the file name must end in .png, not \"shot.bmp\""},
      {"screenshot .png", 1, "screenshot: the file name must end in .png, not \".png\""},
      {"quit now", 1, "quit takes no arguments, got 1 argument"},
      {"wheel", 1, "wheel wants a number of notches, got 0 arguments"},
      {"wheel 0", 1, "wheel: the notches must be -100 to 100 and not 0, not \"0\""},
      {"wheel 101", 1, "wheel: the notches must be -100 to 100 and not 0, not \"101\""},
      {"wheel --1", 1, "wheel: the notches must be -100 to 100 and not 0, not \"--1\""},
      {"wheel up", 1, "wheel: the notches must be -100 to 100 and not 0, not \"up\""},
      {"key Ctrl+", 1, "key: unknown key \"Ctrl+\""},
      {std::string_view("tap 1 1\nquit\0x", 14), 2, "the line holds a NUL byte"},
  };
  // Parsing stops at the first bad line. Each case checks its 1-based line, the exact message, and
  // that no commands were left behind.
  for (const Case& c : cases) {
    Script script;
    script.name = "untouched";
    ScriptError error;
    EXPECT_FALSE(ParseScript(c.text, 240, 320, &script, &error)) << c.text;
    EXPECT_EQ(error.line, c.line) << c.text;
    EXPECT_EQ(error.message, c.message) << c.text;
    EXPECT_TRUE(script.commands.empty());
  }
}

// The width and height are swapped here, so X is checked against 320 and Y against 240.
TEST(Script, CoordinatesFollowTheScreenSize) {
  Script script;
  ScriptError error;
  EXPECT_TRUE(ParseScript("tap 319 239", 320, 240, &script, &error));
  EXPECT_FALSE(ParseScript("tap 239 319", 320, 240, &script, &error));
  EXPECT_EQ(error.message, "tap: 239 319 is off the 320 x 240 screen");
}

// Each test gets its own temporary directory, named from the run's random seed and the test's
// name. TearDown removes it with every file written into it.
class ScriptFile : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = std::filesystem::temp_directory_path() /
           ("corvella-script-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) +
            "-" + ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::create_directories(dir_);
  }
  void TearDown() override { std::filesystem::remove_all(dir_); }
  std::string Write(const std::string& name, const std::string& text) {
    const std::string path = (dir_ / name).string();
    // Binary mode writes the text byte for byte, so a \r stays in the file.
    std::ofstream(path, std::ios::binary) << text;
    return path;
  }
  std::filesystem::path dir_;
};

TEST_F(ScriptFile, LoadsAndNamesTheFile) {
  const std::string path = Write("s.txt", "screenshot out.png\nquit\n");
  Script script;
  ScriptError error;
  ASSERT_TRUE(LoadScript(path, 240, 320, &script, &error)) << error.message;
  // LoadScript names the script with the path it was given.
  EXPECT_EQ(script.name, path);
  EXPECT_EQ(script.commands.size(), 2u);
}

TEST_F(ScriptFile, BadFilesAreErrorsOfTheWholeFile) {
  Script script;
  ScriptError error;
  EXPECT_FALSE(LoadScript((dir_ / "missing.txt").string(), 240, 320, &script, &error));
  EXPECT_EQ(error.line, 0);
  EXPECT_EQ(error.message, "cannot read it: No such file or directory");
  EXPECT_EQ(FormatScriptError("missing.txt", error),
            "script missing.txt: cannot read it: No such file or directory");

  EXPECT_FALSE(LoadScript(dir_.string(), 240, 320, &script, &error));  // a directory
  EXPECT_EQ(error.line, 0);

  // One byte over the limit, and all '#', so as text it would be nothing but a comment: the
  // failure can only come from the size.
  const std::string big = Write("big.txt", std::string(kMaxScriptBytes + 1, '#'));
  EXPECT_FALSE(LoadScript(big, 240, 320, &script, &error));
  EXPECT_EQ(error.line, 0);
  EXPECT_NE(error.message.find("too large"), std::string::npos);

  const std::string bad = Write("bad.txt", "quit\n\nfly\n");
  EXPECT_FALSE(LoadScript(bad, 240, 320, &script, &error));
  EXPECT_EQ(FormatScriptError("bad.txt", error), "script bad.txt:3: unknown command \"fly\"");
}

}  // namespace
}  // namespace pf
