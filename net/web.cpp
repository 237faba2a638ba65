// HTTP/1.0 requests: downloads and lobby queries over plain sockets, each one
// connect, send, receive and close, with every wait and the whole request bounded.
#include <errno.h>       // Required for: errno, EINTR, EINPROGRESS
#include <poll.h>        // Required for: poll()
#include <string.h>      // Required for: memset(), memcpy(), strnlen()
#include <sys/socket.h>  // Required for: socket(), connect(), send(), recv()
#include <time.h>        // Required for: clock_gettime()
#include <unistd.h>      // Required for: close()

#include <string>  // Required for: std::string

#include "net/tcp.h"  // Required for: netLookup
#include "net/web.h"

char WEBbuf[WEB_BUFFER];
char WEBserver[WEB_TEXT];
char WEBphp[WEB_TEXT];
char PublicIP[128];
char buf_webupdate[WEB_BUFFER];
int WEB_PORT = 80;
int64_t WEB_DOWNLOAD_CAP = int64_t(256) << 20;
int WEB_TIMEOUT_MS = 10000;
int WEB_REQUEST_MS = WEB_REQUEST_DEFAULT_MS;

namespace {

// A host, path or query goes into the request line only when it holds no
// space and no control character, which would split the line.
bool LineText(const char* text) {
  if (!text) return false;
  for (const unsigned char* p = reinterpret_cast<const unsigned char*>(text); *p; p++)
    if (*p <= ' ' || *p == 0x7f) return false;
  return true;
}

bool HostText(const char* host) { return host && host[0] && LineText(host); }

void Keep(char* to, const char* text) {
  const size_t n = strnlen(text, WEB_TEXT - 1);
  memcpy(to, text, n);
  to[n] = 0;
}

// Milliseconds of the monotonic clock.
int64_t Now() {
  timespec t;
  clock_gettime(CLOCK_MONOTONIC, &t);
  return int64_t(t.tv_sec) * 1000 + t.tv_nsec / 1000000;
}

// The deadline of a request that starts now.
int64_t Deadline() { return Now() + (WEB_REQUEST_MS > 0 ? WEB_REQUEST_MS : 0); }

// Waits for `events` on the socket, each wait at most WEB_TIMEOUT_MS and none
// past the request's deadline.
bool Wait(int s, short events, int64_t deadline) {
  pollfd p{s, events, 0};
  for (;;) {
    const int64_t left = deadline - Now();
    if (left <= 0) return false;
    const int r = poll(&p, 1, int(left < WEB_TIMEOUT_MS ? left : WEB_TIMEOUT_MS));
    if (r > 0) return true;
    if (r == 0 || errno != EINTR) return false;
  }
}

// A connected socket to `host` on WEB_PORT, left non-blocking: every later
// send and receive waits through Wait; -1 on a failure.
int Connect(const char* host, int64_t deadline) {
  sockaddr_in address;
  if (!WEBResolveHost(host, int16_t(WEB_PORT), &address)) return -1;
  const int s = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
  if (s < 0) return -1;
  bool ok = true;
  if (connect(s, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
    ok = errno == EINPROGRESS && Wait(s, POLLOUT, deadline);
    int error = 0;
    socklen_t length = sizeof error;
    ok = ok && getsockopt(s, SOL_SOCKET, SO_ERROR, &error, &length) == 0 && error == 0;
  }
  if (!ok) {
    close(s);
    return -1;
  }
  return s;
}

// The whole request, before the deadline.
bool SendAll(int s, const std::string& request, int64_t deadline) {
  size_t done = 0;
  while (done < request.size()) {
    const ssize_t r = send(s, request.data() + done, request.size() - done, MSG_NOSIGNAL);
    if (r > 0) {
      done += size_t(r);
      continue;
    }
    if (r < 0 && errno == EINTR) continue;
    if (r < 0 && (errno == EAGAIN || errno == EWOULDBLOCK) && Wait(s, POLLOUT, deadline)) continue;
    return false;
  }
  return true;
}

// Up to `length` bytes: their count, 0 at the end of the reply, -1 on a
// failure or when the deadline passed.
long Receive(int s, void* buffer, long length, int64_t deadline) {
  for (;;) {
    if (!Wait(s, POLLIN, deadline)) return -1;
    const ssize_t r = recv(s, buffer, size_t(length), 0);
    if (r >= 0) return long(r);
    if (errno != EINTR && errno != EAGAIN && errno != EWOULDBLOCK) return -1;
  }
}

struct Exchange {
  int socket;
  int64_t deadline;
};

long SocketReceive(void* context, void* buffer, long length) {
  const Exchange* e = static_cast<Exchange*>(context);
  return Receive(e->socket, buffer, length, e->deadline);
}

// One lobby exchange: the first reply chunk into WEBbuf, kept
// zero-terminated.
int Query(const char* host, const std::string& request) {
  const int64_t deadline = Deadline();
  const int s = Connect(host, deadline);
  if (s < 0) return 0;
  int ok = 0;
  if (SendAll(s, request, deadline)) {
    memset(WEBbuf, 0, sizeof WEBbuf);
    ok = Receive(s, WEBbuf, WEB_BUFFER - 1, deadline) > 0;
  }
  close(s);
  return ok;
}

}  // namespace

bool WEBResolveHost(const char* name, int16_t port, sockaddr_in* address) {
  if (!HostText(name) || !address || !netLookup) return false;
  uint32_t first = 0;
  if (netLookup(name, &first, 1) < 1) return false;
  memset(address, 0, sizeof *address);
  address->sin_family = AF_INET;
  address->sin_port = htons(uint16_t(port));
  address->sin_addr.s_addr = first;
  return true;
}

bool WEBHost(const char* name, int16_t port, sockaddr_in* address) { return WEBResolveHost(name, port, address); }

bool WEBHostIP(const char* name, int16_t port, sockaddr_in* address) { return WEBResolveHost(name, port, address); }

unsigned char* BaseDownloadFileWEB(const char* host, const char* path, int* size) {
  if (!HostText(host) || !LineText(path)) return nullptr;
  const int64_t deadline = Deadline();
  const int s = Connect(host, deadline);
  if (s < 0) return nullptr;
  unsigned char* body = nullptr;
  if (SendAll(s, std::string("GET http://") + host + "/" + path + " HTTP/1.0\r\n\r\n", deadline)) {
    int dummy = 0;
    Exchange e{s, deadline};
    body = WEBReceiveBody(SocketReceive, &e, size ? size : &dummy);
  }
  close(s);
  return body;
}

unsigned char* DownloadFileWEB(const char* host, const char* path, int* size) {
  return BaseDownloadFileWEB(host, path, size);
}

int WEBQueryRequest(const char* host, const char* path, const char* query) {
  if (!HostText(host) || !LineText(path) || !LineText(query)) return 0;
  Keep(WEBserver, host);
  Keep(WEBphp, path);
  return Query(host, std::string("GET http://") + host + "/" + path + "?" + query + " HTTP/1.0\r\n\r\n");
}

int WEBQueryRequest(const char* host, const char* message) {
  if (!HostText(host) || !message) return 0;
  return Query(host, message);
}

bool WEBFetchFirstChunk(const char* host, const char* path, char* buffer, int capacity, int* received) {
  if (received) *received = 0;
  if (!HostText(host) || !LineText(path) || !buffer || capacity < 1) return false;
  const int64_t deadline = Deadline();
  const int s = Connect(host, deadline);
  if (s < 0) return false;
  long r = -1;
  if (SendAll(s, std::string("GET http://") + host + "/" + path + " HTTP/1.0\r\n\r\n", deadline))
    r = Receive(s, buffer, capacity, deadline);
  close(s);
  if (r <= 0) return false;
  if (received) *received = int(r);
  return true;
}

bool InitWEB(const char* host, const char* path) {
  if (host) Keep(WEBserver, host);
  if (path) Keep(WEBphp, path);
  return true;
}

bool InitWEB() { return true; }

void KillWEB() {}
