// The per-user endpoint between copies of the program (see endpoint.h).
#include "platform/endpoint.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/epoll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/timerfd.h>
#include <sys/un.h>
#include <time.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <set>
#include <thread>
#include <chrono>

#include "platform/constants.h"
#include "platform/message.h"
#include "platform/window.h"
#include "platform/window_internal.h"

namespace pf {
namespace {

using namespace core;

// A client has this long from its connection to send its whole request.
constexpr std::int64_t kRequestDeadlineMs = 500;
// Connections served at once; a new one beyond them closes the oldest.
constexpr std::size_t kMaxConnections = 32;

// A client's connection while its request comes in.
struct Connection {
  int fd = -1;
  std::int64_t deadline = 0;  // monotonic milliseconds
  std::size_t got = 0;
  std::array<std::uint8_t, sizeof(EndpointRequest)> bytes{};
};

struct Endpoint {
  bool enabled = false;
  int fd = -1;      // the listening socket
  int poller = -1;  // epoll over the listening socket, the connections and the timer
  int timer = -1;   // timerfd set to the earliest deadline of a connection
  std::string path;  // the socket this process made
  dev_t dev = 0;
  ino_t ino = 0;
  std::vector<Connection> connections;  // oldest first
};

// How the last request to a running copy ended.
enum class CallOutcome { Answered, NoCopy, NoAnswer };
CallOutcome lastOutcome = CallOutcome::NoCopy;

std::int64_t MonotonicMs() {
  timespec t{};
  clock_gettime(CLOCK_MONOTONIC, &t);
  return static_cast<std::int64_t>(t.tv_sec) * 1000 + t.tv_nsec / 1000000;
}

// Each problem of the endpoint is said once per run.
void SayOnce(const std::string& message) {
  static std::set<std::string> said;
  if (said.insert(message).second) std::fprintf(stderr, "corvella: %s\n", message.c_str());
}

Endpoint& Ep() {
  static Endpoint endpoint;
  return endpoint;
}

// Makes (or checks) a directory only this user can enter.
bool PrivateDirectory(const std::string& dir) {
  if (mkdir(dir.c_str(), 0700) != 0 && errno != EEXIST) return false;
  struct stat st{};
  if (lstat(dir.c_str(), &st) != 0) return false;
  if (!S_ISDIR(st.st_mode) || st.st_uid != getuid() || (st.st_mode & 077) != 0) return false;
  return true;
}

bool FillAddress(const std::string& path, sockaddr_un* address) {
  std::memset(address, 0, sizeof *address);
  address->sun_family = AF_UNIX;
  if (path.empty() || path.size() >= sizeof address->sun_path) return false;
  std::memcpy(address->sun_path, path.c_str(), path.size() + 1);
  return true;
}

bool PeerIsUs(int fd) {
  ucred cred{};
  socklen_t length = sizeof cred;
  if (getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &cred, &length) != 0 || length != sizeof cred) return false;
  return cred.uid == getuid();
}

// Waits until `fd` is ready for `events` or the deadline passes.
bool WaitFor(int fd, short events, std::int64_t deadline) {
  for (;;) {
    const std::int64_t left = deadline - MonotonicMs();
    if (left <= 0) return false;
    pollfd p{fd, events, 0};
    const int n = poll(&p, 1, static_cast<int>(left));
    if (n > 0) return true;
    if (n < 0 && errno != EINTR) return false;
  }
}

// Sends all of `size` bytes before the deadline.
bool SendAll(int fd, const void* buffer, std::size_t size, std::int64_t deadline) {
  const auto* p = static_cast<const std::uint8_t*>(buffer);
  std::size_t sent = 0;
  while (sent < size) {
    const ssize_t n = send(fd, p + sent, size - sent, MSG_NOSIGNAL | MSG_DONTWAIT);
    if (n > 0) {
      sent += static_cast<std::size_t>(n);
    } else if (n < 0 && errno == EINTR) {
      continue;
    } else if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
      if (!WaitFor(fd, POLLOUT, deadline)) return false;
    } else {
      return false;
    }
  }
  return true;
}

// Receives exactly `size` bytes before the deadline. -1 when the other side
// closed first, 0 when time ran out or on an error, 1 when all came.
int ReceiveAll(int fd, void* buffer, std::size_t size, std::int64_t deadline) {
  auto* p = static_cast<std::uint8_t*>(buffer);
  std::size_t got = 0;
  while (got < size) {
    const ssize_t n = recv(fd, p + got, size - got, MSG_DONTWAIT);
    if (n > 0) {
      got += static_cast<std::size_t>(n);
    } else if (n == 0) {
      return -1;
    } else if (errno == EINTR) {
      continue;
    } else if (errno == EAGAIN || errno == EWOULDBLOCK) {
      if (!WaitFor(fd, POLLIN, deadline)) return 0;
    } else {
      return 0;
    }
  }
  return 1;
}

// Connects to the socket at `path`; -1 when nobody listens there.
int Connect(const std::string& path, int* error) {
  sockaddr_un address;
  if (!FillAddress(path, &address)) {
    *error = ENAMETOOLONG;
    return -1;
  }
  // Not blocking: a copy whose queue is full answers EAGAIN at once.
  const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
  if (fd < 0) {
    *error = errno;
    return -1;
  }
  if (connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
    *error = errno;
    close(fd);
    return -1;
  }
  *error = 0;
  return fd;
}

bool AllowedMessage(std::uint32_t message, std::uint64_t wParam, std::int64_t lParam) {
  (void)wParam;
  switch (message) {
    case kMsgNull:
    case kMsgClose:
    case kMsgCloseRequest:
      return true;
    case kMsgCommand:
      return lParam == 0;  // no control handle can cross
    default:
      return false;
  }
}

bool NameFits(std::u16string_view name) { return name.size() <= kEndpointNameMax; }

void PutName(std::u16string_view name, char16_t* out, std::uint16_t* length) {
  const std::size_t n = std::min(name.size(), kEndpointNameMax);
  std::copy_n(name.data(), n, out);
  *length = static_cast<std::uint16_t>(n);
}

// Asks the running copy. A copy that is there but busy (its queue full, or it
// closed the connection before answering) is asked again until the time is
// up; only a refused connection or no socket means that none runs.
std::optional<EndpointReply> Call(EndpointRequest request) {
  Endpoint& e = Ep();
  lastOutcome = CallOutcome::NoCopy;
  if (!e.enabled || e.fd >= 0) return std::nullopt;  // never ask ourselves
  const std::string path = EndpointPath();
  if (path.empty()) return std::nullopt;
  const std::int64_t deadline = MonotonicMs() + kEndpointTimeoutMs;
  for (;;) {
    int error = 0;
    const int fd = Connect(path, &error);
    if (fd < 0 && error != EAGAIN && error != EINPROGRESS) {
      lastOutcome = (error == ECONNREFUSED || error == ENOENT) ? CallOutcome::NoCopy : CallOutcome::NoAnswer;
      return std::nullopt;
    }
    lastOutcome = CallOutcome::NoAnswer;
    if (fd >= 0) {
      EndpointReply reply;
      int got = 0;
      if (WaitFor(fd, POLLOUT, deadline) && PeerIsUs(fd) && SendAll(fd, &request, sizeof request, deadline)) {
        got = ReceiveAll(fd, &reply, sizeof reply, deadline);
      }
      close(fd);
      if (got == 1) {
        if (reply.magic == kEndpointMagic && reply.version == kEndpointVersion && reply.length == sizeof reply &&
            reply.op == request.op) {
          lastOutcome = CallOutcome::Answered;
          return reply;
        }
        return std::nullopt;  // an answer, but not one of ours
      }
      if (got == 0) return std::nullopt;  // no answer in time
    }
    // Busy: try again shortly, while there is time.
    if (MonotonicMs() + 20 >= deadline) return std::nullopt;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
}

std::uint64_t RemoteIdOf(HWin proxy) {
  const WindowRecord* r = Find(proxy);
  return (r != nullptr && r->remote) ? r->remoteId : 0;
}

void Unwatch(int fd) {
  Endpoint& e = Ep();
  if (e.poller >= 0) epoll_ctl(e.poller, EPOLL_CTL_DEL, fd, nullptr);
}

void Watch(int fd) {
  epoll_event event{};
  event.events = EPOLLIN;
  event.data.fd = fd;
  epoll_ctl(Ep().poller, EPOLL_CTL_ADD, fd, &event);
}

// Sets the timer to the earliest deadline of a connection (or off).
void ArmTimer() {
  Endpoint& e = Ep();
  if (e.timer < 0) return;
  itimerspec when{};
  if (!e.connections.empty()) {
    std::int64_t earliest = e.connections.front().deadline;
    for (const Connection& c : e.connections) earliest = std::min(earliest, c.deadline);
    earliest = std::max<std::int64_t>(earliest, 1);
    when.it_value.tv_sec = earliest / 1000;
    when.it_value.tv_nsec = (earliest % 1000) * 1000000;
  }
  timerfd_settime(e.timer, TFD_TIMER_ABSTIME, &when, nullptr);
}

void CloseAll() {
  Endpoint& e = Ep();
  for (Connection& c : e.connections) close(c.fd);
  e.connections.clear();
  if (e.timer >= 0) close(e.timer);
  if (e.poller >= 0) close(e.poller);
  e.timer = -1;
  e.poller = -1;
}

}  // namespace

namespace core {

void OnTopLevelCreated() {
  if (Ep().enabled && Ep().fd < 0) StartEndpoint();
}

}  // namespace core

void SetEndpointEnabled(bool enabled) {
  Ep().enabled = enabled;
  if (!enabled) StopEndpoint();
}

bool EndpointEnabled() { return Ep().enabled; }

std::string EndpointPath() {
  std::string dir;
  const char* runtime = std::getenv("XDG_RUNTIME_DIR");
  if (runtime != nullptr && runtime[0] == '/') {
    dir = std::string(runtime) + "/corvella";
  } else {
    dir = "/tmp/corvella-" + std::to_string(getuid());
  }
  if (!PrivateDirectory(dir)) return {};
  std::string path = dir + "/instance.sock";
  if (path.size() >= sizeof(sockaddr_un{}.sun_path)) return {};
  return path;
}

bool StartEndpoint() {
  Endpoint& e = Ep();
  if (e.fd >= 0) return true;
  const std::string path = EndpointPath();
  sockaddr_un address;
  if (!FillAddress(path, &address)) return false;  // main says why, once
  const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
  if (fd < 0) {
    SayOnce("can't make the endpoint's socket (" + std::string(std::strerror(errno)) +
            "); another copy will not find this one");
    return false;
  }
  std::string why;
  for (int attempt = 0; attempt < 2; ++attempt) {
    if (bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0) {
      struct stat st{};
      const int poller = epoll_create1(EPOLL_CLOEXEC);
      const int timer = timerfd_create(CLOCK_MONOTONIC, TFD_NONBLOCK | TFD_CLOEXEC);
      if (listen(fd, SOMAXCONN) != 0 || lstat(path.c_str(), &st) != 0 || poller < 0 || timer < 0) {
        why = std::strerror(errno);
        if (poller >= 0) close(poller);
        if (timer >= 0) close(timer);
        unlink(path.c_str());
        break;
      }
      e.fd = fd;
      e.poller = poller;
      e.timer = timer;
      e.path = path;
      e.dev = st.st_dev;
      e.ino = st.st_ino;
      Watch(fd);
      Watch(timer);
      return true;
    }
    if (errno != EADDRINUSE) {
      why = std::strerror(errno);
      break;
    }
    // Something is there: a live copy (leave it) or a dead one's socket.
    int error = 0;
    const int probe = Connect(path, &error);
    if (probe >= 0 || error == EAGAIN || error == EINPROGRESS) {
      if (probe >= 0) close(probe);
      why = "another copy listens there";
      break;
    }
    struct stat st{};
    if (lstat(path.c_str(), &st) == 0 && !S_ISSOCK(st.st_mode)) {
      why = "something that is not a socket is in the way";
      break;
    }
    if ((error != ECONNREFUSED && error != ENOENT) || (lstat(path.c_str(), &st) == 0 && st.st_uid != getuid())) {
      why = std::strerror(error);
      break;
    }
    unlink(path.c_str());
  }
  close(fd);
  SayOnce("can't listen at " + path + " (" + why + "); another copy will not find this one");
  return false;
}

void StopEndpoint() {
  Endpoint& e = Ep();
  if (e.fd < 0) return;
  CloseAll();
  close(e.fd);
  e.fd = -1;
  struct stat st{};
  // Remove the socket only if it is still the one this process made.
  if (lstat(e.path.c_str(), &st) == 0 && st.st_dev == e.dev && st.st_ino == e.ino) unlink(e.path.c_str());
  e.path.clear();
}

bool EndpointListening() { return Ep().fd >= 0; }

int EndpointFd() { return Ep().fd >= 0 ? Ep().poller : -1; }

bool RemoteCopyDidNotAnswer() { return lastOutcome == CallOutcome::NoAnswer; }

// Never blocks: new clients are taken in, what they have sent so far is
// read, complete requests are answered, and a client whose time is up is
// dropped. A client that says nothing, or a byte now and then, costs the
// others nothing.
int ServeEndpoint() {
  Endpoint& e = Ep();
  if (e.fd < 0) return 0;
  int finished = 0;
  std::uint64_t ticks = 0;
  while (read(e.timer, &ticks, sizeof ticks) > 0) {
  }
  const std::int64_t now = MonotonicMs();
  for (int i = 0; i < 64; ++i) {
    const int fd = accept4(e.fd, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
    if (fd < 0) break;
    if (!PeerIsUs(fd)) {
      close(fd);
      ++finished;
      continue;
    }
    if (e.connections.size() >= kMaxConnections) {
      // The crowd can't shut anyone out: the oldest waiting client goes.
      Unwatch(e.connections.front().fd);
      close(e.connections.front().fd);
      e.connections.erase(e.connections.begin());
      ++finished;
    }
    Connection c;
    c.fd = fd;
    c.deadline = now + kRequestDeadlineMs;
    e.connections.push_back(c);
    Watch(fd);
  }

  // Complete requests are taken out of the list before they are handled: a
  // handler may run a modal loop that serves the endpoint again, or close it.
  std::vector<std::pair<int, std::array<std::uint8_t, sizeof(EndpointRequest)>>> ready;
  for (std::size_t i = 0; i < e.connections.size();) {
    Connection& c = e.connections[i];
    bool closed = false;
    while (c.got < c.bytes.size()) {
      const ssize_t n = recv(c.fd, c.bytes.data() + c.got, c.bytes.size() - c.got, MSG_DONTWAIT);
      if (n > 0) {
        c.got += static_cast<std::size_t>(n);
      } else if (n < 0 && errno == EINTR) {
        continue;
      } else {
        closed = n == 0 || (errno != EAGAIN && errno != EWOULDBLOCK);
        break;
      }
    }
    const bool complete = c.got == c.bytes.size();
    if (complete || closed || now >= c.deadline) {
      Unwatch(c.fd);
      if (complete) {
        ready.emplace_back(c.fd, c.bytes);
      } else {
        close(c.fd);
        ++finished;
      }
      e.connections.erase(e.connections.begin() + static_cast<std::ptrdiff_t>(i));
    } else {
      ++i;
    }
  }
  ArmTimer();

  for (const auto& [fd, bytes] : ready) {
    const std::vector<std::uint8_t> reply = ServeEndpointBytes(bytes);
    // A fresh connection always has room for the small reply.
    if (!reply.empty()) send(fd, reply.data(), reply.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
    close(fd);
    ++finished;
  }
  return finished;
}

HWin RemoteFindWindow(std::u16string_view className, std::u16string_view title) {
  if (!NameFits(className) || !NameFits(title)) return nullptr;
  EndpointRequest request;
  request.op = static_cast<std::uint16_t>(EndpointOp::FindWindow);
  PutName(className, request.className, &request.classLength);
  PutName(title, request.title, &request.titleLength);
  const auto reply = Call(request);
  if (!reply || reply->status != 0) return nullptr;
  return ProxyFor(reply->window);
}

HWin RemoteForegroundWindow() {
  EndpointRequest request;
  request.op = static_cast<std::uint16_t>(EndpointOp::Foreground);
  const auto reply = Call(request);
  if (!reply || reply->status != 0) return nullptr;
  return ProxyFor(reply->window);
}

HWin RemoteParent(HWin proxy) {
  const std::uint64_t id = RemoteIdOf(proxy);
  if (id == 0) return nullptr;
  EndpointRequest request;
  request.op = static_cast<std::uint16_t>(EndpointOp::Parent);
  request.window = id;
  const auto reply = Call(request);
  if (!reply || reply->status != 0) return nullptr;
  return ProxyFor(reply->window);
}

bool RemoteSetForeground(HWin proxy) {
  const std::uint64_t id = RemoteIdOf(proxy);
  if (id == 0) return false;
  EndpointRequest request;
  request.op = static_cast<std::uint16_t>(EndpointOp::SetForeground);
  request.window = id;
  const auto reply = Call(request);
  return reply && reply->status == 0;
}

bool RemoteSendMessage(HWin proxy, std::uint32_t message, WParam wParam, LParam lParam, LResult* result) {
  if (result != nullptr) *result = 0;
  const std::uint64_t id = RemoteIdOf(proxy);
  if (id == 0 || !AllowedMessage(message, wParam, lParam)) return false;
  EndpointRequest request;
  request.op = static_cast<std::uint16_t>(EndpointOp::SendMessage);
  request.window = id;
  request.message = message;
  request.wParam = wParam;
  request.lParam = lParam;
  const auto reply = Call(request);
  if (!reply || reply->status != 0) return false;
  if (result != nullptr) *result = static_cast<LResult>(reply->result);
  return true;
}

bool DecodeEndpointRequest(std::span<const std::uint8_t> bytes, EndpointRequest* request) {
  if (request == nullptr || bytes.size() != sizeof(EndpointRequest)) return false;
  EndpointRequest r;
  std::memcpy(&r, bytes.data(), sizeof r);
  if (r.magic != kEndpointMagic || r.version != kEndpointVersion || r.length != sizeof(EndpointRequest) ||
      r.reserved != 0 || r.classLength > kEndpointNameMax || r.titleLength > kEndpointNameMax) {
    return false;
  }
  for (std::size_t i = r.classLength; i < kEndpointNameMax; ++i) {
    if (r.className[i] != 0) return false;
  }
  for (std::size_t i = r.titleLength; i < kEndpointNameMax; ++i) {
    if (r.title[i] != 0) return false;
  }
  const bool noNames = r.classLength == 0 && r.titleLength == 0;
  const bool noMessage = r.message == 0 && r.wParam == 0 && r.lParam == 0;
  switch (static_cast<EndpointOp>(r.op)) {
    case EndpointOp::FindWindow:
      if (r.window != 0 || !noMessage || r.classLength == 0) return false;
      break;
    case EndpointOp::Foreground:
      if (r.window != 0 || !noMessage || !noNames) return false;
      break;
    case EndpointOp::Parent:
    case EndpointOp::SetForeground:
      if (r.window == 0 || !noMessage || !noNames) return false;
      break;
    case EndpointOp::SendMessage:
      if (r.window == 0 || !noNames || !AllowedMessage(r.message, r.wParam, r.lParam)) return false;
      break;
    default:
      return false;
  }
  *request = r;
  return true;
}

EndpointReply HandleEndpointRequest(const EndpointRequest& request) {
  EndpointReply reply;
  reply.op = request.op;
  reply.status = 1;
  const HWin target = HandleOf(request.window);
  switch (static_cast<EndpointOp>(request.op)) {
    case EndpointOp::FindWindow: {
      const HWin found = FindLocalWindow(std::u16string_view(request.className, request.classLength),
                                         std::u16string_view(request.title, request.titleLength));
      if (found != nullptr) {
        reply.status = 0;
        reply.window = IdOf(found);
      }
      break;
    }
    case EndpointOp::Foreground: {
      reply.status = 0;
      reply.window = DesktopForeground() ? IdOf(GetActiveWindow()) : 0;
      break;
    }
    case EndpointOp::Parent:
      if (FindLocal(target) != nullptr) {
        const HWin parent = GetParent(target);
        reply.status = 0;
        reply.window = FindLocal(parent) != nullptr ? IdOf(parent) : 0;
      }
      break;
    case EndpointOp::SetForeground:
      if (FindLocal(target) != nullptr && SetForegroundWindow(target)) reply.status = 0;
      break;
    case EndpointOp::SendMessage:
      if (FindLocal(target) != nullptr && AllowedMessage(request.message, request.wParam, request.lParam)) {
        reply.result = SendMessage(target, request.message, static_cast<WParam>(request.wParam),
                                   static_cast<LParam>(request.lParam));
        reply.status = 0;
      }
      break;
  }
  return reply;
}

std::vector<std::uint8_t> ServeEndpointBytes(std::span<const std::uint8_t> bytes) {
  EndpointRequest request;
  if (!DecodeEndpointRequest(bytes, &request)) return {};
  const EndpointReply reply = HandleEndpointRequest(request);
  std::vector<std::uint8_t> out(sizeof reply);
  std::memcpy(out.data(), &reply, sizeof reply);
  return out;
}

}  // namespace pf
