// Sending operations and the hand-over of the server role: what each queues,
// and what raw loopback peers receive from a running session.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <string.h>
#include <sys/socket.h>
#include <time.h>
#include <unistd.h>

#include <memory>
#include <string>
#include <vector>

#include "net/tcp.h"
#include "net_loopback.h"

namespace {

struct tcpsend_testPacket {
  int connection, type, length;
  std::string payload;
  std::string tag = {};
  bool operator==(const tcpsend_testPacket& o) const {
    return connection == o.connection && type == o.type && length == o.length && payload == o.payload;
  }
};

std::ostream& operator<<(std::ostream& out, const tcpsend_testPacket& p) {
  return out << "{" << p.connection << ", " << p.type << ", " << p.length << "}";
}

std::vector<tcpsend_testPacket> tcpsend_testQueued(TCP& s) {
  std::vector<tcpsend_testPacket> all;
  for (CElement<PAQUET>* e = s.sendList.First; e; e = e->next)
    all.push_back({e->data.connection, e->data.type, e->data.length, std::string(e->data.data, e->data.length),
                   std::string(e->data.tag, 8)});
  return all;
}

// A session that looks started, with connections of the given player numbers,
// and no thread: what the operations queue stays in sendList.
struct tcpsend_testSession {
  std::unique_ptr<TCP> s{new TCP()};
  tcpsend_testSession(int protocol, bool server, std::vector<int> remotes) {
    s->protocol = static_cast<uint8_t>(protocol);
    s->isServer = server ? 1 : 0;
    s->active = 1;
    s->connectionCount = static_cast<int>(remotes.size());
    for (size_t i = 0; i < remotes.size(); ++i) s->connections[i].remoteNumber = remotes[i];
  }
  ~tcpsend_testSession() { s->active = 0; }
};

int64_t tcpsend_testNowMs() {
  timespec t;
  clock_gettime(CLOCK_MONOTONIC, &t);
  return static_cast<int64_t>(t.tv_sec) * 1000 + t.tv_nsec / 1000000;
}

uint32_t tcpsend_testIp(const char* dotted) {
  in_addr a;
  inet_pton(AF_INET, dotted, &a);
  return a.s_addr;
}

int tcpsend_testListen(const char* dotted, int* port) {
  int fd = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in a;
  memset(&a, 0, sizeof(a));
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = tcpsend_testIp(dotted);
  a.sin_port = htons(static_cast<uint16_t>(*port));
  EXPECT_EQ(bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof(a)), 0);
  EXPECT_EQ(listen(fd, 8), 0);
  socklen_t size = sizeof(a);
  getsockname(fd, reinterpret_cast<sockaddr*>(&a), &size);
  *port = ntohs(a.sin_port);
  return fd;
}

// A raw peer connected from `from` to `to`:port.
int tcpsend_testConnect(const char* from, const char* to, int port) {
  int fd = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in a;
  memset(&a, 0, sizeof(a));
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = tcpsend_testIp(from);
  EXPECT_EQ(bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof(a)), 0);
  a.sin_addr.s_addr = tcpsend_testIp(to);
  a.sin_port = htons(static_cast<uint16_t>(port));
  EXPECT_EQ(connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof(a)), 0);
  return fd;
}

bool tcpsend_testWaitConnections(TCP& s, int count) {
  int64_t deadline = tcpsend_testNowMs() + 10000;
  while (s.connectionCount != count)
    if (tcpsend_testNowMs() > deadline) return false;
    else Waiting(1);
  return true;
}

// The frames a raw peer receives until the session closes the link
// (keep-alive markers left out); 10 s at most.
std::vector<tcpsend_testPacket> tcpsend_testFramesUntilEnd(int fd) {
  std::vector<unsigned char> bytes;
  int64_t deadline = tcpsend_testNowMs() + 10000;
  for (;;) {
    int64_t left = deadline - tcpsend_testNowMs();
    if (left <= 0) {
      ADD_FAILURE() << "the link was not closed";
      break;
    }
    pollfd p = {fd, POLLIN, 0};
    if (poll(&p, 1, static_cast<int>(left)) != 1) continue;
    unsigned char b[4096];
    ssize_t r = recv(fd, b, sizeof(b), 0);
    if (r <= 0) break;
    bytes.insert(bytes.end(), b, b + r);
  }
  std::vector<tcpsend_testPacket> frames;
  size_t at = 0;
  while (at + 2 <= bytes.size()) {
    int length = static_cast<int16_t>(bytes[at] | (bytes[at + 1] << 8));
    if (length == -666) {
      at += 2;
      continue;
    }
    if (length < 0 || at + 12 + static_cast<size_t>(length) > bytes.size()) {
      ADD_FAILURE() << "a broken frame";
      break;
    }
    int type = static_cast<int16_t>(bytes[at + 2] | (bytes[at + 3] << 8));
    frames.push_back({0, type, length, std::string(bytes.begin() + at + 12, bytes.begin() + at + 12 + length),
                      std::string(bytes.begin() + at + 4, bytes.begin() + at + 12)});
    at += 12 + static_cast<size_t>(length);
  }
  return frames;
}

// The own address stays empty (no look-up leaves the machine).
int tcpsend_testLookup(const char*, uint32_t* out, int most) {
  if (most < 1) return 0;
  out[0] = tcpsend_testIp("127.0.0.1");
  return 1;
}

struct tcpsend_testLookupScope {
  tcpsend_testLookupScope() { netLookup = tcpsend_testLookup; }
  ~tcpsend_testLookupScope() { netLookup = NetLookupDefault; }
};

const std::string tcpsend_testData = "abcde";

}  // namespace

TEST(TcpSend, ToAllOnePacketPerConnectionInOrder) {
  struct Case {
    int protocol;
    bool server;
    int type;
  } cases[] = {{0, true, TCP::RelayAll}, {1, true, TCP::Data}, {1, false, TCP::Data}};
  for (const Case& c : cases) {
    tcpsend_testSession t(c.protocol, c.server, {1, 2, 3});
    char data[] = "abcde";
    t.s->SendToAll(data, nullptr, 5);
    std::vector<tcpsend_testPacket> expected = {
        {0, c.type, 5, tcpsend_testData}, {1, c.type, 5, tcpsend_testData}, {2, c.type, 5, tcpsend_testData}};
    EXPECT_EQ(tcpsend_testQueued(*t.s), expected) << c.protocol;
  }
}

TEST(TcpSend, ToAllFirstGoesBeforeWhatWasQueued) {
  tcpsend_testSession t(0, true, {1, 2, 3});
  t.s->AddDatas(1, TCP::PlayerCountMsg, nullptr, nullptr, 0);
  char data[] = "abcde";
  t.s->SendToAll_First(data, nullptr, 5);
  std::vector<tcpsend_testPacket> expected = {{0, TCP::RelayAll, 5, tcpsend_testData},
                                              {1, TCP::RelayAll, 5, tcpsend_testData},
                                              {2, TCP::RelayAll, 5, tcpsend_testData},
                                              {1, TCP::PlayerCountMsg, 0, ""}};
  EXPECT_EQ(tcpsend_testQueued(*t.s), expected);
}

TEST(TcpSend, ToOnePlayerByProtocolAndSide) {
  // pack('<i', 2) in front of the data for a relay through the server.
  const std::string relay2 = std::string("\x02\x00\x00\x00", 4) + tcpsend_testData;
  struct Case {
    const char* name;
    int protocol;
    bool server;
    int player;
    std::vector<tcpsend_testPacket> expected;
  } cases[] = {
      {"star client to the server", 0, false, 0, {{0, TCP::Relayed, 5, tcpsend_testData}}},
      {"star client to player 2", 0, false, 2, {{0, TCP::RelayTo, 9, relay2}}},
      {"star server to player 2", 0, true, 2, {{1, TCP::Relayed, 5, tcpsend_testData}}},
      {"star server to nobody", 0, true, 7, {}},
      {"mesh to player 3", 1, false, 3, {{2, TCP::Data, 5, tcpsend_testData}}},
      {"mesh to nobody", 1, true, 9, {}},
  };
  for (const Case& c : cases) {
    tcpsend_testSession t(c.protocol, c.server, {1, 2, 3});
    char data[] = "abcde";
    char tag[8] = {'t', 'a', 'g', 0, 0, 0, 0, 0};
    t.s->SendTo(c.player, data, tag, 5);
    std::vector<tcpsend_testPacket> got = tcpsend_testQueued(*t.s);
    EXPECT_EQ(got, c.expected) << c.name;
    for (const tcpsend_testPacket& p : got) EXPECT_EQ(p.tag, std::string(tag, 8)) << c.name;
  }
}

TEST(TcpSend, ToAllButOneByProtocolAndSide) {
  // pack('<i', 2) + data
  const std::string except2 = std::string("\x02\x00\x00\x00", 4) + tcpsend_testData;
  struct Case {
    const char* name;
    int protocol;
    bool server;
    int player;
    std::vector<tcpsend_testPacket> expected;
  } cases[] = {
      {"star client", 0, false, 2, {{0, TCP::RelayAllExcept, 9, except2}}},
      {"star server",
       0,
       true,
       2,
       {{0, TCP::Relayed, 5, tcpsend_testData}, {2, TCP::Relayed, 5, tcpsend_testData}}},
      {"mesh", 1, false, 3, {{0, TCP::Data, 5, tcpsend_testData}, {1, TCP::Data, 5, tcpsend_testData}}},
      {"mesh, nobody left out",
       1,
       false,
       8,
       {{0, TCP::Data, 5, tcpsend_testData}, {1, TCP::Data, 5, tcpsend_testData}, {2, TCP::Data, 5, tcpsend_testData}}},
  };
  for (const Case& c : cases) {
    tcpsend_testSession t(c.protocol, c.server, {1, 2, 3});
    char data[] = "abcde";
    t.s->SendToAllExcept(c.player, data, nullptr, 5);
    EXPECT_EQ(tcpsend_testQueued(*t.s), c.expected) << c.name;
  }
}

TEST(TcpSend, OversizedOrInactiveSendsQueueNothing) {
  static char big[TCP_MAX_PAYLOAD + 8];
  struct Case {
    const char* name;
    bool active;
    int op;  // 0 to all, 1 to all first, 2 to player 2, 3 to all but 2
    int length;
    int queuedLength;  // -1: nothing queued
  } cases[] = {
      {"to all, largest", true, 0, 16384, 16384},   {"to all, above", true, 0, 16385, -1},
      {"to all first, below 0", true, 1, -1, -1},    {"relay, largest", true, 2, 16380, 16384},
      {"relay, above", true, 2, 16381, -1},          {"relay to all but one, above", true, 3, 16381, -1},
      {"relay to all but one, largest", true, 3, 16380, 16384}, {"not started", false, 0, 5, -1},
      {"not started, relay", false, 2, 5, -1},
  };
  for (const Case& c : cases) {
    tcpsend_testSession t(0, false, {0});
    t.s->active = c.active ? 1 : 0;
    if (c.op == 0) t.s->SendToAll(big, nullptr, c.length);
    if (c.op == 1) t.s->SendToAll_First(big, nullptr, c.length);
    if (c.op == 2) t.s->SendTo(2, big, nullptr, c.length);
    if (c.op == 3) t.s->SendToAllExcept(2, big, nullptr, c.length);
    std::vector<tcpsend_testPacket> got = tcpsend_testQueued(*t.s);
    if (c.queuedLength < 0) {
      EXPECT_TRUE(got.empty()) << c.name;
    } else {
      ASSERT_EQ(got.size(), 1u) << c.name;
      EXPECT_EQ(got[0].length, c.queuedLength) << c.name;
    }
  }
}

TEST(TcpSend, SetNameNeedsANumberOnAClient) {
  const std::string longName(200, 'n');
  struct Case {
    const char* name;
    bool server, numbered;
    int localNumber;
    std::string text;
    bool ok;
    int entry;  // names entry set, -1 none
    std::vector<tcpsend_testPacket> expected;
    const char* tag;
  } cases[] = {
      {"client before its number", false, false, 2, "alice", false, -1, {}, ""},
      // pack('<i', 2)
      {"numbered client", false, true, 2, "alice", true, 2,
       {{0, TCP::PlayerNameMsg, 4, std::string("\x02\x00\x00\x00", 4)}}, "alice\0\0\0"},
      {"server", true, false, 0, "bobbybobbyb", true, 0,
       {{0, TCP::PlayerNameMsg, 4, std::string(4, '\0')}, {1, TCP::PlayerNameMsg, 4, std::string(4, '\0')}},
       "bobbybob"},
      {"name cut to 127", true, false, 0, longName, true, 0,
       {{0, TCP::PlayerNameMsg, 4, std::string(4, '\0')}, {1, TCP::PlayerNameMsg, 4, std::string(4, '\0')}},
       "nnnnnnnn"},
  };
  for (const Case& c : cases) {
    tcpsend_testSession t(0, c.server, {1, 2});
    if (!c.server) t.s->connectionCount = 1;
    t.s->numbered = c.numbered ? 1 : 0;
    t.s->connections[0].localNumber = c.localNumber;
    snprintf(t.s->names[2].name, TCP_TEXT, "UNKNOWN");
    std::vector<char> text(c.text.begin(), c.text.end());
    text.push_back(0);
    EXPECT_EQ(t.s->SetName(text.data()), c.ok) << c.name;
    std::vector<tcpsend_testPacket> got = tcpsend_testQueued(*t.s);
    EXPECT_EQ(got, c.expected) << c.name;
    for (const tcpsend_testPacket& p : got) EXPECT_EQ(p.tag, std::string(c.tag, 8)) << c.name;
    if (c.entry >= 0) EXPECT_EQ(std::string(t.s->names[c.entry].name), c.text.substr(0, 127)) << c.name;
    else EXPECT_STREQ(t.s->names[2].name, "UNKNOWN") << c.name;
  }
}

TEST(TcpSend, LeavingClientQueuesPlayerLostAndFastDoesNotWait) {
  // No thread sends: MigrationFast returns with its packets still queued.
  struct Case {
    const char* name;
    int protocol;
    std::vector<int> remotes;
    std::vector<tcpsend_testPacket> expected;
  } cases[] = {
      {"star", 0, {0}, {{0, TCP::PlayerLost, 0, ""}}},
      {"mesh with three links",
       1,
       {0, 2, 3},
       {{0, TCP::PlayerLost, 0, ""}, {1, TCP::PlayerLost, 0, ""}, {2, TCP::PlayerLost, 0, ""}}},
  };
  for (const Case& c : cases) {
    tcpsend_testSession t(c.protocol, false, c.remotes);
    t.s->AddDatas(0, TCP::Data, nullptr, nullptr, 3);
    t.s->recvList.InsertLast();
    t.s->MigrationFast();
    EXPECT_EQ(tcpsend_testQueued(*t.s), c.expected) << c.name;
    EXPECT_TRUE(t.s->StatusRecv()) << c.name;
    EXPECT_EQ(t.s->autoErrors, 0) << c.name;
  }
  tcpsend_testSession idle(0, false, {0});
  idle.s->active = 0;
  idle.s->Migration();
  EXPECT_TRUE(idle.s->Status());
  EXPECT_EQ(idle.s->autoErrors, 1);
}

TEST(NetThreadsTcpSend, ServerMigrationHandsOverToPlayerOne) {
  // Raw clients join one at a time from 127.0.0.2 and up; player 1 is 127.0.0.2.
  for (int clients : {1, 3}) {
    tcpsend_testLookupScope scope;
    std::unique_ptr<TCP> server(new TCP());
    server->port = 0;
    server->localAddress = tcpsend_testIp("127.0.0.1");
    ASSERT_TRUE(server->Init(nullptr));
    std::vector<int> peers;
    const char* from[] = {"127.0.0.2", "127.0.0.3", "127.0.0.4"};
    for (int i = 0; i < clients; ++i) {
      peers.push_back(tcpsend_testConnect(from[i], "127.0.0.1", server->port));
      ASSERT_TRUE(tcpsend_testWaitConnections(*server, i + 1));
    }
    server->Migration();
    server->Free();
    const std::string next = std::string("127.0.0.2") + '\0';
    for (int i = 0; i < clients; ++i) {
      std::vector<tcpsend_testPacket> expected = {{0, i == 0 ? TCP::BecomeServer : TCP::ReconnectTo, 10, next}};
      EXPECT_EQ(tcpsend_testFramesUntilEnd(peers[i]), expected) << clients << " clients, peer " << i;
      close(peers[i]);
    }
  }
}

TEST(NetThreadsTcpSend, MeshClientMigrationTellsEveryLink) {
  tcpsend_testLookupScope scope;
  // The client listens on the same port at its own address.
  int port = nettest::FreePortOnLoopbacks(2);
  ASSERT_NE(port, 0);
  int listener = tcpsend_testListen("127.0.0.1", &port);
  std::unique_ptr<TCP> client(new TCP());
  client->SetProtocol(1);
  client->port = port;
  client->localAddress = tcpsend_testIp("127.0.0.2");
  char to[] = "127.0.0.1";
  ASSERT_TRUE(client->Init(to));
  pollfd p = {listener, POLLIN, 0};
  ASSERT_EQ(poll(&p, 1, 10000), 1);
  int serverLink = accept(listener, nullptr, nullptr);
  std::vector<int> peers = {tcpsend_testConnect("127.0.0.3", "127.0.0.2", port)};
  ASSERT_TRUE(tcpsend_testWaitConnections(*client, 2));
  peers.push_back(tcpsend_testConnect("127.0.0.4", "127.0.0.2", port));
  ASSERT_TRUE(tcpsend_testWaitConnections(*client, 3));
  client->Migration();
  client->Free();
  std::vector<tcpsend_testPacket> link = tcpsend_testFramesUntilEnd(serverLink);
  ASSERT_FALSE(link.empty());
  EXPECT_EQ(link.front().type, TCP::Hello);
  EXPECT_EQ(link.back(), (tcpsend_testPacket{0, TCP::PlayerLost, 0, ""}));
  for (int peer : peers) {
    EXPECT_EQ(tcpsend_testFramesUntilEnd(peer), (std::vector<tcpsend_testPacket>{{0, TCP::PlayerLost, 0, ""}}));
    close(peer);
  }
  close(serverLink);
  close(listener);
}
