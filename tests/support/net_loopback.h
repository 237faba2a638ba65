// Helpers of the network tests: little-endian int payloads and a TCP port that
// is free on several loopback addresses at once.
#pragma once

#include <arpa/inet.h>
#include <netinet/in.h>
#include <stdint.h>
#include <string.h>
#include <sys/socket.h>
#include <unistd.h>

#include <initializer_list>
#include <vector>

namespace nettest {

// The ints as a payload: pack('<i', ...).
inline std::vector<uint8_t> Ints(std::initializer_list<int32_t> v) {
  std::vector<uint8_t> out;
  for (int32_t x : v) {
    uint8_t b[4];
    memcpy(b, &x, 4);
    out.insert(out.end(), b, b + 4);
  }
  return out;
}

// A port the kernel picks that can be bound on 127.0.0.1 up to 127.0.0.count
// (players of one test each listen on their own address); 0 when none.
inline int FreePortOnLoopbacks(int count) {
  for (int attempt = 0; attempt < 20; ++attempt) {
    std::vector<int> fds;
    int port = 0;
    bool ok = true;
    for (int i = 0; i < count && ok; ++i) {
      fds.push_back(socket(AF_INET, SOCK_STREAM, 0));
      sockaddr_in a{};
      a.sin_family = AF_INET;
      a.sin_port = htons(static_cast<uint16_t>(port));
      a.sin_addr.s_addr = htonl(0x7f000001u + i);
      ok = bind(fds.back(), reinterpret_cast<sockaddr*>(&a), sizeof a) == 0;
      if (ok && i == 0) {
        socklen_t n = sizeof a;
        getsockname(fds[0], reinterpret_cast<sockaddr*>(&a), &n);
        port = ntohs(a.sin_port);
      }
    }
    for (int fd : fds) close(fd);
    if (ok) return port;
  }
  return 0;
}

}  // namespace nettest
