// The compiler's checks: bad sources are refused with their file, line and
// column; documents the reader would refuse are never built.

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <fstream>
#include <string>
#include <vector>

#include "tools/course_build.h"
#include "platform/font.h"
#include "tools/course_documents.h"
#include "tools/course_fonts.h"
#include "tools/course_source.h"

namespace {

// Parses and compiles a lesson; returns the formatted error, or "" on success.
std::string LessonError(const std::string& source, std::vector<std::uint8_t>* document = nullptr) {
  course::LessonSource lesson;
  course::SourceError error;
  std::vector<std::uint8_t> bytes;
  // A parse failure skips compiling; the caller's document is filled only on success, so it stays
  // untouched on error.
  if (!course::ParseLessonSource("l.txt", source, &lesson, &error) ||
      !course::CompileLesson("l.txt", lesson, &bytes, nullptr, &error)) {
    return error.Format();
  }
  if (document != nullptr) *document = bytes;
  return "";
}

// The same for an index, compiled for a course of 245 lessons, so lesson numbers are checked
// against 1 to 245.
std::string IndexError(const std::string& source, std::vector<std::uint8_t>* document = nullptr) {
  course::IndexSource index;
  course::SourceError error;
  std::vector<std::uint8_t> bytes;
  if (!course::ParseIndexSource("i.txt", source, &index, &error) ||
      !course::CompileIndex("i.txt", index, 245, &bytes, nullptr, &error)) {
    return error.Format();
  }
  if (document != nullptr) *document = bytes;
  return "";
}

// The BOM, CRLF endings, the comment line, the blank line and the spaces before "rule" are
// dropped. Only the first ": " splits the head from the text, so the second space and the inner
// colon of the text-ltr line stay in its text.
TEST(CourseSource, LessonCompilesToItsRecords) {
  std::vector<std::uint8_t> document;
  const std::string source =
      "\xEF\xBB\xBF# a comment\r\n"
      "centre: \xD7\x90\xD7\x91\r\n"
      "\n"
      "  rule 210:\n"
      "text-ltr:  two spaces:lead\n"
      "0x91 0x45: \xD7\x92\n"
      "small-right:\n";
  ASSERT_EQ(LessonError(source, &document), "");
  // Each record is a style byte, a param byte, the text and a zero, and three zeros end the
  // document. The head "0x91 0x45" is stored as given, and 0x45 is lead 1 (0x40) plus indent 5,
  // which is how the dump below writes it.
  const std::vector<std::uint8_t> expected = {0xD1, 0, 98, 97, 0,             // display order
                                              0xC7, 210, 0,                    //
                                              0x81, 0, ' ', 't', 'w', 'o', ' ', 's', 'p', 'a',
                                              'c', 'e', 's', ':', 'l', 'e', 'a', 'd', 0,  //
                                              0x91, 0x45, 99, 0,                          //
                                              0xB2, 0, 0,                                 //
                                              0, 0, 0};
  EXPECT_EQ(document, expected);
  course::LessonSource back;
  std::string problem;
  // The dump comes back normalised: comment, BOM, blank line and CRLF are gone, and the numeric
  // head is written as words.
  ASSERT_TRUE(course::DecompileLesson(document, &back, &problem));
  EXPECT_EQ(problem, "");
  EXPECT_EQ(course::WriteLessonSource(back),
            "centre: \xD7\x90\xD7\x91\nrule 210:\ntext-ltr:  two spaces:lead\n"
            "0x91 indent 5 lead 1: \xD7\x92\nsmall-right:\n");
}

TEST(CourseSource, BadLessonsAreRefused) {
  struct Case {
    std::string source;
    std::string error;
  };
  // Each text-ltr line of 1700 characters compiles to 1703 bytes: two head bytes, the text and its
  // zero.
  const std::string big(1700, 'x');
  std::string tooLong;
  for (int i = 0; i < 40; ++i) tooLong += "text-ltr: " + big + "\n";
  // Columns count characters from 1, not bytes: in "text: alef é" the alef is column 7 although it
  // takes two bytes, and the é is column 9.
  const Case cases[] = {
      {"", "l.txt: the lesson has no paragraph"},
      {"# only a comment\n", "l.txt: the lesson has no paragraph"},
      {"centre \xD7\x90\n", "l.txt:1: no ':' after the head of the line"},
      {"centre:\xD7\x90\n", "l.txt:1:8: ':' must be followed by one space"},
      {"middle: \xD7\x90\n", "l.txt:1:1: unknown style 'middle'"},
      {"0: \xD7\x90\n", "l.txt:1:1: unknown style '0'"},
      {"256: \xD7\x90\n", "l.txt:1:1: unknown style '256'"},
      {"text 300: \xD7\x90\n", "l.txt:1:6: param '300' is not a number from 0 to 255"},
      {"text 1 2: \xD7\x90\n", "l.txt:1:8: unexpected '2'"},
      {"text\xD7\x90: x\n", "l.txt:1:5: U+05D0 (Hebrew letter alef) in the head of the line"},
      {"centre: \xD7\x90\ntext: \xD7\x90 \xC3\xA9\n", "l.txt:2:9: U+00E9 cannot be stored in BookCode"},
      {"centre: \xD7\x90\ntext: a\n", "l.txt:2:7: 'a' cannot stand in a right-to-left paragraph"},
      {"centre: \xD7\x90\ntext-ltr: \xD7\x90\n",
       "l.txt:2:11: U+05D0 (Hebrew letter alef) cannot stand in a left-to-right paragraph"},
      {"centre: \xD7\x90\ntext: \xD7\x90\xFF\n", "l.txt:2:8: not valid UTF-8"},
      {"centre: \xD7\x90\ntext: \t\n", "l.txt:2:7: U+0009 (a control character) cannot be stored"},
      {"centre:\ntext: \xD7\x90\n", "l.txt:1: the first paragraph must have a text"},
      {"rule: x\n", "l.txt:1:7: a rule with param 0 takes no text (and a rule's text is never shown)"},
      {"text 64 lead 1: \xD7\x90\n", "l.txt:1:9: 'lead' with a param: give the param as a number"},
      {"text lead 4: \xD7\x90\n", "l.txt:1:11: 'lead' needs the hanging level, 1 to 3"},
      {"text lead 0: \xD7\x90\n", "l.txt:1:11: 'lead' needs the hanging level, 1 to 3"},
      {"text indent 64: \xD7\x90\n", "l.txt:1:13: 'indent' needs a number of pixels from 0 to 63"},
      {"text lead 1 lead 2: \xD7\x90\n", "l.txt:1:13: 'lead' given twice"},
      {"rule lead 1:\n", "l.txt:1:6: a rule has no indent, lead word or continuation"},
      {"text continues: \xD7\x90\n", "l.txt:1: 'continues' needs a lead level"},
      {"text lead 1 continues: \xD7\x90\n", "l.txt:1: 'continues' on a paragraph with nothing laid out before it"},
      {tooLong, "l.txt:39: the lesson grows past 65535 bytes here"},
  };
  for (const Case& c : cases) {
    const std::string error = LessonError(c.source);
    // rfind at 0 tests for a prefix, because a real message may go on with a hint, as the full
    // messages in the folder test show.
    EXPECT_EQ(error.rfind(c.error, 0), 0u) << "got: " << error << "\nwanted: " << c.error;
  }
  // A separator may open a lesson; a rule with a length may carry a text.
  EXPECT_EQ(LessonError("rule 100:\nrule 5: x\n"), "");
  // The largest document that fits: 65535 bytes with its terminator.
  std::string fits;
  for (int i = 0; i < 38; ++i) fits += "text-ltr: " + big + "\n";
  // 38 lines make 64714 bytes, plus 3 for the document's closing zeros.
  const std::size_t used = 38 * (1700 + 3) + 3;
  // 65535 - 64717 - 3 leaves 815 y's; with its own 3 bytes that record is 818, and 64714 + 818 + 3
  // gives exactly 65535.
  fits += "text-ltr: " + std::string(65535 - used - 3, 'y') + "\n";
  std::vector<std::uint8_t> document;
  EXPECT_EQ(LessonError(fits, &document), "");
  EXPECT_EQ(document.size(), 65535u);
}

// Lead words and continuation paragraphs are written in the head; a space at
// either end of a text never turns a paragraph into a continuation by itself.
TEST(CourseSource, LeadWordsAndContinuations) {
  const std::string alef = "\xD7\x90";
  const std::string bet = "\xD7\x91";
  struct Case {
    std::string source;  // after a first paragraph "centre: alef"
    std::vector<std::uint8_t> record;  // the second record, or empty: refused
    std::string error;
  };
  // In the byte after 0xB1 the lead level takes the top two bits (1 gives 0x40, 3 gives 0xC0) and
  // the indent the low six, so "indent 5 lead 3" gives 0xC5 whatever the word order. A
  // continuation stores a space before its text.
  const Case cases[] = {
      {"text lead 1: " + alef + " " + bet + "\n", {0xB1, 0x40, 98, ' ', 97, 0}, ""},
      {"text indent 5 lead 3: " + alef + "\n", {0xB1, 0xC5, 97, 0}, ""},
      {"text lead 2 indent 7: " + alef + "\n", {0xB1, 0x87, 97, 0}, ""},
      {"text lead 1 continues: " + alef + "\n", {0xB1, 0x40, ' ', 97, 0}, ""},
      {"text-ltr lead 1 continues: ab\n", {0x81, 0x40, ' ', 'a', 'b', 0}, ""},
      // Without a lead level a space changes nothing: kept as written.
      {"text: " + alef + " \n", {0xB1, 0, ' ', 97, 0}, ""},
      // With one, a trailing space (right to left) or a leading one (left to
      // right) would be stored first: refused, with what to write instead.
      {"text lead 1: " + alef + " \n", {},
       "l.txt:2:14: the text ends with a space, which would make this paragraph a continuation"},
      {"text-ltr lead 2:  ab\n", {},
       "l.txt:2:18: the text begins with a space, which would make this paragraph a continuation"},
      // A leading space of a right-to-left text is stored last: harmless.
      {"text lead 1:  " + alef + "\n", {0xB1, 0x40, 97, ' ', 0}, ""},
  };
  for (const Case& c : cases) {
    std::vector<std::uint8_t> document;
    const std::string error = LessonError("centre: " + alef + "\n" + c.source, &document);
    if (c.record.empty()) {
      EXPECT_EQ(error.rfind(c.error, 0), 0u) << "got: " << error << "\nwanted: " << c.error;
      continue;
    }
    ASSERT_EQ(error, "") << c.source;
    // The expected document is the fixed first record, the case's record and the three closing
    // zeros.
    std::vector<std::uint8_t> expected = {0xD1, 0, 97, 0};
    expected.insert(expected.end(), c.record.begin(), c.record.end());
    expected.insert(expected.end(), {0, 0, 0});
    EXPECT_EQ(document, expected) << c.source;
    // A dump gives the same head back, and compiling the dump the same bytes.
    course::LessonSource back;
    std::string problem;
    ASSERT_TRUE(course::DecompileLesson(document, &back, &problem));
    EXPECT_EQ(problem, "");
    std::vector<std::uint8_t> again;
    // Writing the dump as source and compiling it again must give the same bytes.
    EXPECT_EQ(LessonError(course::WriteLessonSource(back), &again), "");
    EXPECT_EQ(again, document) << course::WriteLessonSource(back);
  }
  course::LessonSource back;
  std::string problem;
  // The head byte 0x85 reads back as indent 5 and lead 2, and the space stored before the text as
  // "continues".
  ASSERT_TRUE(course::DecompileLesson(
      std::vector<std::uint8_t>{0xD1, 0, 97, 0, 0xB1, 0x85, ' ', 98, 0, 0, 0, 0}, &back, &problem));
  EXPECT_EQ(course::WriteLessonSource(back),
            "centre: " + alef + "\ntext indent 5 lead 2 continues: " + bet + "\n");
}

// Every fault of a file is reported, the parser's and the compiler's, in the
// order of its lines; warnings say what compiles but will not show.
TEST(CourseSource, EveryFaultOfAFileIsReported) {
  // With vectors for errors and warnings, parsing and compiling go on past the first fault, and
  // compiling still runs over what did parse.
  course::LessonSource lesson;
  std::vector<course::SourceError> errors;
  std::vector<course::SourceError> warnings;
  const std::string source =
      "middle: \xD7\x90\n"          // 1: unknown style
      "text: \xD7\x90\n"            // 2: fine
      "text: a\n"                   // 3: a Latin letter right to left
      "text: \xD7\x90\xFF\n"        // 4: not UTF-8
      "rule: x\n"                   // 5: a rule of param 0 with a text
      "rule 210: x\n"               // 6: fine, but its text never shows
      "text lead 1: \xD7\x90 \n";   // 7: a stray trailing space
  EXPECT_FALSE(course::ParseLessonSource("l.txt", source, &lesson, &errors));
  std::vector<std::uint8_t> document;
  EXPECT_FALSE(course::CompileLesson("l.txt", lesson, &document, nullptr, &errors, &warnings, nullptr));
  std::vector<int> lines;
  for (const course::SourceError& error : errors) lines.push_back(error.line);
  std::sort(lines.begin(), lines.end());
  EXPECT_EQ(lines, (std::vector<int>{1, 3, 4, 5, 7}));
  ASSERT_EQ(warnings.size(), 1u);
  EXPECT_EQ(warnings[0].Format(), "l.txt:6:11: warning: a rule's text is never shown");
  // The document stays empty when any error is reported.
  EXPECT_TRUE(document.empty());
}

// The lead-word warning measures as the reader does at its default font (here
// the test font: letters 8 pixels, a maximum width of 12, so a hanging area of
// 12, 18 and 24 pixels for the levels 1 to 3).
TEST(CourseSource, ALeadWordWiderThanItsHangingAreaIsReported) {
  // The test font gives fixed widths; the empty face at the end sets the default back for later
  // tests.
  pf::SetDefaultFontFace(pf::kTestFontFace);
  const std::unique_ptr<course::LeadWordMeter> meter = course::MakeDefaultFontMeter();
  struct Case {
    std::string head;
    std::string text;
    std::string warning;  // "" when none
  };
  const std::string two = "\xD7\x90\xD7\x91";
  // In a right-to-left text the lead word is the first word as written. "alef bet bet" leads with
  // one letter of 8 pixels, which fits 12, while "two letters, alef" leads with 16. At lead 3,
  // three letters fill the 24 pixels exactly and four (32) do not. Column 14 or 18 is the first
  // character after the head.
  const Case cases[] = {
      {"text lead 1", "\xD7\x90 " + two + two, ""},
      {"text lead 1", two + " \xD7\x90", "l.txt:2:14: warning: the lead word is 16 pixels wide, "
                                          "wider than its hanging area of 12 pixels (lead 1)"},
      {"text lead 3", two + "\xD7\x92 \xD7\x90", ""},
      {"text lead 3", two + two + " \xD7\x90", "l.txt:2:14: warning: the lead word is 32 pixels"},
      {"text-ltr lead 1", "ab cdefgh", "l.txt:2:18: warning: the lead word is 16 pixels"},
      {"text lead 1 continues", two + two, ""},  // no lead word
  };
  for (const Case& c : cases) {
    course::LessonSource lesson;
    std::vector<course::SourceError> errors;
    std::vector<course::SourceError> warnings;
    ASSERT_TRUE(course::ParseLessonSource("l.txt", "centre: \xD7\x90\n" + c.head + ": " + c.text + "\n",
                                          &lesson, &errors));
    std::vector<std::uint8_t> document;
    ASSERT_TRUE(course::CompileLesson("l.txt", lesson, &document, nullptr, &errors, &warnings,
                                      meter.get()));
    if (c.warning.empty()) {
      EXPECT_TRUE(warnings.empty()) << c.head << ": " << warnings[0].Format();
    } else {
      ASSERT_EQ(warnings.size(), 1u) << c.head;
      EXPECT_EQ(warnings[0].Format().rfind(c.warning, 0), 0u) << warnings[0].Format();
    }
  }
  pf::SetDefaultFontFace({});
}

// An index record is a two-byte little-endian id, a style byte, a level byte, the text and a zero,
// and five zeros end it. Lesson n gets 0x4000 + n (245 gives 0x40F5). A heading gets 0xBFFE minus
// its position (position 3 gives 0xBFFB), and an entry its own id. Headings default to style 0x8C
// and level 1, other entries to 0x01 and level 2.
TEST(CourseSource, IndexCompilesWithHeadingNumbersByPosition) {
  std::vector<std::uint8_t> document;
  ASSERT_EQ(IndexError("heading: \xD7\x90\nlesson 7: \xD7\x91\nlesson 245 level 3 style 0x81: "
                       "\xD7\x92\nheading: \xD7\x93\nentry 0x1234 level 2: 1\n",
                       &document),
            "");
  const std::vector<std::uint8_t> expected = {
      0xFE, 0xBF, 0x8C, 1, 97,  0,  // heading at position 0: 0x8000 + 0x3FFE
      0x07, 0x40, 0x01, 2, 98,  0,  // lesson 7
      0xF5, 0x40, 0x81, 3, 99,  0,  // lesson 245
      0xFB, 0xBF, 0x8C, 1, 100, 0,  // heading at position 3
      0x34, 0x12, 0x01, 2, '1', 0,  //
      0,    0,    0,    0, 0};
  EXPECT_EQ(document, expected);
  course::IndexSource back;
  std::string problem;
  ASSERT_TRUE(course::DecompileIndex(document, &back, &problem));
  // Style 0x81 is written back by its name, text-ltr.
  EXPECT_EQ(course::WriteIndexSource(back),
            "heading: \xD7\x90\nlesson 7: \xD7\x91\nlesson 245 level 3 style text-ltr: \xD7\x92\n"
            "heading: \xD7\x93\nentry 0x1234 level 2: 1\n");
}

TEST(CourseSource, BadIndexesAreRefused) {
  struct Case {
    std::string source;
    std::string error;
  };
  // A heading followed by another heading, or by nothing, is refused; lesson 0 is reported at its
  // number's column, and an id of 0x10000 does not fit the two id bytes.
  const Case cases[] = {
      {"", "i.txt: the index has no entry"},
      {"heading: \xD7\x90\nlesson 1:\n", "i.txt:2: an index entry needs a text"},
      {"lesson 1:\n", "i.txt:1: an index entry needs a text"},
      {"heading: \xD7\x90\nheading: \xD7\x91\nlesson 1: \xD7\x92\n",
       "i.txt:1: a heading must be followed by an entry of a deeper level"},
      {"lesson 1: \xD7\x90\nheading: \xD7\x91\n", "i.txt:2: a heading must be followed"},
      {"lesson 246: \xD7\x90\n", "i.txt:1: lesson 246 is not in the course (1 to 245)"},
      {"lesson 0: \xD7\x90\n", "i.txt:1:8: 'lesson' needs the lesson's number"},
      {"lesson: \xD7\x90\n", "i.txt:1:1: 'lesson' needs the lesson's number"},
      {"entry 0x10000: \xD7\x90\n", "i.txt:1:7: 'entry' needs its id"},
      {"chapter 1: \xD7\x90\n", "i.txt:1:1: unknown entry 'chapter'"},
      {"lesson 1 level: \xD7\x90\n", "i.txt:1:10: expected 'level N' or 'style S'"},
      {"lesson 1 level 2 level 3: \xD7\x90\n", "i.txt:1:24: level given twice"},
      {"lesson 1 style 0: \xD7\x90\n", "i.txt:1:16: unknown style '0'"},
      {"lesson 1: Genesis\n", "i.txt:1:11: 'G' cannot stand in a right-to-left paragraph"},
  };
  for (const Case& c : cases) {
    const std::string error = IndexError(c.source);
    EXPECT_EQ(error.rfind(c.error, 0), 0u) << "got: " << error << "\nwanted: " << c.error;
  }
}

// A course folder of tiny lessons, removed at the end.
class CourseFolder : public ::testing::Test {
 protected:
  // Every lesson has one paragraph; a file not named like a lesson, such as the README, must be
  // ignored.
  void SetUp() override {
    folder_ = std::filesystem::temp_directory_path() /
              ("course-test-" + std::to_string(getpid()) +
               "-" + ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::remove_all(folder_);
    std::filesystem::create_directories(folder_);
    for (int n = 1; n <= 245; ++n) Write(course::LessonFileName(n), "centre: \xD7\x90\n");
    Write("index.txt", "heading: \xD7\x90\nlesson 1: \xD7\x91\n");
    Write("README.md", "not a source\n");
  }
  void TearDown() override { std::filesystem::remove_all(folder_); }
  void Write(const std::string& name, const std::string& text) {
    std::ofstream(folder_ / name, std::ios::binary) << text;
  }
  std::vector<std::string> Build() {
    course::BuiltCourse built;
    std::vector<std::string> errors;
    // The build succeeds exactly when it reports no error; then it holds 246 resources, lesson 1
    // first as 1001 and the index last as 32767.
    const bool ok = course::BuildCourse(folder_, 245, &built, &errors);
    EXPECT_EQ(ok, errors.empty());
    if (ok) {
      EXPECT_EQ(built.resources.size(), 246u);
      EXPECT_EQ(built.resources.front().number, 1001);
      EXPECT_EQ(built.resources.back().number, 32767);
    }
    // Each message is cut after the last '/', so messages are compared by file name; with no '/',
    // npos + 1 wraps to 0 and the whole message is kept.
    for (std::string& error : errors) error = error.substr(error.find_last_of('/') + 1);
    return errors;
  }
  std::filesystem::path folder_;
};

TEST_F(CourseFolder, TheWholeCourseIsChecked) {
  EXPECT_EQ(Build(), std::vector<std::string>{});

  std::filesystem::remove(folder_ / "lesson-017.txt");
  std::vector<std::string> errors = Build();
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_NE(errors[0].find("the course has 244 lessons, it must have exactly 245; missing: "
                           "lesson-017.txt"),
            std::string::npos);
  Write("lesson-017.txt", "centre: \xD7\x90\n");

  // A lesson past 245 and a name of the wrong width are both refused, one error each.
  Write("lesson-246.txt", "centre: \xD7\x90\n");
  Write("lesson-01.txt", "centre: \xD7\x90\n");
  errors = Build();
  ASSERT_EQ(errors.size(), 2u);
  for (const std::string& error : errors) {
    EXPECT_NE(error.find("not a lesson of this course"), std::string::npos) << error;
  }
  std::filesystem::remove(folder_ / "lesson-246.txt");
  std::filesystem::remove(folder_ / "lesson-01.txt");

  // Every file with a fault is named, not just the first.
  Write("lesson-003.txt", "centre: A\n");
  Write("lesson-200.txt", "centre:\n");
  Write("index.txt", "lesson 1:\nlesson 300: \xD7\x90\nchapter 2: \xD7\x90\n");
  errors = Build();
  EXPECT_EQ(errors, (std::vector<std::string>{
                        "lesson-003.txt:1:9: 'A' cannot stand in a right-to-left paragraph: "
                        "BookCode keeps the Hebrew letters and pointed forms at the codes of the "
                        "Latin letters and braces",
                        "lesson-200.txt:1: the first paragraph must have a text (or be a "
                        "separator): the reader refuses a lesson that starts with an empty "
                        "paragraph",
                        "index.txt:3:1: unknown entry 'chapter': write heading, lesson N or entry ID"}));
  // Once every line parses, every entry's fault is reported.
  Write("lesson-003.txt", "centre: \xD7\x90\n");
  Write("lesson-200.txt", "centre: \xD7\x90\n");
  Write("index.txt", "lesson 1:\nlesson 300: \xD7\x90\n");
  errors = Build();
  EXPECT_EQ(errors, (std::vector<std::string>{
                        "index.txt:1: an index entry needs a text",
                        "index.txt:2: lesson 300 is not in the course (1 to 245)"}));
  // Without an index the build fails and names the missing file.
  std::filesystem::remove(folder_ / "index.txt");
  errors = Build();
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_NE(errors[0].find("no index.txt"), std::string::npos);
}

}  // namespace
