#pragma once
// A course of the tests' own for the search: 245 small lessons (a subheading
// and a filler paragraph, plus what a case adds), installed as the program's
// lessons together with the search dialog and its keyboard picture taken
// from the program's resources. The view lies in a plain window that stands
// in for the main window; the test font gives exact rows.

#include <gtest/gtest.h>

#include <algorithm>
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
#include "platform/dialog.h"
#include "platform/font.h"
#include "platform/gdi.h"
#include "platform/message.h"
#include "platform/msgbox.h"
#include "platform/resource.h"
#include "platform/shell.h"
#include "platform/window.h"
#include "resources/resource_script.h"
#include "search/search_dialog.h"
#include "search/search_engine.h"
#include "view/article_view.h"

namespace search_test {
using Bytes = std::vector<std::uint8_t>;

// A lesson: its subheading and its paragraphs (right to left, body style).
struct Lesson {
  std::string title;
  std::vector<std::string> paragraphs;
};

inline Bytes DocumentOf(const Lesson& lesson) {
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

class SearchCourseTest : public testing::Test {
 protected:
  void SetUp() override {
    const std::string registry = testing::TempDir() + "search_again_registry.reg";
    setenv("CORVELLA_REGISTRY", registry.c_str(), 1);
    pf::SetDefaultFontFace(pf::kTestFontFace);
    // The search dialog and its picture, as the program carries them.
    InstallProgramResources();
    ASSERT_NE(pf::FindDialogResource(kSearchDialogResource), nullptr);
    programDialogs = {*pf::FindDialogResource(kSearchDialogResource)};
    programBitmaps = {*pf::FindBitmapResource(kSearchKeyboardBitmap)};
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
    tables.bitmaps = programBitmaps;
    tables.dialogs = programDialogs;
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
  std::vector<pf::DialogTemplate> programDialogs;
  std::vector<pf::BinaryResource> programBitmaps;
  std::vector<Bytes> resources;
  std::vector<pf::BinaryResource> rcdata;
  pf::ResourceTables tables;
  pf::HWin window = nullptr;
  pf::HDc dc = nullptr;
  std::vector<pf::MessageBoxCall> boxes;
};

}  // namespace search_test
