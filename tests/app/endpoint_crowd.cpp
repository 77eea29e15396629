// A crowd at a running copy's endpoint, for the end-to-end scripts:
//
//   endpoint_crowd SOCKET N
//
// connects N clients that never say anything and one that sends a byte a
// second, prints "ready" and stays until it is killed.
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

int Connect(const char* path) {
  const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK, 0);
  if (fd < 0) return -1;
  sockaddr_un a{};
  a.sun_family = AF_UNIX;
  std::strncpy(a.sun_path, path, sizeof a.sun_path - 1);
  if (connect(fd, reinterpret_cast<const sockaddr*>(&a), sizeof a) != 0) {
    close(fd);
    return -1;
  }
  return fd;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: endpoint_crowd SOCKET N\n");
    return 2;
  }
  const int n = std::atoi(argv[2]);
  std::vector<int> silent;
  for (int i = 0; i < n; ++i) {
    const int fd = Connect(argv[1]);
    if (fd >= 0) silent.push_back(fd);
  }
  const int trickler = Connect(argv[1]);
  std::printf("ready %zu\n", silent.size() + (trickler >= 0 ? 1 : 0));
  std::fflush(stdout);
  for (;;) {
    if (trickler >= 0) send(trickler, "C", 1, MSG_NOSIGNAL | MSG_DONTWAIT);
    sleep(1);
  }
}
