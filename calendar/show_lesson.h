#pragma once
// Moving the reading view to another lesson: today's, a chosen one, or the
// previous or next one with wrap-around between 245 and 1.

#include <cstddef>
#include <cstdint>

#include "platform/handles.h"

struct ArticleView;

// Selects lesson `requested` (0: today's, whatever was chosen by hand), loads
// it, lays it out in the view at its first row and repaints. 0 on success; 1
// when it could not be loaded or laid out, in which case Lesson and Flags are
// as they were and the view keeps the lesson it shows. Without a view nothing
// is shown and 1 is returned.
int ShowLesson(pf::HWin window, std::uint16_t requested);

// Shows lesson Lesson + step (+1 or -1), 245 wrapping to 1 and 1 to 245.
void StepLesson(pf::HWin window, int step);

// What SelectLesson(requested, true) would make of Lesson, Flags and
// LastPosition, worked out without changing them.
struct LessonChoice {
  std::uint16_t lesson = 0;
  std::uint32_t flags = 0;
  std::uint16_t position = 0;
};
LessonChoice PlanLessonChoice(std::uint16_t requested);

// Makes `choice` current in `view`: `document` (the chosen lesson's, owned by
// the caller until this returns true; `size` readable bytes) is laid out at
// its first row, then Lesson, Flags and LastPosition take the choice. The
// lesson becomes current only once it is laid out: should memory run out on
// the way, ShutDown writes back the lesson still on the screen with its own
// position. False, with AppState and the view as they were and the document
// released, when the layout refuses the document (a first record without
// text is turned away before the layout clears the view's rows and
// highlight); false too when memory ran out (ShutDown has run). Nothing is
// painted.
bool PutLessonInView(ArticleView* view, const LessonChoice& choice, std::uint8_t* document, std::size_t size);
