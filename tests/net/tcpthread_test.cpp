// The session thread's dispatch by packet type, checked on primed tables with
// packets pushed into the receive queue, and its accept on a loopback socket.
#include <arpa/inet.h>
#include <errno.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <stdint.h>
#include <string.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <vector>

#include "net/tcp.h"
#include "net_loopback.h"

namespace {

// Bytes from python struct (the layouts of the packet types).
std::vector<uint8_t> tcpthread_hex(const char* hex) {
  std::vector<uint8_t> out;
  for (size_t i = 0; hex[i] && hex[i + 1]; i += 2) out.push_back(std::stoi(std::string(hex + i, 2), nullptr, 16));
  return out;
}

std::vector<uint8_t> tcpthread_bytes(const PAQUET& p) {
  return std::vector<uint8_t>(p.data, p.data + (p.length > 0 ? p.length : 0));
}


PAQUET* tcpthread_push(TCP& s, int connection, int type, const std::vector<uint8_t>& payload,
                       const char* tag = nullptr, bool local = false) {
  PAQUET* p = s.recvList.InsertLast();
  p->connection = static_cast<int16_t>(connection);
  p->type = static_cast<int16_t>(type);
  p->length = static_cast<int16_t>(payload.size());
  if (!payload.empty()) memcpy(p->data, payload.data(), payload.size());
  if (tag) memcpy(p->tag, tag, 8);
  p->local = local ? 1 : 0;
  return p;
}

struct TcpthreadSent {
  int connection, type;
  std::vector<uint8_t> payload;
};

std::vector<TcpthreadSent> tcpthread_sent(TCP& s) {
  std::vector<TcpthreadSent> out;
  for (CElement<PAQUET>* e = s.sendList.First; e; e = e->next)
    out.push_back({e->data.connection, e->data.type, tcpthread_bytes(e->data)});
  return out;
}

std::vector<TcpthreadSent> tcpthread_of_type(TCP& s, int type) {
  std::vector<TcpthreadSent> out;
  for (auto& p : tcpthread_sent(s))
    if (p.type == type) out.push_back(p);
  return out;
}

void tcpthread_clear_sent(TCP& s) {
  s.LockSend();
  s.sendList.Free();
  s.UnlockSend();
}

// A server holding players 0 .. clients with one connection per client, all
// named, with loopback address texts.
void tcpthread_server(TCP& s, int clients, int protocol = 0) {
  s.Reset();
  s.SetProtocol(protocol);
  s.isServer = 1;
  s.myNumber = 0;
  s.allConnected = 1;
  s.playerCount = clients + 1;
  snprintf(s.addresses[0], TCP_TEXT, "127.0.0.1");
  snprintf(s.names[0].name, TCP_TEXT, "srv");
  for (int i = 0; i < clients; ++i) {
    ConnectionEntry& e = s.connections[i];
    e.remoteNumber = e.clientNumber = i + 1;
    e.localNumber = 0;
    e.host = static_cast<char*>(calloc(64, 1));
    snprintf(e.host, 64, "127.0.0.%d", i + 2);
    snprintf(s.addresses[i + 1], TCP_TEXT, "127.0.0.%d", i + 2);
    snprintf(s.names[i + 1].name, TCP_TEXT, "p%d", i + 1);
  }
  s.connectionCount = clients;
}

// A numbered star client: player `me` of `players`, connection 0 its server.
void tcpthread_client(TCP& s, int me, int players, int protocol = 0) {
  s.Reset();
  s.SetProtocol(protocol);
  s.isServer = 0;
  s.numbered = 1;
  s.myNumber = me;
  s.playerCount = players;
  s.connectionCount = 1;
  s.connections[0].localNumber = s.connections[0].clientNumber = me;
  s.connections[0].remoteNumber = 0;
  s.connections[0].host = static_cast<char*>(calloc(512, 1));
  for (int k = 0; k < players; ++k) {
    snprintf(s.names[k].name, TCP_TEXT, "p%d", k);
    snprintf(s.addresses[k], TCP_TEXT, "127.0.0.%d", k + 1);
  }
}

// The tables a hostile packet must leave alone.
struct TcpthreadTables {
  std::vector<uint8_t> names, addresses, numbers;
  int playerCount, connectionCount, allConnected, myNumber, numbered;
  bool operator==(const TcpthreadTables& o) const {
    return names == o.names && addresses == o.addresses && numbers == o.numbers &&
           playerCount == o.playerCount && connectionCount == o.connectionCount &&
           allConnected == o.allConnected && myNumber == o.myNumber && numbered == o.numbered;
  }
};

TcpthreadTables tcpthread_tables(const TCP& s) {
  TcpthreadTables t;
  const uint8_t* n = reinterpret_cast<const uint8_t*>(s.names);
  t.names.assign(n, n + sizeof s.names);
  const uint8_t* a = reinterpret_cast<const uint8_t*>(s.addresses);
  t.addresses.assign(a, a + sizeof s.addresses);
  for (int i = 0; i < TCP_SLOTS; ++i)
    for (int32_t v : {s.connections[i].localNumber, s.connections[i].remoteNumber,
                      s.connections[i].clientNumber}) {
      uint8_t b[4];
      memcpy(b, &v, 4);
      t.numbers.insert(t.numbers.end(), b, b + 4);
    }
  t.playerCount = s.playerCount;
  t.connectionCount = s.connectionCount;
  t.allConnected = s.allConnected;
  t.myNumber = s.myNumber;
  t.numbered = s.numbered;
  return t;
}

// Messages handed to the owner, and whether to take them.
struct TcpthreadInbox {
  std::vector<std::string> got;
  std::vector<int> from;
  int refuse = 0;  // how many deliveries to refuse first
  bool zeroTail = true;
};
TcpthreadInbox* tcpthread_inbox = nullptr;

bool tcpthread_on_message(RecvData* d, int) {
  tcpthread_inbox->got.emplace_back(d->data, d->length);
  tcpthread_inbox->from.push_back(d->from);
  for (int i = d->length; i < RECVDATA_BYTES; ++i)
    if (d->data[i] != 0) tcpthread_inbox->zeroTail = false;
  if (tcpthread_inbox->refuse > 0) {
    --tcpthread_inbox->refuse;
    return false;
  }
  return true;
}

std::vector<uint8_t> tcpthread_text(const char* t, int extra = 0) {
  std::vector<uint8_t> v(t, t + strlen(t) + 1);
  v.insert(v.end(), extra, 0);
  return v;
}

}  // namespace

TEST(NetDispatch, HelloFromTheThirdClientNumbersItAndTellsEveryone) {
  TCP s;
  tcpthread_server(s, 3);  // players 0, 1, 2 and the new connection 2
  s.playerCount = 3;
  s.connections[2].remoteNumber = s.connections[2].clientNumber = -1;
  snprintf(s.addresses[3], TCP_TEXT, "127.0.0.4");
  tcpthread_push(s, 2, TCP::Hello, tcpthread_text("127.0.0.4"));
  s.Dispatch();
  EXPECT_EQ(s.playerCount, 4);
  EXPECT_EQ(s.connections[2].remoteNumber, 3);
  EXPECT_EQ(s.connections[2].clientNumber, 3);
  EXPECT_EQ(s.names[3].ready, 1);
  auto assign = tcpthread_of_type(s, TCP::NumberAssign);
  ASSERT_EQ(assign.size(), 1u);
  EXPECT_EQ(assign[0].connection, 2);
  EXPECT_EQ(assign[0].payload, tcpthread_hex("0300000000000000"));
  auto counts = tcpthread_of_type(s, TCP::PlayerCountMsg);
  ASSERT_EQ(counts.size(), 3u);  // one per connection, the new one included
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(counts[i].connection, i);
    EXPECT_EQ(counts[i].payload, nettest::Ints({4}));
  }
  auto addresses = tcpthread_of_type(s, TCP::PlayerAddress);
  ASSERT_EQ(addresses.size(), 12u);  // players 0 to 3 to each of the three connections
  for (int c = 0; c < 3; ++c) {
    std::vector<int> players;
    for (auto& a : addresses)
      if (a.connection == c) players.push_back(a.payload[0]);
    EXPECT_EQ(players, (std::vector<int>{0, 1, 2, 3}));
  }
  EXPECT_EQ(addresses[6].payload, tcpthread_hex("020000003132372e302e302e3300"));  // player 2 to connection 0
  EXPECT_TRUE(tcpthread_of_type(s, TCP::PeerList).empty());  // star
}

TEST(NetDispatch, MeshPeerListListsTheEarlierConnections) {
  TCP s;
  tcpthread_server(s, 3, 1);
  s.playerCount = 3;
  s.connections[2].remoteNumber = -1;
  tcpthread_push(s, 2, TCP::Hello, tcpthread_text("127.0.0.4"));
  s.Dispatch();
  auto lists = tcpthread_of_type(s, TCP::PeerList);
  ASSERT_EQ(lists.size(), 1u);
  EXPECT_EQ(lists[0].connection, 2);
  ASSERT_EQ(lists[0].payload.size(), 1284u);
  std::vector<uint8_t> head(lists[0].payload.begin(), lists[0].payload.begin() + 36);
  std::vector<uint8_t> numbers(lists[0].payload.begin() + 1028, lists[0].payload.begin() + 1036);
  EXPECT_EQ(head, tcpthread_hex("030000003132372e302e302e32000000000000003132372e302e302e3300000000000000"));
  EXPECT_EQ(numbers, tcpthread_hex("0100000002000000"));
}

TEST(NetDispatch, ClientAsksForNamesOneRequestAtATime) {
  TCP s;
  tcpthread_client(s, 1, 3);
  snprintf(s.names[2].name, TCP_TEXT, "UNKNOWN");
  s.ClientUpkeep();
  s.ClientUpkeep();
  EXPECT_EQ(tcpthread_of_type(s, TCP::NamesRequest).size(), 1u);
  tcpthread_clear_sent(s);
  snprintf(s.names[2].name, TCP_TEXT, "p2");
  s.ClientUpkeep();
  EXPECT_TRUE(tcpthread_of_type(s, TCP::NamesRequest).empty());
}

TEST(NetDispatch, NamesRequestIsAnsweredOnlyWhenEveryNameIsKnown) {
  TCP s;
  tcpthread_server(s, 2);
  snprintf(s.names[2].name, TCP_TEXT, "UNKNOWN");
  tcpthread_push(s, 0, TCP::NamesRequest, {});
  s.Dispatch();
  EXPECT_TRUE(s.sendList.First == nullptr);

  snprintf(s.names[2].name, TCP_TEXT, "bob");
  s.allConnected = 0;
  tcpthread_push(s, 0, TCP::NamesRequest, {});
  s.Dispatch();
  auto names = tcpthread_of_type(s, TCP::PlayerNameMsg);
  ASSERT_EQ(names.size(), 2u);  // the other client, then the server
  EXPECT_EQ(names[0].payload, nettest::Ints({2}));
  EXPECT_EQ(names[1].payload, nettest::Ints({0}));
  EXPECT_EQ(s.sendList.First->data.connection, 0);
  EXPECT_EQ(std::string(s.sendList.First->data.tag, 3), "bob");
  EXPECT_EQ(tcpthread_of_type(s, TCP::AllConnectedMsg).size(), 2u);
  EXPECT_EQ(tcpthread_of_type(s, TCP::PlayerAddress).size(), 6u);
  EXPECT_EQ(s.allConnected, 1);
}

TEST(NetDispatch, RelaysAtTheServer) {
  struct Case {
    const char* name;
    int type;
    std::vector<uint8_t> payload;
    std::vector<int> relayedTo;  // connections receiving a type 19
    std::vector<std::string> delivered;
  };
  std::vector<uint8_t> toMissing = nettest::Ints({9});
  toMissing.push_back('x');
  std::vector<uint8_t> toFirst = nettest::Ints({1});
  toFirst.push_back('y');
  std::vector<uint8_t> exceptServer = nettest::Ints({0});
  exceptServer.push_back('z');
  std::vector<uint8_t> exceptTwo = nettest::Ints({2});
  exceptTwo.push_back('w');
  const Case cases[] = {
      {"RelayTo a player not connected", TCP::RelayTo, toMissing, {}, {}},
      {"RelayTo the first client", TCP::RelayTo, toFirst, {0}, {}},
      {"RelayAllExcept the server", TCP::RelayAllExcept, exceptServer, {0, 1, 2}, {}},
      {"RelayAllExcept player 2", TCP::RelayAllExcept, exceptTwo, {0, 2}, {"w"}},
      {"RelayAll", TCP::RelayAll, {'v'}, {0, 2}, {"v"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TCP s;
    tcpthread_server(s, 3);
    TcpthreadInbox inbox;
    tcpthread_inbox = &inbox;
    s.onMessageUser = tcpthread_on_message;
    tcpthread_push(s, 1, c.type, c.payload, "TAGTAG01");
    s.Dispatch();
    std::vector<int> to;
    for (auto& p : tcpthread_sent(s)) {
      EXPECT_EQ(p.type, TCP::Relayed);
      EXPECT_EQ(p.payload, std::vector<uint8_t>(1, c.payload.back()));
      to.push_back(p.connection);
    }
    EXPECT_EQ(to, c.relayedTo);
    EXPECT_EQ(inbox.got, c.delivered);
    EXPECT_TRUE(s.recvList.First == nullptr);
    tcpthread_inbox = nullptr;
  }
}

TEST(NetDispatch, UnconsumedMessageComesAgainAfterThePacketsThatFollowed) {
  TCP s;
  tcpthread_server(s, 3);
  TcpthreadInbox inbox;
  inbox.refuse = 1;
  tcpthread_inbox = &inbox;
  s.onMessageUser = tcpthread_on_message;
  tcpthread_push(s, 0, TCP::Relayed, {'A'});
  tcpthread_push(s, 1, TCP::Relayed, {'B'});
  tcpthread_push(s, 2, TCP::RelayAll, {'C'});
  s.Dispatch();
  EXPECT_EQ(inbox.got, (std::vector<std::string>{"A"}));
  EXPECT_EQ(s.recvList.Count(), 3);
  s.Dispatch();
  EXPECT_EQ(inbox.got, (std::vector<std::string>{"A", "B", "C", "A"}));
  EXPECT_EQ(inbox.from, (std::vector<int>{1, 2, 3, 1}));
  // C was relayed once although its delivery came in the second cycle.
  EXPECT_EQ(tcpthread_of_type(s, TCP::Relayed).size(), 2u);
  EXPECT_TRUE(s.recvList.First == nullptr);
  tcpthread_inbox = nullptr;
}

TEST(NetDispatch, ReconnectedFromEveryConnectionMakesAllConnected) {
  TCP s;
  tcpthread_server(s, 3);
  s.allConnected = 0;
  tcpthread_push(s, 0, TCP::Reconnected, {});
  tcpthread_push(s, 1, TCP::Reconnected, {});
  s.Dispatch();
  EXPECT_EQ(s.reconnectCounter, 2);
  EXPECT_TRUE(tcpthread_of_type(s, TCP::AllConnectedMsg).empty());
  tcpthread_push(s, 2, TCP::Reconnected, {});
  s.Dispatch();
  EXPECT_EQ(tcpthread_of_type(s, TCP::AllConnectedMsg).size(), 3u);
  EXPECT_EQ(s.reconnectCounter, 0);

  // Any other packet in between starts the count again.
  tcpthread_clear_sent(s);
  tcpthread_push(s, 0, TCP::Reconnected, {});
  tcpthread_push(s, 1, TCP::Reconnected, {});
  tcpthread_push(s, 1, TCP::Ready, nettest::Ints({2}));
  tcpthread_push(s, 2, TCP::Reconnected, {});
  s.Dispatch();
  EXPECT_EQ(s.reconnectCounter, 1);
  EXPECT_TRUE(tcpthread_of_type(s, TCP::AllConnectedMsg).empty());
}

TEST(NetDispatch, NameTagGivesItsFirstEightCharacters) {
  TCP s;
  tcpthread_server(s, 2);
  tcpthread_push(s, 0, TCP::PlayerNameMsg, nettest::Ints({1}), "abcdefgh");
  tcpthread_push(s, 1, TCP::PlayerNameMsg, nettest::Ints({2}), "bo\0xxxxx");
  s.Dispatch();
  EXPECT_STREQ(s.names[1].name, "abcdefgh");
  EXPECT_STREQ(s.names[2].name, "bo");
  auto relayed = tcpthread_of_type(s, TCP::PlayerNameMsg);
  ASSERT_EQ(relayed.size(), 2u);  // each to the other connection only
  EXPECT_EQ(relayed[0].connection, 1);
  EXPECT_EQ(relayed[1].connection, 0);
}

TEST(NetDispatch, LostPlayerIsRemovedAndTheRestRenumbered) {
  TCP s;
  tcpthread_server(s, 3);
  s.AddDatas(1, TCP::Relayed, nullptr, nullptr, 0);  // for the lost connection
  s.AddDatas(2, TCP::Relayed, nullptr, nullptr, 0);  // follows its entry down
  tcpthread_push(s, 1, TCP::PlayerLost, {}, nullptr, true);
  tcpthread_push(s, 2, TCP::Ready, nettest::Ints({3}));
  s.Dispatch();
  EXPECT_EQ(s.eventCount, 1);
  EXPECT_EQ(s.events[0], 2);
  EXPECT_EQ(s.playerCount, 3);
  ASSERT_EQ(s.connectionCount, 2);
  EXPECT_EQ(s.connections[1].remoteNumber, 2);
  EXPECT_STREQ(s.connections[1].host, "127.0.0.4");
  EXPECT_STREQ(s.names[2].name, "p3");
  EXPECT_STREQ(s.addresses[2], "127.0.0.4");
  EXPECT_EQ(s.names[3].ready, 1);  // the Ready of the packet that followed
  auto queued = tcpthread_sent(s);
  ASSERT_FALSE(queued.empty());
  EXPECT_EQ(queued[0].connection, 1);  // the send of old connection 2
  EXPECT_EQ(queued[0].type, TCP::Relayed);
  auto disabled = tcpthread_of_type(s, TCP::PlayerDisabled);
  ASSERT_EQ(disabled.size(), 2u);
  EXPECT_EQ(disabled[0].payload, nettest::Ints({2}));
  EXPECT_EQ(tcpthread_of_type(s, TCP::PlayerCountMsg).size(), 2u);
  EXPECT_EQ(tcpthread_of_type(s, TCP::PlayerAddress).size(), 6u);
}

TEST(NetDispatch, LostLinkThatNeverBecameAPlayerRemovesOnlyTheConnection) {
  TCP s;
  tcpthread_server(s, 2);
  s.connections[1].remoteNumber = -1;
  s.playerCount = 2;
  tcpthread_push(s, 1, TCP::PlayerLost, {}, nullptr, true);
  s.Dispatch();
  EXPECT_EQ(s.connectionCount, 1);
  EXPECT_EQ(s.playerCount, 2);
  EXPECT_EQ(s.eventCount, 0);
  EXPECT_TRUE(s.sendList.First == nullptr);
}

TEST(NetDispatch, PlayerDisabledMovesTheNamesAndTheClientsBehindIt) {
  TCP s;
  tcpthread_client(s, 3, 4);
  tcpthread_push(s, 0, TCP::PlayerDisabled, nettest::Ints({1}));
  s.Dispatch();
  EXPECT_STREQ(s.names[1].name, "p2");
  EXPECT_STREQ(s.names[2].name, "p3");
  EXPECT_EQ(s.connections[0].localNumber, 2);
  EXPECT_EQ(s.myNumber, 2);
}

TEST(NetDispatch, EventsPastSixtyFourAreDropped) {
  TCP s;
  for (int i = 0; i < 70; ++i) s.AddEvent(100 + i);
  EXPECT_EQ(s.eventCount, TCP_EVENTS);
  EXPECT_EQ(s.events[TCP_EVENTS - 1], 163);
}

TEST(NetDispatch, SendPassEndsWithPacketsForNoConnection) {
  TCP s;
  tcpthread_server(s, 2);
  s.AddDatas(5, TCP::Data, nullptr, nullptr, 0);
  s.AddDatas(-1, TCP::Data, nullptr, nullptr, 0);
  s.AddDatas(1, TCP::Data, nullptr, nullptr, 0);  // broken link: dropped by the send
  s.SendPass();
  EXPECT_TRUE(s.sendList.First == nullptr);
  s.connectionCount = 0;
  s.AddDatas(0, TCP::Data, nullptr, nullptr, 0);
  s.SendPass();
  EXPECT_TRUE(s.sendList.First == nullptr);
}

// Packets a peer must not be able to use on the tables: each is dropped and
// the tables stay as they were.
TEST(NetDispatch, HostilePacketsAreDropped) {
  struct Case {
    const char* name;
    bool atServer;
    int connection;  // at a mesh client, 1 is a peer link
    int type;
    std::vector<uint8_t> payload;
  };
  std::vector<uint8_t> shortList(1283, 0);
  std::vector<uint8_t> bigList(1284, 0);
  int32_t n65 = 65;
  memcpy(bigList.data(), &n65, 4);
  std::vector<uint8_t> address70 = nettest::Ints({70});
  address70.push_back('a');
  address70.push_back(0);
  const Case cases[] = {
      // Payloads by type.
      {"NumberAssign of 4 bytes", false, 0, TCP::NumberAssign, nettest::Ints({1})},
      {"NumberAssign player 64", false, 0, TCP::NumberAssign, nettest::Ints({64, 0})},
      {"NumberAssign server -5", false, 0, TCP::NumberAssign, nettest::Ints({1, -5})},
      {"NumberRequest of 7 bytes", true, 0, TCP::NumberRequest, {1, 0, 0, 0, 2, 0, 0}},
      {"NumberRequest peer 64", true, 0, TCP::NumberRequest, nettest::Ints({-1, 64})},
      {"NumberRequest own 99", true, 0, TCP::NumberRequest, nettest::Ints({99, 1})},
      {"PlayerNameMsg no number", true, 0, TCP::PlayerNameMsg, {1, 0}},
      {"PlayerNameMsg player -1", true, 0, TCP::PlayerNameMsg, nettest::Ints({-1})},
      {"PlayerNameMsg player 64", false, 0, TCP::PlayerNameMsg, nettest::Ints({64})},
      {"PlayerCountMsg 0", false, 0, TCP::PlayerCountMsg, nettest::Ints({0})},
      {"PlayerCountMsg 65", false, 0, TCP::PlayerCountMsg, nettest::Ints({65})},
      {"PlayerCountMsg of 3 bytes", false, 0, TCP::PlayerCountMsg, {4, 0, 0}},
      {"Ready player 64", true, 0, TCP::Ready, nettest::Ints({64})},
      {"PlayerDisabled player -2", false, 0, TCP::PlayerDisabled, nettest::Ints({-2})},
      {"PlayerDisabled player 64", false, 0, TCP::PlayerDisabled, nettest::Ints({64})},
      {"PlayerAddress of 4 bytes", false, 0, TCP::PlayerAddress, nettest::Ints({1})},
      {"PlayerAddress player 70", false, 0, TCP::PlayerAddress, address70},
      {"PeerList of 1283 bytes", false, 0, TCP::PeerList, shortList},
      {"PeerList of 65 players", false, 0, TCP::PeerList, bigList},
      {"RelayTo of 3 bytes", true, 0, TCP::RelayTo, {1, 0, 0}},
      {"RelayAllExcept of 2 bytes", true, 0, TCP::RelayAllExcept, {1, 0}},
      {"second Hello of a numbered client", true, 1, TCP::Hello, tcpthread_text("127.0.0.3")},
      {"type 0", true, 0, 0, {}},
      {"type 21", false, 0, 21, nettest::Ints({1, 1})},
      {"type -3", false, 0, -3, {}},
      // Who may send what: a client may not steer the server ...
      {"BecomeServer at a server", true, 0, TCP::BecomeServer, tcpthread_text("127.0.0.9")},
      {"ReconnectTo at a server", true, 0, TCP::ReconnectTo, tcpthread_text("127.0.0.9")},
      {"NumberAssign at a server", true, 0, TCP::NumberAssign, nettest::Ints({1, 0})},
      {"PlayerCountMsg at a server", true, 0, TCP::PlayerCountMsg, nettest::Ints({9})},
      {"PeerList at a server", true, 0, TCP::PeerList, std::vector<uint8_t>(1284, 0)},
      {"AllConnectedMsg at a server", true, 0, TCP::AllConnectedMsg, {}},
      {"PlayerDisabled at a server", true, 0, TCP::PlayerDisabled, nettest::Ints({1})},
      {"PlayerAddress at a server", true, 0, TCP::PlayerAddress, tcpthread_text("\1\0\0\0x")},
      // ... a server may not play a client ...
      {"Hello at a client", false, 0, TCP::Hello, tcpthread_text("127.0.0.1")},
      {"PlayerLost from the server", false, 0, TCP::PlayerLost, {}},
      {"NumberRequest from the server", false, 0, TCP::NumberRequest, nettest::Ints({1, 2})},
      {"NamesRequest from the server", false, 0, TCP::NamesRequest, {}},
      {"Reconnected from the server", false, 0, TCP::Reconnected, {}},
      {"RelayAllExcept from the server", false, 0, TCP::RelayAllExcept, nettest::Ints({1})},
      // ... and a mesh peer only numbers, leaves and sends data.
      {"PlayerCountMsg from a peer", false, 1, TCP::PlayerCountMsg, nettest::Ints({2})},
      {"PlayerNameMsg from a peer", false, 1, TCP::PlayerNameMsg, nettest::Ints({1})},
      {"BecomeServer from a peer", false, 1, TCP::BecomeServer, tcpthread_text("127.0.0.9")},
      {"ReconnectTo from a peer", false, 1, TCP::ReconnectTo, tcpthread_text("127.0.0.9")},
      {"AllConnectedMsg from a peer", false, 1, TCP::AllConnectedMsg, {}},
      // A connection that does not exist.
      {"Ready from connection 7", true, 7, TCP::Ready, nettest::Ints({1})},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TCP s;
    if (c.atServer) {
      tcpthread_server(s, 3);
    } else {
      tcpthread_client(s, 2, 4, 1);
      s.connectionCount = 2;
      s.connections[1].remoteNumber = 1;
      s.connections[1].localNumber = 2;
    }
    TcpthreadTables before = tcpthread_tables(s);
    tcpthread_push(s, c.connection, c.type, c.payload, "abcdefgh");
    s.Dispatch();
    EXPECT_TRUE(tcpthread_tables(s) == before);
    EXPECT_TRUE(s.sendList.First == nullptr);
    EXPECT_TRUE(s.recvList.First == nullptr);
    EXPECT_EQ(s.eventCount, 0);
  }
}

TEST(NetDispatch, TextsStopAtTheirZeroWithinThePayloadAndAtTheirEntry) {
  struct Case {
    const char* name;
    std::vector<uint8_t> text;  // after the player number
    std::string stored;
  };
  std::string long300(300, 'q');
  const Case cases[] = {
      {"terminated", {'1', '0', '.', '1', 0, 'z', 'z'}, "10.1"},
      {"not terminated", {'a', 'b', 'c'}, "abc"},
      {"longer than its entry", std::vector<uint8_t>(long300.begin(), long300.end()),
       std::string(127, 'q')},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TCP s;
    tcpthread_client(s, 1, 3);
    memset(s.addresses[2], 'X', TCP_TEXT);
    memset(s.addresses[3], 'Y', TCP_TEXT);
    std::vector<uint8_t> payload = nettest::Ints({2});
    payload.insert(payload.end(), c.text.begin(), c.text.end());
    tcpthread_push(s, 0, TCP::PlayerAddress, payload);
    s.Dispatch();
    EXPECT_EQ(std::string(s.addresses[2]), c.stored);
    EXPECT_EQ(s.addresses[3][0], 'Y');
  }
}

TEST(NetDispatch, PacketsQueuedLocallyAreHandledOnAnyLink) {
  struct Case {
    const char* name;
    bool local;
    int connections;  // left afterwards
    int serverLost;
  };
  const Case cases[] = {{"from the server's wire", false, 1, 0}, {"queued here", true, 0, 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TCP s;
    tcpthread_client(s, 2, 3);
    tcpthread_push(s, 0, TCP::PlayerLost, {}, nullptr, c.local);
    s.Dispatch();
    EXPECT_EQ(s.connectionCount, c.connections);
    EXPECT_EQ(s.serverLost, c.serverLost);
  }
}

// A mesh client hears of a peer's loss on the peer's own link and of the new
// count from the server, in either order: it counts no players either way.
TEST(NetDispatch, AMeshClientCountsNoPlayersWhicheverNewsComesFirst) {
  for (bool countFirst : {false, true}) {
    SCOPED_TRACE(countFirst ? "the count first" : "the loss first");
    TCP s;
    tcpthread_client(s, 1, 3, 1);
    s.connectionCount = 2;
    s.connections[1].localNumber = s.connections[1].clientNumber = 1;
    s.connections[1].remoteNumber = 2;
    s.connections[1].host = static_cast<char*>(calloc(512, 1));
    const std::vector<uint8_t> two = {2, 0, 0, 0};
    if (countFirst) tcpthread_push(s, 0, TCP::PlayerCountMsg, two);
    tcpthread_push(s, 1, TCP::PlayerLost, {});
    if (!countFirst) tcpthread_push(s, 0, TCP::PlayerCountMsg, two);
    s.Dispatch();
    EXPECT_EQ(s.serverLost, 1);
    EXPECT_EQ(s.connectionCount, 1);
  }
}

TEST(NetDispatch, DeliveriesAreBoundedAndZeroFilled) {
  struct Case {
    const char* name;
    int length;
    bool delivered;
  };
  const Case cases[] = {
      {"empty", 0, false},
      {"short", 5, true},
      {"whole record", RECVDATA_BYTES, true},
      {"one above the record", RECVDATA_BYTES + 1, false},
      {"largest frame", TCP_MAX_PAYLOAD, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TCP s;
    tcpthread_client(s, 1, 2, 1);
    TcpthreadInbox inbox;
    tcpthread_inbox = &inbox;
    s.onMessageUser = tcpthread_on_message;
    tcpthread_push(s, 0, TCP::Data, std::vector<uint8_t>(c.length, 'm'));
    s.Dispatch();
    ASSERT_EQ(inbox.got.size(), c.delivered ? 1u : 0u);
    if (c.delivered) {
      EXPECT_EQ(inbox.got[0], std::string(c.length, 'm'));
      EXPECT_EQ(inbox.from[0], 0);
    }
    EXPECT_TRUE(inbox.zeroTail);
    EXPECT_TRUE(s.recvList.First == nullptr);
    tcpthread_inbox = nullptr;
  }
}

namespace {

int tcpthread_lookups = 0;
int tcpthread_count_lookup(const char*, uint32_t*, int) {
  ++tcpthread_lookups;
  return 0;
}

}  // namespace

TEST(NetDispatch, AddressesFromTheWireAreNeverLookedUp) {
  NetLookupHook saved = netLookup;
  netLookup = tcpthread_count_lookup;
  tcpthread_lookups = 0;
  // A peer list naming hosts by name and by addresses no peer has.
  std::vector<uint8_t> list(1284, 0);
  int32_t n = 5;
  memcpy(list.data(), &n, 4);
  const char* hosts[4] = {"peer.example", "0.0.0.0", "255.255.255.255", "224.0.0.1"};
  for (int j = 0; j < 4; ++j) {
    memcpy(list.data() + 4 + 16 * j, hosts[j], strlen(hosts[j]));
    int32_t number = j + 1;
    memcpy(list.data() + 1028 + 4 * j, &number, 4);
  }
  TCP s;
  tcpthread_client(s, 5, 6, 1);
  tcpthread_push(s, 0, TCP::PeerList, list);
  s.Dispatch();
  EXPECT_EQ(s.connectionCount, 1);
  EXPECT_TRUE(s.sendList.First == nullptr);

  TCP r;
  tcpthread_client(r, 2, 3);
  tcpthread_push(r, 0, TCP::ReconnectTo, tcpthread_text("server.example"));
  r.Dispatch();
  EXPECT_EQ(r.connectionCount, 0);
  EXPECT_EQ(r.eventCount, 1);
  EXPECT_EQ(r.events[0], 555);
  EXPECT_EQ(tcpthread_lookups, 0);
  netLookup = saved;
}

namespace {

int tcpthread_listener(uint32_t* port) {
  int fd = socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 || listen(fd, 5) != 0) return -1;
  socklen_t n = sizeof a;
  getsockname(fd, reinterpret_cast<sockaddr*>(&a), &n);
  *port = ntohs(a.sin_port);
  return fd;
}

int tcpthread_connect(uint32_t port) {
  int fd = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_port = htons(port);
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) {
    close(fd);
    return -1;
  }
  return fd;
}

}  // namespace

TEST(NetDispatch, AcceptTakesSixtyThreeConnectionsAndClosesTheNext) {
  struct Case {
    const char* name;
    int before;
    bool kept;
  };
  const Case cases[] = {{"the 63rd", 62, true}, {"the 64th", 63, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TCP s;
    tcpthread_server(s, 0);
    uint32_t port = 0;
    s.listenSocket = tcpthread_listener(&port);
    ASSERT_GT(s.listenSocket, 0);
    s.connectionCount = c.before;  // entries with broken links
    s.playerCount = c.before + 1;
    TcpthreadTables before = tcpthread_tables(s);
    int peer = tcpthread_connect(port);
    ASSERT_GE(peer, 0);
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    bool closed = false;
    while (std::chrono::steady_clock::now() < deadline && s.connectionCount == c.before && !closed) {
      s.AcceptPass();
      pollfd pf{peer, POLLIN, 0};
      if (!c.kept && poll(&pf, 1, 10) == 1) {
        char b;
        closed = recv(peer, &b, 1, MSG_DONTWAIT) == 0;
      }
    }
    if (c.kept) {
      ASSERT_EQ(s.connectionCount, c.before + 1);
      ConnectionEntry& e = s.connections[c.before];
      EXPECT_STREQ(e.host, "127.0.0.1");
      EXPECT_STREQ(s.addresses[c.before + 1], "127.0.0.1");
      EXPECT_EQ(s.allConnected, 0);
      EXPECT_NE(fcntl(e.socket, F_GETFL) & O_NONBLOCK, 0);
      int nodelay = 0;
      socklen_t len = sizeof nodelay;
      getsockopt(e.socket, IPPROTO_TCP, TCP_NODELAY, &nodelay, &len);
      EXPECT_EQ(nodelay, 1);
      close(e.socket);
      e.socket = 0;
    } else {
      EXPECT_TRUE(closed);
      EXPECT_TRUE(tcpthread_tables(s) == before);
    }
    close(peer);
    close(s.listenSocket);
    s.listenSocket = 0;
  }
}

TEST(NetDispatch, MeshLinkFailureKeepsTheFramesThatCameWhole) {
  // A leaving mesh peer's PlayerLost is followed at once by its close.
  TCP s;
  tcpthread_client(s, 2, 4, 1);
  s.connectionCount = 3;
  for (int i = 1; i < 3; ++i) {
    s.connections[i].localNumber = 2;
    s.connections[i].remoteNumber = i == 1 ? 1 : 3;
  }
  tcpthread_push(s, 2, TCP::PlayerLost, {});
  s.ErrorManage(2, true);
  s.Dispatch();
  EXPECT_EQ(s.connectionCount, 2);
  EXPECT_EQ(s.playerCount, 3);
  EXPECT_EQ(s.serverLost, 1);
}

// Accepted links past their Hello time without a number are closed with what
// they queued; numbered links and links still in their time stay.
TEST(NetDispatch, SilentLinksAreClosedWhenTheirHelloTimeIsOver) {
  const int64_t past = 1, future = INT64_MAX / 2;
  struct Link {
    int remote;
    int64_t deadline;
    bool stays;
  };
  const Link links[] = {
      {1, past, true},       // a player that came in through accept
      {-1, past, false},     // silent past its time
      {-1, future, true},    // silent, still in time
      {2, 0, true},          // a player on a link this end made
      {-1, 0, true},         // a link this end made, not yet numbered
      {-1, past + 1, false},
  };
  TCP s;
  tcpthread_server(s, 6);
  for (int i = 0; i < 6; ++i) {
    s.connections[i].remoteNumber = s.connections[i].clientNumber = links[i].remote;
    s.connections[i].helloDeadline = links[i].deadline;
    tcpthread_push(s, i, TCP::Data, {static_cast<uint8_t>('a' + i)});
    s.AddDatas(i, TCP::Data, nullptr, nullptr, 0);
  }
  s.playerCount = 3;
  s.CloseSilentLinks();
  std::vector<std::string> hosts, received;
  for (int i = 0; i < s.connectionCount; ++i) hosts.push_back(s.connections[i].host);
  for (CElement<PAQUET>* e = s.recvList.First; e; e = e->next)
    received.push_back(std::string(1, e->data.data[0]) + std::to_string(e->data.connection));
  std::vector<std::string> kept, keptReceived;
  for (int i = 0, at = 0; i < 6; ++i) {
    if (!links[i].stays) continue;
    kept.push_back("127.0.0." + std::to_string(i + 2));
    keptReceived.push_back(std::string(1, static_cast<char>('a' + i)) + std::to_string(at++));
  }
  EXPECT_EQ(hosts, kept);
  EXPECT_EQ(received, keptReceived);
  std::vector<int> sentTo;
  for (auto& p : tcpthread_sent(s)) sentTo.push_back(p.connection);
  EXPECT_EQ(sentTo, (std::vector<int>{0, 1, 2, 3}));
  EXPECT_EQ(s.playerCount, 3);
}

namespace {

// A non-blocking connect to 127.0.0.1:port; the socket, or -1.
int tcpthread_start_connect(uint32_t port) {
  int fd = socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_port = htons(port);
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 && errno != EINPROGRESS) {
    close(fd);
    return -1;
  }
  return fd;
}

bool tcpthread_connected(int fd) {
  pollfd p{fd, POLLOUT, 0};
  int error = 0;
  socklen_t n = sizeof error;
  return poll(&p, 1, 10000) == 1 && getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &n) == 0 && error == 0;
}

}  // namespace

// The session's own listener queues a burst of connects: one accept pass takes
// them all, and past the bound on silent links the oldest of them are closed.
TEST(NetDispatch, OneAcceptPassTakesABurstAndBoundsTheSilentLinks) {
  TCP s;
  tcpthread_server(s, 0);
  s.port = 0;
  s.localAddress = htonl(INADDR_LOOPBACK);
  ASSERT_EQ(s.CreateListen(), 1);
  const int extra = 8;
  std::vector<int> peers;
  for (int i = 0; i < TCP_HALF_OPEN + extra; ++i) {
    peers.push_back(tcpthread_start_connect(static_cast<uint32_t>(s.port)));
    ASSERT_GE(peers.back(), 0);
    ASSERT_TRUE(tcpthread_connected(peers.back()));
  }
  s.AcceptPass();
  EXPECT_EQ(s.connectionCount, TCP_HALF_OPEN);
  for (int i = 0; i < s.connectionCount; ++i) EXPECT_GT(s.connections[i].helloDeadline, 0);
  int left = accept4(s.listenSocket, nullptr, nullptr, SOCK_NONBLOCK);
  EXPECT_LT(left, 0) << "connects left waiting";
  if (left >= 0) close(left);
  // The first peers' links were closed: each reads the end of its stream.
  for (int k = 0; k < extra; ++k) {
    bool ended = false;
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!ended && std::chrono::steady_clock::now() < deadline) {
      pollfd p{peers[k], POLLIN, 0};
      char b;
      ended = poll(&p, 1, 10) == 1 && recv(peers[k], &b, 1, MSG_DONTWAIT) <= 0;
    }
    EXPECT_TRUE(ended) << k;
  }
  for (int fd : peers) close(fd);
}
