// One place that registers every standard control class.
#include "platform/controls/standard.h"

#include "platform/controls/button.h"
#include "platform/controls/static.h"

namespace pf {

bool EnsureStandardControlClasses() {
  bool ok = true;
  ok = RegisterStaticControlClass() && ok;
  ok = RegisterButtonControlClass() && ok;
  return ok;
}

}  // namespace pf
