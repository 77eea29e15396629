// System metrics, the platform version and the dialog base units.
#include "platform/system.h"

#include "platform/constants.h"
#include "platform/dialog.h"
#include "platform/shell.h"

namespace pf {
namespace {

// The function-local static is created on first use and shared by the getter and setter below.
// Until SetPlatformVersion runs, it holds the struct's default members.
PlatformVersion& Version() {
  static PlatformVersion version;
  return version;
}

}  // namespace

// The screen size is asked of the shell on each call. Every other listed index returns a fixed
// pixel value, and any index not listed falls to 0.
int GetSystemMetrics(int index) {
  switch (index) {
    case kMetricScreenWidth:
      return ScreenWidth();
    case kMetricScreenHeight:
      return ScreenHeight();
    case kMetricVScrollWidth:
    case kMetricHScrollHeight:
    case kMetricVScrollArrowHeight:
    case kMetricHScrollArrowWidth:
    case kMetricVThumbHeight:
    case kMetricHThumbWidth:
      return 13;
    case kMetricCaptionHeight:
      return 26;
    case kMetricBorderWidth:
    case kMetricBorderHeight:
      return 1;
    case kMetricDialogFrameWidth:
    case kMetricDialogFrameHeight:
    case kMetricEdgeWidth:
    case kMetricEdgeHeight:
      return 2;
    case kMetricMenuHeight:
      return 24;
    case kMetricIconWidth:
    case kMetricIconHeight:
      return 32;
    case kMetricSmallIconWidth:
    case kMetricSmallIconHeight:
      return 16;
    default:
      return 0;
  }
}

// Returns by value, so a caller cannot change the stored version through the result.
PlatformVersion GetPlatformVersion() { return Version(); }

void SetPlatformVersion(PlatformVersion version) { Version() = version; }

bool InitCommonControls() { return true; }

// Packs both units into one long, e.g. horizontal 6 and vertical 13 give 6 | (13 << 16) =
// 0x000D0006.
long GetDialogBaseUnits() {
  const DialogBaseUnits units = SystemDialogBaseUnits();
  return static_cast<long>(units.horizontal) | (static_cast<long>(units.vertical) << 16);
}

}  // namespace pf
