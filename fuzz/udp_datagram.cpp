// Fuzzes the server listener's datagram handling. The input is a sequence of
// records: a 4-byte sender address, a length byte and that many datagram bytes
// (as far as the input goes). An odd first byte gives the listener a 127-character
// own name. After each datagram the list stays within its 256 entries and
// every entry keeps its terminating zero.
#include <stdint.h>
#include <string.h>

#include <memory>

#include "net/udp.h"

namespace {

void UdpFuzzCheck(UDP* u) {
  const int n = u->nbList();
  if (n < 0 || n > UDP_SERVERS) __builtin_trap();
  for (int i = 0; i < n; ++i) {
    if (memchr(u->List()[i], 0, UDP_ENTRY) == nullptr) __builtin_trap();
    if (memchr(u->ListNames()[i], 0, UDP_ENTRY) == nullptr) __builtin_trap();
  }
  if (memchr(u->lastServer, 0, sizeof u->lastServer) == nullptr) __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  auto u = std::make_unique<UDP>();
  if (data[0] & 1) {
    memset(u->ownName, 'N', sizeof u->ownName - 1);
    u->ownName[sizeof u->ownName - 1] = 0;
  }
  size_t at = 1;
  while (at + 5 <= size) {
    sockaddr_in from;
    memset(&from, 0, sizeof from);
    from.sin_family = AF_INET;
    memcpy(&from.sin_addr.s_addr, data + at, 4);
    size_t length = data[at + 4];
    at += 5;
    if (length > size - at) length = size - at;
    // An exact-size copy, so that a read past the datagram shows.
    std::unique_ptr<unsigned char[]> datagram(new unsigned char[length > 0 ? length : 1]);
    if (length > 0) memcpy(datagram.get(), data + at, length);
    u->HandleDatagram(length > 0 ? datagram.get() : nullptr, (int)length, from);
    at += length;
    UdpFuzzCheck(u.get());
  }
  return 0;
}
