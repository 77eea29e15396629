// One place that registers every standard control class.
#include "platform/controls/standard.h"

#include "platform/controls/button.h"
#include "platform/controls/edit.h"
#include "platform/controls/listbox.h"
#include "platform/controls/static.h"

namespace pf {

bool EnsureStandardControlClasses() {
  bool ok = true;
  ok = RegisterStaticControlClass() && ok;
  ok = RegisterButtonControlClass() && ok;
  ok = EnsureEditClass() && ok;
  ok = EnsureListBoxClass() && ok;
  return ok;
}

}  // namespace pf
