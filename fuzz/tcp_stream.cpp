// Fuzzes the bytes of one connection of a session: they are fed through the
// socket seam to the receive poll, and what it frames is dispatched by a
// server or a client session with primed tables. Byte 0: bit 0 client, bit 1
// mesh, bits 2-3 the connection the stream comes in on; the rest is the stream.
// The player count stays within 0 to 64 and every table text stays terminated;
// ASan watches every write.
#include <errno.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/socket.h>

#include "net/tcp.h"

// No real socket: every socket the session would open (a listener after a
// hand-over, a link to a new server or to a peer) fails.
extern "C" int socket(int, int, int) {
  errno = EACCES;
  return -1;
}

namespace {

const int kStreamFirstFd = 1000;

struct TcpStreamSource {
  const uint8_t* data = nullptr;
  size_t size = 0, at = 0;
  int fd = -1;
} tcpStream;

int TcpStreamPending(int fd) {
  if (fd != tcpStream.fd) return 0;
  // Once everything is read the peer has closed: a peek then gives 0 bytes.
  return tcpStream.at < tcpStream.size ? static_cast<int>(tcpStream.size - tcpStream.at) : 1;
}

ssize_t TcpStreamReceive(int fd, void* buffer, size_t length, int flags) {
  if (fd != tcpStream.fd) {
    // The other links are quiet.
    errno = EAGAIN;
    return -1;
  }
  if (tcpStream.at >= tcpStream.size) return 0;
  size_t n = tcpStream.size - tcpStream.at;
  if (n > length) n = length;
  memcpy(buffer, tcpStream.data + tcpStream.at, n);
  if (!(flags & MSG_PEEK)) tcpStream.at += n;
  return static_cast<ssize_t>(n);
}

ssize_t TcpStreamSend(int, const void*, size_t length) { return static_cast<ssize_t>(length); }

int TcpStreamClose(int) { return 0; }

char* TcpStreamHost(const char* text) {
  char* h = static_cast<char*>(calloc(64, 1));
  snprintf(h, 64, "%s", text);
  return h;
}

void TcpStreamPrime(TCP& s, bool client, bool mesh) {
  s.Reset();
  s.SetProtocol(mesh ? 1 : 0);
  s.listenSocket = -1;
  int connections = client && !mesh ? 1 : 3;
  s.playerCount = 4;
  for (int k = 0; k < 4; ++k) {
    snprintf(s.names[k].name, TCP_TEXT, "p%d", k);
    snprintf(s.addresses[k], TCP_TEXT, "127.0.0.%d", k + 1);
    s.names[k].ready = 1;
  }
  int me = client ? 3 : 0;
  s.myNumber = me;
  s.isServer = client ? 0 : 1;
  s.numbered = 1;
  s.allConnected = 1;
  for (int i = 0; i < connections; ++i) {
    ConnectionEntry& e = s.connections[i];
    e.socket = kStreamFirstFd + i;
    e.localNumber = me;
    e.remoteNumber = client ? i : i + 1;
    e.clientNumber = client ? me : i + 1;
    e.host = TcpStreamHost(s.addresses[e.remoteNumber]);
  }
  s.connectionCount = connections;
  if (!client) {
    // The last link has just been accepted: it may still say Hello.
    s.connections[2].remoteNumber = s.connections[2].clientNumber = -1;
    s.playerCount = 3;
  }
}

bool TcpStreamTerminated(const char* text) { return memchr(text, 0, TCP_TEXT) != nullptr; }

bool TcpStreamMessage(RecvData* d, int) {
  // Deliveries stay within the record.
  if (d->length < 1 || d->length > RECVDATA_BYTES) __builtin_trap();
  return d->data[0] != 'N';  // some messages are left for the next cycle
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  static const bool seamed = [] {
    netSocketOps.pending = TcpStreamPending;
    netSocketOps.receive = TcpStreamReceive;
    netSocketOps.send = TcpStreamSend;
    netSocketOps.close = TcpStreamClose;
    return true;
  }();
  (void)seamed;
  bool client = data[0] & 1, mesh = (data[0] >> 1) & 1;
  TCP* s = new TCP();
  TcpStreamPrime(*s, client, mesh);
  s->onMessageUser = TcpStreamMessage;
  s->newServerTries = 1;  // no socket opens here: one try shows the failure
  tcpStream.data = data + 1;
  tcpStream.size = size - 1;
  tcpStream.at = 0;
  tcpStream.fd = kStreamFirstFd + ((data[0] >> 2) & 3) % s->connectionCount;
  for (int cycle = 0; cycle < 2000; ++cycle) {
    s->SendPass();
    if (!s->isServer) s->ClientUpkeep();
    s->ReceivePass();
    s->Dispatch();
    if (s->playerCount < 0 || s->playerCount > TCP_SLOTS) __builtin_trap();
    if (s->connectionCount < 0 || s->connectionCount >= TCP_SLOTS) __builtin_trap();
    if (s->eventCount < 0 || s->eventCount > TCP_EVENTS) __builtin_trap();
    if (tcpStream.at >= tcpStream.size && s->recvList.Count() == 0 && cycle > 8) break;
  }
  for (int k = 0; k < TCP_SLOTS; ++k)
    if (!TcpStreamTerminated(s->names[k].name) || !TcpStreamTerminated(s->addresses[k])) __builtin_trap();
  delete s;
  return 0;
}
