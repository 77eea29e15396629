// Search Again over a course of the test's own: 245 small lessons, the pattern
// put into the lessons a case names. The view lies in a plain window that
// stands in for the main window; the test font gives exact rows.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <map>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "app/app_state.h"
#include "app/startup.h"
#include "content/lesson_container.h"
#include "content/lesson_resource.h"
#include "content/palmdoc.h"
#include "platform/constants.h"
#include "platform/font.h"
#include "platform/gdi.h"
#include "platform/message.h"
#include "platform/msgbox.h"
#include "platform/resource.h"
#include "platform/shell.h"
#include "platform/window.h"
#include "search/search_engine.h"
#include "view/article_view.h"
#include "view/title_box.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

// A lesson: its subheading and its paragraphs (right to left, body style).
struct Lesson {
  std::string title;
  std::vector<std::string> paragraphs;
};

Bytes DocumentOf(const Lesson& lesson) {
  Bytes doc;
  auto add = [&doc](std::uint8_t style, const std::string& text) {
    doc.push_back(style);
    doc.push_back(0);
    doc.insert(doc.end(), text.begin(), text.end());
    doc.push_back(0);
  };
  add(0xD1, lesson.title);
  for (const std::string& p : lesson.paragraphs) add(0xB1, p);
  doc.push_back(0);
  return doc;
}

// The filler of every lesson: letters the patterns below never use.
constexpr std::string_view kFiller = "abcd efgh abcd";

class SearchAgainTest : public testing::Test {
 protected:
  void SetUp() override {
    const std::string registry = testing::TempDir() + "search_again_registry.reg";
    setenv("CORVELLA_REGISTRY", registry.c_str(), 1);
    pf::SetDefaultFontFace(pf::kTestFontFace);
    ASSERT_TRUE(pf::StartPlatform());
    pf::SetMessageBoxAnswerer([this](const pf::MessageBoxCall& call) {
      boxes.push_back(call);
      return pf::kIdOk;
    });
    pf::WindowClass plain;
    plain.procedure = pf::DefaultWindowProc;
    plain.background = pf::GetStockObject(pf::StockObject::WhiteBrush);
    plain.name = u"SearchTestMain";
    ASSERT_TRUE(pf::RegisterWindowClass(plain));
    window = pf::CreateWindow(0, u"SearchTestMain", u"Corvella", pf::kStyleVisible, 0, 26, 240, 294, nullptr, 0,
                              nullptr, nullptr);
    ASSERT_NE(window, nullptr);
    App.MainWindow = window;
    App.BarWindow = nullptr;
    App.Font = FontBlock{};
    const std::u16string_view face = pf::kTestFontFace;
    std::copy(face.begin(), face.end(), App.Font.FontName);
    App.Font.FontSize = 16;
    App.Font.FontAsciiBase = kBase97;
    App.Flags = 0;
    App.LastPosition = 0;
    std::memset(App.SearchString, 0, sizeof App.SearchString);
    for (int n = 1; n <= kLessonCount; ++n) {
      lessons[n] = Lesson{"title " + std::to_string(n), {std::string(kFiller)}};
    }
  }

  void TearDown() override {
    DestroyArticleView(App.View);
    App.View = nullptr;
    if (dc != nullptr) pf::ReleaseDc(window, dc);
    App.MainWindow = nullptr;
    pf::StopPlatform();
    pf::InstallResources(nullptr);
    pf::SetMessageBoxAnswerer({});
    pf::SetDefaultFontFace({});
    SetAllocFailureAt(0);
    ReleaseSharedConverter();
    std::memset(App.SearchString, 0, sizeof App.SearchString);
    App.Font = FontBlock{};
  }

  // Installs the lessons as the course (lessons in `missing` left out, those
  // in `damaged` with a container too short to load), then shows lesson
  // `current` in a new view.
  void Start(int current, const std::set<int>& missing = {}, const std::set<int>& damaged = {}) {
    resources.clear();
    resources.reserve(kLessonCount);
    for (int n = 1; n <= kLessonCount; ++n) {
      if (missing.count(n) != 0) continue;
      const Bytes doc = DocumentOf(lessons[n]);
      Bytes container = BuildLessonResource(PalmDocCompress(doc), static_cast<std::uint16_t>(doc.size()),
                                            LessonReserved(n), LessonReserved(n));
      if (damaged.count(n) != 0) container.resize(8);
      resources.push_back(std::move(container));
    }
    rcdata.clear();
    App.Flags = 0;
    App.LastPosition = 0;
    int index = 0;
    for (int n = 1; n <= kLessonCount; ++n) {
      if (missing.count(n) != 0) continue;
      rcdata.push_back(pf::BinaryResource{static_cast<std::uint16_t>(LessonResourceNumber(n)),
                                          resources[static_cast<std::size_t>(index++)]});
    }
    tables = pf::ResourceTables{};
    tables.rcdata = rcdata;
    pf::InstallResources(&tables);
    dc = pf::GetDc(window);
    const pf::Rect rect{0, 0, 240, 200};
    App.View = CreateArticleView(dc, &rect, &App.Font, 100);
    ASSERT_NE(App.View, nullptr);
    App.Lesson = static_cast<std::uint16_t>(current);
    std::uint16_t plain = 0;
    std::uint8_t* doc = LoadLessonDocument(current, nullptr, &plain);
    ASSERT_NE(doc, nullptr);
    ASSERT_EQ(LayoutArticle(App.View, doc, plain + 2u, false), 0);
  }

  static void SetPattern(std::string_view pattern) {
    std::memset(App.SearchString, 0, sizeof App.SearchString);
    std::memcpy(App.SearchString, pattern.data(), pattern.size());
  }

  // The offset of the first byte of `word` in the view's document.
  static int OffsetOf(std::string_view word) {
    const ArticleView* view = App.View;
    const std::string_view all(reinterpret_cast<const char*>(view->document), view->documentSize);
    const std::size_t at = all.find(word);
    return at == std::string_view::npos ? -1 : static_cast<int>(at);
  }

  std::map<int, Lesson> lessons;
  std::vector<Bytes> resources;
  std::vector<pf::BinaryResource> rcdata;
  pf::ResourceTables tables;
  pf::HWin window = nullptr;
  pf::HDc dc = nullptr;
  std::vector<pf::MessageBoxCall> boxes;
};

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
