// Finding servers on the local network: the announcer broadcasts a 4- or
// 20-byte datagram every 10 ms (on the loopback too), the listener lists the
// addresses (and names) it hears. Each object runs one thread that does all its socket work.
#include "net/udp.h"

#include <arpa/inet.h>   // Required for: htonl(), htons(), ntohl()
#include <poll.h>        // Required for: poll()
#include <sched.h>       // Required for: sched_yield()
#include <stdio.h>       // Required for: snprintf()
#include <string.h>      // Required for: memset(), memcpy(), strcmp(), strncmp()
#include <sys/socket.h>  // Required for: socket(), bind(), sendto(), recvfrom()
#include <time.h>        // Required for: clock_gettime()
#include <unistd.h>      // Required for: close(), usleep()

#include "net/tcp.h"  // Required for: NETWORK_ACTIVE, GetSubNetMask()

int UDP_Error = 0;
UDP Broadcasting;
UDP BroadcastClient;

namespace {

const char kUdpDefaultName[] = "Velmora";
constexpr int kUdpDatagramMost = 20;     // a type 13 datagram; longer ones are cut
constexpr int kUdpPassDatagrams = 256;   // read per listener pass before looking at stopRequest
constexpr int kUdpPollMs = 10;

// Copies at most UDP_ENTRY - 1 characters of `text` (stopping at its zero or
// after `most` bytes) into a zero-filled entry.
void UdpCopyEntry(char* entry, const char* text, size_t most) {
  memset(entry, 0, UDP_ENTRY);
  for (size_t i = 0; i < most && i < UDP_ENTRY - 1 && text[i] != 0; ++i) entry[i] = text[i];
}

void UdpLock(std::atomic<uint8_t>& lock) {
  while (lock.exchange(1, std::memory_order_acquire) != 0) sched_yield();
}

void UdpUnlock(std::atomic<uint8_t>& lock) { lock.store(0, std::memory_order_release); }

int64_t UdpMonotonicMs() {
  timespec t;
  clock_gettime(CLOCK_MONOTONIC, &t);
  return static_cast<int64_t>(t.tv_sec) * 1000 + t.tv_nsec / 1000000;
}

// Removes entry i of the lists, moving the later ones down; under listLock.
void UdpRemoveEntry(UDP* u, int i) {
  const int count = u->serverCount.load(std::memory_order_relaxed);
  for (int k = i; k + 1 < count; ++k) {
    memcpy(u->servers[k], u->servers[k + 1], UDP_ENTRY);
    memcpy(u->serverNames[k], u->serverNames[k + 1], UDP_ENTRY);
    u->heardAt[k] = u->heardAt[k + 1];
  }
  memset(u->servers[count - 1], 0, UDP_ENTRY);
  memset(u->serverNames[count - 1], 0, UDP_ENTRY);
  u->serverCount.store(count - 1, std::memory_order_release);
}

// Drops what was not heard since now - expiry; under listLock.
void UdpExpire(UDP* u, int64_t now) {
  for (int i = u->serverCount.load(std::memory_order_relaxed) - 1; i >= 0; --i)
    if (now - u->heardAt[i] >= u->expiryMs) UdpRemoveEntry(u, i);
}

// A datagram socket that may broadcast, or -1: UDP_Error 6 when the option is
// refused, unchanged when no socket could be made.
int UdpBroadcastSocket() {
  int fd = socket(AF_INET, SOCK_DGRAM, 0);
  if (fd < 0) return -1;
  const int yes = 1;
  if (setsockopt(fd, SOL_SOCKET, SO_BROADCAST, &yes, sizeof yes) != 0) {
    UDP_Error = 6;
    close(fd);
    return -1;
  }
  return fd;
}

}  // namespace

UDP::UDP() {
  memset(&listenAddress, 0, sizeof listenAddress);
  memset(&fromAddress, 0, sizeof fromAddress);
  memset(&broadcastAddress, 0, sizeof broadcastAddress);
  memset(&loopbackAddress, 0, sizeof loopbackAddress);
  memset(lastServer, 0, sizeof lastServer);
  memset(lastServerCopy, 0, sizeof lastServerCopy);
  memset(receiveBuffer, 0, sizeof receiveBuffer);
  memset(sendBuffer, 0, sizeof sendBuffer);
  listenSocket = -1;
  announceSocket = -1;
  mode = 0;
  active = 0;
  thread = pthread_t();
  Reset();
  port = UDP_PORT;
  serverCount.store(0, std::memory_order_relaxed);
  payloadLength = 0;
  broadcastTo = htonl(INADDR_BROADCAST);
  expiryMs = UDP_EXPIRY_MS;
  clockMs = UdpMonotonicMs;
}

UDP::~UDP() { Free(); }

void UDP::Reset() {
  if (active) Free();  // never leave a thread running on a forgotten object
  stopRequest.store(0, std::memory_order_relaxed);
  active = 0;
  UDP_Error = 0;
  memset(servers, 0, sizeof servers);
  memset(serverNames, 0, sizeof serverNames);
  memset(heardAt, 0, sizeof heardAt);
  serverCount.store(0, std::memory_order_release);
  found.store(0, std::memory_order_relaxed);
  memset(ownName, 0, sizeof ownName);
  memcpy(ownName, kUdpDefaultName, sizeof kUdpDefaultName);
}

bool UDP::Init(const char* modeText) {
  if (active) Free();
  stopRequest.store(0, std::memory_order_relaxed);
  UDP_Error = 0;
  active = 0;
  found.store(0, std::memory_order_relaxed);
  NETWORK_ACTIVE = 1;
  serverCount.store(0, std::memory_order_release);
  memset(servers, 0, sizeof servers);
  memset(heardAt, 0, sizeof heardAt);
  memset(lastServer, 0, sizeof lastServer);

  if (modeText == nullptr || strcmp(modeText, "INIT") != 0) {
    mode = 0;
    listenSocket = UdpBroadcastSocket();
    if (listenSocket < 0) return false;
    memset(&listenAddress, 0, sizeof listenAddress);
    listenAddress.sin_family = AF_INET;
    listenAddress.sin_addr.s_addr = htonl(INADDR_ANY);
    listenAddress.sin_port = htons((uint16_t)port);
    if (bind(listenSocket, (const sockaddr*)&listenAddress, sizeof listenAddress) != 0) {
      UDP_Error = 7;
      close(listenSocket);
      listenSocket = -1;
      return false;
    }
  } else {
    mode = 1;
    GetSubNetMask();
    announceSocket = UdpBroadcastSocket();
    if (announceSocket < 0) return false;
    memset(sendBuffer, 0, sizeof sendBuffer);
    if (strncmp(ownName, kUdpDefaultName, sizeof ownName) != 0) {
      sendBuffer[0] = UDP_NAMED;
      // Up to 19 characters from byte 1, zero-filled after a shorter name.
      for (size_t i = 0; i < kUdpDatagramMost - 1 && i < sizeof ownName && ownName[i] != 0; ++i) {
        sendBuffer[1 + i] = (unsigned char)ownName[i];
      }
      payloadLength = 16;
    } else {
      sendBuffer[0] = UDP_ANONYMOUS;
      payloadLength = 0;
    }
    memset(&broadcastAddress, 0, sizeof broadcastAddress);
    broadcastAddress.sin_family = AF_INET;
    broadcastAddress.sin_addr.s_addr = broadcastTo;
    broadcastAddress.sin_port = htons((uint16_t)port);
    memset(&loopbackAddress, 0, sizeof loopbackAddress);
    if ((ntohl(broadcastTo) >> 24) != 127) {
      loopbackAddress.sin_family = AF_INET;
      loopbackAddress.sin_addr.s_addr = htonl(0x7fffffffu);
      loopbackAddress.sin_port = htons((uint16_t)port);
    }
  }

  active = 1;
  if (UDP_Error == 0 && pthread_create(&thread, nullptr, UDP_ThreadProc, this) != 0) {
    // No thread: give the socket back rather than report a running object.
    int& s = mode == 1 ? announceSocket : listenSocket;
    close(s);
    s = -1;
    mode = 0;
    active = 0;
  }
  return active != 0;
}

void UDP::Free() {
  if (!active) return;
  stopRequest.store(1, std::memory_order_relaxed);
  // The listener waits in poll with a short timeout, so the join is quick;
  // the socket is closed only once no thread can use its number.
  pthread_join(thread, nullptr);
  int& s = mode == 1 ? announceSocket : listenSocket;
  if (s >= 0) close(s);
  s = -1;
  mode = 0;
  active = 0;
}

char* UDP::Ok() {
  for (int i = 0; i < 200; ++i) usleep(2000);
  if (found.load(std::memory_order_acquire) != 1) return nullptr;
  UdpLock(lastLock);
  memcpy(lastServerCopy, lastServer, sizeof lastServerCopy);
  UdpUnlock(lastLock);
  return lastServerCopy;
}

char (*UDP::List())[UDP_ENTRY] { return servers; }

char (*UDP::ListNames())[UDP_ENTRY] { return serverNames; }

int UDP::nbList() { return serverCount.load(std::memory_order_acquire); }

int UDP::CopyList(char (*to)[UDP_ENTRY], int room, bool names) {
  UdpLock(listLock);
  const int count = serverCount.load(std::memory_order_relaxed);
  const int n = count < room ? count : room;
  if (to && n > 0) memcpy(to, names ? serverNames : servers, size_t(n) * UDP_ENTRY);
  UdpUnlock(listLock);
  return count;
}

void UDP::ExpireEntries() {
  UdpLock(listLock);
  UdpExpire(this, clockMs());
  UdpUnlock(listLock);
}

bool UDP::Send(packetUDP* packet, int socket) {
  if (packet == nullptr || payloadLength < 0 || payloadLength + 4 > (int)sizeof packet->data) return false;
  const ssize_t n = sendto(socket, packet->data, (size_t)payloadLength + 4, MSG_NOSIGNAL,
                           (const sockaddr*)&packet->address, sizeof packet->address);
  return n == payloadLength + 4;
}

bool UDP::Recv(packetUDP* packet, int socket) {
  if (packet == nullptr || payloadLength < 0 || payloadLength + 4 > (int)sizeof packet->data) return false;
  socklen_t length = sizeof packet->address;
  const ssize_t n = recvfrom(socket, packet->data, (size_t)payloadLength + 4, 0, (sockaddr*)&packet->address,
                             &length);
  return n > 0;
}

void UDP::HandleDatagram(const unsigned char* datagram, int length, const sockaddr_in& from) {
  if (datagram == nullptr || length < 1) return;
  if (length > kUdpDatagramMost) length = kUdpDatagramMost;
  const int type = datagram[0];
  if (type == UDP_ANONYMOUS) {
    if (length < 4) return;
  } else if (type == UDP_NAMED) {
    if (length < kUdpDatagramMost) return;
  } else {
    return;
  }

  char address[UDP_ENTRY];
  const unsigned char* a = (const unsigned char*)&from.sin_addr.s_addr;
  snprintf(address, sizeof address, "%d.%d.%d.%d", a[0], a[1], a[2], a[3]);
  UdpLock(lastLock);
  memcpy(lastServer, address, sizeof address);
  UdpUnlock(lastLock);
  found.store(1, std::memory_order_release);

  // Only this thread changes the lists; readers see an entry once the count covers it.
  const int64_t now = clockMs();
  UdpLock(listLock);
  UdpExpire(this, now);
  int count = serverCount.load(std::memory_order_relaxed);
  for (int i = 0; i < count; ++i) {
    if (strcmp(servers[i], address) == 0) {
      heardAt[i] = now;
      UdpUnlock(listLock);
      return;
    }
  }
  if (count >= UDP_SERVERS) {
    // Senders that fill the list cannot keep a later server out of it.
    int oldest = 0;
    for (int i = 1; i < count; ++i)
      if (heardAt[i] < heardAt[oldest]) oldest = i;
    UdpRemoveEntry(this, oldest);
    count = serverCount.load(std::memory_order_relaxed);
  }
  UdpCopyEntry(servers[count], address, sizeof address);
  if (type == UDP_ANONYMOUS) {
    UdpCopyEntry(serverNames[count], ownName, sizeof ownName);
  } else {
    UdpCopyEntry(serverNames[count], (const char*)datagram + 1, kUdpDatagramMost - 1);
  }
  heardAt[count] = now;
  serverCount.store(count + 1, std::memory_order_release);
  UdpUnlock(listLock);
}

void* UDP_ThreadProc(void* object) {
  UDP* u = (UDP*)object;
  while (u->stopRequest.load(std::memory_order_relaxed) == 0) {
    usleep(10000);
    if (u->mode == 1) {
      if (u->loopbackAddress.sin_family == AF_INET)
        sendto(u->announceSocket, u->sendBuffer, (size_t)u->payloadLength + 4, MSG_NOSIGNAL,
               (const sockaddr*)&u->loopbackAddress, sizeof u->loopbackAddress);
      sendto(u->announceSocket, u->sendBuffer, (size_t)u->payloadLength + 4, MSG_NOSIGNAL,
             (const sockaddr*)&u->broadcastAddress, sizeof u->broadcastAddress);
      continue;
    }
    u->ExpireEntries();
    pollfd p = {u->listenSocket, POLLIN, 0};
    if (poll(&p, 1, kUdpPollMs) <= 0 || (p.revents & POLLIN) == 0) continue;
    // Drain what is queued, so that many announcers do not outrun one read a pass.
    for (int i = 0; i < kUdpPassDatagrams && u->stopRequest.load(std::memory_order_relaxed) == 0; ++i) {
      u->receiveBuffer[0] = 0;
      socklen_t length = sizeof u->fromAddress;
      const ssize_t n = recvfrom(u->listenSocket, u->receiveBuffer, kUdpDatagramMost, MSG_DONTWAIT,
                                 (sockaddr*)&u->fromAddress, &length);
      if (n <= 0) break;
      u->HandleDatagram(u->receiveBuffer, (int)n, u->fromAddress);
    }
  }
  return nullptr;
}
