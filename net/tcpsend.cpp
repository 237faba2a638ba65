// Sending operations of a session owner and the hand-over of the server role.
#include <string.h>

#include "net/tcp.h"

namespace {

// A relayed packet carries the player number in front of the data.
const int kTcpRelayMost = TCP_MAX_PAYLOAD - 4;
// Longest a migration waits for its packets to go out.
const int kTcpMigrationWaitMs = 15000;

bool TcpSendable(const TCP& s, int length) { return s.active && length >= 0 && length <= TCP_MAX_PAYLOAD; }

// Queues `type` to connection 0 with the int32 player, little-endian, then the data.
void TcpQueueRelay(TCP& s, int type, int player, char* data, char* tag, int length) {
  if (length > kTcpRelayMost) return;
  static thread_local char payload[TCP_MAX_PAYLOAD];
  uint32_t v = static_cast<uint32_t>(player);
  for (int b = 0; b < 4; ++b) payload[b] = static_cast<char>((v >> (8 * b)) & 0xFF);
  if (data) memcpy(payload + 4, data, static_cast<size_t>(length));
  else memset(payload + 4, 0, static_cast<size_t>(length));
  s.AddDatas(0, type, payload, tag, length + 4);
}

// The tag of a name packet: its first 8 bytes, zero-filled past a shorter name.
void TcpNameTag(const char* name, char tag[8]) {
  memset(tag, 0, 8);
  memcpy(tag, name, strnlen(name, 8));
}

void TcpInt32(int v, char out[4]) {
  uint32_t u = static_cast<uint32_t>(v);
  for (int b = 0; b < 4; ++b) out[b] = static_cast<char>((u >> (8 * b)) & 0xFF);
}

void TcpSetNameEntry(PlayerName& entry, const char* name) {
  size_t n = strnlen(name, TCP_TEXT - 1);  // names are cut to 127 characters
  memcpy(entry.name, name, n);
  entry.name[n] = 0;
}

// Hand-over; `wait` waits at the end until the queue is written.
void TcpMigrate(TCP& s, bool wait) {
  if (!s.active) return;
  s.autoErrors = 0;
  s.ClearLists();
  // Player 1 is the next server; everybody is sent its address.
  char next[TCP_TEXT];
  size_t n = strnlen(s.addresses[1], TCP_TEXT - 1);
  memcpy(next, s.addresses[1], n);
  next[n] = 0;
  int nextLength = static_cast<int>(n) + 1;
  if (s.isServer && s.connectionCount >= 1) {
    s.AddDatas(0, TCP::BecomeServer, next, nullptr, nextLength);
    for (int waited = 0; !s.Status() && s.connectionCount >= 1 && waited < kTcpMigrationWaitMs; ++waited) Waiting(1);
    int count = s.connectionCount;
    for (int i = 1; i < count; ++i) s.AddDatas(i, TCP::ReconnectTo, next, nullptr, nextLength);
  } else if (!s.isServer && (s.connectionCount > 0 || s.serverLost == 0)) {
    if (s.protocol == 0) {
      s.AddDatas(0, TCP::PlayerLost, nullptr, nullptr, 0);
    } else {
      int count = s.connectionCount;
      for (int i = 0; i < count; ++i) s.AddDatas(i, TCP::PlayerLost, nullptr, nullptr, 0);
    }
  }
  if (!wait) return;
  for (int waited = 0; !s.Status() && s.connectionCount > 0 && waited < kTcpMigrationWaitMs; ++waited) Waiting(1);
}

}  // namespace

void TCP::SendToAll(char* data, char* tag, int length) {
  if (!TcpSendable(*this, length)) return;
  int type = protocol == 1 ? Data : RelayAll;
  int count = connectionCount;
  for (int i = 0; i < count; ++i) AddDatas(i, type, data, tag, length);
}

void TCP::SendToAll_First(char* data, char* tag, int length) {
  if (!TcpSendable(*this, length)) return;
  int type = protocol == 1 ? Data : RelayAll;
  // Each goes to the head; from the last connection down, so they stay in connection order.
  for (int i = connectionCount - 1; i >= 0; --i) AddDatasFirst(i, type, data, tag, length);
}

void TCP::SendTo(int player, char* data, char* tag, int length) {
  if (!TcpSendable(*this, length)) return;
  if (protocol == 1 || isServer) {
    int type = protocol == 1 ? Data : Relayed;
    int count = connectionCount;
    for (int i = 0; i < count; ++i) {
      if (connections[i].remoteNumber == player) {
        AddDatas(i, type, data, tag, length);
        return;
      }
    }
    return;
  }
  if (player == 0) AddDatas(0, Relayed, data, tag, length);
  else TcpQueueRelay(*this, RelayTo, player, data, tag, length);
}

void TCP::SendToAllExcept(int player, char* data, char* tag, int length) {
  if (!TcpSendable(*this, length)) return;
  if (protocol == 1 || isServer) {
    int type = protocol == 1 ? Data : Relayed;
    int count = connectionCount;
    for (int i = 0; i < count; ++i)
      if (connections[i].remoteNumber != player) AddDatas(i, type, data, tag, length);
    return;
  }
  TcpQueueRelay(*this, RelayAllExcept, player, data, tag, length);
}

bool TCP::SetName(char* name) {
  if (!name) return false;
  char tag[8];
  char number[4];
  TcpNameTag(name, tag);
  if (isServer) {
    TcpSetNameEntry(names[0], name);
    TcpInt32(myNumber, number);
    int count = connectionCount;
    for (int i = 0; i < count; ++i) AddDatas(i, PlayerNameMsg, number, tag, 4);
    return true;
  }
  if (!numbered) return false;
  int me = connections[0].localNumber;
  if (me >= 0 && me < TCP_SLOTS) TcpSetNameEntry(names[me], name);
  TcpInt32(me, number);
  AddDatas(0, PlayerNameMsg, number, tag, 4);
  return true;
}

void TCP::Migration() { TcpMigrate(*this, true); }

void TCP::MigrationFast() { TcpMigrate(*this, false); }
