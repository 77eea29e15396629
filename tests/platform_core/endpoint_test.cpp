// The endpoint between copies: the request decoder, the private directory,
// stale and live sockets, malformed traffic, and a real second process.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "platform/endpoint.h"
#include "platform/message.h"
#include "platform/shell.h"
#include "platform/window.h"
#include "tests/platform_core/core_fixture.h"

namespace core_test {
namespace {

using namespace pf;

// Copies the request's bytes exactly as they sit in memory, so the decoder always sees
// sizeof(EndpointRequest) bytes; malformed inputs are made by editing a request before this copy
// or by trimming or extending the result.
std::vector<std::uint8_t> Bytes(const EndpointRequest& r) {
  std::vector<std::uint8_t> out(sizeof r);
  std::memcpy(out.data(), &r, sizeof r);
  return out;
}

// Starts from a default request and fills each name from the start of its array, recording its
// length; the slots past each length keep their default contents, which is what the "junk after"
// decoder cases disturb.
EndpointRequest FindRequest(std::u16string_view cls, std::u16string_view title) {
  EndpointRequest r;
  r.op = static_cast<std::uint16_t>(EndpointOp::FindWindow);
  std::copy(cls.begin(), cls.end(), r.className);
  r.classLength = static_cast<std::uint16_t>(cls.size());
  std::copy(title.begin(), title.end(), r.title);
  r.titleLength = static_cast<std::uint16_t>(title.size());
  return r;
}

// The window travels as a 64-bit integer; the malformed-traffic test passes a local handle's
// integer value here.
EndpointRequest SendRequest(std::uint64_t window, std::uint32_t message, std::uint64_t wParam, std::int64_t lParam) {
  EndpointRequest r;
  r.op = static_cast<std::uint16_t>(EndpointOp::SendMessage);
  r.window = window;
  r.message = message;
  r.wParam = wParam;
  r.lParam = lParam;
  return r;
}

// Each case starts from a valid find request for the main class and title and applies one change.
// Afterwards, input one byte short, one byte long or empty is refused, so only exactly
// sizeof(EndpointRequest) bytes can decode.
TEST(EndpointDecoder, AcceptsOnlyWellFormedAllowedRequests) {
  struct Case {
    const char* what;
    std::function<void(EndpointRequest&)> change;
    bool ok;
  };
  // Header fields must match and op must be known (0 and 6 are refused). Name lengths are bounded,
  // so 65 fails, and slots past a length must stay untouched. Fields that belong to other ops must
  // stay zero. A send needs a nonzero window and an allowed message whose parameters are plain
  // words: a command with a nonzero lParam fails, and so does set text, whose lParam would be a
  // pointer.
  const Case cases[] = {
      {"find", [](EndpointRequest&) {}, true},
      {"magic", [](EndpointRequest& r) { r.magic ^= 1; }, false},
      {"version", [](EndpointRequest& r) { r.version = 2; }, false},
      {"length", [](EndpointRequest& r) { r.length = 12; }, false},
      {"op 0", [](EndpointRequest& r) { r.op = 0; }, false},
      {"op 6", [](EndpointRequest& r) { r.op = 6; }, false},
      {"class too long", [](EndpointRequest& r) { r.classLength = 65; }, false},
      {"title too long", [](EndpointRequest& r) { r.titleLength = 0xFFFF; }, false},
      {"junk after the class", [](EndpointRequest& r) { r.className[20] = u'x'; }, false},
      {"junk after the title", [](EndpointRequest& r) { r.title[63] = u'x'; }, false},
      {"reserved", [](EndpointRequest& r) { r.reserved = 1; }, false},
      {"find with a window", [](EndpointRequest& r) { r.window = 5; }, false},
      {"find with a message", [](EndpointRequest& r) { r.message = kMsgClose; }, false},
      {"empty class", [](EndpointRequest& r) { r = FindRequest(u"", u"Corvella"); }, false},
      {"close request", [](EndpointRequest& r) { r = SendRequest(9, kMsgCloseRequest, 0, 0); }, true},
      {"command 108", [](EndpointRequest& r) { r = SendRequest(9, kMsgCommand, 108, 0); }, true},
      {"command with a control", [](EndpointRequest& r) { r = SendRequest(9, kMsgCommand, 108, 0x1234); }, false},
      {"set text (a pointer)", [](EndpointRequest& r) { r = SendRequest(9, kMsgSetText, 0, 0x1000); }, false},
      {"paint", [](EndpointRequest& r) { r = SendRequest(9, kMsgPaint, 0, 0); }, false},
      {"send to no window", [](EndpointRequest& r) { r = SendRequest(0, kMsgClose, 0, 0); }, false},
      {"foreground with names",
       [](EndpointRequest& r) {
         // The find request's names stay in place, so a Foreground op that carries a class and
         // title is refused.
         r.op = static_cast<std::uint16_t>(EndpointOp::Foreground);
       },
       false},
      {"foreground",
       [](EndpointRequest& r) {
         // Resetting first clears the names from the starting find request, leaving a bare
         // Foreground op that decodes.
         r = EndpointRequest{};
         r.op = static_cast<std::uint16_t>(EndpointOp::Foreground);
       },
       true},
      {"parent of nothing",
       [](EndpointRequest& r) {
         // A default request has window 0, so a Parent op here asks about no window and is
         // refused.
         r = EndpointRequest{};
         r.op = static_cast<std::uint16_t>(EndpointOp::Parent);
       },
       false},
  };
  // Each case rebuilds its request, so one case's change never reaches the next.
  for (const Case& c : cases) {
    EndpointRequest r = FindRequest(u"Corvella", u"Corvella");
    c.change(r);
    EndpointRequest out;
    EXPECT_EQ(DecodeEndpointRequest(Bytes(r), &out), c.ok) << c.what;
  }
  const auto good = Bytes(FindRequest(u"Corvella", u"Corvella"));
  EndpointRequest out;
  // One byte short of the structure's size.
  EXPECT_FALSE(DecodeEndpointRequest(std::span(good).first(good.size() - 1), &out)) << "short";
  std::vector<std::uint8_t> longer = good;
  longer.push_back(0);
  // A single extra trailing zero byte still fails: the size must match exactly, not just be at
  // least the structure.
  EXPECT_FALSE(DecodeEndpointRequest(longer, &out)) << "long";
  EXPECT_FALSE(DecodeEndpointRequest({}, &out));
}

// A private XDG_RUNTIME_DIR for one test, restored afterwards.
class Runtime {
 public:
  // mkdtemp rewrites the Xs in the buffer and returns it, so the name is copied into dir_ before
  // the buffer goes out of scope; on failure dir_ stays empty.
  Runtime() {
    char pattern[] = "/tmp/corvella-core-test-XXXXXX";
    const char* made = mkdtemp(pattern);
    dir_ = made != nullptr ? made : "";
    // Whether the variable existed is kept apart from its value, because restoring a variable that
    // was unset must unset it, not set it to an empty string.
    const char* old = std::getenv("XDG_RUNTIME_DIR");
    hadOld_ = old != nullptr;
    if (hadOld_) old_ = old;
    setenv("XDG_RUNTIME_DIR", dir_.c_str(), 1);
  }
  // The environment is put back before the tree is deleted; an empty dir_ skips deletion.
  ~Runtime() {
    if (hadOld_) {
      setenv("XDG_RUNTIME_DIR", old_.c_str(), 1);
    } else {
      unsetenv("XDG_RUNTIME_DIR");
    }
    const std::string command = "rm -rf '" + dir_ + "'";
    if (!dir_.empty()) (void)std::system(command.c_str());
  }
  const std::string& Dir() const { return dir_; }
  // The socket path the tests expect the endpoint to pick under the private runtime directory.
  std::string Socket() const { return dir_ + "/corvella/instance.sock"; }

 private:
  std::string dir_;
  std::string old_;
  bool hadOld_ = false;
};

// Runs the helper program as a child and reads its standard output line by line; the destructor
// kills and reaps a child that is still running, so a failed ASSERT leaves no process behind.
struct Peer {
  pid_t pid = -1;
  int out = -1;
  std::string pending;

  ~Peer() {
    if (pid > 0) {
      kill(pid, SIGKILL);
      waitpid(pid, nullptr, 0);
    }
    if (out >= 0) close(out);
  }

  bool Start(const char* mode) {
    int fds[2];
    if (pipe(fds) != 0) return false;
    pid = fork();
    // In the child, standard output becomes the pipe's write end, and both original ends are
    // closed before exec; _exit keeps a failed exec from running the test's own exit handlers in
    // the child.
    if (pid == 0) {
      dup2(fds[1], 1);
      close(fds[0]);
      close(fds[1]);
      execl(CORE_PEER_PROGRAM, CORE_PEER_PROGRAM, mode, static_cast<char*>(nullptr));
      _exit(127);
    }
    // With the write end closed here, reads return 0 once the child is gone, which lets WaitFor
    // stop at the end of the output.
    close(fds[1]);
    out = fds[0];
    return pid > 0;
  }

  // The next line that equals `want` (other lines are skipped); false after
  // 10 seconds or at the end of the output.
  bool WaitFor(const std::string& want) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (std::chrono::steady_clock::now() < deadline) {
      // Complete buffered lines are used before any new read, and a partial line waits in pending
      // for the rest. Skipped lines are dropped, so a later WaitFor cannot match output seen
      // earlier.
      const auto nl = pending.find('\n');
      if (nl != std::string::npos) {
        const std::string line = pending.substr(0, nl);
        pending.erase(0, nl + 1);
        if (line == want) return true;
        continue;
      }
      pollfd p{out, POLLIN, 0};
      // Polling in 200 ms slices rechecks the deadline even while the child is silent.
      if (poll(&p, 1, 200) <= 0) continue;
      char buffer[256];
      const ssize_t n = read(out, buffer, sizeof buffer);
      if (n <= 0) return false;
      pending.append(buffer, static_cast<std::size_t>(n));
    }
    return false;
  }

  // The exit code, or -1 when it does not end within 10 seconds.
  int Wait() {
    // 200 checks of 50 ms make up the 10 seconds, and WNOHANG keeps each check from blocking. A
    // child ended by a signal also gives -1, and clearing pid stops the destructor from killing it
    // again.
    for (int i = 0; i < 200; ++i) {
      int status = 0;
      const pid_t r = waitpid(pid, &status, WNOHANG);
      if (r == pid) {
        pid = -1;
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return -1;
  }

  // SIGKILL gives the child no chance to remove its socket; it is reaped at once so the pid is not
  // reused while still stored.
  void Kill() {
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
    pid = -1;
  }
};

// runtime_ is built with the fixture, before SetUp, so the private runtime directory is in the
// environment before the endpoint is switched on.
class Endpoints : public Core {
 protected:
  void SetUp() override {
    Core::SetUp();
    SetEndpointEnabled(true);
  }
  void TearDown() override {
    Core::TearDown();
    SetEndpointEnabled(false);
  }
  Runtime runtime_;
};

TEST_F(Endpoints, ASecondProcessFindsTalksToAndClosesTheRunningCopy) {
  Peer peer;
  ASSERT_TRUE(peer.Start("serve"));
  ASSERT_TRUE(peer.WaitFor("ready"));
  const HWin found = FindWindow(u"Corvella", u"Corvella");
  ASSERT_NE(found, nullptr);
  EXPECT_TRUE(IsWindow(found));
  EXPECT_EQ(FindWindow(u"Corvella", u"Corvella"), found) << "one proxy per remote window";
  EXPECT_EQ(FindWindow(u"Corvella", u"Other"), nullptr);
  EXPECT_EQ(GetForegroundWindow(), found) << "its main window is in front";
  EXPECT_EQ(GetParent(found), nullptr);

  // 55 is the peer's reply to this command, returned as the send's result through the proxy.
  EXPECT_EQ(SendMessage(found, kMsgCommand, 108, 0), 55);
  EXPECT_TRUE(peer.WaitFor("command 108"));
  EXPECT_EQ(SendMessage(found, kMsgSetText, 0, 0), 0) << "not an allowed message";
  EXPECT_FALSE(PostMessage(found, kMsgCloseRequest, 0, 0)) << "only sending crosses";
  EXPECT_TRUE(SetForegroundWindow(found));

  // After the close request the peer exits with 7. The failed lstat shows its socket was removed,
  // and the old proxy now gets 0.
  SendMessage(found, kMsgCloseRequest, 0, 0);
  EXPECT_TRUE(peer.WaitFor("close request"));
  EXPECT_EQ(peer.Wait(), 7);
  struct stat st{};
  EXPECT_NE(lstat(runtime_.Socket().c_str(), &st), 0) << "the socket went with its process";
  EXPECT_EQ(FindWindow(u"Corvella", u"Corvella"), nullptr);
  EXPECT_EQ(SendMessage(found, kMsgCommand, 108, 0), 0) << "nobody answers now";
}

// In "dialog" mode the peer's front window is an owned window, reported across with the main
// window as its parent; bringing the main window forward makes the peer print "activated".
TEST_F(Endpoints, TheRunningCopysForegroundAndItsAncestor) {
  Peer peer;
  ASSERT_TRUE(peer.Start("dialog"));
  ASSERT_TRUE(peer.WaitFor("ready"));
  const HWin main = FindWindow(u"Corvella", u"Corvella");
  ASSERT_NE(main, nullptr);
  const HWin front = GetForegroundWindow();
  ASSERT_NE(front, nullptr);
  EXPECT_NE(front, main);
  EXPECT_EQ(GetParent(front), main) << "the owned window's parent is its owner";
  EXPECT_EQ(GetParent(main), nullptr);
  EXPECT_TRUE(SetForegroundWindow(main));
  EXPECT_TRUE(peer.WaitFor("activated"));
  EXPECT_EQ(GetForegroundWindow(), main);
  SendMessage(main, kMsgCloseRequest, 0, 0);
  EXPECT_TRUE(peer.WaitFor("close request"));
  EXPECT_EQ(peer.Wait(), 7);
}

// The inner scope ends with the peer killed. Its socket file is left behind, but a connection is
// refused, so find returns nothing, and this process's next top-level window takes over the path.
// The directory it makes has mode 0700.
TEST_F(Endpoints, AStaleSocketIsReplacedAndALiveOneLeftAlone) {
  {
    Peer peer;
    ASSERT_TRUE(peer.Start("serve"));
    ASSERT_TRUE(peer.WaitFor("ready"));
    // This copy makes a window too: the live socket stays the peer's.
    const HWin mine = MakeTop();
    ASSERT_NE(mine, nullptr);
    EXPECT_FALSE(EndpointListening());
    EXPECT_NE(FindWindow(u"Corvella", u"Corvella"), nullptr);
    DestroyWindow(mine);
    peer.Kill();  // dies without removing its socket
  }
  struct stat st{};
  ASSERT_EQ(lstat(runtime_.Socket().c_str(), &st), 0);
  EXPECT_EQ(FindWindow(u"Corvella", u"Corvella"), nullptr) << "connection refused: nobody runs";
  const HWin mine = MakeTop();
  ASSERT_NE(mine, nullptr);
  EXPECT_TRUE(EndpointListening()) << "the dead copy's socket was replaced";
  struct stat dir{};
  ASSERT_EQ(stat((runtime_.Dir() + "/corvella").c_str(), &dir), 0);
  EXPECT_EQ(dir.st_mode & 0777, 0700u);
}

// A blocking connect; the 2-second receive timeout keeps Exchange's read loop from waiting forever
// if the connection is never closed.
int ConnectRaw(const std::string& path) {
  const int fd = socket(AF_UNIX, SOCK_STREAM, 0);
  sockaddr_un a{};
  a.sun_family = AF_UNIX;
  std::strncpy(a.sun_path, path.c_str(), sizeof a.sun_path - 1);
  if (connect(fd, reinterpret_cast<const sockaddr*>(&a), sizeof a) != 0) {
    close(fd);
    return -1;
  }
  timeval tv{2, 0};
  setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);
  return fd;
}

// Sends bytes, lets the endpoint serve, and returns what came back.
std::vector<std::uint8_t> Exchange(const std::string& path, const std::vector<std::uint8_t>& bytes) {
  // Shutting the write half marks the end of the request. The endpoint is served on this thread,
  // so ServeEndpoint has to run between the send and the reads, and it is expected to report 1.
  // The reply is read until close or timeout, up to 1024 bytes.
  const int fd = ConnectRaw(path);
  EXPECT_GE(fd, 0);
  if (fd < 0) return {};
  if (!bytes.empty()) {
    EXPECT_EQ(send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL), static_cast<ssize_t>(bytes.size()));
  }
  shutdown(fd, SHUT_WR);
  EXPECT_EQ(ServeEndpoint(), 1);
  std::vector<std::uint8_t> reply(1024);
  ssize_t got = 0;
  for (;;) {
    const ssize_t n = recv(fd, reply.data() + got, reply.size() - static_cast<std::size_t>(got), 0);
    if (n <= 0) break;
    got += n;
  }
  close(fd);
  reply.resize(static_cast<std::size_t>(got));
  return reply;
}

TEST_F(Endpoints, MalformedTrafficIsDroppedAndServiceGoesOn) {
  // The procedure is a lambda with no captures, so it can only count through static state; the
  // count is reset because a static outlives one run.
  static int closeRequests = 0;
  closeRequests = 0;
  WindowClass wc;
  wc.name = u"Corvella";
  wc.procedure = [](HWin h, std::uint32_t m, WParam wp, LParam lp) -> LResult {
    if (m == kMsgCloseRequest) ++closeRequests;
    return DefaultWindowProc(h, m, wp, lp);
  };
  ASSERT_TRUE(RegisterWindowClass(wc));
  const HWin main = CreateWindow(0, u"Corvella", u"Corvella", kStyleVisible, kUseDefault, kUseDefault, kUseDefault,
                                 kUseDefault, nullptr, 0, nullptr, nullptr);
  ASSERT_TRUE(EndpointListening());
  const std::string path = runtime_.Socket();

  // Each malformed input gets a closed connection with no reply, and none of them delivers a close
  // request.
  EXPECT_TRUE(Exchange(path, {}).empty()) << "nothing sent";
  EXPECT_TRUE(Exchange(path, {1, 2, 3, 4, 5}).empty()) << "too short";
  std::vector<std::uint8_t> noise(sizeof(EndpointRequest));
  for (std::size_t i = 0; i < noise.size(); ++i) noise[i] = static_cast<std::uint8_t>(i * 37 + 11);
  EXPECT_TRUE(Exchange(path, noise).empty()) << "right size, wrong content";
  EXPECT_TRUE(Exchange(path, Bytes(SendRequest(reinterpret_cast<std::uintptr_t>(main), kMsgSetText, 0, 0x1000)))
                  .empty())
      << "a message that would carry a pointer";
  EXPECT_EQ(closeRequests, 0);

  const auto reply = Exchange(path, Bytes(FindRequest(u"Corvella", u"Corvella")));
  ASSERT_EQ(reply.size(), sizeof(EndpointReply));
  EndpointReply r;
  std::memcpy(&r, reply.data(), sizeof r);
  EXPECT_EQ(r.status, 0u);
  // The find reply carries the local handle's integer value, which the next request sends back as
  // its window.
  EXPECT_EQ(r.window, reinterpret_cast<std::uintptr_t>(main));
  const auto sent = Exchange(path, Bytes(SendRequest(r.window, kMsgCloseRequest, 0, 0)));
  EXPECT_EQ(sent.size(), sizeof(EndpointReply));
  EXPECT_EQ(closeRequests, 1);
  // An offset handle that matches no window gets status 1, and the real window is untouched.
  const auto unknown = Exchange(path, Bytes(SendRequest(r.window + 1000, kMsgCloseRequest, 0, 0)));
  ASSERT_EQ(unknown.size(), sizeof(EndpointReply));
  std::memcpy(&r, unknown.data(), sizeof r);
  EXPECT_EQ(r.status, 1u) << "no such window";
  EXPECT_TRUE(IsWindow(main));
}

TEST_F(Endpoints, AnUnsafeDirectoryIsRefused) {
  const std::string dir = runtime_.Dir() + "/corvella";
  ASSERT_EQ(mkdir(dir.c_str(), 0755), 0);
  // The explicit chmod sets 0755 whatever the umask is. A directory open to others makes
  // EndpointPath empty and StartEndpoint fail, and so does a symbolic link; once the link is gone,
  // the path is given again.
  ASSERT_EQ(chmod(dir.c_str(), 0755), 0);
  EXPECT_EQ(EndpointPath(), "");
  EXPECT_FALSE(StartEndpoint());
  ASSERT_EQ(rmdir(dir.c_str()), 0);
  ASSERT_EQ(symlink("/tmp", dir.c_str()), 0);
  EXPECT_EQ(EndpointPath(), "") << "a symbolic link is not our directory";
  ASSERT_EQ(unlink(dir.c_str()), 0);
  EXPECT_EQ(EndpointPath(), runtime_.Socket());
}

TEST_F(Endpoints, FallsBackToAPrivateTmpDirectory) {
  unsetenv("XDG_RUNTIME_DIR");
  const std::string path = EndpointPath();
  EXPECT_EQ(path, "/tmp/corvella-" + std::to_string(getuid()) + "/instance.sock");
  // The private directory is put back for the rest of the fixture's lifetime.
  setenv("XDG_RUNTIME_DIR", runtime_.Dir().c_str(), 1);
}

// Opens a connection without waiting for room: -1 when the copy's queue is
// full.
int ConnectQuietly(const std::string& path) {
  // The descriptor is nonblocking, so connect fails instead of waiting when the backlog is full;
  // connections that fail are just not kept.
  const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK, 0);
  sockaddr_un a{};
  a.sun_family = AF_UNIX;
  std::strncpy(a.sun_path, path.c_str(), sizeof a.sun_path - 1);
  if (connect(fd, reinterpret_cast<const sockaddr*>(&a), sizeof a) != 0) {
    close(fd);
    return -1;
  }
  return fd;
}

// Clients that connect and say nothing, more of them than are read at once,
// and one that sends a byte now and then: the running copy still answers
// another copy at once, and its close request closes it.
TEST_F(Endpoints, SilentTricklingAndCrowdingClientsShutNobodyOut) {
  // Sixteen silent clients connect first. A thread then sends one byte every 100 ms on one
  // connection and never completes a request, and every round adds 40 more silent clients. Find
  // and command must still succeed, with no "did not answer" report.
  Peer peer;
  ASSERT_TRUE(peer.Start("serve"));
  ASSERT_TRUE(peer.WaitFor("ready"));
  const std::string path = runtime_.Socket();
  std::vector<int> crowd;
  const auto join = [&](int n) {
    for (int i = 0; i < n; ++i) {
      const int fd = ConnectQuietly(path);
      if (fd >= 0) crowd.push_back(fd);
    }
  };
  join(16);
  std::atomic<bool> stop{false};
  std::thread trickler([&] {
    const int fd = ConnectQuietly(path);
    while (!stop) {
      // MSG_DONTWAIT keeps a full buffer from blocking the thread so that it still sees stop;
      // MSG_NOSIGNAL avoids SIGPIPE once the peer is gone.
      if (fd >= 0) send(fd, "C", 1, MSG_NOSIGNAL | MSG_DONTWAIT);
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    if (fd >= 0) close(fd);
  });
  HWin found = nullptr;
  for (int round = 0; round < 3; ++round) {
    found = FindWindow(u"Corvella", u"Corvella");
    ASSERT_NE(found, nullptr) << "round " << round;
    EXPECT_FALSE(RemoteCopyDidNotAnswer());
    EXPECT_EQ(SendMessage(found, kMsgCommand, 108, 0), 55) << "round " << round;
    join(40);  // more than are read at once
  }
  SendMessage(found, kMsgCloseRequest, 0, 0);
  EXPECT_TRUE(peer.WaitFor("close request"));
  EXPECT_EQ(peer.Wait(), 7);
  // The trickler runs until the peer has exited, and the crowd's descriptors are closed last.
  stop = true;
  trickler.join();
  for (int fd : crowd) close(fd);
}

// A copy that listens but does not answer is a busy copy, never no copy.
TEST_F(Endpoints, ACopyThatDoesNotAnswerIsNotTakenForNone) {
  ASSERT_EQ(EndpointPath(), runtime_.Socket());
  // A listener that is bound but never accepts: connections land in its backlog and get no reply.
  // That counts as a copy that did not answer. Once it is closed, the leftover file refuses
  // connections, and after unlink there is no socket; neither of these is reported as a busy copy.
  const int listener = socket(AF_UNIX, SOCK_STREAM, 0);
  sockaddr_un a{};
  a.sun_family = AF_UNIX;
  std::strncpy(a.sun_path, runtime_.Socket().c_str(), sizeof a.sun_path - 1);
  ASSERT_EQ(bind(listener, reinterpret_cast<const sockaddr*>(&a), sizeof a), 0);
  ASSERT_EQ(listen(listener, 4), 0);  // and never accepts
  EXPECT_EQ(FindWindow(u"Corvella", u"Corvella"), nullptr);
  EXPECT_TRUE(RemoteCopyDidNotAnswer());
  close(listener);
  EXPECT_EQ(FindWindow(u"Corvella", u"Corvella"), nullptr);
  EXPECT_FALSE(RemoteCopyDidNotAnswer()) << "a refused connection: nobody runs";
  unlink(runtime_.Socket().c_str());
  EXPECT_EQ(FindWindow(u"Corvella", u"Corvella"), nullptr);
  EXPECT_FALSE(RemoteCopyDidNotAnswer()) << "no socket: nobody runs";
}

// Something that is not a socket in the socket's place is left alone, and the
// copy says that it can't listen.
TEST_F(Endpoints, AFileInTheSocketsPlaceIsSaid) {
  ASSERT_EQ(EndpointPath(), runtime_.Socket());
  {
    // A regular file takes the socket's place before any window exists.
    std::FILE* f = std::fopen(runtime_.Socket().c_str(), "w");
    ASSERT_NE(f, nullptr);
    std::fputs("squatter", f);
    std::fclose(f);
  }
  ::testing::internal::CaptureStderr();
  const HWin mine = MakeTop();
  const std::string err = ::testing::internal::GetCapturedStderr();
  ASSERT_NE(mine, nullptr);
  EXPECT_FALSE(EndpointListening());
  EXPECT_NE(err.find("can't listen at " + runtime_.Socket()), std::string::npos) << err;
  EXPECT_NE(err.find("not a socket"), std::string::npos) << err;
  struct stat st{};
  ASSERT_EQ(lstat(runtime_.Socket().c_str(), &st), 0);
  EXPECT_TRUE(S_ISREG(st.st_mode));
  DestroyWindow(mine);
}

// A client's request that trickles in is dropped at its deadline; the
// timer behind the endpoint's descriptor wakes the loop for it.
TEST_F(Endpoints, AClientThatTricklesIsDroppedAtItsDeadline) {
  // One byte puts the connection in progress, so ServeEndpoint returns 0. The endpoint's
  // descriptor becomes readable when this client's deadline passes, and serving repeats until the
  // connection is finished. The client then sees an orderly close (recv gives 0) and no reply.
  const HWin mine = MakeTop();
  ASSERT_NE(mine, nullptr);
  ASSERT_TRUE(EndpointListening());
  const int fd = ConnectQuietly(runtime_.Socket());
  ASSERT_GE(fd, 0);
  ASSERT_EQ(send(fd, "C", 1, MSG_NOSIGNAL), 1);
  EXPECT_EQ(ServeEndpoint(), 0);  // taken in, not finished
  pollfd p{EndpointFd(), POLLIN, 0};
  ASSERT_EQ(poll(&p, 1, 5000), 1) << "the deadline wakes the loop";
  while (ServeEndpoint() == 0) {
    ASSERT_EQ(poll(&p, 1, 5000), 1);
  }
  char c = 0;
  pollfd q{fd, POLLIN, 0};
  ASSERT_EQ(poll(&q, 1, 5000), 1);
  EXPECT_EQ(recv(fd, &c, 1, 0), 0) << "closed without an answer";
  close(fd);
  DestroyWindow(mine);
}

}  // namespace
}  // namespace core_test
