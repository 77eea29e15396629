// Search Again over a course of the test's own: the order of lessons, what is
// passed over, Not Found, and running out of memory anywhere on the way.
#include <gtest/gtest.h>

#include "tests/search/search_course_fixture.h"
#include "view/title_box.h"

namespace search_test {
namespace {

using SearchAgainTest = SearchCourseTest;

struct OrderCase {
  const char* what;
  std::vector<int> holding;   // lessons that hold the pattern
  std::vector<int> expected;  // the current lesson after each Search Again
};

class SearchOrderTest : public SearchAgainTest, public testing::WithParamInterface<OrderCase> {};

TEST_P(SearchOrderTest, From240) {
  const OrderCase& c = GetParam();
  for (int n : c.holding) lessons[n].paragraphs.push_back("xyz");
  Start(240);
  SetPattern("xyz");
  for (int expected : c.expected) {
    ASSERT_EQ(SearchAgain(window), 1) << c.what;
    EXPECT_EQ(App.Lesson, expected) << c.what;
    EXPECT_EQ(App.View->highlightStart, OffsetOf("xyz")) << c.what;
    EXPECT_EQ(App.View->highlightEnd, OffsetOf("xyz") + 3) << c.what;
  }
  EXPECT_TRUE(boxes.empty()) << c.what;
}

const OrderCase kOrderCases[] = {
    {"241 to 245 first", {239, 241}, {241, 239, 241}},
    {"then 1 on, wrapping", {2, 239}, {2, 239, 2}},
    {"245 then 1", {1, 245}, {245, 1, 245}},
    {"the current lesson last, from its start", {240}, {240, 240, 240}},
    {"one other lesson, found again after each pass", {100}, {100, 100, 100}},
};

INSTANTIATE_TEST_SUITE_P(Table, SearchOrderTest, testing::ValuesIn(kOrderCases));

TEST_F(SearchAgainTest, MatchInAnotherLessonMakesItCurrentChosenByHand) {
  lessons[57].paragraphs.push_back("abcd xy\x16z efgh");
  Start(56);
  App.LastPosition = 9;
  SetPattern("xyz");
  ASSERT_EQ(SearchAgain(window), 1);
  EXPECT_EQ(App.Lesson, 57);
  EXPECT_NE(App.Flags & kFlagChosenByHand, 0u);
  EXPECT_EQ(App.LastPosition, 0);
  const int at = OffsetOf("xy\x16z");
  EXPECT_EQ(App.View->highlightStart, at);
  EXPECT_EQ(App.View->highlightEnd, at + 4);  // the point inside belongs to the match
  // The title box lies over the bottom of the view: its red frame is there.
  pf::ComposeScreen();
  const pf::Surface& screen = pf::ScreenSurface();
  pf::Point origin{0, 0};
  pf::ClientToScreen(window, &origin);
  EXPECT_EQ(screen.At(origin.x + 120, origin.y + 200 - 3), 0xFF0000u);
}

TEST_F(SearchAgainTest, InTheCurrentLessonBeforeTheResumePoint) {
  // A lesson longer than the view: the pattern in its second paragraph, the
  // view scrolled well past it. Every other lesson is searched, then this one
  // from its start; the lesson stays and the match comes to the top.
  Lesson& lesson = lessons[240];
  lesson.paragraphs.push_back("abcd xyz efgh");
  for (int i = 0; i < 40; ++i) lesson.paragraphs.push_back(std::string(kFiller));
  Start(240);
  App.View->topLine = 30;
  ASSERT_LT(App.View->topLine, App.View->maxTopLine);
  SetPattern("xyz");
  ASSERT_EQ(SearchAgain(window), 1);
  EXPECT_EQ(App.Lesson, 240);
  EXPECT_EQ(App.View->highlightStart, OffsetOf("xyz"));
  EXPECT_EQ(App.View->topLine, 4);  // the title and the filler, each with its blank row
  EXPECT_TRUE(boxes.empty());
}

TEST_F(SearchAgainTest, NotFoundChangesNothing) {
  lessons[12].paragraphs.push_back("abcd xyz");
  Start(12);
  SetPattern("xyz");
  ASSERT_EQ(SearchAgain(window), 1);
  const ArticleView before = *App.View;
  const std::uint16_t lesson = App.Lesson;
  const std::uint32_t flags = App.Flags;
  SetPattern("xxy");
  EXPECT_EQ(SearchAgain(window), 0);
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].text, u"Not Found!");
  EXPECT_EQ(boxes[0].caption, u"Corvella");
  EXPECT_EQ(boxes[0].owner, window);
  EXPECT_EQ(boxes[0].style, pf::kBoxOk);
  EXPECT_EQ(App.Lesson, lesson);
  EXPECT_EQ(App.Flags, flags);
  EXPECT_EQ(App.View->document, before.document);
  EXPECT_EQ(App.View->topLine, before.topLine);
  EXPECT_EQ(App.View->highlightStart, before.highlightStart);
  EXPECT_EQ(App.View->highlightEnd, before.highlightEnd);
}

TEST_F(SearchAgainTest, LessonsThatCannotBeLoadedArePassedOver) {
  lessons[243].paragraphs.push_back("xyz");
  Start(240, {241}, {242});
  SetPattern("xyz");
  ASSERT_EQ(SearchAgain(window), 1);
  EXPECT_EQ(App.Lesson, 243);
  EXPECT_TRUE(boxes.empty());
}

TEST_F(SearchAgainTest, LessonTheViewWouldRefuseIsPassedOver) {
  // Lesson 241 begins with an empty paragraph: the layout refuses it. The
  // search goes on to 242 and the view keeps its rows meanwhile.
  lessons[241].title = "";
  lessons[241].paragraphs.push_back("xyz");
  lessons[242].paragraphs.push_back("xyz");
  Start(240);
  SetPattern("xyz");
  ASSERT_EQ(SearchAgain(window), 1);
  EXPECT_EQ(App.Lesson, 242);
}

TEST_F(SearchAgainTest, EmptyPatternOrNoViewDoNothing) {
  lessons[3].paragraphs.push_back("xyz");
  Start(2);
  EXPECT_EQ(SearchAgain(window), 0);
  EXPECT_EQ(App.Lesson, 2);
  SetPattern("xyz");
  ArticleView* view = App.View;
  App.View = nullptr;
  EXPECT_EQ(SearchAgain(window), 0);
  App.View = view;
  EXPECT_EQ(App.Lesson, 2);
  EXPECT_TRUE(boxes.empty());
}

TEST_F(SearchAgainTest, OutOfMemoryAnywhereStopsAtOnce) {
  // Every allocation of a search that goes through many lessons, made to
  // fail in turn: the search stops with 0, the user hears of it once, and
  // nothing released by the shut-down is touched (the sanitizer build checks).
  lessons[200].paragraphs.push_back("xyz");
  Start(190);
  SetPattern("xyz");
  SetAllocFailureAt(0);
  ASSERT_EQ(SearchAgain(window), 1);
  const unsigned long total = CheckedAllocCount();
  ASSERT_GT(total, 10u);
  for (unsigned long n = 1; n <= total; ++n) {
    DestroyArticleView(App.View);
    App.View = nullptr;
    SetAllocFailureAt(0);
    Start(190);
    SetPattern("xyz");
    boxes.clear();
    SetAllocFailureAt(n);
    EXPECT_EQ(SearchAgain(window), 0) << "allocation " << n;
    EXPECT_TRUE(HasShutDown()) << "allocation " << n;
    ASSERT_EQ(boxes.size(), 1u) << "allocation " << n;
    EXPECT_EQ(boxes[0].text, u"There is not enough memory, aborting");
    EXPECT_EQ(App.View, nullptr);
    // The lesson kept is the one on the screen: the new one only once it is
    // laid out, and then with its settings.
    if (App.Lesson == 200) {
      EXPECT_NE(App.Flags & kFlagChosenByHand, 0u) << "allocation " << n;
      EXPECT_EQ(App.LastPosition, 0) << "allocation " << n;
    } else {
      EXPECT_EQ(App.Lesson, 190) << "allocation " << n;
      EXPECT_EQ(App.Flags & kFlagChosenByHand, 0u) << "allocation " << n;
    }
  }
}

}  // namespace
}  // namespace search_test
