// The session thread: one cycle of sending, accepting, polling and dispatching
// by packet type. Every packet from a peer is checked before it indexes a
// table, sizes a copy or picks a connection.
#include <fcntl.h>          // Required for: F_DUPFD_CLOEXEC
#include <linux/sockios.h>  // Required for: SIOCOUTQ
#include <netinet/in.h>
#include <netinet/tcp.h>    // Required for: TCP_NODELAY
#include <poll.h>           // Required for: poll
#include <stdio.h>          // Required for: snprintf
#include <stdlib.h>         // Required for: malloc
#include <string.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <time.h>           // Required for: nanosleep, clock_gettime
#include <unistd.h>         // Required for: close of a refused accept

#include "net/tcp.h"

namespace {

const char kUnknown[] = "UNKNOWN";

void SleepMs(int ms) {
  timespec t{ms / 1000, (ms % 1000) * 1000000L};
  nanosleep(&t, nullptr);
}

bool ValidPlayer(int k) { return k >= 0 && k < TCP_SLOTS; }

int32_t IntAt(const PAQUET* p, int offset) {
  int32_t v;
  memcpy(&v, p->data + offset, 4);
  return v;
}

// Copies the text at `from` (at most `avail` bytes, up to its zero) into a
// table entry of TCP_TEXT bytes, cut to 127 characters.
void TextInto(char* to, const char* from, int avail) {
  int n = 0;
  while (n < avail && n < TCP_TEXT - 1 && from[n] != 0) ++n;
  memcpy(to, from, n);
  to[n] = 0;
}

// Fewest payload bytes each type needs; PeerList needs exactly its record.
int MinimumLength(int type) {
  switch (type) {
    case TCP::NumberRequest:
    case TCP::NumberAssign:
      return 8;
    case TCP::PlayerNameMsg:
    case TCP::PlayerCountMsg:
    case TCP::Ready:
    case TCP::PlayerDisabled:
    case TCP::RelayTo:
    case TCP::RelayAllExcept:
      return 4;
    case TCP::PlayerAddress:
      return 5;
    case TCP::PeerList:
      return TCP::PEER_LIST_BYTES;
    default:
      return 0;
  }
}

// Whether a peer may send this type on this link: a server hears clients, a
// client hears its server on connection 0 and mesh peers on the others.
bool AllowedOnLink(const TCP& s, int type, int connection) {
  if (s.isServer) {
    switch (type) {
      case TCP::BecomeServer: case TCP::ReconnectTo: case TCP::NumberAssign:
      case TCP::PlayerCountMsg: case TCP::PeerList: case TCP::AllConnectedMsg:
      case TCP::PlayerDisabled: case TCP::PlayerAddress:
        return false;
      default:
        return true;
    }
  }
  if (connection == 0) {
    switch (type) {
      case TCP::Hello: case TCP::PlayerLost: case TCP::NumberRequest:
      case TCP::NamesRequest: case TCP::RelayTo: case TCP::Reconnected:
      case TCP::RelayAllExcept:
        return false;
      default:
        return true;
    }
  }
  return type == TCP::PlayerLost || type == TCP::NumberRequest || type == TCP::NumberAssign ||
         type == TCP::Data;
}

void Drop(TCP& s, const char* why, const PAQUET* p) {
  char detail[64];
  snprintf(detail, sizeof detail, "type %d length %d connection %d", p->type, p->length,
           p->connection);
  s.Log(why, detail);
}

void QueueInt(TCP& s, int connection, int type, int32_t value) {
  s.AddDatas(connection, type, reinterpret_cast<char*>(&value), nullptr, 4);
}

void QueueInts(TCP& s, int connection, int type, int32_t a, int32_t b) {
  int32_t v[2] = {a, b};
  s.AddDatas(connection, type, reinterpret_cast<char*>(v), nullptr, 8);
}

void QueueToAll(TCP& s, int type, int32_t value) {
  for (int i = 0; i < s.connectionCount; ++i) QueueInt(s, i, type, value);
}

void QueueToAllBare(TCP& s, int type) {
  for (int i = 0; i < s.connectionCount; ++i) s.AddDatas(i, type, nullptr, nullptr, 0);
}

void QueueName(TCP& s, int connection, int player) {
  char tag[8] = {};
  strncpy(tag, s.names[player].name, 8);
  int32_t k = player;
  s.AddDatas(connection, TCP::PlayerNameMsg, reinterpret_cast<char*>(&k), tag, 4);
}

// PlayerAddress (k, addresses[k]) for every player below `count`, to every connection.
void QueueAddresses(TCP& s, int count) {
  char buffer[4 + TCP_TEXT];
  for (int k = 0; k < count && k < TCP_SLOTS; ++k) {
    int32_t kk = k;
    memcpy(buffer, &kk, 4);
    int n = static_cast<int>(strnlen(s.addresses[k], TCP_TEXT - 1));
    memcpy(buffer + 4, s.addresses[k], n);
    buffer[4 + n] = 0;
    for (int i = 0; i < s.connectionCount; ++i)
      s.AddDatas(i, TCP::PlayerAddress, buffer, nullptr, 4 + n + 1);
  }
}

bool UnknownNameBelowCount(const TCP& s) {
  for (int k = 0; k < s.playerCount && k < TCP_SLOTS; ++k)
    if (strcmp(s.names[k].name, kUnknown) == 0) return true;
  return false;
}

// Numbers above m in every connection entry go down by one.
void LowerNumbersAbove(TCP& s, int m, int from) {
  for (int i = from; i < s.connectionCount; ++i) {
    ConnectionEntry& e = s.connections[i];
    if (e.localNumber > m) --e.localNumber;
    if (e.remoteNumber > m) --e.remoteNumber;
    if (e.clientNumber > m) --e.clientNumber;
  }
}

// The number of the server a hand-over leaves: everybody above it moves
// down one, so that mesh links keep matching numbers at both ends.
int OldServer(const TCP& s) {
  int r = s.connectionCount > 0 ? s.connections[0].remoteNumber : 0;
  return ValidPlayer(r) ? r : 0;
}

// Closes connection h and moves the later entries down.
void RemoveConnection(TCP& s, int h) {
  if (h < 0 || h >= s.connectionCount) return;
  s.CloseConnexionThread(h);
  s.SupprConnexion(h);
}

// Closes every connection (the session starts its links anew).
void RemoveAllConnections(TCP& s) {
  while (s.connectionCount > 0) RemoveConnection(s, s.connectionCount - 1);
}

void MoveNamesDown(TCP& s, int from, int end) {
  for (int k = from; k < end && k + 1 < TCP_SLOTS; ++k) s.names[k] = s.names[k + 1];
}

void MoveAddressesDown(TCP& s, int from, int end) {
  for (int k = from; k < end && k + 1 < TCP_SLOTS; ++k)
    memcpy(s.addresses[k], s.addresses[k + 1], TCP_TEXT);
}

bool SendingHolds(TCP& s, int type) {
  s.LockSend();
  bool found = false;
  for (CElement<PAQUET>* e = s.sendList.First; e && !found; e = e->next)
    found = e->data.type == type;
  s.UnlockSend();
  return found;
}

// Hands a message to the owner; true when it was consumed.
bool Deliver(TCP& s, const PAQUET* p, int offset) {
  int length = p->length - offset;
  if (length <= 0) return true;
  if (length > RECVDATA_BYTES) {
    Drop(s, "Message above 4096 bytes dropped", p);
    return true;
  }
  RecvData rd;
  memset(&rd, 0, sizeof rd);
  rd.tag = const_cast<char*>(p->tag);
  memcpy(rd.data, p->data + offset, length);
  rd.length = length;
  rd.from = s.connections[p->connection].remoteNumber;
  bool consumed = true;
  if (s.onMessageUser) consumed = s.onMessageUser(&rd, s.userValue);
  else if (s.onMessage) consumed = s.onMessage(&rd);
  return consumed;
}

void Relay(TCP& s, PAQUET* p, int offset, int exceptConnection, int exceptNumber, bool byNumber) {
  int length = p->length - offset;
  if (length < 0) return;
  for (int i = 0; i < s.connectionCount; ++i) {
    if (byNumber ? s.connections[i].remoteNumber == exceptNumber : i == exceptConnection) continue;
    s.AddDatas(i, TCP::Relayed, p->data + offset, p->tag, length);
  }
}

// A relayed message waits as a plain delivery if the owner does not take it,
// so that it is not relayed twice.
void KeepAsDelivery(PAQUET* p, int offset) {
  if (offset > 0) {
    memmove(p->data, p->data + offset, p->length - offset);
    p->length = static_cast<int16_t>(p->length - offset);
  }
  p->type = TCP::Relayed;
  p->local = 1;
}

// Connects to a server whose address came over the wire; a new server may
// need a moment before it listens.
bool LinkToNewServer(TCP& s, char* address) {
  if (!NetDottedHost(address)) {
    s.Log("New server address refused", address);
    return false;
  }
  for (int attempt = 0; attempt < s.newServerTries; ++attempt) {
    if (s.stopRequest.load(std::memory_order_relaxed)) return false;
    if (attempt > 0) SleepMs(10);
    if (s.CreateLinkToServer(address)) return true;
    RemoveAllConnections(s);
  }
  s.Log("New server not reached", address);
  return false;
}

int64_t NowMs() {
  timespec t;
  clock_gettime(CLOCK_MONOTONIC, &t);
  return static_cast<int64_t>(t.tv_sec) * 1000 + t.tv_nsec / 1000000;
}

// An accepted link still without a player number.
bool HalfOpen(const ConnectionEntry& e) { return e.helloDeadline > 0 && e.remoteNumber < 0; }

bool Silent(const ConnectionEntry& e, int64_t now) { return HalfOpen(e) && now >= e.helloDeadline; }

// Closes link h, which holds no player: its queued packets go, later links move down.
void DropUnnumbered(TCP& s, int h, const char* why) {
  s.Log(why, s.connections[h].host ? s.connections[h].host : "");
  // Outside the dispatch the head of the queue is no packet in hand: it goes too.
  CElement<PAQUET>* head = s.recvList.First;
  if (head && head->data.connection == h) s.recvList.DelEl(head);
  s.recvList.Current = nullptr;
  s.UpdateLists(h);
  RemoveConnection(s, h);
}

// Accepts one waiting connection; false when none waits. A link past the
// table's room is closed at once; past TCP_HALF_OPEN links without a number,
// the oldest of those goes to make room.
bool AcceptOne(TCP& s) {
  sockaddr_in peer;
  socklen_t size = sizeof peer;
  int fd = accept4(s.listenSocket, reinterpret_cast<sockaddr*>(&peer), &size, SOCK_NONBLOCK | SOCK_CLOEXEC);
  if (fd < 0) return false;
  if (fd == 0) {
    // Descriptor 0 marks a broken link in the table.
    int moved = fcntl(fd, F_DUPFD_CLOEXEC, 1);
    close(fd);
    if (moved < 0) return true;
    fd = moved;
  }
  setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &tcp_yes, sizeof tcp_yes);
  int waiting = 0, oldest = -1;
  for (int i = 0; i < s.connectionCount; ++i) {
    if (!HalfOpen(s.connections[i])) continue;
    ++waiting;
    if (oldest < 0 || s.connections[i].helloDeadline < s.connections[oldest].helloDeadline) oldest = i;
  }
  if (waiting >= TCP_HALF_OPEN) DropUnnumbered(s, oldest, "Oldest link without Hello closed");
  int slots = s.slotCount < TCP_SLOTS ? s.slotCount : TCP_SLOTS;
  char* host = s.connectionCount + 1 < slots ? static_cast<char*>(malloc(64)) : nullptr;
  if (!host) {
    close(fd);
    return true;
  }
  ConnectionEntry& e = s.connections[s.connectionCount];
  free(e.host);
  e.host = host;
  e.socket = fd;
  e.address = peer;
  const unsigned char* a = reinterpret_cast<const unsigned char*>(&peer.sin_addr.s_addr);
  snprintf(e.host, 64, "%d.%d.%d.%d", a[0], a[1], a[2], a[3]);
  e.errorCount = 0;
  e.keepAliveCountdown = 0;
  // Not a player until numbered.
  e.remoteNumber = -1;
  e.clientNumber = -1;
  e.localNumber = s.myNumber;
  e.helloDeadline = NowMs() + (s.helloTimeoutMs > 0 ? s.helloTimeoutMs : 1);
  snprintf(s.addresses[s.connectionCount + 1], TCP_TEXT, "%s", e.host);
  ++s.connectionCount;
  s.allConnected = 0;
  return true;
}

}  // namespace

void TCP::AddEvent(int code) {
  if (eventCount < 0) eventCount = 0;
  if (eventCount >= TCP_EVENTS) return;
  events[eventCount++] = code;
}

void TCP::SendPass() {
  LockSend();
  while (sendList.First) {
    for (CElement<PAQUET>* e = sendList.First; e;) {
      CElement<PAQUET>* next = e->next;
      if (e->data.connection < 0 || e->data.connection >= connectionCount) {
        Drop(*this, "Packet for no connection dropped", &e->data);
        sendList.DelEl(e);
      }
      e = next;
    }
    sendList.Current = nullptr;
    for (int i = 0; i < connectionCount && sendList.First; ++i) {
      PAQUET* p = existepaquettosend(i);
      if (p) SendPaquet(i, p);
    }
  }
  UnlockSend();
}

int TCP::AcceptPass() {
  if (!(protocol == 1 || isServer) || listenSocket <= 0) return 0;
  // As many as the listener queues: a burst of connects never overflows it.
  int taken = 0;
  while (taken < TCP_LISTEN_BACKLOG && AcceptOne(*this)) ++taken;
  return taken;
}

void TCP::CloseSilentLinks() {
  const int64_t now = NowMs();
  for (int i = connectionCount - 1; i >= 0; --i)
    if (Silent(connections[i], now)) DropUnnumbered(*this, i, "Link without Hello closed");
}

void TCP::ClientUpkeep() {
  if (isServer || connectionCount <= 0) return;
  int count = playerCount;
  if (count > TCP_SLOTS) count = TCP_SLOTS;
  if (UnknownNameBelowCount(*this) && !SendingHolds(*this, NamesRequest))
    AddDatas(0, NamesRequest, nullptr, nullptr, 0);
  // Once all connected a client announces itself, also when the names that
  // came with the others already marked them ready.
  int me = connections[0].localNumber;
  if (allConnected == 1 && ValidPlayer(me) && me < count && !names[me].ready) {
    names[me].ready = 1;
    QueueInt(*this, 0, Ready, me);
  }
  if (reconnectCounter > 0 && allConnected == 0) {
    if (reconnectCounter == 1) {
      SleepMs(1);
      AddDatas(0, Reconnected, nullptr, nullptr, 0);
    }
    reconnectCounter = 0;
  }
}

void TCP::ReceivePass() {
  for (int pass = 0; pass < 3; ++pass)
    for (int i = 0; i < connectionCount; ++i) GetPaquet(i);
}

void TCP::Dispatch() {
  while (recvList.First) {
    CElement<PAQUET>* e = recvList.First;
    if (!HandlePacket(&e->data)) {
      reconnectCounter = 0;
      recvList.Current = nullptr;
      PopPushReceived();
      break;
    }
    recvList.DelEl(e);
    recvList.Current = nullptr;
    if (stopRequest.load(std::memory_order_relaxed)) break;
  }
}

// The whole cycle but its sleep runs under recvLock: the tables, the events
// and recvList change only there, so the owner reads them under LockRecv.
void TCP::Cycle() {
  LockRecv();
  SendPass();
  const int taken = AcceptPass();
  CloseSilentLinks();
  if (!isServer) ClientUpkeep();
  ReceivePass();
  Dispatch();
  UnlockRecv();
  // During a burst of connects the 1 ms pause ends as soon as the next one
  // waits, so that the listener's queue drains before it is full (a pass that
  // took none pauses whole: a listener that cannot accept never spins).
  pollfd listener = {listenSocket, POLLIN, 0};
  if (taken == 0 || poll(&listener, 1, 1) < 0) SleepMs(1);
}

bool TCP::HandlePacket(PAQUET* p) {
  int type = p->type;
  int c = p->connection;
  if (type < Hello || type > PlayerAddress) return true;
  if (c < 0 || c >= connectionCount) {
    Drop(*this, "Packet of no connection dropped", p);
    return true;
  }
  if (p->length < 0 || p->length > TCP_MAX_PAYLOAD) {
    Drop(*this, "Packet of impossible length dropped", p);
    return true;
  }
  if (!p->local && !AllowedOnLink(*this, type, c)) {
    Drop(*this, "Packet not allowed on this link dropped", p);
    return true;
  }
  int need = MinimumLength(type);
  if (type == PeerList ? p->length != need : p->length < need) {
    Drop(*this, "Packet too short dropped", p);
    return true;
  }

  bool consumed = true;
  switch (type) {
    case Hello: {
      int n = playerCount;
      // One Hello a link: a numbered client cannot count itself again.
      if (!isServer || n < 0 || n >= TCP_SLOTS || connections[c].remoteNumber >= 0) {
        Drop(*this, "Hello refused", p);
        return true;
      }
      connections[c].remoteNumber = n;
      connections[c].clientNumber = n;
      connections[c].localNumber = myNumber;
      // Links that left before saying Hello may have moved the entries: the
      // player's address is its own link's.
      if (connections[c].host) TextInto(addresses[n], connections[c].host, 64);
      QueueInts(*this, c, NumberAssign, n, myNumber);
      names[n].ready = 1;
      QueueToAll(*this, PlayerCountMsg, n + 1);
      if (protocol == 1) {
        char record[PEER_LIST_BYTES] = {};
        int32_t nn = n;
        memcpy(record, &nn, 4);
        for (int j = 0; j <= n - 2 && j < connectionCount; ++j) {
          if (connections[j].host) strncpy(record + 4 + 16 * j, connections[j].host, 15);
          int32_t r = connections[j].remoteNumber;
          memcpy(record + 1028 + 4 * j, &r, 4);
        }
        AddDatas(c, PeerList, record, nullptr, PEER_LIST_BYTES);
      }
      playerCount = n + 1;
      QueueAddresses(*this, n + 1);
      break;
    }
    case RelayAll:
      if (isServer) {
        Relay(*this, p, 0, c, 0, false);
        KeepAsDelivery(p, 0);
      }
      consumed = Deliver(*this, p, 0);
      break;
    case BecomeServer: {
      if (isServer) {
        Drop(*this, "BecomeServer at a server dropped", p);
        return true;
      }
      char a[TCP_TEXT];
      TextInto(a, p->data, p->length);
      int m = connections[0].localNumber;
      myNumber = m - 1;
      if (playerCount >= 2) MoveAddressesDown(*this, 0, playerCount - 1);
      LowerNumbersAbove(*this, OldServer(*this), 0);
      UpdateLists(0);
      RemoveConnection(*this, 0);
      migrated = 1;
      isServer = 1;
      int left = playerCount - 1 > 0 ? playerCount - 1 : 0;
      if (playerCount >= 2) {
        MoveNamesDown(*this, 0, left);
        for (int k = 0; k < left && k < TCP_SLOTS; ++k) names[k].ready = 0;
      }
      playerCount = left;
      QueueToAll(*this, PlayerCountMsg, left);
      if (protocol == 0) {
        allConnected = 0;
        RemoveAllConnections(*this);
        if (!CreateListen()) Log("New server cannot listen");
        myNumber = 0;
      }
      memcpy(addresses[0], a, TCP_TEXT);
      if (ValidPlayer(myNumber)) names[myNumber].ready = 1;
      if (onMigration) onMigration();
      if (onMigrationUser) onMigrationUser(userValue);
      AddEvent(666);
      break;
    }
    case PlayerLost: {
      int h = c;
      int r = connections[h].remoteNumber;
      const bool numbered = r >= 0 && r < TCP_SLOTS && !(isServer && r == myNumber);
      bool player = numbered && r < playerCount;
      if (!player) {
        // A link that never became a player: only the connection goes. A client
        // whose server already sent the lowered count has lost a player all
        // the same, whichever news came first.
        UpdateLists(h);
        RemoveConnection(*this, h);
        if (numbered && !isServer) serverLost = 1;
        break;
      }
      if (isServer) AddEvent(r);
      MoveAddressesDown(*this, r, playerCount - 1);
      UpdateLists(h);
      LowerNumbersAbove(*this, r, h);
      MoveNamesDown(*this, r, playerCount);
      --playerCount;
      RemoveConnection(*this, h);
      if (isServer) {
        if (protocol == 0) QueueToAll(*this, PlayerDisabled, r);
        QueueToAll(*this, PlayerCountMsg, playerCount);
        QueueAddresses(*this, playerCount);
      } else {
        serverLost = 1;
      }
      break;
    }
    case ReconnectTo: {
      if (isServer) {
        Drop(*this, "ReconnectTo at a server dropped", p);
        return true;
      }
      char a[TCP_TEXT];
      TextInto(a, p->data, p->length);
      int m = connections[0].localNumber;
      if (playerCount >= 2) MoveNamesDown(*this, 0, playerCount - 1);
      AddEvent(555);
      if (playerCount >= 2) MoveAddressesDown(*this, 0, playerCount - 1);
      LowerNumbersAbove(*this, OldServer(*this), 0);
      UpdateLists(0);
      RemoveConnection(*this, 0);
      migrated = 1;
      myNumber = m - 1;
      if (protocol == 0) {
        allConnected = 0;
        RemoveAllConnections(*this);
        if (LinkToNewServer(*this, a)) {
          // The new server confirms the number with its NumberAssign.
          connections[0].localNumber = connections[0].clientNumber = m - 1;
          connections[0].remoteNumber = 0;
          QueueInts(*this, 0, NumberRequest, -1, m - 1);
        }
      }
      memcpy(addresses[0], a, TCP_TEXT);
      if (playerCount > 0) --playerCount;
      isServer = 0;
      for (int k = 0; k < TCP_SLOTS; ++k) names[k].ready = 0;
      allConnected = 0;
      reconnectCounter = 1;
      return true;
    }
    case NumberRequest: {
      int a = IntAt(p, 0), b = IntAt(p, 4);
      int o = a == -1 ? myNumber : a;
      if (!ValidPlayer(o) || !ValidPlayer(b)) {
        Drop(*this, "Player number out of range", p);
        return true;
      }
      connections[c].localNumber = o;
      connections[c].remoteNumber = b;
      QueueInts(*this, c, NumberAssign, b, o);
      names[b].ready = 1;
      break;
    }
    case NumberAssign: {
      int a = IntAt(p, 0), b = IntAt(p, 4);
      if (!ValidPlayer(a) || !ValidPlayer(b)) {
        Drop(*this, "Player number out of range", p);
        return true;
      }
      // A peer's answer names the numbers of that link only.
      connections[c].localNumber = a;
      connections[c].remoteNumber = b;
      if (c == 0) {
        myNumber = a;
        connections[0].clientNumber = a;
        numbered = 1;
      }
      break;
    }
    case PlayerNameMsg: {
      int k = IntAt(p, 0);
      if (!ValidPlayer(k)) {
        Drop(*this, "Player number out of range", p);
        return true;
      }
      TextInto(names[k].name, p->tag, 8);
      names[k].ready = 1;
      if (isServer)
        for (int i = 0; i < connectionCount; ++i)
          if (i != c) AddDatas(i, PlayerNameMsg, p->data, p->tag, p->length);
      break;
    }
    case PlayerCountMsg: {
      int n = IntAt(p, 0);
      if (n < 1 || n > TCP_SLOTS) {
        Drop(*this, "Player count out of range", p);
        return true;
      }
      playerCount = n;
      allConnected = 0;
      break;
    }
    case NamesRequest: {
      if (!isServer || UnknownNameBelowCount(*this)) break;
      for (int i = 0; i < connectionCount; ++i) {
        int r = connections[i].remoteNumber;
        if (i != c && ValidPlayer(r)) QueueName(*this, c, r);
      }
      if (ValidPlayer(myNumber)) QueueName(*this, c, myNumber);
      QueueToAllBare(*this, AllConnectedMsg);
      QueueAddresses(*this, playerCount);
      allConnected = 1;
      break;
    }
    case RelayTo: {
      if (!isServer) break;
      int t = IntAt(p, 0);
      for (int i = 0; i < connectionCount; ++i)
        if (connections[i].remoteNumber == t) {
          AddDatas(i, Relayed, p->data + 4, p->tag, p->length - 4);
          break;
        }
      break;
    }
    case PeerList: {
      int n = IntAt(p, 0);
      if (n < 1 || n > TCP_SLOTS) {
        Drop(*this, "Player count out of range", p);
        return true;
      }
      int me = connections[0].localNumber;
      for (int j = 0; j <= n - 2; ++j) {
        char host[TCP_TEXT];
        TextInto(host, p->data + 4 + 16 * j, 16);
        int number = IntAt(p, 1028 + 4 * j);
        if (!ValidPlayer(number) || !NetDottedHost(host)) {
          Log("Peer refused", host);
          continue;
        }
        if (!(connectionCount + 1 < TCP_SLOTS)) break;
        int before = connectionCount;
        CreateLinkClient_Client(host);
        if (connectionCount == before + 1) {
          connections[before].remoteNumber = number;
          connections[before].localNumber = me;
          QueueInts(*this, before, NumberRequest, number, me);
        }
      }
      if (ValidPlayer(me)) names[me].ready = 1;
      break;
    }
    case Data:
    case Relayed:
      consumed = Deliver(*this, p, 0);
      break;
    case AllConnectedMsg:
      allConnected = 1;
      break;
    case Ready: {
      int k = IntAt(p, 0);
      if (!ValidPlayer(k)) {
        Drop(*this, "Player number out of range", p);
        return true;
      }
      names[k].ready = 1;
      if (isServer) {
        for (int i = 0; i < connectionCount; ++i)
          if (i != c) QueueInt(*this, i, Ready, k);
        QueueInt(*this, c, Ready, myNumber);
      }
      break;
    }
    case PlayerDisabled: {
      int k = IntAt(p, 0);
      if (k != -1 && !ValidPlayer(k)) {
        Drop(*this, "Player number out of range", p);
        return true;
      }
      if (k != -1) snprintf(names[k].name, TCP_TEXT, "Disabled");
      if (isServer && protocol == 0) QueueToAll(*this, PlayerDisabled, k);
      if (k != -1 && k < playerCount) MoveNamesDown(*this, k, playerCount);
      // A star client behind the one that left moves up one number.
      if (!isServer && protocol == 0 && k >= 0 && connectionCount > 0 &&
          k < connections[0].localNumber) {
        --connections[0].localNumber;
        --connections[0].clientNumber;
        myNumber = connections[0].localNumber;
      }
      break;
    }
    case Reconnected:
      if (!isServer) break;
      if (reconnectCounter + 1 < connectionCount) {
        ++reconnectCounter;
      } else {
        SleepMs(1);
        QueueToAllBare(*this, AllConnectedMsg);
        SleepMs(1);
        reconnectCounter = 0;
      }
      return true;
    case RelayAllExcept: {
      if (!isServer) break;
      int k = IntAt(p, 0);
      Relay(*this, p, 4, -1, k, true);
      if (k == 0) break;
      KeepAsDelivery(p, 4);
      consumed = Deliver(*this, p, 0);
      break;
    }
    case PlayerAddress: {
      int k = IntAt(p, 0);
      if (!ValidPlayer(k)) {
        Drop(*this, "Player number out of range", p);
        return true;
      }
      TextInto(addresses[k], p->data + 4, p->length - 4);
      break;
    }
  }
  reconnectCounter = 0;
  return consumed;
}

namespace {

// At the end of a session every link is shut for writing and given up to
// 500 ms for its peer to take what was written: Free then closes the
// sockets, and a close that finds unread input resets the link and drops
// whatever had not reached the peer yet (a hand-over's last packets).
void FinishLinks(TCP& s) {
  int count = s.connectionCount;
  for (int i = 0; i < count && i < TCP_SLOTS; ++i)
    if (s.connections[i].socket > 0) shutdown(s.connections[i].socket, SHUT_WR);
  char scratch[4096];
  for (int waited = 0; waited < 500; ++waited) {
    bool sent = true;
    for (int i = 0; i < count && i < TCP_SLOTS; ++i) {
      int fd = s.connections[i].socket;
      if (fd <= 0) continue;
      int queued = 0;
      if (ioctl(fd, SIOCOUTQ, &queued) == 0 && queued > 0) sent = false;
      while (recv(fd, scratch, sizeof scratch, MSG_DONTWAIT) > 0) {
      }
    }
    if (sent) break;
    SleepMs(1);
  }
}

}  // namespace

void* TCP_ThreadProc(void* session) {
  TCP* s = static_cast<TCP*>(session);
  while (!s->stopRequest.load(std::memory_order_acquire)) s->Cycle();
  s->LockRecv();
  FinishLinks(*s);
  s->UnlockRecv();
  return nullptr;
}
