#pragma once
// The lead-word meter of the course compiler: widths at the reader's default
// font (the platform's default face at the size the reader uses when no font
// has been chosen, letters where a Unicode font has them), measured as the
// reader's layout measures: right-to-left text with the width table of its
// font, other text by the advances of its bytes.

#include <memory>

#include "tools/course_documents.h"

namespace course {

std::unique_ptr<LeadWordMeter> MakeDefaultFontMeter();

}  // namespace course
