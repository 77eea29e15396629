// The SDL2 window and its surface, the event wait, the endpoint watcher, the
// window's size and scale, and its placement kept between runs.
#include "platform/presenter_sdl/sdl_presenter.h"

#include <SDL.h>
#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstring>
#include <condition_variable>
#include <mutex>
#include <optional>
#include <thread>

#include "platform/presenter_sdl/icon_file.h"
#include "platform/presenter_sdl/sdl_input.h"
#include "platform/presenter_sdl/window_surface.h"
#include "platform/clipboard.h"
#include "platform/registry.h"
#include "platform/resource.h"
#include "platform/shell.h"
#include "platform/utf.h"
#include "platform/window.h"

namespace pf {

namespace {

constexpr unsigned kProgramIcon = 101;

// The window's own settings, apart from the program's.
constexpr char16_t kPlacementKey[] = u"Software\\Corvella\\Desktop Window";
constexpr char16_t kPlacementValue[] = u"Placement";
constexpr std::uint32_t kPlacementMaximized = 1;

// The smallest screen a resized window gives.
constexpr int kMinScreenWidth = 176;
constexpr int kMinScreenHeight = 220;

// What the window frame takes when the window system does not say (title
// bar above, thin borders around).
constexpr int kAssumedFrameTop = 32;
constexpr int kAssumedFrameSide = 4;

// The colour around a screen that does not fill the window exactly.
constexpr Pixel kMarginColour = 0x404040;

// Video drivers that show nothing on a desktop.
bool InvisibleDriver(const char* name) {
  return name == nullptr || std::strcmp(name, "offscreen") == 0 || std::strcmp(name, "dummy") == 0 ||
         std::strcmp(name, "evdev") == 0;
}

struct Placement {
  int x = 0;
  int y = 0;
  int width = 0;
  int height = 0;
  int scale = 0;
  std::uint32_t flags = 0;
  bool found = false;
};

std::int32_t ReadLe32(const std::uint8_t* p) {
  return static_cast<std::int32_t>(static_cast<std::uint32_t>(p[0]) | (static_cast<std::uint32_t>(p[1]) << 8) |
                                   (static_cast<std::uint32_t>(p[2]) << 16) |
                                   (static_cast<std::uint32_t>(p[3]) << 24));
}

void WriteLe32(std::uint8_t* p, std::int32_t value) {
  const auto v = static_cast<std::uint32_t>(value);
  for (int i = 0; i < 4; ++i) p[i] = static_cast<std::uint8_t>((v >> (8 * i)) & 0xFF);
}

// The placement stored by the last run: six 32-bit numbers (x, y, width,
// height, scale, flags). Anything else stored there is ignored.
Placement ReadPlacement() {
  Placement p;
  HKey key = nullptr;
  if (OpenKey(kPlacementKey, kKeyRead, &key) != kRegSuccess) return p;
  std::array<std::uint8_t, 24> bytes{};
  std::uint32_t size = bytes.size();
  std::uint32_t type = 0;
  const long read = ReadValue(key, kPlacementValue, &type, bytes.data(), &size);
  CloseKey(key);
  if (read != kRegSuccess || type != kRegBinary || size != bytes.size()) return p;
  p.x = ReadLe32(&bytes[0]);
  p.y = ReadLe32(&bytes[4]);
  p.width = ReadLe32(&bytes[8]);
  p.height = ReadLe32(&bytes[12]);
  p.scale = ReadLe32(&bytes[16]);
  p.flags = static_cast<std::uint32_t>(ReadLe32(&bytes[20]));
  p.found = p.width > 0 && p.width <= 32768 && p.height > 0 && p.height <= 32768 && p.scale >= 1 && p.scale <= 16 &&
            std::abs(p.x) <= 65536 && std::abs(p.y) <= 65536;
  return p;
}

void WritePlacement(const Placement& p) {
  HKey key = nullptr;
  if (CreateKey(kPlacementKey, kKeyAllAccess, &key) != kRegSuccess) return;
  std::array<std::uint8_t, 24> bytes{};
  WriteLe32(&bytes[0], p.x);
  WriteLe32(&bytes[4], p.y);
  WriteLe32(&bytes[8], p.width);
  WriteLe32(&bytes[12], p.height);
  WriteLe32(&bytes[16], p.scale);
  WriteLe32(&bytes[20], static_cast<std::int32_t>(p.flags));
  WriteValue(key, kPlacementValue, kRegBinary, bytes.data(), static_cast<std::uint32_t>(bytes.size()));
  CloseKey(key);
}

// The desktop's clipboard through SDL (UTF-8 there, UTF-16 here).
ClipboardHooks SdlClipboard() {
  ClipboardHooks hooks;
  hooks.setText = [](std::u16string_view text) {
    const std::string utf8 = Utf16ToUtf8(text);
    return SDL_SetClipboardText(utf8.c_str()) == 0;
  };
  hooks.getText = []() -> std::optional<std::u16string> {
    if (SDL_HasClipboardText() != SDL_TRUE) return std::nullopt;
    char* text = SDL_GetClipboardText();
    if (text == nullptr) return std::nullopt;
    std::u16string units = Utf8ToUtf16(text);
    SDL_free(text);
    return units;
  };
  return hooks;
}

// Wakes SDL's event wait when a descriptor becomes readable. The GUI thread
// arms it with the endpoint's descriptor before it waits and disarms it
// afterwards; while disarmed the thread sleeps on a condition, so a readable
// descriptor that the loop has not served yet cannot make it spin, and it
// never polls a descriptor the GUI thread may close.
class FdWatcher {
 public:
  explicit FdWatcher(Uint32 wakeEvent) : wakeEvent_(wakeEvent) {
    if (pipe2(interrupt_.data(), O_CLOEXEC | O_NONBLOCK) != 0) {
      interrupt_ = {-1, -1};
      return;
    }
    thread_ = std::thread([this] { Run(); });
  }

  ~FdWatcher() {
    if (thread_.joinable()) {
      {
        std::lock_guard lock(mutex_);
        stop_ = true;
      }
      Interrupt();
      changed_.notify_all();
      thread_.join();
    }
    for (int fd : interrupt_) {
      if (fd >= 0) close(fd);
    }
  }

  FdWatcher(const FdWatcher&) = delete;
  FdWatcher& operator=(const FdWatcher&) = delete;

  bool Working() const { return thread_.joinable(); }

  void Arm(int fd) {
    std::lock_guard lock(mutex_);
    fd_ = fd;
    armed_ = true;
    changed_.notify_all();
  }

  // Returns once the thread no longer polls the descriptor.
  void Disarm() {
    std::unique_lock lock(mutex_);
    armed_ = false;
    if (polling_) Interrupt();
    changed_.wait(lock, [this] { return !polling_; });
  }

 private:
  void Interrupt() {
    const char byte = 1;
    [[maybe_unused]] const ssize_t n = write(interrupt_[1], &byte, 1);
  }

  void Run() {
    std::unique_lock lock(mutex_);
    for (;;) {
      changed_.wait(lock, [this] { return stop_ || armed_; });
      if (stop_) return;
      std::array<pollfd, 2> fds{{{fd_, POLLIN, 0}, {interrupt_[0], POLLIN, 0}}};
      polling_ = true;
      lock.unlock();
      const int n = poll(fds.data(), fds.size(), -1);
      char drain[64];
      while (read(interrupt_[0], drain, sizeof drain) > 0) {
      }
      lock.lock();
      polling_ = false;
      const bool readable = n > 0 && (fds[0].revents & (POLLIN | POLLERR | POLLHUP | POLLNVAL)) != 0;
      if (readable && armed_) {
        armed_ = false;  // the GUI thread serves it, then arms again
        SDL_Event event{};
        event.type = wakeEvent_;
        SDL_PushEvent(&event);
      }
      changed_.notify_all();
    }
  }

  Uint32 wakeEvent_;
  std::array<int, 2> interrupt_{-1, -1};
  std::mutex mutex_;
  std::condition_variable changed_;
  int fd_ = -1;
  bool armed_ = false;
  bool polling_ = false;
  bool stop_ = false;
  std::thread thread_;
};

bool Readable(int fd) {
  pollfd p{fd, POLLIN, 0};
  return poll(&p, 1, 0) > 0;
}

}  // namespace

struct SdlPresenter::State {
  SDL_Window* window = nullptr;
  SDL_Surface* surface = nullptr;  // the window's, not owned; null: take it again
  // Only when the window has no surface of its own.
  SDL_Renderer* renderer = nullptr;
  SDL_Texture* texture = nullptr;
  int textureWidth = 0;
  int textureHeight = 0;
  bool useRenderer = false;
  int scale = 1;
  bool scaleGiven = false;  // --scale: no automatic scale
  int width = 0;            // the screen's size as last seen
  int height = 0;
  bool repaintAll = true;   // the whole window, not only what changed
  std::optional<SdlInput> input;
  std::unique_ptr<FdWatcher> watcher;
  bool shown = false;       // the window appears when the program first goes idle
  bool startMaximized = false;
  bool idleInstalled = false;
  bool sdlStarted = false;
  bool hooksInstalled = false;
  // The size and position of the window when it was last neither maximised
  // nor full screen, for the next run.
  int normalX = 0;
  int normalY = 0;
  int normalWidth = 0;
  int normalHeight = 0;
};

SdlPresenter::SdlPresenter() : state_(std::make_unique<State>()) {}

SdlPresenter::~SdlPresenter() { Stop(); }

int SdlPresenter::Scale() const { return state_->scale; }

namespace {

// The frame the window system puts around a window (top, left, bottom, right).
std::array<int, 4> FrameOf(SDL_Window* window) {
  int top = 0;
  int left = 0;
  int bottom = 0;
  int right = 0;
  if (window != nullptr && SDL_GetWindowBordersSize(window, &top, &left, &bottom, &right) == 0 &&
      top + left + bottom + right > 0) {
    return {top, left, bottom, right};
  }
  return {kAssumedFrameTop, kAssumedFrameSide, kAssumedFrameSide, kAssumedFrameSide};
}

// The desktop's usable area less the window frame: what the window's inside
// may take.
SDL_Rect InsideArea(SDL_Window* window) {
  SDL_Rect usable{0, 0, 1024, 768};
  const int display = window != nullptr ? std::max(SDL_GetWindowDisplayIndex(window), 0) : 0;
  if (SDL_GetDisplayUsableBounds(display, &usable) != 0) SDL_GetDisplayBounds(display, &usable);
  const auto frame = FrameOf(window);
  usable.x += frame[1];
  usable.y += frame[0];
  usable.w = std::max(usable.w - frame[1] - frame[3], 64);
  usable.h = std::max(usable.h - frame[0] - frame[2], 64);
  return usable;
}

bool MaximizedOrFull(SDL_Window* window) {
  const Uint32 flags = SDL_GetWindowFlags(window);
  return (flags & (SDL_WINDOW_MAXIMIZED | SDL_WINDOW_FULLSCREEN | SDL_WINDOW_FULLSCREEN_DESKTOP)) != 0;
}

}  // namespace

bool SdlPresenter::Start(const SdlPresenterOptions& options, std::string* error) {
  Stop();
  State& s = *state_;
  const auto fail = [&](const std::string& what) {
    if (error != nullptr) *error = what + ": " + SDL_GetError();
    Stop();
    return false;
  };
  if (!PlatformRunning()) {
    if (error != nullptr) *error = "the platform is not running";
    return false;
  }
  // A reader is no game: let the screen saver and the desktop's compositor
  // work as usual while the window is open.
  SDL_SetHint(SDL_HINT_VIDEO_ALLOW_SCREENSAVER, "1");
  SDL_SetHint(SDL_HINT_VIDEO_X11_NET_WM_BYPASS_COMPOSITOR, "0");
  // The window's own surface, not one kept by a GL renderer: a framebuffer
  // that changes a few rectangles at a time needs no GL.
  SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
  if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) return fail("no display");
  s.sdlStarted = true;
  // SDL falls back on drivers that show nothing; a window there is no window.
  const char* driver = SDL_GetCurrentVideoDriver();
  if (InvisibleDriver(driver)) {
    SDL_SetError("only SDL's \"%s\" video driver works, which shows nothing", driver != nullptr ? driver : "?");
    return fail("cannot open the display");
  }

  const Placement remembered = options.remember ? ReadPlacement() : Placement{};
  s.scaleGiven = options.scale > 0;
  s.scale = std::clamp(options.scale > 0 ? options.scale : remembered.found ? remembered.scale : 0, 0, 16);
  const SDL_Rect area = InsideArea(nullptr);
  if (s.scale <= 0) s.scale = FitScale(ScreenWidth(), ScreenHeight(), area.w, area.h);

  // The window's inside: as last time, unless the screen's size was asked for.
  int windowWidth = ScreenWidth() * s.scale;
  int windowHeight = ScreenHeight() * s.scale;
  int x = SDL_WINDOWPOS_CENTERED;
  int y = SDL_WINDOWPOS_CENTERED;
  if (remembered.found && !options.screenGiven) {
    windowWidth = std::clamp(remembered.width, kMinScreenWidth * s.scale, std::max(area.w, kMinScreenWidth * s.scale));
    windowHeight =
        std::clamp(remembered.height, kMinScreenHeight * s.scale, std::max(area.h, kMinScreenHeight * s.scale));
    ResizeScreen(windowWidth / s.scale, windowHeight / s.scale);
  }
  if (remembered.found) {
    // Only where the window's top left lies on a display.
    const SDL_Point corner{remembered.x, remembered.y};
    for (int d = 0; d < SDL_GetNumVideoDisplays(); ++d) {
      SDL_Rect bounds{};
      if (SDL_GetDisplayBounds(d, &bounds) == 0 && SDL_PointInRect(&corner, &bounds) == SDL_TRUE) {
        x = remembered.x;
        y = remembered.y;
      }
    }
    s.startMaximized = (remembered.flags & kPlacementMaximized) != 0;
  }
  s.width = ScreenWidth();
  s.height = ScreenHeight();

  s.window = SDL_CreateWindow("Corvella", x, y, windowWidth, windowHeight, SDL_WINDOW_HIDDEN | SDL_WINDOW_RESIZABLE);
  if (s.window == nullptr) return fail("cannot open the window");
  SDL_SetWindowMinimumSize(s.window, kMinScreenWidth * s.scale, kMinScreenHeight * s.scale);
  s.normalWidth = windowWidth;
  s.normalHeight = windowHeight;
  SDL_GetWindowPosition(s.window, &s.normalX, &s.normalY);
  if (!TakeSurface()) return fail("cannot draw in the window");

  if (const BinaryResource* icon = FindIconResource(kProgramIcon)) {
    if (std::optional<IconImage> image = DecodeIconFile(icon->bytes)) {
      SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormatFrom(
          image->pixels.data(), image->width, image->height, 32, image->width * 4,
          SDL_PIXELFORMAT_ARGB8888);
      if (surface != nullptr) {
        SDL_SetWindowIcon(s.window, surface);  // SDL copies the pixels
        SDL_FreeSurface(surface);
      }
    }
  }

  const Uint32 wakeEvent = SDL_RegisterEvents(1);
  if (wakeEvent == static_cast<Uint32>(-1)) return fail("no user event left");
  s.watcher = std::make_unique<FdWatcher>(wakeEvent);
  if (!s.watcher->Working()) {
    SDL_SetError("cannot start the endpoint watcher");
    return fail("cannot watch the endpoint");
  }
  s.input.emplace(s.scale, s.width, s.height);
  SDL_StartTextInput();
  s.repaintAll = true;
  s.shown = false;
  SetIdleHandler([this](const IdleRequest& request) { OnIdle(request); });
  s.idleInstalled = true;
  SetClipboardHooks(SdlClipboard());
  SetForegroundRequestHook([this] { BringForward(); });
  s.hooksInstalled = true;
  return true;
}

bool SdlPresenter::TakeSurface() {
  State& s = *state_;
  s.surface = nullptr;
  if (!s.useRenderer) {
    s.surface = SDL_GetWindowSurface(s.window);
    if (s.surface != nullptr) return true;
    // A driver without a window surface: a renderer draws instead.
    std::fprintf(stderr, "corvella: the window has no surface of its own (%s); drawing through a renderer\n",
                 SDL_GetError());
    s.useRenderer = true;
  }
  if (s.renderer == nullptr) {
    SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "nearest");
    s.renderer = SDL_CreateRenderer(s.window, -1, 0);
    if (s.renderer == nullptr) s.renderer = SDL_CreateRenderer(s.window, -1, SDL_RENDERER_SOFTWARE);
    if (s.renderer == nullptr) return false;
  }
  if (s.texture == nullptr || s.textureWidth != s.width || s.textureHeight != s.height) {
    if (s.texture != nullptr) SDL_DestroyTexture(s.texture);
    // Screen pixels are 0x00RRGGBB: SDL's RGB888.
    s.texture = SDL_CreateTexture(s.renderer, SDL_PIXELFORMAT_RGB888, SDL_TEXTUREACCESS_STREAMING, s.width, s.height);
    s.textureWidth = s.width;
    s.textureHeight = s.height;
  }
  return s.texture != nullptr;
}

void SdlPresenter::Stop() {
  State& s = *state_;
  if (s.idleInstalled) {
    SetIdleHandler({});
    s.idleInstalled = false;
  }
  if (s.hooksInstalled) {
    SetClipboardHooks({});
    SetForegroundRequestHook({});
    SetDesktopForeground(true);
    s.hooksInstalled = false;
  }
  if (s.window != nullptr && s.shown) {
    Placement p;
    p.x = s.normalX;
    p.y = s.normalY;
    p.width = s.normalWidth;
    p.height = s.normalHeight;
    p.scale = s.scale;
    p.flags = (SDL_GetWindowFlags(s.window) & SDL_WINDOW_MAXIMIZED) != 0 ? kPlacementMaximized : 0;
    WritePlacement(p);
  }
  s.watcher.reset();
  s.input.reset();
  if (s.texture != nullptr) SDL_DestroyTexture(s.texture);
  if (s.renderer != nullptr) SDL_DestroyRenderer(s.renderer);
  if (s.window != nullptr) SDL_DestroyWindow(s.window);
  s.texture = nullptr;
  s.renderer = nullptr;
  s.surface = nullptr;
  s.window = nullptr;
  s.useRenderer = false;
  s.shown = false;
  if (s.sdlStarted) {
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    SDL_Quit();
    s.sdlStarted = false;
  }
}

void SdlPresenter::BringForward() {
  State& s = *state_;
  if (s.window == nullptr || !s.shown) return;
  const Uint32 flags = SDL_GetWindowFlags(s.window);
  if ((flags & SDL_WINDOW_MINIMIZED) != 0) SDL_RestoreWindow(s.window);
  if ((flags & SDL_WINDOW_HIDDEN) != 0) SDL_ShowWindow(s.window);
  SDL_RaiseWindow(s.window);
  // In front now, as far as we can tell; the desktop says otherwise through
  // a focus change if it refused.
  SetDesktopForeground(true);
}

void SdlPresenter::FollowWindowSize() {
  State& s = *state_;
  int w = 0;
  int h = 0;
  SDL_GetWindowSize(s.window, &w, &h);
  if (w <= 0 || h <= 0) return;
  if (!MaximizedOrFull(s.window)) {
    s.normalWidth = w;
    s.normalHeight = h;
    SDL_GetWindowPosition(s.window, &s.normalX, &s.normalY);
  }
  const int screenWidth = std::clamp(w / s.scale, 64, 2048);
  const int screenHeight = std::clamp(h / s.scale, 64, 2048);
  if (screenWidth != ScreenWidth() || screenHeight != ScreenHeight()) ResizeScreen(screenWidth, screenHeight);
  s.width = ScreenWidth();
  s.height = ScreenHeight();
  s.input->SetGeometry(s.scale, s.width, s.height);
  s.surface = nullptr;  // a new size is a new surface
  s.repaintAll = true;
}

void SdlPresenter::SetScale(int scale) {
  State& s = *state_;
  const SDL_Rect area = InsideArea(s.window);
  if (scale <= 0) scale = FitScale(s.width, s.height, area.w, area.h);
  scale = std::clamp(scale, 1, 16);
  if (scale == s.scale) return;
  // Never so large that the smallest screen overflows the desktop.
  while (scale > 1 && (kMinScreenWidth * scale > area.w || kMinScreenHeight * scale > area.h)) --scale;
  s.scale = scale;
  SDL_SetWindowMinimumSize(s.window, kMinScreenWidth * scale, kMinScreenHeight * scale);
  if (!MaximizedOrFull(s.window)) {
    // The same screen in bigger or smaller pixels, as far as the desktop has room.
    const int w = std::min(s.width * scale, std::max(area.w, kMinScreenWidth * scale));
    const int h = std::min(s.height * scale, std::max(area.h, kMinScreenHeight * scale));
    SDL_SetWindowSize(s.window, w, h);
  }
  FollowWindowSize();
}

// Keys that belong to the window, not to the handheld: the scale and full
// screen. True when taken.
bool SdlPresenter::WindowKey(const SDL_KeyboardEvent& key) {
  State& s = *state_;
  const std::uint16_t mod = key.keysym.mod;
  const bool ctrl = (mod & KMOD_CTRL) != 0 && (mod & (KMOD_ALT | KMOD_GUI)) == 0;
  const SDL_Keycode k = key.keysym.sym;
  if (k == SDLK_F11 && (mod & (KMOD_CTRL | KMOD_ALT | KMOD_SHIFT | KMOD_GUI)) == 0) {
    if (key.type == SDL_KEYDOWN && key.repeat == 0) {
      const bool full = (SDL_GetWindowFlags(s.window) & SDL_WINDOW_FULLSCREEN_DESKTOP) != 0;
      SDL_SetWindowFullscreen(s.window, full ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
      FollowWindowSize();
    }
    return true;
  }
  if (!ctrl) return false;
  const bool larger = k == SDLK_PLUS || k == SDLK_EQUALS || k == SDLK_KP_PLUS;
  const bool smaller = k == SDLK_MINUS || k == SDLK_KP_MINUS;
  const bool automatic = k == SDLK_0 || k == SDLK_KP_0;
  if (!larger && !smaller && !automatic) return false;
  if (key.type == SDL_KEYDOWN) {
    if (larger) SetScale(s.scale + 1);
    if (smaller) SetScale(s.scale - 1);
    if (automatic) SetScale(0);
  }
  return true;
}

void SdlPresenter::Present() {
  State& s = *state_;
  const Rect dirty = ComposeScreen();
  const Surface& screen = ScreenSurface();
  if (screen.Width() != s.width || screen.Height() != s.height) {
    // The screen changed size under us (not through the window): show it whole.
    s.width = screen.Width();
    s.height = screen.Height();
    s.input->SetGeometry(s.scale, s.width, s.height);
    s.repaintAll = true;
  }
  if (s.surface == nullptr || s.useRenderer) {
    if (!TakeSurface()) return;
  }
  const Rect box = s.repaintAll ? screen.Bounds() : dirty;
  if (box.Empty()) return;
  if (s.useRenderer) {
    const SDL_Rect part{box.left, box.top, box.Width(), box.Height()};
    SDL_UpdateTexture(s.texture, &part, screen.Row(box.top) + box.left, s.width * 4);
    const SDL_Rect to{0, 0, s.width * s.scale, s.height * s.scale};
    SDL_SetRenderDrawColor(s.renderer, 0x40, 0x40, 0x40, 0xFF);
    SDL_RenderClear(s.renderer);
    SDL_RenderCopy(s.renderer, s.texture, nullptr, &to);
    SDL_RenderPresent(s.renderer);
    s.repaintAll = false;
    return;
  }
  const Rect written = ScaleIntoSurface(screen, box, s.scale, s.surface);
  if (s.repaintAll) {
    FillMargins(s.width, s.height, s.scale, kMarginColour, s.surface);
    SDL_UpdateWindowSurface(s.window);
  } else if (!written.Empty()) {
    const SDL_Rect part{written.left, written.top, written.Width(), written.Height()};
    SDL_UpdateWindowSurfaceRects(s.window, &part, 1);
  }
  s.repaintAll = false;
}

void SdlPresenter::OnIdle(const IdleRequest& request) {
  State& s = *state_;
  if (s.window == nullptr) return;
  // Shown only now, so that a copy that finds another one running and ends
  // at once never flashes an empty window.
  if (!s.shown) {
    SDL_ShowWindow(s.window);
    if (s.startMaximized) SDL_MaximizeWindow(s.window);
    s.shown = true;
    s.repaintAll = true;
    FollowWindowSize();
  }
  Present();

  // Events left over from the last call (after a key went down) come first,
  // without sleeping.
  SDL_Event event;
  bool got = SDL_PollEvent(&event) != 0;
  if (!got) {
    // Sleep until something happens. A request already waiting on the
    // endpoint needs no sleep: the loop serves it when we return.
    if (request.wakeFd >= 0 && Readable(request.wakeFd)) return;
    if (request.wakeFd >= 0) s.watcher->Arm(request.wakeFd);
    got = SDL_WaitEventTimeout(&event, std::max(request.maxWaitMs, 0)) != 0;
    if (request.wakeFd >= 0) s.watcher->Disarm();
  }
  while (got) {
    if (event.type == SDL_WINDOWEVENT) {
      switch (event.window.event) {
        case SDL_WINDOWEVENT_SIZE_CHANGED:
          FollowWindowSize();
          break;
        case SDL_WINDOWEVENT_MOVED:
          if (!MaximizedOrFull(s.window)) SDL_GetWindowPosition(s.window, &s.normalX, &s.normalY);
          break;
        case SDL_WINDOWEVENT_FOCUS_GAINED:
          SetDesktopForeground(true);
          break;
        case SDL_WINDOWEVENT_FOCUS_LOST:
        case SDL_WINDOWEVENT_MINIMIZED:
        case SDL_WINDOWEVENT_HIDDEN:
          SetDesktopForeground(false);
          break;
        case SDL_WINDOWEVENT_EXPOSED:
        case SDL_WINDOWEVENT_SHOWN:
        case SDL_WINDOWEVENT_RESTORED:
          s.repaintAll = true;
          break;
        default:
          break;
      }
    }
    const bool windowKey = (event.type == SDL_KEYDOWN || event.type == SDL_KEYUP) && WindowKey(event.key);
    if (!windowKey) {
      const unsigned asks = s.input->Handle(event);
      if ((asks & SdlInput::kRedraw) != 0) s.repaintAll = true;
      if ((asks & SdlInput::kYield) != 0) return;
    }
    got = SDL_PollEvent(&event) != 0;
  }
}

}  // namespace pf
