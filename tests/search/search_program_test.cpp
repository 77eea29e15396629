// Search Again in the running program, over the shipped course: the Enter key
// and command 117 of the main window.
#include <gtest/gtest.h>

#include <cstring>
#include <span>
#include <string>
#include <vector>

#include "app/app_state.h"
#include "app/main_window.h"
#include "app/settings.h"
#include "content/article_document.h"
#include "content/lesson_container.h"
#include "content/lesson_resource.h"
#include "platform/font.h"
#include "platform/message.h"
#include "search/search_engine.h"
#include "tests/app/app_test_support.h"
#include "view/article_view.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

Bytes Lesson(int n) {
  std::uint16_t plain = 0;
  std::uint8_t* doc = LoadLessonDocument(n, nullptr, &plain);
  if (doc == nullptr) return {};
  Bytes bytes(doc, doc + plain + 2);
  ReleaseBlock(doc);
  return bytes;
}

// Six letters in a row of one word (the points between them left out: the
// search passes them over) from lesson `lesson` that no other lesson holds.
Bytes WordOnlyIn(int lesson, const std::vector<Bytes>& course) {
  const Bytes& doc = course[static_cast<std::size_t>(lesson)];
  Bytes found;
  ForEachParagraph(std::span<const std::uint8_t>(doc), [&](const ParagraphRecord& record) {
    for (std::size_t i = 0; i < record.textLength; ++i) {
      Bytes word;
      for (std::size_t k = i; k < record.textLength && word.size() < 6; ++k) {
        const std::uint8_t b = doc[record.textOffset + k];
        if (SearchFold(b) == 0) continue;
        if (!((b >= 0x61 && b <= 0x7B) || (b >= 0x41 && b <= 0x5A))) break;
        word.push_back(b);
      }
      if (word.size() < 6) continue;
      int holders = 0;
      for (int n = 1; n <= kLessonCount; ++n) {
        const Bytes& other = course[static_cast<std::size_t>(n)];
        if (SearchDocumentFor(other.data(), other.size(), word, 0, nullptr) != 0) ++holders;
      }
      if (holders == 1) {
        found = word;
        return false;
      }
    }
    return true;
  });
  return found;
}

class SearchProgramTest : public AppFixture {
 protected:
  void SetUp() override {
    AppFixture::SetUp();
    ASSERT_EQ(WriteSettingString(u"FontName", pf::kTestFontFace.data()), 1);
  }
  static void SetPattern(const Bytes& pattern) {
    std::memset(App.SearchString, 0, sizeof App.SearchString);
    std::memcpy(App.SearchString, pattern.data(), pattern.size());
  }
};

TEST_F(SearchProgramTest, EnterAndSearchAgainGoOnToTheLessonThatHoldsTheWord) {
  std::vector<Bytes> course(kLessonCount + 1);
  for (int n = 1; n <= kLessonCount; ++n) course[static_cast<std::size_t>(n)] = Lesson(n);
  const Bytes word = WordOnlyIn(120, course);
  ASSERT_EQ(word.size(), 6u);
  RunOnce(u"", [&] {
    ASSERT_EQ(App.Lesson, 1);
    // Enter with no pattern does nothing.
    std::memset(App.SearchString, 0, sizeof App.SearchString);
    EXPECT_EQ(pf::SendMessage(App.MainWindow, pf::kMsgKeyDown, pf::kVkReturn, 1), 0);
    EXPECT_EQ(App.Lesson, 1);
    EXPECT_TRUE(boxes_.empty());

    SetPattern(word);
    pf::SendMessage(App.MainWindow, pf::kMsgKeyDown, pf::kVkReturn, 1);
    EXPECT_EQ(App.Lesson, 120);
    EXPECT_NE(App.Flags & kFlagChosenByHand, 0u);
    ASSERT_NE(App.View, nullptr);
    const std::uint16_t start = App.View->highlightStart;
    EXPECT_GE(App.View->highlightEnd - start, 6);
    EXPECT_EQ(SearchFold(App.View->document[App.View->highlightEnd - 1]), SearchFold(word.back()));
    // The only match: found again after a pass through all other lessons.
    pf::SendMessage(App.MainWindow, pf::kMsgCommand, kCmdSearchAgain, 0);
    EXPECT_EQ(App.Lesson, 120);
    EXPECT_EQ(App.View->highlightStart, start);
    EXPECT_TRUE(boxes_.empty());

    // A word nowhere: "Not Found!" over the main window, nothing moves.
    SetPattern(Bytes{'x', 'x', 'x', 'x', 'x', 'x'});
    pf::SendMessage(App.MainWindow, pf::kMsgKeyDown, pf::kVkReturn, 1);
    ASSERT_EQ(boxes_.size(), 1u);
    EXPECT_EQ(boxes_[0].text, u"Not Found!");
    EXPECT_EQ(boxes_[0].caption, u"Corvella");
    EXPECT_EQ(boxes_[0].owner, App.MainWindow);
    EXPECT_EQ(App.Lesson, 120);
    EXPECT_EQ(App.View->highlightStart, start);
  });
}

}  // namespace
