// Whole sessions of four players on 127.0.0.1 to .4 with kernel-picked ports:
// joining, naming, messages, the hand-over of the server and a lost client.
#include <arpa/inet.h>
#include <errno.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <string.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "net/tcp.h"
#include "net_loopback.h"

namespace {

const int kSessionPlayers = 4;


int session_no_lookup(const char*, uint32_t*, int) { return 0; }

// Messages each player's owner received (callbacks run on the session threads).
std::mutex session_mutex;
std::vector<std::string> session_got[kSessionPlayers];

bool session_on_message(RecvData* d, int slot) {
  std::lock_guard<std::mutex> hold(session_mutex);
  if (slot >= 0 && slot < kSessionPlayers) session_got[slot].emplace_back(d->data, d->length);
  return true;
}

std::vector<std::string> session_messages(int slot) {
  std::lock_guard<std::mutex> hold(session_mutex);
  return session_got[slot];
}

// Waits up to 10 s for `f`, read under the session's lock.
template <class F>
bool session_until(TCP& s, F f) {
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (std::chrono::steady_clock::now() < deadline) {
    s.LockRecv();
    bool ok = f(s);
    s.UnlockRecv();
    if (ok) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  return false;
}

template <class F>
auto session_read(TCP& s, F f) {
  s.LockRecv();
  auto r = f(s);
  s.UnlockRecv();
  return r;
}

std::vector<std::string> session_names_of(TCP& t) {
  std::vector<std::string> v;
  for (int k = 0; k < t.playerCount; ++k) v.push_back(t.names[k].name);
  return v;
}

std::vector<std::string> session_names(TCP& s) { return session_read(s, session_names_of); }

std::vector<int> session_events(TCP& s) {
  return session_read(s, [](TCP& t) { return std::vector<int>(t.events, t.events + t.eventCount); });
}

std::set<int> session_peers(TCP& s) {
  return session_read(s, [](TCP& t) {
    std::set<int> v;
    for (int i = 0; i < t.connectionCount; ++i) v.insert(t.connections[i].remoteNumber);
    return v;
  });
}

bool session_joined(TCP& t) {
  if (!t.allConnected || t.playerCount != kSessionPlayers) return false;
  for (int k = 0; k < kSessionPlayers; ++k)
    if (strcmp(t.names[k].name, "UNKNOWN") == 0 || !t.names[k].ready) return false;
  return true;
}

const char* const kSessionNames[kSessionPlayers] = {"srv", "p1", "abcdefghij", "p3"};

// A port the kernel gives on 127.0.0.1 that is also free on .2 to .4: in mesh
// every player listens on the session's port, and a new server takes it too.

struct SessionPlayers {
  std::unique_ptr<TCP> p[kSessionPlayers];
  NetLookupHook savedLookup = netLookup;

  SessionPlayers() {
    netLookup = session_no_lookup;
    std::lock_guard<std::mutex> hold(session_mutex);
    for (auto& g : session_got) g.clear();
  }
  ~SessionPlayers() {
    for (int i = kSessionPlayers - 1; i >= 0; --i)
      if (p[i]) p[i]->Free();
    netLookup = savedLookup;
  }

  void Prepare(int i, int protocol) {
    p[i].reset(new TCP());
    TCP& s = *p[i];
    s.Reset();
    s.SetProtocol(protocol);
    s.port = i == 0 ? nettest::FreePortOnLoopbacks(kSessionPlayers) : p[0]->port;
    s.localAddress = htonl(0x7f000001u + i);
    s.userValue = i;
    s.onMessageUser = session_on_message;
  }

  // Server, then three clients one after the other, each named.
  void Join(int protocol) {
    Prepare(0, protocol);
    ASSERT_TRUE(p[0]->Init(nullptr));
    ASSERT_NE(p[0]->port, 0);
    ASSERT_TRUE(session_read(*p[0], [](TCP& t) { return t.SetName(const_cast<char*>(kSessionNames[0])); }));
    char server[] = "127.0.0.1";
    for (int i = 1; i < kSessionPlayers; ++i) {
      Prepare(i, protocol);
      ASSERT_TRUE(p[i]->Init(server)) << "client " << i;
      char* name = const_cast<char*>(kSessionNames[i]);
      ASSERT_TRUE(session_until(*p[i], [name](TCP& t) { return t.SetName(name); })) << "client " << i;
      ASSERT_TRUE(session_until(*p[0], [i](TCP& t) { return t.playerCount == i + 1; }));
      if (protocol == 1) {
        ASSERT_TRUE(session_until(*p[i], [i](TCP& t) { return t.connectionCount == i; }));
      }
    }
    for (int i = 0; i < kSessionPlayers; ++i)
      ASSERT_TRUE(session_until(*p[i], session_joined)) << "player " << i;
  }
};

}  // namespace

TEST(NetThreadsSession, FourPlayersJoinNameAndExchangeMessages) {
  const std::vector<std::string> names = {"srv", "p1", "abcdefgh", "p3"};
  for (int protocol : {0, 1}) {
    SCOPED_TRACE(protocol == 0 ? "star" : "mesh");
    SessionPlayers s;
    s.Join(protocol);
    if (HasFatalFailure()) return;
    for (int i = 0; i < kSessionPlayers; ++i) {
      SCOPED_TRACE(i);
      // The name goes out as its first 8 characters; its owner keeps it whole.
      std::vector<std::string> expected = names;
      if (i == 2) expected[2] = kSessionNames[2];
      EXPECT_EQ(session_names(*s.p[i]), expected);
      if (i > 0) {
        EXPECT_EQ(session_read(*s.p[i], [](TCP& t) { return t.GetNumber(); }), i);
        EXPECT_EQ(session_read(*s.p[i], [](TCP& t) { return t.GetConnectionNumber(); }), i);
      }
      std::set<int> others;
      for (int k = 0; k < kSessionPlayers; ++k)
        if (k != i && (protocol == 1 || i == 0 || k == 0)) others.insert(k);
      EXPECT_EQ(session_peers(*s.p[i]), others);
    }
    EXPECT_STREQ(session_read(*s.p[0], [](TCP& t) { return t.GetIPString(2); }), "127.0.0.3");

    char hello[] = "hello from three";
    char tag[8] = {'T', 'A', 'G'};
    s.p[3]->SendToAll(hello, tag, sizeof hello);
    for (int i = 0; i < 3; ++i)
      EXPECT_TRUE(session_until(*s.p[i], [i](TCP&) { return !session_messages(i).empty(); })) << i;
    char direct[] = "to one";
    s.p[3]->SendTo(1, direct, tag, sizeof direct);
    EXPECT_TRUE(session_until(*s.p[1], [](TCP&) { return session_messages(1).size() == 2; }));
    for (int i = 0; i < 3; ++i)
      EXPECT_EQ(session_messages(i)[0], std::string(hello, sizeof hello)) << i;
    EXPECT_EQ(session_messages(1).back(), std::string(direct, sizeof direct));
    EXPECT_EQ(session_messages(2).size(), 1u);
    EXPECT_TRUE(session_messages(3).empty());
  }
}

TEST(NetThreadsSession, ServerHandsOverToPlayerOne) {
  for (int protocol : {0, 1}) {
    SCOPED_TRACE(protocol == 0 ? "star" : "mesh");
    SessionPlayers s;
    s.Join(protocol);
    if (HasFatalFailure()) return;
    s.p[0]->Migration();
    s.p[0]->Free();
    TCP& next = *s.p[1];
    ASSERT_TRUE(session_until(next, [](TCP& t) { return t.isServer == 1 && t.connectionCount == 2; }));
    for (int i = 2; i < kSessionPlayers; ++i) {
      SCOPED_TRACE(i);
      ASSERT_TRUE(session_until(*s.p[i], [i](TCP& t) { return t.numbered && t.GetNumber() == i - 1; }));
      EXPECT_EQ(session_events(*s.p[i]), std::vector<int>{555});
      EXPECT_STREQ(session_read(*s.p[i], [](TCP& t) { return t.connections[0].host; }), "127.0.0.2");
      std::set<int> others = {0};
      if (protocol == 1) others.insert(i == 2 ? 2 : 1);
      EXPECT_TRUE(session_until(*s.p[i], [&](TCP& t) {
        std::set<int> v;
        for (int c = 0; c < t.connectionCount; ++c) v.insert(t.connections[c].remoteNumber);
        return v == others;
      }));
    }
    EXPECT_EQ(session_events(next), std::vector<int>{666});
    EXPECT_EQ(next.listenAddress.sin_addr.s_addr, htonl(0x7f000002u));
    EXPECT_TRUE(session_until(next, [](TCP& t) {
      return t.connectionCount == 2 && t.connections[0].remoteNumber + t.connections[1].remoteNumber == 3;
    }));
    EXPECT_EQ(session_peers(next), (std::set<int>{1, 2}));
    EXPECT_EQ(session_read(next, [](TCP& t) { return t.playerCount.load(); }), 3);
    // The new server's session passes messages on as the old one did.
    char text[] = "after";
    s.p[3]->SendTo(1, text, nullptr, sizeof text);
    EXPECT_TRUE(session_until(*s.p[2], [](TCP&) { return !session_messages(2).empty(); }));
  }
}

TEST(NetThreadsSession, LostClientIsReportedOnceAndTheOthersRenumbered) {
  SessionPlayers s;
  s.Join(0);
  if (HasFatalFailure()) return;
  s.p[2]->Free();
  TCP& server = *s.p[0];
  ASSERT_TRUE(session_until(server, [](TCP& t) { return t.playerCount == 3 && t.connectionCount == 2; }));
  EXPECT_EQ(session_peers(server), (std::set<int>{1, 2}));
  const std::vector<std::string> names = {"srv", "p1", "p3"};
  for (int i : {1, 3}) {
    SCOPED_TRACE(i);
    ASSERT_TRUE(session_until(*s.p[i], [](TCP& t) { return t.playerCount == 3; }));
    EXPECT_TRUE(session_until(*s.p[i], [&](TCP& t) { return session_names_of(t) == names; }));
  }
  EXPECT_EQ(session_read(*s.p[3], [](TCP& t) { return t.GetNumber(); }), 2);
  // A message to the renumbered player reaches it under its new number.
  char text[] = "renumbered";
  s.p[1]->SendTo(2, text, nullptr, sizeof text);
  EXPECT_TRUE(session_until(*s.p[3], [](TCP&) { return !session_messages(3).empty(); }));
  EXPECT_EQ(session_events(server), std::vector<int>{2});
  EXPECT_EQ(session_events(*s.p[1]), std::vector<int>{});
}

namespace {

// A raw peer on loopback that writes frames as bytes.
struct SessionRaw {
  int fd = -1;
  explicit SessionRaw(int port) {
    fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(static_cast<uint16_t>(port));
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) {
      close(fd);
      fd = -1;
    }
  }
  ~SessionRaw() {
    if (fd >= 0) close(fd);
  }
  void Frame(int length, int type, const std::vector<uint8_t>& payload) {
    std::vector<uint8_t> f(12, 0);
    int16_t head[2] = {static_cast<int16_t>(length), static_cast<int16_t>(type)};
    memcpy(f.data(), head, 4);
    f.insert(f.end(), payload.begin(), payload.end());
    ASSERT_EQ(send(fd, f.data(), f.size(), MSG_NOSIGNAL), static_cast<ssize_t>(f.size()));
  }
  void Frame(int type, const std::vector<uint8_t>& payload) {
    Frame(static_cast<int>(payload.size()), type, payload);
  }
  bool All(uint8_t* b, size_t n, std::chrono::steady_clock::time_point deadline) {
    while (n > 0) {
      pollfd p{fd, POLLIN, 0};
      if (std::chrono::steady_clock::now() > deadline || poll(&p, 1, 10) < 0) return false;
      if (!(p.revents & POLLIN)) continue;
      ssize_t r = recv(fd, b, n, 0);
      if (r <= 0) return false;
      b += r;
      n -= static_cast<size_t>(r);
    }
    return true;
  }
  // The next frame of `type` (keep-alive markers and other types skipped), whole, as bytes.
  std::vector<uint8_t> Next(int type) {
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    for (;;) {
      uint8_t head[12];
      if (!All(head, 2, deadline)) return {};
      int16_t length;
      memcpy(&length, head, 2);
      if (length == TCP_KEEPALIVE) continue;
      if (length < 0 || !All(head + 2, 10, deadline)) return {};
      std::vector<uint8_t> f(head, head + 12);
      f.resize(12 + length);
      if (!All(f.data() + 12, length, deadline)) return {};
      int16_t t;
      memcpy(&t, head + 2, 2);
      if (t == type) return f;
    }
  }
};


std::vector<uint8_t> session_hex(const char* hex) {
  std::vector<uint8_t> out;
  for (size_t i = 0; hex[i] && hex[i + 1]; i += 2) out.push_back(std::stoi(std::string(hex + i, 2), nullptr, 16));
  return out;
}

}  // namespace

TEST(NetThreadsSession, HostilePeerLeavesTheServersTablesIntact) {
  SessionPlayers s;
  s.Prepare(0, 0);
  ASSERT_TRUE(s.p[0]->Init(nullptr));
  s.Prepare(1, 0);
  char server[] = "127.0.0.1";
  ASSERT_TRUE(s.p[1]->Init(server));
  char name[] = "p1";
  ASSERT_TRUE(session_until(*s.p[1], [&](TCP& t) { return t.SetName(name); }));
  TCP& srv = *s.p[0];
  ASSERT_TRUE(session_until(srv, [](TCP& t) { return strcmp(t.names[1].name, "p1") == 0; }));

  SessionRaw raw(srv.port);
  ASSERT_GE(raw.fd, 0);
  ASSERT_TRUE(session_until(srv, [](TCP& t) { return t.connectionCount == 2; }));
  std::vector<uint8_t> big = nettest::Ints({1});
  big.resize(5000, 'b');
  std::vector<uint8_t> far = nettest::Ints({70});
  far.insert(far.end(), {'1', '.', '2', '.', '3', '.', '4', 0});
  raw.Frame(TCP::PlayerCountMsg, nettest::Ints({50}));
  raw.Frame(TCP::NumberAssign, nettest::Ints({5, 0}));
  raw.Frame(TCP::PlayerAddress, far);
  raw.Frame(TCP::BecomeServer, {'0', '.', '0', '.', '0', '.', '0', 0});
  raw.Frame(TCP::PeerList, std::vector<uint8_t>(1284, 0xff));
  raw.Frame(TCP::PlayerNameMsg, nettest::Ints({64}));
  raw.Frame(TCP::Ready, nettest::Ints({-1}));
  raw.Frame(TCP::RelayTo, {1, 0, 0});
  raw.Frame(TCP::RelayAllExcept, big);  // relayed, but too long to deliver
  raw.Frame(TCP::Data, std::vector<uint8_t>(5000, 'd'));
  raw.Frame(99, {1, 2, 3});
  // The relay that came back shows every frame before it was dispatched.
  EXPECT_EQ(raw.Next(TCP::Relayed).size(), 12u + 4996u);
  EXPECT_EQ(session_names(srv), (std::vector<std::string>{"UNKNOWN", "p1"}));
  EXPECT_STREQ(session_read(srv, [](TCP& t) { return t.GetIPString(1); }), "127.0.0.2");
  EXPECT_EQ(session_read(srv, [](TCP& t) { return t.isServer.load(); }), 1);
  EXPECT_TRUE(session_messages(0).empty());

  // A frame that cannot be framed ends that link only; it never was a player.
  raw.Frame(20000, TCP::Data, {});
  EXPECT_TRUE(session_until(srv, [](TCP& t) { return t.connectionCount == 1; }));
  EXPECT_EQ(session_read(srv, [](TCP& t) { return t.playerCount.load(); }), 2);
  EXPECT_EQ(session_events(srv), std::vector<int>{});

  // A new raw client saying Hello is numbered 2 in the frames python's struct gives.
  SessionRaw next(srv.port);
  ASSERT_GE(next.fd, 0);
  next.Frame(TCP::Hello, {'1', '2', '7', '.', '0', '.', '0', '.', '1', 0});
  EXPECT_EQ(next.Next(TCP::NumberAssign), session_hex("0800070000000000000000000200000000000000"));
  EXPECT_EQ(next.Next(TCP::PlayerCountMsg), session_hex("04000900000000000000000003000000"));
  char text[] = "still up";
  s.p[1]->SendToAll(text, nullptr, sizeof text);
  EXPECT_TRUE(session_until(srv, [](TCP&) { return !session_messages(0).empty(); }));
}

TEST(NetThreadsSession, BurstLongerThanAReceiveWindowArrivesWhole) {
  SessionPlayers s;
  s.Prepare(0, 0);
  ASSERT_TRUE(s.p[0]->Init(nullptr));
  char serverName[] = "srv";
  ASSERT_TRUE(session_read(*s.p[0], [&](TCP& t) { return t.SetName(serverName); }));
  s.Prepare(1, 0);
  char server[] = "127.0.0.1";
  ASSERT_TRUE(s.p[1]->Init(server));
  char name[] = "p1";
  ASSERT_TRUE(session_until(*s.p[1], [&](TCP& t) { return t.SetName(name); }));
  // Whole frames only are read: 3,000 frames of 268 bytes queued at once
  // must not leave a part of one in a receive buffer that stopped taking more.
  const int count = 3000;
  std::vector<char> m(256, 'w');
  for (int i = 0; i < count; ++i) s.p[1]->SendTo(0, m.data(), nullptr, static_cast<int>(m.size()));
  EXPECT_TRUE(session_until(*s.p[0], [&](TCP&) { return session_messages(0).size() == count; }))
      << session_messages(0).size();
}

namespace {

// A link from 127.0.0.9 that connects and then says nothing; -1 when the
// connect does not complete within 10 s.
int session_idle_link(int port) {
  int fd = socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK, 0);
  sockaddr_in from{};
  from.sin_family = AF_INET;
  from.sin_addr.s_addr = htonl(0x7f000009u);
  sockaddr_in to{};
  to.sin_family = AF_INET;
  to.sin_port = htons(static_cast<uint16_t>(port));
  to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  bool ok = bind(fd, reinterpret_cast<sockaddr*>(&from), sizeof from) == 0;
  if (ok && connect(fd, reinterpret_cast<sockaddr*>(&to), sizeof to) != 0) {
    pollfd p{fd, POLLOUT, 0};
    int error = 0;
    socklen_t n = sizeof error;
    ok = errno == EINPROGRESS && poll(&p, 1, 10000) == 1 &&
         getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &n) == 0 && error == 0;
  }
  if (!ok) {
    close(fd);
    return -1;
  }
  return fd;
}

// True once the peer has closed the link (within 10 s).
bool session_closed_by_peer(int fd) {
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  char b[64];
  while (std::chrono::steady_clock::now() < deadline) {
    pollfd p{fd, POLLIN, 0};
    if (poll(&p, 1, 10) == 1) {
      ssize_t r = recv(fd, b, sizeof b, MSG_DONTWAIT);
      if (r == 0 || (r < 0 && errno == ECONNRESET)) return true;
    }
  }
  return false;
}

}  // namespace

// 63 links that never say Hello fill every slot; the oldest of them make way
// for a real client, which gets its number and its own address.
TEST(NetThreadsSession, IdleLinksDoNotLockTheServer) {
  SessionPlayers s;
  s.Prepare(0, 0);
  s.p[0]->helloTimeoutMs = 600000;  // only the bound on silent links can help here
  ASSERT_TRUE(s.p[0]->Init(nullptr));
  std::vector<int> idle;
  for (int i = 0; i < TCP_SLOTS - 1; ++i) {
    idle.push_back(session_idle_link(s.p[0]->port));
    ASSERT_GE(idle.back(), 0) << i;
  }
  s.Prepare(1, 0);
  char server[] = "127.0.0.1";
  const bool started = s.p[1]->Init(server);
  const bool numbered = started && session_until(*s.p[1], [](TCP& t) { return t.numbered.load() == 1; });
  for (int fd : idle) close(fd);
  ASSERT_TRUE(numbered);
  EXPECT_EQ(session_read(*s.p[1], [](TCP& t) { return t.GetNumber(); }), 1);
  EXPECT_EQ(session_read(*s.p[0], [](TCP& t) { return t.playerCount.load(); }), 2);
  EXPECT_STREQ(session_read(*s.p[0], [](TCP& t) { return t.GetIPString(1); }), "127.0.0.2");
}

// A link that says nothing is closed once its Hello time is over, and leaves
// no entry behind; one that says Hello stays.
TEST(NetThreadsSession, ALinkWithoutHelloIsClosedInTime) {
  SessionPlayers s;
  s.Prepare(0, 0);
  s.p[0]->helloTimeoutMs = 50;
  ASSERT_TRUE(s.p[0]->Init(nullptr));
  TCP& srv = *s.p[0];
  int fd = session_idle_link(srv.port);
  ASSERT_GE(fd, 0);
  EXPECT_TRUE(session_closed_by_peer(fd));
  close(fd);
  EXPECT_TRUE(session_until(srv, [](TCP& t) { return t.connectionCount == 0; }));
  SessionRaw player(srv.port);
  ASSERT_GE(player.fd, 0);
  player.Frame(TCP::Hello, {'1', '2', '7', '.', '0', '.', '0', '.', '1', 0});
  EXPECT_FALSE(player.Next(TCP::NumberAssign).empty());
  EXPECT_TRUE(session_until(srv, [](TCP& t) { return t.playerCount == 2; }));
  // A later silent link is closed, its time being over after the player's: the
  // player's link stays.
  int later = session_idle_link(srv.port);
  ASSERT_GE(later, 0);
  EXPECT_TRUE(session_closed_by_peer(later));
  close(later);
  EXPECT_TRUE(session_until(srv, [](TCP& t) { return t.connectionCount == 1; }));
  EXPECT_EQ(session_read(srv, [](TCP& t) { return t.playerCount.load(); }), 2);
  EXPECT_EQ(session_read(srv, [](TCP& t) { return t.connectionCount.load(); }), 1);
}
