// The real program, headless, driven by a script: the binoculars, a word
// tapped letter by letter on the keyboard picture, Return. The word occurs in
// one later lesson only; the screenshot shows that lesson with the match
// highlighted and the title box, and on exit the settings hold the pattern,
// the lesson and the chosen-by-hand bit.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <span>
#include <string>
#include <vector>

#include "app/app_state.h"
#include "app/settings.h"
#include "content/article_document.h"
#include "content/lesson_container.h"
#include "content/lesson_resource.h"
#include "platform/resource.h"
#include "resources/resource_script.h"
#include "search/search_dialog.h"
#include "search/search_engine.h"
#include "tests/presenters/png_read.h"

#ifndef CORVELLA_EXE
#error "CORVELLA_EXE must name the program"
#endif

namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<std::uint8_t>;

// Where the binoculars are on the default screen: the command bar's search
// button.
constexpr int kBinocularsX = 135;
constexpr int kBinocularsY = 41;
constexpr int kWordLesson = 120;

Bytes Lesson(int n) {
  std::uint16_t plain = 0;
  std::uint8_t* doc = LoadLessonDocument(n, nullptr, &plain);
  if (doc == nullptr) return {};
  Bytes bytes(doc, doc + plain + 2);
  ReleaseBlock(doc);
  return bytes;
}

// The plain letter (0x61 to 0x7B) a letter or letter form folds like; 0 for
// anything else.
std::uint8_t PlainLetter(std::uint8_t b) {
  const std::uint8_t fold = SearchFold(b);
  if (b == ' ' || fold < 0xE0 || fold > 0xFA) return 0;
  return static_cast<std::uint8_t>(fold - 0xE0 + 0x61);
}

// Five letters in a row of one word of lesson kWordLesson, as plain letters
// in stored order, that no other lesson holds.
Bytes FindWord() {
  std::vector<Bytes> course(kLessonCount + 1);
  for (int n = 1; n <= kLessonCount; ++n) course[static_cast<std::size_t>(n)] = Lesson(n);
  const Bytes& doc = course[kWordLesson];
  Bytes found;
  ForEachParagraph(std::span<const std::uint8_t>(doc), [&](const ParagraphRecord& record) {
    for (std::size_t i = 0; i < record.textLength && found.empty(); ++i) {
      Bytes word;
      for (std::size_t k = i; k < record.textLength && word.size() < 5; ++k) {
        const std::uint8_t b = doc[record.textOffset + k];
        if (SearchFold(b) == 0) continue;
        const std::uint8_t plain = PlainLetter(b);
        if (plain == 0) break;
        word.push_back(plain);
      }
      if (word.size() < 5) continue;
      int holders = 0;
      for (int n = 1; n <= kLessonCount; ++n) {
        const Bytes& other = course[static_cast<std::size_t>(n)];
        if (SearchDocumentFor(other.data(), other.size(), word, 0, nullptr) != 0) ++holders;
      }
      if (holders == 1) found = word;
    }
    return found.empty();
  });
  return found;
}

class SearchScriptTest : public testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/cvs-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    dir_ = pattern;
    fs::create_directories(dir_ / "run");
    chmod((dir_ / "run").c_str(), 0700);
    setenv("CORVELLA_REGISTRY", (dir_ / "registry.reg").c_str(), 1);
    setenv("XDG_RUNTIME_DIR", (dir_ / "run").c_str(), 1);
    setenv("XDG_CONFIG_HOME", (dir_ / "config").c_str(), 1);
    setenv("DISPLAY", "", 1);
    setenv("WAYLAND_DISPLAY", "", 1);
    InstallProgramResources();
  }
  void TearDown() override {
    pf::InstallResources(nullptr);
    fs::remove_all(dir_);
  }

  // Runs the program on `script`; its exit code.
  int Run(const std::string& script) {
    std::ofstream(dir_ / "s.txt") << script;
    const std::string command = "cd '" + dir_.string() + "' && '" + CORVELLA_EXE +
                                "' --script s.txt >out.txt 2>err.txt";
    return std::system(command.c_str());
  }

  presenter_test::Picture Screenshot(const std::string& name) {
    presenter_test::Picture picture;
    EXPECT_TRUE(presenter_test::ReadPng((dir_ / name).string(), &picture)) << name;
    return picture;
  }

  fs::path dir_;
};

// The keyboard picture's top-left corner on the screen: the corner of a
// black grid line 154 pixels long with a black column of 75 pixels below it.
bool FindKeyboard(const presenter_test::Picture& p, int* left, int* top) {
  auto black = [&p](int x, int y) { return (p.At(x, y) & 0xFFFFFF) == 0; };
  for (int y = 0; y + 75 < p.height; ++y) {
    for (int x = 0; x + 154 <= p.width; ++x) {
      bool line = true;
      for (int k = 0; k < 154 && line; ++k) line = black(x + k, y);
      for (int k = 0; k < 75 && line; ++k) line = black(x, y + k) && black(x + 153, y + k);
      if (line) {
        *left = x;
        *top = y;
        return true;
      }
    }
  }
  return false;
}

TEST_F(SearchScriptTest, TappedWordTakesTheReaderToTheLessonThatHoldsIt) {
  const Bytes word = FindWord();
  ASSERT_EQ(word.size(), 5u) << "no word of lesson " << kWordLesson << " is found in it alone";
  // Start at lesson 1, chosen by hand, in a font with the Hebrew letters.
  ASSERT_EQ(WriteSettingString(u"FontName", u"DejaVu Sans"), 1);
  ASSERT_EQ(WriteSettingNumber(u"Lesson", 1), 1);
  ASSERT_EQ(WriteSettingNumber(u"Flags", static_cast<std::int32_t>(kDefaultFlags | kFlagChosenByHand)), 1);

  // Where the dialog puts its keyboard.
  ASSERT_EQ(Run("tap " + std::to_string(kBinocularsX) + " " + std::to_string(kBinocularsY) +
                "\nscreenshot dialog.png\nquit\n"),
            0);
  int left = 0;
  int top = 0;
  ASSERT_TRUE(FindKeyboard(Screenshot("dialog.png"), &left, &top)) << "the search dialog shows no keyboard";

  // The word in reading order is its stored bytes from the last to the
  // first: tapped so, each letter goes in front of the one before.
  std::string script = "tap " + std::to_string(kBinocularsX) + " " + std::to_string(kBinocularsY) + "\n";
  for (auto it = word.rbegin(); it != word.rend(); ++it) {
    const int position = static_cast<int>(std::string_view(kSearchKeyboardLetters).find(static_cast<char>(*it))) + 1;
    const int row = (position - 1) / 9;
    const int column = 9 * (row + 1) - position;
    script += "tap " + std::to_string(left + kSearchKeyWidth * column + 8) + " " +
              std::to_string(top + kSearchKeyHeight * row + 12) + "\n";
  }
  script += "key Return\nscreenshot found.png\nquit\n";
  ASSERT_EQ(Run(script), 0);

  // The lesson with the match highlighted (yellow) and the title box (its
  // red frame) at the bottom of the view.
  const presenter_test::Picture found = Screenshot("found.png");
  int yellow = 0;
  int red = 0;
  for (int y = 60; y < found.height; ++y) {
    for (int x = 0; x < found.width; ++x) {
      const std::uint32_t pixel = found.At(x, y) & 0xFFFFFF;
      if (pixel == 0xFFFF00) ++yellow;
      if (pixel == 0xFF0000 && y > found.height - 80) ++red;
    }
  }
  EXPECT_GT(yellow, 20) << "no highlight";
  EXPECT_GT(red, 50) << "no title box";

  std::uint8_t stored[kSearchStringSize] = {};
  ReadSettingByteString(u"SearchString", stored, sizeof stored);
  EXPECT_EQ(Bytes(stored, stored + word.size()), word);
  EXPECT_EQ(stored[word.size()], 0);
  EXPECT_EQ(ReadSettingNumber(u"Lesson", 0), kWordLesson);
  EXPECT_NE(static_cast<std::uint32_t>(ReadSettingNumber(u"Flags", 0)) & kFlagChosenByHand, 0u);
}

}  // namespace
