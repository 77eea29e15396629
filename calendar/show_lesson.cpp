/*
 * Works out the lesson choice on a copy of the settings, loads that lesson, lays it out, and only
 * after the layout succeeds writes the choice into AppState and repaints. PlanLessonChoice runs
 * SelectLesson and then puts back the three fields it changes. PutLessonInView turns away bad
 * documents, lays the document out and commits the choice. ShowLesson chains the two, and
 * StepLesson wraps the lesson number before calling it.
 */
#include "calendar/show_lesson.h"

#include "app/app_state.h"
#include "app/main_window.h"
#include "app/startup.h"
#include "calendar/schedule.h"
#include "content/article_document.h"
#include "content/lesson_resource.h"
#include "view/article_view.h"

LessonChoice PlanLessonChoice(std::uint16_t requested) {
  const std::uint16_t oldLesson = App.Lesson;
  const std::uint32_t oldFlags = App.Flags;
  const std::uint16_t oldPosition = App.LastPosition;
  // Lesson, Flags and LastPosition are restored below, so only the returned choice carries
  // SelectLesson's result.
  SelectLesson(requested, true);
  const LessonChoice choice{App.Lesson, App.Flags, App.LastPosition};
  App.Lesson = oldLesson;
  App.Flags = oldFlags;
  App.LastPosition = oldPosition;
  return choice;
}

bool PutLessonInView(ArticleView* view, const LessonChoice& choice, std::uint8_t* document, std::size_t size) {
  // Turned away before LayoutArticle touches the view: fewer than 3 bytes, a StyleByte of 0, or a
  // first record with no text that is not a separator.
  if (size < 3 || document[0] == 0 || (document[2] == 0 && !IsSeparatorStyle(document[0]))) {
    ReleaseBlock(document);
    return false;
  }
  const int laidOut = LayoutArticle(view, document, size, true);
  // Once shut down, the document is neither released nor committed.
  if (HasShutDown()) return false;
  if (laidOut != 0) {
    ReleaseBlock(document);  // refused: still ours, and the view keeps its lesson
    return false;
  }
  // Committed only after a successful layout, so a failure leaves AppState as it was.
  App.Lesson = choice.lesson;
  App.Flags = choice.flags;
  App.LastPosition = choice.position;
  view->topLine = 0;
  return true;
}

int ShowLesson(pf::HWin window, std::uint16_t requested) {
  if (App.View == nullptr) return 1;
  const LessonChoice choice = PlanLessonChoice(requested);
  std::uint16_t plainLength = 0;
  std::uint8_t* document = LoadLessonDocument(choice.lesson, nullptr, &plainLength);
  if (HasShutDown()) return 1;  // memory ran out: nothing more to do
  if (document == nullptr) return 1;
  if (!PutLessonInView(App.View, choice, document, static_cast<std::size_t>(plainLength) + 2)) return 1;
  RefreshView(window, kPaintAll);
  SetBookmarkCheck(window, 1);
  return 0;
}

void StepLesson(pf::HWin window, int step) {
  int n = App.Lesson + step;
  // Lesson 245 with step +1 gives 246, which becomes 1; lesson 1 with step -1 gives 0, which
  // becomes 245.
  if (n > kLessonCount) {
    n = 1;
  } else if (n < 1) {
    n = kLessonCount;
  }
  ShowLesson(window, static_cast<std::uint16_t>(n));
}
