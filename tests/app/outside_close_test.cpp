// The close request (0x03FF) from another copy of the program, delivered
// through this copy's endpoint as `--close-running` delivers it, while a
// message box, a menu or a modal dialog runs its nested loop over the main
// window: the loop ends without a choice, the program writes its settings
// and ends with 0, and nothing still running in the loop's caller touches
// what the close released (the sanitizer build catches that). Without a
// nested loop it closes at once, as Exit does.
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "app/app_state.h"
#include "app/main_window.h"
#include "app/settings.h"
#include "platform/endpoint.h"
#include "platform/font.h"
#include "platform/window.h"
#include "tests/app/app_test_support.h"

namespace {

// Sends the close request (or another message that closes the program) to
// the running copy's main window over the socket, as another process does,
// and leaves the reply to be read later: the endpoint answers once the
// message loop serves it.
int SendCloseRequest(pf::HWin window, std::uint32_t message = pf::kMsgCloseRequest, pf::WParam wParam = 0) {
  const std::string path = pf::EndpointPath();
  const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return -1;
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  std::strncpy(address.sun_path, path.c_str(), sizeof address.sun_path - 1);
  timeval wait{3, 0};
  ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &wait, sizeof wait);
  pf::EndpointRequest request;
  request.op = static_cast<std::uint16_t>(pf::EndpointOp::SendMessage);
  request.window = reinterpret_cast<std::uintptr_t>(window);
  request.message = message;
  request.wParam = wParam;
  if (::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0 ||
      ::send(fd, &request, sizeof request, MSG_NOSIGNAL) != static_cast<ssize_t>(sizeof request)) {
    ::close(fd);
    return -1;
  }
  ::shutdown(fd, SHUT_WR);
  return fd;
}

// The reply's status (0 done), or -1 when none came.
int ReadReply(int fd) {
  pf::EndpointReply reply;
  std::size_t got = 0;
  while (got < sizeof reply) {
    const ssize_t n = ::recv(fd, reinterpret_cast<char*>(&reply) + got, sizeof reply - got, 0);
    if (n <= 0) break;
    got += static_cast<std::size_t>(n);
  }
  ::close(fd);
  return got == sizeof reply ? static_cast<int>(reply.status) : -1;
}

class OutsideCloseTest : public AppFixture {
 protected:
  void SetUp() override {
    AppFixture::SetUp();
    // The socket's path must fit its address: keep the test names short.
    ASSERT_FALSE(pf::EndpointPath().empty());
    ASSERT_EQ(WriteSettingString(u"FontName", pf::kTestFontFace.data()), 1);
    pf::SetMessageBoxAnswerer({});  // real boxes, with their nested loops
    pf::SetEndpointEnabled(true);
  }
  void TearDown() override {
    pf::SetEndpointEnabled(false);
    AppFixture::TearDown();
  }

  struct Outcome {
    int code = -1;
    int depthAtRequest = -1;   // nested loops running when the request went out
    bool openAtRequest = false;
    int replyStatus = -1;
    std::uint32_t flagsBefore = 0;
    int idleAfterRequest = 0;  // times the program was idle after it
  };

  // Runs the program. At each time it is idle the next of `steps` runs
  // (posting a command, typing, a key); then, once `depth` nested loops run,
  // the close request goes out. The settings file is removed just before, so
  // whatever is there afterwards was written by the close.
  Outcome RunAndCloseFromOutside(const std::vector<std::function<void()>>& steps, int depth,
                                 const std::function<bool()>& isOpen = {},
                                 std::uint32_t message = pf::kMsgCloseRequest, pf::WParam wParam = 0) {
    Outcome out;
    std::size_t next = 0;
    int waited = 0;
    bool sent = false;
    int fd = -1;
    pf::SetIdleHandler([&](const pf::IdleRequest&) {
      if (App.MainWindow == nullptr) return;
      if (next < steps.size()) {
        steps[next++]();
        return;
      }
      if (!sent) {
        if (pf::ModalLoopDepth() < depth && ++waited < 50) return;
        out.depthAtRequest = pf::ModalLoopDepth();
        out.openAtRequest = isOpen ? isOpen() : true;
        out.flagsBefore = App.Flags;
        std::filesystem::remove(registry_);
        fd = SendCloseRequest(App.MainWindow, message, wParam);
        sent = true;
        return;
      }
      // Still running long after the request: close it the platform's way so
      // that the test ends, and let the checks fail.
      if (++out.idleAfterRequest == 200) pf::InjectClose();
      if (out.idleAfterRequest > 400) pf::PostQuitMessage(3);
    });
    out.code = CorvellaMain(nullptr, nullptr, u"", pf::kShowNormal);
    pf::SetIdleHandler({});
    ClearShutDownForTests();
    if (fd >= 0) out.replyStatus = ReadReply(fd);
    EXPECT_TRUE(sent) << "the close request never went out";
    return out;
  }

  static void Post(int command) {
    pf::PostMessage(App.MainWindow, pf::kMsgCommand, static_cast<pf::WParam>(command), 0);
  }
  static bool DialogOpen() {
    const pf::HWin active = pf::GetActiveWindow();
    return active != nullptr && active != App.MainWindow && pf::IsWindow(active);
  }

  // The settings the close writes back are all there.
  void ExpectSettingsWritten(const Outcome& out) {
    ASSERT_TRUE(std::filesystem::exists(registry_)) << "the settings were not written";
    EXPECT_EQ(ReadSettingNumber(u"Lesson", -1), 1);
    EXPECT_EQ(static_cast<std::uint32_t>(ReadSettingNumber(u"Flags", 0)), out.flagsBefore);
    EXPECT_NE(ReadSettingNumber(u"LastPosition", -1), -1);
    EXPECT_NE(ReadSettingNumber(u"FontAsciiBase", -1), -1);
    char16_t* face = ReadSettingString(u"FontName");
    ASSERT_NE(face, nullptr);
    EXPECT_EQ(std::u16string(face), std::u16string(pf::kTestFontFace)) << "the font changed";
    ReleaseBlock(face);
  }

  std::vector<std::uint8_t> StoredBookmarks() {
    std::uint32_t length = 0;
    auto* bytes = static_cast<std::uint8_t*>(ReadSettingBlob(u"Bookmarks", nullptr, &length));
    std::vector<std::uint8_t> stored;
    if (bytes != nullptr) stored.assign(bytes, bytes + length);
    ReleaseBlock(bytes);
    return stored;
  }
};

TEST_F(OutsideCloseTest, NestedLoopsEndWithoutAChoice) {
  const auto menuKey = [] {
    pf::InjectKeyDown(pf::kVkF10);
    pf::InjectKeyUp(pf::kVkF10);
  };
  const auto type = [](std::u16string_view text) {
    return [text] {
      for (const char16_t c : text) pf::InjectChar(c);
    };
  };
  const auto key = [](std::uint32_t k) { return [k] { pf::InjectKeyDown(k); }; };
  // The Go button of the command bar.
  const auto tapGo = [] {
    pf::InjectStylusDown(18, 41);
    pf::InjectStylusUp(18, 41);
  };
  struct Case {
    const char* what;
    std::vector<std::function<void()>> steps;
    int depth;
    std::function<bool()> isOpen;
    bool searched;  // the search ran before the close came
  };
  const Case cases[] = {
      // Lesson 1 is bookmarked: Bookmark asks "Remove Bookmark?".
      {"message box", {[] { Post(kCmdBookmark); }}, 1, [] { return pf::GetOpenMessageBox() != nullptr; }, false},
      {"menu", {menuKey, key(pf::kVkDown)}, 1, {}, false},
      {"menu tapped open", {tapGo}, 1, {}, false},
      // The command chosen in the menu asks while the bar that ran the menu
      // is still on the stack.
      {"message box from the menu", {tapGo, type(u"b")}, 1, [] { return pf::GetOpenMessageBox() != nullptr; },
       false},
      {"about box", {[] { Post(kCmdAbout); }}, 1, DialogOpen, false},
      {"search dialog", {[] { Post(kCmdSearch); }, type(u"ab")}, 1, DialogOpen, false},
      // OK searches for a word that is nowhere: "Not Found!" over the dialog.
      {"message box over the search dialog",
       {[] { Post(kCmdSearch); }, type(u"qqqqqqqq"), key(pf::kVkReturn)},
       2,
       [] { return pf::GetOpenMessageBox() != nullptr; },
       true},
      {"index dialog", {[] { Post(kCmdIndex); }, key(pf::kVkNext)}, 1, DialogOpen, false},
      {"font dialog", {[] { Post(kCmdFont); }, key(pf::kVkDown)}, 1, DialogOpen, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::uint8_t bookmarked[] = {1, 0, 0, 0};
    ASSERT_EQ(WriteSettingBlob(u"Bookmarks", bookmarked, sizeof bookmarked), 1);
    ASSERT_EQ(WriteSettingBlob(u"SearchString", "", 0), 1);
    const Outcome out = RunAndCloseFromOutside(c.steps, c.depth, c.isOpen);
    EXPECT_EQ(out.depthAtRequest, c.depth) << "the request did not come inside the nested loop";
    EXPECT_TRUE(out.openAtRequest);
    EXPECT_EQ(out.code, 0);
    EXPECT_EQ(out.replyStatus, 0) << "the requesting copy got no answer";
    EXPECT_EQ(out.idleAfterRequest, 0) << "the program went on running after the request";
    EXPECT_EQ(pf::ModalLoopDepth(), 0);
    EXPECT_FALSE(pf::OutsideClosePending());
    ExpectSettingsWritten(out);
    EXPECT_EQ(StoredBookmarks(), (std::vector<std::uint8_t>(bookmarked, bookmarked + 4))) << "a bookmark changed";
    std::uint8_t searched[64] = {};
    ReadSettingByteString(u"SearchString", searched, sizeof searched);
    EXPECT_EQ(searched[0] != 0, c.searched) << "the search pattern";
  }
}

// The first start asks for a font before the message loop runs; a request
// then ends that dialog too, and the program ends with its settings written.
TEST_F(OutsideCloseTest, FirstRunFontDialog) {
  ASSERT_EQ(WriteSettingString(u"FontName", u""), 1);
  const Outcome out = RunAndCloseFromOutside({}, 1, DialogOpen);
  EXPECT_EQ(out.depthAtRequest, 1);
  EXPECT_TRUE(out.openAtRequest);
  EXPECT_EQ(out.code, 0);
  EXPECT_EQ(out.replyStatus, 0);
  EXPECT_EQ(out.idleAfterRequest, 0);
  EXPECT_EQ(pf::ModalLoopDepth(), 0);
  ASSERT_TRUE(std::filesystem::exists(registry_)) << "the settings were not written";
  EXPECT_EQ(ReadSettingNumber(u"Lesson", -1), 1);
  EXPECT_NE(ReadSettingNumber(u"Flags", -1), -1);
}

TEST_F(OutsideCloseTest, NoNestedLoopClosesAtOnce) {
  const Outcome out = RunAndCloseFromOutside({}, 0);
  EXPECT_EQ(out.depthAtRequest, 0);
  EXPECT_EQ(out.code, 0);
  EXPECT_EQ(out.replyStatus, 0);
  EXPECT_EQ(out.idleAfterRequest, 0);
  ExpectSettingsWritten(out);
}

}  // namespace

namespace {

// Memory runs out in the middle of a command: the box "There is not enough
// memory, aborting" is up while the command is half done, and the request
// comes then. The command stops, the program ends with 0, and nothing is
// touched after it was released.
TEST_F(OutsideCloseTest, OutOfMemoryBox) {
  struct Command {
    const char* what;
    int id;
  };
  const Command commands[] = {{"next article", kCmdNextArticle}, {"index", kCmdIndex}, {"bookmark", kCmdBookmark}};
  // The close request, and the other ways another copy can close this one.
  struct Close {
    const char* what;
    std::uint32_t message;
    pf::WParam wParam;
  };
  const Close closes[] = {{"close request", pf::kMsgCloseRequest, 0},
                          {"close", pf::kMsgClose, 0},
                          {"Exit", pf::kMsgCommand, static_cast<pf::WParam>(kCmdExit)}};
  for (const Close& close : closes) {
    for (const Command& command : commands) {
      int boxes = 0;
      for (unsigned long n = 1; n <= 8; ++n) {
        SCOPED_TRACE(std::string(close.what) + ", " + command.what + ", allocation " + std::to_string(n));
        const Outcome out = RunAndCloseFromOutside(
            {[&] {
              SetAllocFailureAt(n);
              Post(command.id);
            }},
            1, [] { return pf::GetOpenMessageBox() != nullptr; }, close.message, close.wParam);
        SetAllocFailureAt(0);
        // Past the command's last allocation nothing fails: the index dialog
        // stays open, or no loop runs at all.
        if (out.openAtRequest) ++boxes;
        EXPECT_EQ(out.code, 0);
        EXPECT_EQ(out.replyStatus, 0);
        EXPECT_EQ(out.idleAfterRequest, 0);
        EXPECT_EQ(pf::ModalLoopDepth(), 0);
      }
      EXPECT_GT(boxes, 0) << command.what << ": memory never ran out";
    }
  }
}

}  // namespace
