// Host look-ups, own address and mask, dotted-address checks and the socket-call seam.
#include <arpa/inet.h>   // Required for: inet_pton, htons
#include <errno.h>
#include <netdb.h>       // Required for: getaddrinfo
#include <sched.h>
#include <stdio.h>
#include <string.h>
#include <sys/ioctl.h>   // Required for: FIONREAD
#include <sys/socket.h>
#include <time.h>        // Required for: nanosleep
#include <unistd.h>      // Required for: gethostname, close

#include "net/tcp.h"

std::atomic<uint8_t> NETWORK_ACTIVE{0};
std::atomic<int> TCP_Error{0};
char str_hostipname[512];
char str_ipname[512];
char subnet_mask[16];
int tcp_yes = 1;

int NetLookupDefault(const char* name, uint32_t* out, int most) {
  if (!name || !out || most <= 0) return 0;
  addrinfo hints;
  memset(&hints, 0, sizeof(hints));
  hints.ai_family = AF_INET;
  hints.ai_socktype = SOCK_STREAM;  // one entry per address, not one per socket type
  addrinfo* found = nullptr;
  if (getaddrinfo(name, nullptr, &hints, &found) != 0 || !found) return 0;
  int n = 0;
  for (addrinfo* a = found; a && n < most; a = a->ai_next) {
    if (a->ai_family != AF_INET || !a->ai_addr || a->ai_addrlen < sizeof(sockaddr_in)) continue;
    out[n++] = reinterpret_cast<sockaddr_in*>(a->ai_addr)->sin_addr.s_addr;
  }
  freeaddrinfo(found);
  return n;
}

NetLookupHook netLookup = NetLookupDefault;

namespace {

int NetPendingDefault(int socket) {
  int n = 0;
  if (ioctl(socket, FIONREAD, &n) != 0) return -1;
  return n;
}

ssize_t NetReceiveDefault(int socket, void* buffer, size_t length, int flags) {
  return recv(socket, buffer, length, flags | MSG_DONTWAIT);
}

ssize_t NetSendDefault(int socket, const void* buffer, size_t length) {
  return send(socket, buffer, length, MSG_NOSIGNAL | MSG_DONTWAIT);
}

int NetCloseDefault(int socket) { return close(socket); }

// The four bytes of an address in network order, as "%d.%d.%d.%d".
void NetAddressText(uint32_t address, char* out, size_t size) {
  const unsigned char* b = reinterpret_cast<const unsigned char*>(&address);
  snprintf(out, size, "%d.%d.%d.%d", b[0], b[1], b[2], b[3]);
}

int NetFirstByte(uint32_t address) { return reinterpret_cast<const unsigned char*>(&address)[0]; }

// ResolveHost and ResolveHost2; refuseAllOnes refuses 255.255.255.255 found by name.
bool NetResolve(const char* name, int16_t port, sockaddr_in* record, bool refuseAllOnes) {
  if (!record) return false;
  memset(record, 0, sizeof(*record));
  uint32_t address = htonl(INADDR_ANY);
  if (name) {
    in_addr dotted;
    if (inet_pton(AF_INET, name, &dotted) == 1) {
      address = dotted.s_addr;
    } else {
      uint32_t found[1];
      if (netLookup(name, found, 1) < 1) return false;
      if (refuseAllOnes && found[0] == htonl(INADDR_BROADCAST)) return false;
      address = found[0];
    }
  }
  record->sin_family = AF_INET;
  record->sin_port = htons(static_cast<uint16_t>(port));
  record->sin_addr.s_addr = address;
  return true;
}

}  // namespace

const NetSocketOps netSocketOpsDefault = {NetPendingDefault, NetReceiveDefault, NetSendDefault, NetCloseDefault};
NetSocketOps netSocketOps = netSocketOpsDefault;

bool ResolveHost(const char* name, int16_t port, Connexion* record) { return NetResolve(name, port, record, true); }

bool ResolveHost2(const char* name, int16_t port, sockaddr_in* record) {
  return NetResolve(name, port, record, false);
}

char* GetHostIP() {
  char host[512];
  if (gethostname(host, sizeof(host)) != 0) host[0] = 0;
  host[sizeof(host) - 1] = 0;
  snprintf(str_hostipname, sizeof(str_hostipname), "%s", host);
  NETWORK_ACTIVE = 1;
  uint32_t found[4];
  int n = netLookup(host, found, 4);
  if (n <= 0) {
    NETWORK_ACTIVE = 0;
    return str_hostipname;
  }
  if (n > 4) n = 4;
  str_hostipname[0] = 0;
  // Class C first, then class B (128 left out); 10.x and loopback never kept.
  for (int i = 0; i < n; ++i) {
    int a = NetFirstByte(found[i]);
    if (a >= 192 && a <= 223) NetAddressText(found[i], str_hostipname, sizeof(str_hostipname));
  }
  if (!str_hostipname[0]) {
    for (int i = 0; i < n; ++i) {
      int a = NetFirstByte(found[i]);
      if (a >= 129 && a <= 191) NetAddressText(found[i], str_hostipname, sizeof(str_hostipname));
    }
  }
  NETWORK_ACTIVE = 0;
  return str_hostipname;
}

char* GetSubNetMask() {
  snprintf(subnet_mask, sizeof(subnet_mask), "%s", "255.255.255.255");
  if (str_hostipname[0]) {
    int a = -1;
    if (sscanf(str_hostipname, "%d", &a) == 1 && a >= 0) {
      if (a <= 127) snprintf(subnet_mask, sizeof(subnet_mask), "%s", "255.0.0.0");
      else if (a <= 191) snprintf(subnet_mask, sizeof(subnet_mask), "%s", "255.255.0.0");
      else if (a <= 223) snprintf(subnet_mask, sizeof(subnet_mask), "%s", "255.255.255.0");
    }
  }
  return subnet_mask;
}

char* IP(const char* name) {
  uint32_t found[1];
  if (name && netLookup(name, found, 1) >= 1) NetAddressText(found[0], str_ipname, sizeof(str_ipname));
  return str_ipname;
}

bool TCP_UDP_Startup() {
  NETWORK_ACTIVE = 1;
  return true;
}

void TCP_UDP_Cleanup() { NETWORK_ACTIVE = 0; }

void Waiting(int ms) {
  if (ms <= 0) return;
  timespec t;
  t.tv_sec = ms / 1000;
  t.tv_nsec = static_cast<long>(ms % 1000) * 1000000L;
  while (nanosleep(&t, &t) != 0 && errno == EINTR) {
  }
}

bool NetDottedHost(const char* text) {
  if (!text) return false;
  // inet_pton takes exactly four decimal parts; no names, no short forms.
  in_addr a;
  if (inet_pton(AF_INET, text, &a) != 1) return false;
  uint32_t h = ntohl(a.s_addr);
  if (h == INADDR_ANY || h == INADDR_BROADCAST) return false;
  if ((h >> 28) == 0xE) return false;  // 224.0.0.0/4
  return true;
}
