// Finding servers on the local network: an announcer broadcasts a small
// datagram every 10 ms, a listener collects the addresses and names it hears.
#pragma once

#include <netinet/in.h>  // Required for: sockaddr_in
#include <pthread.h>     // Required for: pthread_t
#include <stdint.h>

#include <atomic>

enum {
  UDP_PORT = 6666,
  UDP_SERVERS = 256,
  UDP_ENTRY = 16,  // an address or name text with its zero byte
  UDP_ANONYMOUS = 12,
  UDP_NAMED = 13,
  UDP_EXPIRY_MS = 3000,  // a listed server not heard for this long is dropped
};

// A caller's datagram buffer with the address it goes to or came from.
struct packetUDP {
  sockaddr_in address;
  unsigned char data[132];
};

class UDP {
 public:
  int32_t port;
  sockaddr_in listenAddress;
  int32_t listenSocket;
  int32_t announceSocket;
  char lastServer[512];
  std::atomic<int32_t> found{0};
  int32_t mode;  // 1 announcer, 0 listener
  uint8_t active;
  pthread_t thread;
  std::atomic<int32_t> stopRequest{0};
  char servers[UDP_SERVERS][UDP_ENTRY];
  char serverNames[UDP_SERVERS][UDP_ENTRY];
  // When each listed server was heard last, on clockMs.
  int64_t heardAt[UDP_SERVERS];
  // Published with a release store after the entry is written.
  std::atomic<int32_t> serverCount{0};
  // Entries not heard for expiryMs go (UDP_EXPIRY_MS unless a test sets it);
  // clockMs gives the time in ms (the monotonic clock unless a test sets it).
  int32_t expiryMs;
  int64_t (*clockMs)();
  // The thread changes the lists under this byte lock; CopyList reads them under it.
  std::atomic<uint8_t> listLock{0};
  char ownName[128];
  int32_t payloadLength;
  sockaddr_in fromAddress;
  unsigned char receiveBuffer[132];
  sockaddr_in broadcastAddress;
  unsigned char sendBuffer[132];
  // Where the announcer sends, network order: 255.255.255.255 unless a test
  // broadcasts on 127.255.255.255.
  uint32_t broadcastTo;
  // 127.255.255.255 and `port` when broadcastTo is outside 127/8: each
  // datagram goes there first, so that listeners of this machine hear it as
  // 127.0.0.1, with or without a network (sin_family 0: not sent).
  sockaddr_in loopbackAddress;
  // lastServer is rewritten by the thread at every datagram: both sides take
  // this byte lock, and Ok hands out a copy taken under it.
  std::atomic<uint8_t> lastLock{0};
  char lastServerCopy[512];

  // Reset, port 6666, no servers, anonymous.
  UDP();
  ~UDP();
  UDP(const UDP&) = delete;
  UDP& operator=(const UDP&) = delete;

  void Reset();
  bool Init(const char* mode);
  void Free();
  char* Ok();
  char (*List())[UDP_ENTRY];
  char (*ListNames())[UDP_ENTRY];
  int nbList();
  bool Send(packetUDP* packet, int socket);
  bool Recv(packetUDP* packet, int socket);

  // The listener's handling of one received datagram of `length` bytes:
  // shorter than its type needs is ignored, bytes past 20 are not read. A new
  // sender takes the place of the entry heard longest ago when the list is full.
  void HandleDatagram(const unsigned char* datagram, int length, const sockaddr_in& from);
  // Drops the entries not heard for expiryMs, keeping the others in order.
  void ExpireEntries();
  // Copies up to `room` whole entries of the addresses (or the names) into
  // `to`; returns the count of listed servers.
  int CopyList(char (*to)[UDP_ENTRY], int room, bool names);
};

extern int UDP_Error;  // 6 broadcast refused, 7 binding the listener failed
extern UDP Broadcasting;
extern UDP BroadcastClient;

void* UDP_ThreadProc(void* object);
