// Session object: tables, queues, the receive poll and the send of one connection, failures, start and stop.
#include <errno.h>
#include <fcntl.h>        // Required for: open, fcntl, O_NOFOLLOW
#include <netinet/tcp.h>  // Required for: TCP_NODELAY
#include <poll.h>
#include <sched.h>        // Required for: sched_yield
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/socket.h>
#include <time.h>
#include <unistd.h>

#include "foundation/globals.h"  // Required for: parentdir
#include "net/tcp.h"

namespace {

// A send that moves no byte for this long, or a connect that does not
// complete in it, fails the connection.
const int kTcpStallMs = 5000;
const int kTcpKeepAliveEvery = 20;

// The session whose lock this thread holds, so that a queue operation called
// under the lock does not spin on it.
thread_local const TCP* tcpSendHolder = nullptr;
thread_local const TCP* tcpRecvHolder = nullptr;

struct TcpSendHold {
  TCP* s;
  bool took;
  explicit TcpSendHold(TCP* session) : s(session), took(tcpSendHolder != session) {
    if (took) s->LockSend();
  }
  ~TcpSendHold() {
    if (took) s->UnlockSend();
  }
};

struct TcpRecvHold {
  TCP* s;
  bool took;
  explicit TcpRecvHold(TCP* session) : s(session), took(tcpRecvHolder != session) {
    if (took) s->LockRecv();
  }
  ~TcpRecvHold() {
    if (took) s->UnlockRecv();
  }
};

int64_t TcpNowMs() {
  timespec t;
  clock_gettime(CLOCK_MONOTONIC, &t);
  return static_cast<int64_t>(t.tv_sec) * 1000 + t.tv_nsec / 1000000;
}

// Waits until fd is ready for `events` or until deadline; false on timeout or error.
bool TcpWait(int fd, short events, int64_t deadline) {
  for (;;) {
    int64_t left = deadline - TcpNowMs();
    if (left <= 0) return false;
    pollfd p;
    p.fd = fd;
    p.events = events;
    p.revents = 0;
    int r = poll(&p, 1, static_cast<int>(left));
    if (r < 0 && errno == EINTR) continue;
    if (r <= 0) return false;
    if (p.revents & POLLNVAL) return false;
    if (p.revents & events) return true;
    return false;  // error or hang-up without readiness
  }
}

void TcpCloseSocket(int fd) {
  if (fd == 0) return;
  if (netSocketOps.close) netSocketOps.close(fd);
}

// A new TCP socket that never takes descriptor 0, which the tables use as "broken".
int TcpOpenSocket() {
  int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd == 0) {
    int moved = fcntl(fd, F_DUPFD_CLOEXEC, 1);
    close(fd);
    fd = moved;
  }
  // The poll reads only whole frames: a receive buffer far above the largest
  // frame keeps a partly read one from closing the window (accepted sockets
  // inherit the listener's).
  int room = 1 << 20;
  if (fd > 0) setsockopt(fd, SOL_SOCKET, SO_RCVBUF, &room, sizeof(room));
  return fd;
}

void TcpNoDelay(int fd) { setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &tcp_yes, sizeof(tcp_yes)); }

void TcpNonBlocking(int fd) {
  int flags = fcntl(fd, F_GETFL, 0);
  if (flags >= 0) fcntl(fd, F_SETFL, flags | O_NONBLOCK);
}

// Connects fd to `to` from `local` (any when INADDR_ANY), giving up after kTcpStallMs.
bool TcpConnect(int fd, const sockaddr_in& to, uint32_t local) {
  if (local != htonl(INADDR_ANY)) {
    sockaddr_in from;
    memset(&from, 0, sizeof(from));
    from.sin_family = AF_INET;
    from.sin_addr.s_addr = local;
    if (bind(fd, reinterpret_cast<sockaddr*>(&from), sizeof(from)) != 0) return false;
  }
  TcpNonBlocking(fd);
  if (connect(fd, reinterpret_cast<const sockaddr*>(&to), sizeof(to)) == 0) return true;
  if (errno != EINPROGRESS && errno != EINTR) return false;
  if (!TcpWait(fd, POLLOUT, TcpNowMs() + kTcpStallMs)) return false;
  int error = 0;
  socklen_t size = sizeof(error);
  if (getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &size) != 0) return false;
  return error == 0;
}

// Sends all bytes unless no byte moves for kTcpStallMs; returns the bytes sent.
size_t TcpSendAll(int fd, const char* buffer, size_t length) {
  size_t sent = 0;
  int64_t deadline = TcpNowMs() + kTcpStallMs;
  while (sent < length) {
    ssize_t r = netSocketOps.send(fd, buffer + sent, length - sent);
    if (r > 0) {
      sent += static_cast<size_t>(r);
      deadline = TcpNowMs() + kTcpStallMs;
      continue;
    }
    if (r < 0 && errno == EINTR) continue;
    if (r < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
      if (TcpWait(fd, POLLOUT, deadline)) continue;
    }
    break;
  }
  return sent;
}

// Reads exactly `length` bytes that the socket reported waiting; false when
// the stream ends or breaks first.
bool TcpReceiveAll(int fd, char* buffer, size_t length) {
  size_t got = 0;
  int64_t deadline = TcpNowMs() + kTcpStallMs;
  while (got < length) {
    ssize_t r = netSocketOps.receive(fd, buffer + got, length - got, 0);
    if (r > 0) {
      got += static_cast<size_t>(r);
      deadline = TcpNowMs() + kTcpStallMs;
      continue;
    }
    if (r < 0 && errno == EINTR) continue;
    if (r < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
      if (TcpWait(fd, POLLIN, deadline)) continue;
    }
    return false;
  }
  return true;
}

void TcpPut16(char* at, int v) {
  at[0] = static_cast<char>(v & 0xFF);
  at[1] = static_cast<char>((v >> 8) & 0xFF);
}

int16_t TcpGet16(const char* at) {
  return static_cast<int16_t>(static_cast<uint16_t>(static_cast<unsigned char>(at[0]) |
                                                    (static_cast<unsigned char>(at[1]) << 8)));
}

// Copies text into a table entry of `size` bytes, cut to fit and terminated.
void TcpCopyText(char* to, size_t size, const char* from) {
  if (!from) from = "";
  size_t n = strnlen(from, size - 1);
  memcpy(to, from, n);
  to[n] = 0;
}

void TcpSystemHostName(char* out, size_t size) {
  if (gethostname(out, size) != 0) out[0] = 0;
  out[size - 1] = 0;
}

char* TcpNewHost(const char* name) {
  char* host = static_cast<char*>(calloc(512, 1));
  if (host) TcpCopyText(host, 512, name);
  return host;
}

// Appends text to out with control characters and backslashes as \xNN.
size_t TcpEscape(char* out, size_t at, size_t size, const char* text) {
  if (!text) return at;
  const size_t most = 1024;  // a log line stays readable
  for (size_t i = 0; text[i] && i < most && at + 5 < size; ++i) {
    unsigned char c = static_cast<unsigned char>(text[i]);
    if (c < 0x20 || c == 0x7F || c == '\\') at += snprintf(out + at, size - at, "\\x%02X", c);
    else out[at++] = static_cast<char>(c);
  }
  out[at] = 0;
  return at;
}

char tcpLoopbackText[] = "127.0.0.1";
char tcpEmptyText[] = "";

}  // namespace

TCP::TCP() {
  localAddress = htonl(INADDR_ANY);
  Reset();
}

TCP::~TCP() {
  if (active) Free();
  for (int i = 0; i < TCP_SLOTS; ++i) CloseConnexionThread(i);
  if (listenSocket > 0) TcpCloseSocket(listenSocket);
  listenSocket = -1;
}

void TCP::Reset() {
  sendList.Free();
  recvList.Free();
  sendLock.store(0, std::memory_order_release);
  recvLock.store(0, std::memory_order_release);
  slotCount = TCP_SLOTS;
  port = TCP_DEFAULT_PORT;
  protocol = 0;
  numbered = 0;
  allConnected = 0;
  active = 0;
  stopRequest = 0;
  playerCount = 0;
  onMessage = nullptr;
  onMigration = nullptr;
  onMessageUser = nullptr;
  onMigrationUser = nullptr;
  logStarted = 0;
  memset(names, 0, sizeof(names));
  memset(&listenAddress, 0, sizeof(listenAddress));
  listenSocket = -1;
  myNumber = 0;
  memset(connections, 0, sizeof(connections));
  memset(addresses, 0, sizeof(addresses));
  memset(&scratchAddress, 0, sizeof(scratchAddress));
  connectionCount = 0;
  isServer = 0;
  hostName[0] = 0;
  addressText[0] = 0;
  serverLost = 0;
  migrated = 0;
  autoErrors = 1;
  memset(events, 0, sizeof(events));
  eventCount = 0;
  userValue = 0;
  reconnectCounter = 0;
  helloTimeoutMs = TCP_HELLO_TIMEOUT_MS;
}

void TCP::SetProtocol(int value) {
  if (value != 0 && value != 1) return;
  protocol = static_cast<uint8_t>(value);
  slotCount = TCP_SLOTS;
}

// --- locks and queues ---

void TCP::LockSend() {
  while (sendLock.exchange(1, std::memory_order_acquire)) sched_yield();
  tcpSendHolder = this;
}

void TCP::UnlockSend() {
  if (tcpSendHolder == this) tcpSendHolder = nullptr;
  sendLock.store(0, std::memory_order_release);
}

void TCP::LockRecv() {
  while (recvLock.exchange(1, std::memory_order_acquire)) sched_yield();
  tcpRecvHolder = this;
}

void TCP::UnlockRecv() {
  if (tcpRecvHolder == this) tcpRecvHolder = nullptr;
  recvLock.store(0, std::memory_order_release);
}

namespace {

bool TcpQueueable(int connection, int length) {
  return length >= 0 && length <= TCP_MAX_PAYLOAD && connection >= 0 && connection < TCP_SLOTS;
}

void TcpFill(PAQUET* p, int connection, int type, const char* data, const char* tag, int length) {
  p->connection = static_cast<int16_t>(connection);
  p->length = static_cast<int16_t>(length);
  p->type = static_cast<int16_t>(type);
  if (tag) memcpy(p->tag, tag, sizeof(p->tag));
  if (data && length > 0) memcpy(p->data, data, static_cast<size_t>(length));
}

}  // namespace

void TCP::AddDatas(int connection, int type, char* data, char* tag, int length) {
  if (!TcpQueueable(connection, length)) return;
  TcpSendHold hold(this);
  TcpFill(sendList.InsertLast(), connection, type, data, tag, length);
}

void TCP::AddDatasFirst(int connection, int type, char* data, char* tag, int length) {
  if (!TcpQueueable(connection, length)) return;
  TcpSendHold hold(this);
  sendList.Current = nullptr;
  TcpFill(sendList.InsertCurrent(PAQUET()), connection, type, data, tag, length);
}

bool TCP::Status() {
  TcpSendHold hold(this);
  return sendList.Count() == 0;
}

bool TCP::MessagesSent() { return Status(); }

bool TCP::StatusRecv() {
  TcpRecvHold hold(this);
  return recvList.Count() == 0;
}

void TCP::ClearLists() {
  {
    TcpSendHold hold(this);
    sendList.Free();
  }
  TcpRecvHold hold(this);
  recvList.Free();
}

void TCP::WaitSendList() {
  while (sendLock.load(std::memory_order_acquire)) sched_yield();
}

void TCP::WaitRecvList() {
  while (recvLock.load(std::memory_order_acquire)) sched_yield();
}

void TCP::PopSend(PAQUET* p) {
  if (!p) return;
  for (CElement<PAQUET>* e = sendList.First; e; e = e->next) {
    if (&e->data == p) {
      sendList.DelEl(e);
      return;
    }
  }
}

PAQUET* TCP::existepaquettosend(int connection) {
  for (CElement<PAQUET>* e = sendList.First; e; e = e->next)
    if (e->data.connection == connection) return &e->data;
  return nullptr;
}

void TCP::PopReceived() {
  if (recvList.First) recvList.DelEl(recvList.First);
}

void TCP::PopPushReceived() {
  if (recvList.Count() < 2) return;
  recvList.Add(recvList.First->data);
  recvList.DelEl(recvList.First);
}

void TCP::UpdateLists(int c) {
  // Received packets keep the connection they came on: those of the removed
  // one go (but the packet in dispatch at the head), later ones move down.
  CElement<PAQUET>* e = recvList.First;
  while (e) {
    CElement<PAQUET>* next = e->next;
    if (e->data.connection > c) --e->data.connection;
    else if (e->data.connection == c && e != recvList.First) recvList.DelEl(e);
    e = next;
  }
  recvList.CachedIndex = -1;
  recvList.CachedElement = nullptr;
  // Queued sends follow their peer the same way.
  TcpSendHold hold(this);
  e = sendList.First;
  while (e) {
    CElement<PAQUET>* next = e->next;
    if (e->data.connection == c) sendList.DelEl(e);
    else if (e->data.connection > c) --e->data.connection;
    e = next;
  }
  sendList.CachedIndex = -1;
  sendList.CachedElement = nullptr;
}

void TCP::paquetegal(PAQUET* to, PAQUET* from) {
  if (to && from && to != from) *to = *from;
}

// --- one connection ---

namespace {

// A failed poll of connection i: only the first failure since the last good
// frame drops the connection's queued sends and is handled.
void TcpPollFailed(TCP* s, int i) {
  if (s->connections[i].errorCount == 0 && s->autoErrors == 1) {
    {
      TcpSendHold hold(s);
      CElement<PAQUET>* e = s->sendList.First;
      while (e) {
        CElement<PAQUET>* next = e->next;
        if (e->data.connection == i) s->sendList.DelEl(e);
        e = next;
      }
    }
    s->ErrorManage(i, true);
  }
  ++s->connections[i].errorCount;
}

}  // namespace

bool TCP::ValidConnexion(int i) {
  if (i < 0 || i >= TCP_SLOTS || connections[i].socket == 0) return true;
  ConnectionEntry& c = connections[i];
  int before = c.keepAliveCountdown;
  --c.keepAliveCountdown;
  if (before > 1) return true;
  char marker[2];
  TcpPut16(marker, TCP_KEEPALIVE);
  c.keepAliveCountdown = kTcpKeepAliveEvery;
  if (TcpSendAll(c.socket, marker, 2) == 2) return true;
  TcpPollFailed(this, i);
  return false;
}

bool TCP::GetPaquet(int i) {
  if (i < 0 || i >= TCP_SLOTS || connections[i].socket == 0) return true;
  if (!ValidConnexion(i)) return true;
  int fd = connections[i].socket;
  if (fd == 0) return true;
  bool failed = false;
  int waiting = netSocketOps.pending(fd);
  char head[2];
  if (waiting == 0) {
    // Nothing waits: a peek tells a peer that closed or reset (its link goes
    // at once, so that a closed link keeps no slot) from a quiet one.
    ssize_t r = netSocketOps.receive(fd, head, 1, MSG_PEEK | MSG_DONTWAIT);
    if (r > 0 || (r < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR))) return true;
    TcpPollFailed(this, i);
    return true;
  }
  ssize_t peeked = waiting < 0 ? -1 : netSocketOps.receive(fd, head, 2, MSG_PEEK);
  if (waiting < 0) {
    failed = true;
  } else if (peeked == 0) {
    failed = true;  // the peer has closed
  } else if (peeked < 0) {
    failed = errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR;
  } else if (peeked == 2) {
    int length = TcpGet16(head);
    if (length == TCP_KEEPALIVE) {
      failed = !TcpReceiveAll(fd, head, 2);
    } else if (length < 0 || length > TCP_MAX_PAYLOAD) {
      failed = true;  // a stream that cannot be framed
    } else if (waiting >= TCP_FRAME_HEADER + length) {
      static thread_local char frame[TCP_FRAME_HEADER + TCP_MAX_PAYLOAD];
      if (!TcpReceiveAll(fd, frame, static_cast<size_t>(TCP_FRAME_HEADER + length))) {
        failed = true;
      } else {
        PAQUET* p = recvList.InsertLast();
        p->connection = static_cast<int16_t>(i);
        p->length = static_cast<int16_t>(length);
        p->type = TcpGet16(frame + 2);
        memcpy(p->tag, frame + 4, sizeof(p->tag));
        memcpy(p->data, frame + TCP_FRAME_HEADER, static_cast<size_t>(length));
        p->local = 0;
        connections[i].errorCount = 0;
      }
    }
  }
  if (failed) TcpPollFailed(this, i);
  return true;
}

bool TCP::SendPaquet(int i, PAQUET* p) {
  if (!p) return true;
  if (i < 0 || i >= TCP_SLOTS || i >= connectionCount) {
    Log("dropped a packet for no connection");
    PopSend(p);
    return true;
  }
  ConnectionEntry& c = connections[i];
  if (c.socket == 0 || p->length < 0 || p->length > TCP_MAX_PAYLOAD) {
    PopSend(p);
    return true;
  }
  static thread_local char frame[TCP_FRAME_HEADER + TCP_MAX_PAYLOAD];
  TcpPut16(frame, p->length);
  TcpPut16(frame + 2, p->type);
  memcpy(frame + 4, p->tag, sizeof(p->tag));
  memcpy(frame + TCP_FRAME_HEADER, p->data, static_cast<size_t>(p->length));
  size_t total = static_cast<size_t>(TCP_FRAME_HEADER + p->length);
  if (TcpSendAll(c.socket, frame, total) < total) {
    if (c.errorCount == 0 && autoErrors == 1) ErrorManage(i, true);
    ++c.errorCount;
  }
  PopSend(p);
  return true;
}

void TCP::ErrorManage(int i, bool report) {
  if (i < 0 || i >= TCP_SLOTS) return;
  // A mesh link queues no replacement: the frames that came whole before it
  // failed (a leaving peer's PlayerLost, a hand-over) are still handled.
  if (protocol != 0) return;
  CElement<PAQUET>* e = recvList.First;
  while (e) {
    CElement<PAQUET>* next = e->next;
    if (e->data.connection == i) recvList.DelEl(e);
    e = next;
  }
  if (!report) return;
  PAQUET* p = recvList.InsertLast();
  p->connection = static_cast<int16_t>(i);
  p->local = 1;
  if (isServer) {
    p->type = PlayerLost;
    p->length = 0;
  } else {
    // Player 1 takes the server role; the others move to it.
    p->type = connections[0].localNumber == 1 ? BecomeServer : ReconnectTo;
    size_t n = strnlen(addresses[1], TCP_TEXT - 1);
    memcpy(p->data, addresses[1], n);
    p->data[n] = 0;
    p->length = static_cast<int16_t>(n + 1);
  }
  // Nothing uses the descriptor again: the entry's 0 marks it broken.
  TcpCloseSocket(connections[i].socket);
  connections[i].socket = 0;
}

void TCP::SupprConnexion(int i) {
  int count = connectionCount;
  if (i < 0 || i >= TCP_SLOTS || i >= count) return;
  free(connections[i].host);
  connections[i].host = nullptr;
  for (int k = i; k + 1 < count && k + 1 < TCP_SLOTS; ++k) connections[k] = connections[k + 1];
  memset(&connections[count - 1], 0, sizeof(ConnectionEntry));
  connectionCount = count - 1;
}

void TCP::CloseConnexionThread(int i) {
  if (i < 0 || i >= TCP_SLOTS) return;
  free(connections[i].host);
  connections[i].host = nullptr;
  TcpCloseSocket(connections[i].socket);
  connections[i].socket = 0;
}

void TCP::CreateConnexionThread(int i) {
  if (i < 0 || i >= TCP_SLOTS) return;
  connections[i].errorCount = 0;
  connections[i].keepAliveCountdown = 0;
}

void TCP::ResetAllConnexionThread() {
  for (int i = 0; i < connectionCount && i < TCP_SLOTS; ++i) connections[i].errorCount = 0;
}

// --- sockets ---

int TCP::CreateListen() {
  if (listenSocket > 0) TcpCloseSocket(listenSocket);
  listenSocket = -1;
  int fd = TcpOpenSocket();
  if (fd < 0) return 0;
  setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &tcp_yes, sizeof(tcp_yes));
  memset(&listenAddress, 0, sizeof(listenAddress));
  listenAddress.sin_family = AF_INET;
  listenAddress.sin_port = htons(static_cast<uint16_t>(port));
  listenAddress.sin_addr.s_addr = localAddress;
  if (bind(fd, reinterpret_cast<sockaddr*>(&listenAddress), sizeof(listenAddress)) != 0 ||
      listen(fd, TCP_LISTEN_BACKLOG) != 0) {
    TCP_Error = 1;
    close(fd);
    return 0;
  }
  if (port == 0) {
    // Port 0 lets the system choose; the session then uses that port.
    socklen_t size = sizeof(listenAddress);
    if (getsockname(fd, reinterpret_cast<sockaddr*>(&listenAddress), &size) == 0) port = ntohs(listenAddress.sin_port);
  }
  TcpSystemHostName(hostName, sizeof(hostName));
  TcpNonBlocking(fd);
  TcpNoDelay(fd);
  listenSocket = fd;
  return 1;
}

bool TCP::CreateLinkToServer(char* name) {
  ConnectionEntry& c = connections[0];
  if (!ResolveHost(name, static_cast<int16_t>(port), &c.address)) return false;
  connectionCount = 1;
  c.socket = 0;
  int fd = TcpOpenSocket();
  if (fd < 0) return false;
  TcpNoDelay(fd);
  if (!TcpConnect(fd, c.address, localAddress)) {
    TCP_Error = 2;
    close(fd);
    return false;
  }
  c.socket = fd;
  TcpSystemHostName(hostName, sizeof(hostName));
  free(c.host);
  c.host = TcpNewHost(name);
  c.errorCount = 0;
  c.keepAliveCountdown = 0;
  c.helloDeadline = 0;
  return true;
}

void TCP::CreateLinkClient_Client(char* name) {
  int i = connectionCount;
  if (i < 0 || i + 1 >= slotCount || i >= TCP_SLOTS) return;  // 63 links at most
  sockaddr_in to;
  if (!ResolveHost(name, static_cast<int16_t>(port), &to)) return;
  int fd = TcpOpenSocket();
  if (fd < 0) return;
  TcpNoDelay(fd);
  if (!TcpConnect(fd, to, localAddress)) {
    TCP_Error = 2;
    close(fd);
    return;
  }
  ConnectionEntry& c = connections[i];
  free(c.host);
  memset(&c, 0, sizeof(c));
  c.address = to;
  c.socket = fd;
  TcpSystemHostName(hostName, sizeof(hostName));
  c.host = TcpNewHost(name);
  connectionCount = i + 1;
}

// --- start and stop ---

bool TCP::Init(char* server) {
  serverLost = 0;
  migrated = 0;
  sendLock.store(0, std::memory_order_release);
  recvLock.store(0, std::memory_order_release);
  eventCount = 0;
  TCP_Error = 0;
  autoErrors = 1;
  allConnected = 0;
  sendList.Free();
  recvList.Free();
  if (slotCount < 0 || slotCount > TCP_SLOTS) slotCount = TCP_SLOTS;
  for (int k = 0; k < slotCount; ++k) {
    TcpCopyText(names[k].name, sizeof(names[k].name), "UNKNOWN");
    names[k].ready = 0;
  }
  stopRequest = 0;
  numbered = 0;
  reconnectCounter = 0;
  GetHostIP();
  bool result = false;
  if (!TCP_Error) {
    if (server) {
      playerCount = 0;
      myNumber = 0;
      isServer = 0;
      result = CreateLinkToServer(server);
      if (result && protocol == 1) result = CreateListen() != 0;
      if (result) {
        if (strcmp(str_hostipname, "127.0.0.1") != 0) TcpCopyText(hostName, sizeof(hostName), str_hostipname);
        AddDatas(0, Hello, hostName, nullptr, static_cast<int>(strnlen(hostName, sizeof(hostName) - 1)) + 1);
      }
    } else {
      playerCount = 1;
      connectionCount = 0;
      isServer = 1;
      result = CreateListen() != 0;
      myNumber = 0;
      names[0].ready = 1;
      allConnected = 1;
      if (strcmp(str_hostipname, "127.0.0.1") != 0) TcpCopyText(hostName, sizeof(hostName), str_hostipname);
      TcpCopyText(addresses[0], sizeof(addresses[0]), hostName);
    }
  }
  if (result && !TCP_Error) result = pthread_create(&thread, nullptr, TCP_ThreadProc, this) == 0;
  else result = false;
  if (!result) {
    // Nothing of a failed start stays open.
    for (int i = 0; i < TCP_SLOTS; ++i) CloseConnexionThread(i);
    if (listenSocket > 0) TcpCloseSocket(listenSocket);
    listenSocket = -1;
    connectionCount = 0;
    sendList.Free();
  }
  active = result ? 1 : 0;
  return result;
}

void TCP::Free() {
  if (active) {
    stopRequest = 1;
    pthread_join(thread, nullptr);
    for (int i = 0; i < TCP_SLOTS; ++i) CloseConnexionThread(i);
    if (listenSocket > 0) TcpCloseSocket(listenSocket);
    listenSocket = -1;
    active = 0;
  }
  sendLock.store(0, std::memory_order_release);
  recvLock.store(0, std::memory_order_release);
  connectionCount = 0;
}

// --- queries ---

bool TCP::AllClientsConnected() { return allConnected != 0; }

char* TCP::GetIPString(int n) {
  if (n < 0 || n >= playerCount || n >= TCP_SLOTS) return tcpLoopbackText;
  return addresses[n];
}

int TCP::GetNumber() { return connections[0].localNumber; }

int TCP::GetServerNumber() { return isServer ? connections[0].localNumber : connections[0].remoteNumber; }

char* TCP::GetServerAddress() {
  if (isServer) return hostName;
  return connections[0].host ? connections[0].host : tcpEmptyText;
}

int TCP::GetConnectionNumber() {
  if (!active) return -1;
  if (isServer) return 0;
  if (numbered) return connections[0].localNumber;
  return -1;
}

int TCP::GetClientNumber(char* name) {
  if (!allConnected) return -2;
  if (!name) return -1;
  int count = playerCount;
  for (int k = 0; k < count && k < TCP_SLOTS; ++k)
    if (strcmp(names[k].name, name) == 0) return k;
  return -1;
}

char* TCP::GetIPName() {
  uint8_t was = NETWORK_ACTIVE;
  if (!was) NETWORK_ACTIVE = 1;
  TcpSystemHostName(hostName, sizeof(hostName));
  NETWORK_ACTIVE = was;
  return hostName;
}

char* TCP::GetIPNameNumber() {
  uint8_t was = NETWORK_ACTIVE;
  if (!was) NETWORK_ACTIVE = 1;
  for (int attempt = 0; attempt < 4; ++attempt) {
    usleep(100);
    TcpSystemHostName(hostName, sizeof(hostName));
    // A failed look-up reads as all ones, which asks for another attempt.
    if (!ResolveHost(hostName, 6666, &scratchAddress)) scratchAddress.sin_addr.s_addr = htonl(INADDR_BROADCAST);
    const unsigned char* b = reinterpret_cast<const unsigned char*>(&scratchAddress.sin_addr.s_addr);
    snprintf(addressText, sizeof(addressText), "%d.%d.%d.%d", b[0], b[1], b[2], b[3]);
    if (b[0] + b[1] + b[2] + b[3] != 1020) break;
  }
  NETWORK_ACTIVE = was;
  return addressText;
}

void TCP::Log(const char* text, const char* detail) {
  if (!parentdir[0]) return;
  char path[VELMORA_PARENTDIR_SIZE + 32];
  snprintf(path, sizeof(path), "%s/TCP_LOG.TXT", parentdir);
  int flags = O_WRONLY | O_CREAT | O_APPEND | O_NOFOLLOW | O_CLOEXEC;
  if (!logStarted) flags |= O_TRUNC;
  int fd = open(path, flags, 0600);
  if (fd < 0) return;
  logStarted = 1;
  char line[4200];
  size_t at = TcpEscape(line, 0, sizeof(line) - 4, text);
  at += static_cast<size_t>(snprintf(line + at, sizeof(line) - at, " <"));
  at = TcpEscape(line, at, sizeof(line) - 4, detail);
  at += static_cast<size_t>(snprintf(line + at, sizeof(line) - at, ">\n"));
  ssize_t written = write(fd, line, at);
  (void)written;
  close(fd);
}

void TCP::Log(const char* text) { Log(text, ""); }
