// Server discovery: the announcer's and the listener's datagrams and thread.
#include <arpa/inet.h>
#include <dirent.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <stdint.h>
#include <string.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "net/udp.h"

namespace {

constexpr std::chrono::seconds kUdpTestDeadline{10};

// Waits up to the deadline for `done`, calling `step` between looks.
template <class Done, class Step>
bool UdpTestWait(Done done, Step step) {
  const auto end = std::chrono::steady_clock::now() + kUdpTestDeadline;
  while (!done()) {
    if (std::chrono::steady_clock::now() > end) return false;
    step();
    usleep(1000);
  }
  return true;
}

sockaddr_in UdpTestAddress(const char* dotted, int port) {
  sockaddr_in a;
  memset(&a, 0, sizeof a);
  a.sin_family = AF_INET;
  a.sin_port = htons((uint16_t)port);
  inet_pton(AF_INET, dotted, &a.sin_addr);
  return a;
}

int UdpTestBoundPort(int s) {
  sockaddr_in a;
  socklen_t n = sizeof a;
  if (getsockname(s, (sockaddr*)&a, &n) != 0) return -1;
  return ntohs(a.sin_port);
}

// A datagram socket bound to `dotted` and a port the kernel picks.
int UdpTestSocket(const char* dotted) {
  const int s = socket(AF_INET, SOCK_DGRAM, 0);
  const sockaddr_in a = UdpTestAddress(dotted, 0);
  if (s < 0 || bind(s, (const sockaddr*)&a, sizeof a) != 0) {
    if (s >= 0) close(s);
    return -1;
  }
  return s;
}

void UdpTestSend(int s, const std::vector<unsigned char>& bytes, int port) {
  const sockaddr_in to = UdpTestAddress("127.0.0.1", port);
  sendto(s, bytes.data(), bytes.size(), 0, (const sockaddr*)&to, sizeof to);
}

int UdpTestOpenDescriptors() {
  int n = 0;
  if (DIR* d = opendir("/proc/self/fd")) {
    while (dirent* e = readdir(d)) n += e->d_name[0] != '.';
    closedir(d);
  }
  return n;
}

// A listener on any local address and a kernel-picked port; its port in `port`.
std::unique_ptr<UDP> UdpTestListener(int* port) {
  auto u = std::make_unique<UDP>();
  u->port = 0;
  EXPECT_TRUE(u->Init("GET"));
  *port = UdpTestBoundPort(u->listenSocket);
  EXPECT_GT(*port, 0);
  return u;
}

std::unique_ptr<UDP> UdpTestAnnouncer(const char* name, int port) {
  auto u = std::make_unique<UDP>();
  if (name != nullptr) snprintf(u->ownName, sizeof u->ownName, "%s", name);
  u->port = port;
  inet_pton(AF_INET, "127.255.255.255", &u->broadcastTo);
  EXPECT_TRUE(u->Init("INIT"));
  return u;
}

const std::vector<unsigned char> kUdpTestAnonymous = {12, 0, 0, 0};

}  // namespace

TEST(UdpDiscovery, GlobalsStartAsAnonymousOnPort6666) {
  for (UDP* u : {&Broadcasting, &BroadcastClient}) {
    EXPECT_EQ(u->port, 6666);
    EXPECT_EQ(u->payloadLength, 0);
    EXPECT_EQ(u->nbList(), 0);
    EXPECT_EQ(u->active, 0);
    EXPECT_STREQ(u->ownName, "Velmora");
    EXPECT_EQ(u->broadcastTo, 0xFFFFFFFFu);
  }
}

// The announcer's datagram as a raw socket receives it: type 12 and 4 bytes
// while the name is the default, type 13 and 20 bytes with the name from byte 1.
TEST(NetThreadsUdp, AnnouncerDatagramBytes) {
  const std::string nineteen = "abcdefghijklmnopqrs";
  const struct {
    const char* name;  // null: never set
    size_t length;
    int type;
    std::string text;  // bytes 1 to 19 of a type 13 datagram
  } cases[] = {
      {nullptr, 4, 12, ""},
      {"Velmora", 4, 12, ""},
      {"host1", 20, 13, std::string("host1") + std::string(14, '\0')},
      {"abcdefghijklmnopqrs", 20, 13, nineteen},
      {"abcdefghijklmnopqrstuvwxyz", 20, 13, nineteen},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name ? c.name : "(never set)");
    const int raw = UdpTestSocket("0.0.0.0");
    ASSERT_GE(raw, 0);
    auto announcer = UdpTestAnnouncer(c.name, UdpTestBoundPort(raw));
    unsigned char got[64];
    ssize_t n = -1;
    pollfd p = {raw, POLLIN, 0};
    if (poll(&p, 1, 10000) == 1) n = recv(raw, got, sizeof got, 0);
    announcer->Free();
    close(raw);
    ASSERT_EQ(n, (ssize_t)c.length);
    EXPECT_EQ(got[0], c.type);
    if (c.type == 13) {
      EXPECT_EQ(std::string((const char*)got + 1, 19), c.text);
    }
  }
}

// An announcer on loopback is listed once, under the listener's default name
// when anonymous and under its own name otherwise.
TEST(NetThreadsUdp, ListenerListsAnnouncerOnce) {
  const struct {
    const char* name;
    const char* listed;
  } cases[] = {{nullptr, "Velmora"}, {"host1", "host1"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.listed);
    int port = 0;
    auto listener = UdpTestListener(&port);
    auto announcer = UdpTestAnnouncer(c.name, port);
    const bool heard = UdpTestWait([&] { return listener->nbList() >= 1; }, [] {});
    const char* last = listener->Ok();
    announcer->Free();
    listener->Free();
    ASSERT_TRUE(heard);
    EXPECT_EQ(listener->nbList(), 1);
    EXPECT_STREQ(listener->List()[0], "127.0.0.1");
    EXPECT_STREQ(listener->ListNames()[0], c.listed);
    ASSERT_NE(last, nullptr);
    EXPECT_STREQ(last, "127.0.0.1");
  }
}

// An announcer broadcasting as the scripts' does (to 255.255.255.255, which a
// machine without a network cannot reach and one with a network hears from its
// LAN address) is also heard as 127.0.0.1 by a listener of its own machine.
TEST(NetThreadsUdp, AnAnnouncerIsHeardOnItsOwnMachinesLoopback) {
  int port = 0;
  auto listener = UdpTestListener(&port);
  auto announcer = std::make_unique<UDP>();
  snprintf(announcer->ownName, sizeof announcer->ownName, "%s", "host1");
  announcer->port = port;
  ASSERT_TRUE(announcer->Init("INIT"));
  char listed[UDP_SERVERS][UDP_ENTRY];
  auto loopback = [&] {
    const int n = listener->CopyList(listed, UDP_SERVERS, false);
    for (int i = 0; i < n && i < UDP_SERVERS; ++i)
      if (strcmp(listed[i], "127.0.0.1") == 0) return true;
    return false;
  };
  const bool heard = UdpTestWait(loopback, [] {});
  announcer->Free();
  listener->Free();
  EXPECT_TRUE(heard);
}

TEST(NetThreadsUdp, ThousandDatagramsFromOneSenderAreOneEntry) {
  int port = 0;
  auto listener = UdpTestListener(&port);
  const int one = UdpTestSocket("127.0.0.2");
  const int other = UdpTestSocket("127.0.0.3");
  ASSERT_GE(one, 0);
  ASSERT_GE(other, 0);
  for (int i = 0; i < 1000; ++i) UdpTestSend(one, kUdpTestAnonymous, port);
  // The second sender repeats until heard: a full receive queue drops datagrams.
  const bool heard = UdpTestWait([&] { return listener->nbList() >= 2; },
                                 [&] { UdpTestSend(other, kUdpTestAnonymous, port); });
  listener->Free();
  close(one);
  close(other);
  ASSERT_TRUE(heard);
  EXPECT_EQ(listener->nbList(), 2);
  EXPECT_STREQ(listener->List()[0], "127.0.0.2");
  EXPECT_STREQ(listener->List()[1], "127.0.0.3");
}

TEST(NetThreadsUdp, OkWithNothingHeardIsNull) {
  int port = 0;
  auto listener = UdpTestListener(&port);
  EXPECT_EQ(listener->Ok(), nullptr);
  listener->Free();
}

// A second Init joins the old thread, closes its socket (the port binds again)
// and starts with an empty list.
TEST(NetThreadsUdp, RestartedListenerStartsEmpty) {
  int port = 0;
  auto listener = UdpTestListener(&port);
  const int first = UdpTestSocket("127.0.0.2");
  const int second = UdpTestSocket("127.0.0.3");
  ASSERT_GE(first, 0);
  ASSERT_GE(second, 0);
  ASSERT_TRUE(UdpTestWait([&] { return listener->nbList() >= 1; },
                          [&] { UdpTestSend(first, kUdpTestAnonymous, port); }));
  listener->port = port;
  ASSERT_TRUE(listener->Init("GET"));
  EXPECT_EQ(listener->nbList(), 0);
  EXPECT_EQ(listener->Ok(), nullptr);
  const bool heard = UdpTestWait([&] { return listener->nbList() >= 1; },
                                 [&] { UdpTestSend(second, kUdpTestAnonymous, port); });
  listener->Free();
  close(first);
  close(second);
  ASSERT_TRUE(heard);
  EXPECT_EQ(listener->nbList(), 1);
  EXPECT_STREQ(listener->List()[0], "127.0.0.3");
}

// A port in use fails with UDP_Error 7 and keeps no socket; once the first
// listener is freed the port is free again.
TEST(NetThreadsUdp, SecondListenerOnSamePortFails) {
  int port = 0;
  auto first = UdpTestListener(&port);
  auto second = std::make_unique<UDP>();
  second->port = port;
  const int open = UdpTestOpenDescriptors();
  EXPECT_FALSE(second->Init("GET"));
  EXPECT_EQ(UDP_Error, 7);
  EXPECT_EQ(second->active, 0);
  EXPECT_EQ(UdpTestOpenDescriptors(), open);
  first->Free();
  EXPECT_TRUE(second->Init("GET"));
  second->Free();
}

// Datagrams straight into the handler: too short for their type, unknown
// types, long names, and the listener's own long name for type 12.
TEST(UdpDiscovery, HostileDatagrams) {
  std::vector<unsigned char> named(20, 0);
  named[0] = 13;
  memcpy(&named[1], "host1", 5);
  std::vector<unsigned char> longName(20, 'A');
  longName[0] = 13;
  std::vector<unsigned char> longer(64, 'B');
  longer[0] = 13;
  const std::string fifteenA(15, 'A'), fifteenB(15, 'B');
  const struct {
    const char* what;
    std::vector<unsigned char> bytes;
    int length;  // -1: the whole vector
    const char* ownName;
    const char* listed;  // null: ignored
  } cases[] = {
      {"empty", {}, 0, "Velmora", nullptr},
      {"negative length", kUdpTestAnonymous, -5, "Velmora", nullptr},
      {"type 12 of 1 byte", {12}, -1, "Velmora", nullptr},
      {"type 12 of 3 bytes", {12, 0, 0}, -1, "Velmora", nullptr},
      {"type 12 of 4 bytes", kUdpTestAnonymous, -1, "Velmora", "Velmora"},
      {"type 12, long own name", kUdpTestAnonymous, -1, "abcdefghijklmnopqrstuvwxyz", "abcdefghijklmno"},
      {"type 13 of 19 bytes", named, 19, "Velmora", nullptr},
      {"type 13 of 20 bytes", named, -1, "Velmora", "host1"},
      {"type 13, 19 characters", longName, -1, "Velmora", fifteenA.c_str()},
      {"type 13 of 64 bytes", longer, -1, "Velmora", fifteenB.c_str()},
      {"type 13 of 1 byte", {13}, -1, "Velmora", nullptr},
      {"type 0", std::vector<unsigned char>(20, 0), -1, "Velmora", nullptr},
      {"type 14", std::vector<unsigned char>(20, 14), -1, "Velmora", nullptr},
      {"type 255", std::vector<unsigned char>(20, 255), -1, "Velmora", nullptr},
  };
  const sockaddr_in from = UdpTestAddress("192.168.7.9", 0);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    auto u = std::make_unique<UDP>();
    snprintf(u->ownName, sizeof u->ownName, "%s", c.ownName);
    const int length = c.length == -1 ? (int)c.bytes.size() : c.length;
    u->HandleDatagram(c.bytes.empty() ? nullptr : c.bytes.data(), length, from);
    if (c.listed == nullptr) {
      EXPECT_EQ(u->nbList(), 0);
      EXPECT_EQ(u->found.load(), 0);
      continue;
    }
    ASSERT_EQ(u->nbList(), 1);
    EXPECT_STREQ(u->List()[0], "192.168.7.9");
    EXPECT_STREQ(u->ListNames()[0], c.listed);
    EXPECT_STREQ(u->lastServer, "192.168.7.9");
    EXPECT_EQ(u->found.load(), 1);
  }
}

namespace {

// A clock the tests move by hand.
int64_t udp_test_now = 0;
int64_t UdpTestClock() { return udp_test_now; }

std::unique_ptr<UDP> UdpTestOnClock() {
  auto u = std::make_unique<UDP>();
  u->clockMs = UdpTestClock;
  udp_test_now = 1000;
  return u;
}

void UdpTestHear(UDP* u, const std::string& dotted, int64_t at) {
  udp_test_now = at;
  u->HandleDatagram(kUdpTestAnonymous.data(), 4, UdpTestAddress(dotted.c_str(), 0));
}

std::vector<std::string> UdpTestListed(UDP* u) {
  std::vector<std::string> v;
  for (int i = 0; i < u->nbList(); ++i) v.push_back(u->List()[i]);
  return v;
}

}  // namespace

// Repeats stay one entry; past 256 announcers each new one takes the place of
// the one heard longest ago, and the list keeps the order of first hearing.
TEST(UdpDiscovery, RepeatsAndFullTable) {
  auto u = UdpTestOnClock();
  for (int i = 0; i < 1000; ++i) UdpTestHear(u.get(), "10.1.2.3", 1000 + i);
  EXPECT_EQ(u->nbList(), 1);
  for (int i = 0; i < 300; ++i)
    UdpTestHear(u.get(), "10.0." + std::to_string(i / 256) + "." + std::to_string(i % 256), 2000 + i);
  EXPECT_EQ(u->nbList(), 256);
  EXPECT_STREQ(u->List()[0], "10.0.0.44");
  EXPECT_STREQ(u->List()[255], "10.0.1.43");
  EXPECT_STREQ(u->ListNames()[255], "Velmora");
  EXPECT_STREQ(u->lastServer, "10.0.1.43");
}

// 256 spoofed senders fill the list; a real server announcing later is listed,
// and once the spoofers stop it is the only one left.
TEST(UdpDiscovery, AFullTableOfSpoofersLetsALaterServerIn) {
  auto u = UdpTestOnClock();
  for (int i = 0; i < UDP_SERVERS; ++i) UdpTestHear(u.get(), "172.16.0." + std::to_string(i), 1000);
  ASSERT_EQ(u->nbList(), UDP_SERVERS);
  UdpTestHear(u.get(), "192.168.1.20", 1010);
  EXPECT_EQ(u->nbList(), UDP_SERVERS);
  EXPECT_STREQ(u->List()[UDP_SERVERS - 1], "192.168.1.20");
  // The server keeps announcing, the spoofers do not.
  for (int64_t t = 1020; t <= 1000 + UDP_EXPIRY_MS + 10; t += 10) UdpTestHear(u.get(), "192.168.1.20", t);
  EXPECT_EQ(UdpTestListed(u.get()), std::vector<std::string>{"192.168.1.20"});
}

// An entry goes once it has not been heard for the expiry time; hearing it
// again keeps it.
TEST(UdpDiscovery, EntriesNotHeardAgainExpire) {
  const struct {
    const char* what;
    int64_t againAt;  // when 10.0.0.1 is heard again; 0: never
    int64_t lookAt;
    std::vector<std::string> listed;
  } cases[] = {
      {"just before its time", 0, 1000 + UDP_EXPIRY_MS - 1, {"10.0.0.1", "10.0.0.2"}},
      {"at its time", 0, 1000 + UDP_EXPIRY_MS, {"10.0.0.2"}},
      {"heard again", 2500, 1000 + UDP_EXPIRY_MS + 100, {"10.0.0.1", "10.0.0.2"}},
      {"both past", 0, 2000 + UDP_EXPIRY_MS, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    auto u = UdpTestOnClock();
    UdpTestHear(u.get(), "10.0.0.1", 1000);
    UdpTestHear(u.get(), "10.0.0.2", 2000);
    if (c.againAt) UdpTestHear(u.get(), "10.0.0.1", c.againAt);
    udp_test_now = c.lookAt;
    u->ExpireEntries();
    EXPECT_EQ(UdpTestListed(u.get()), c.listed);
    char copy[4][UDP_ENTRY];
    memset(copy, 'x', sizeof copy);
    EXPECT_EQ(u->CopyList(copy, 4, false), (int)c.listed.size());
    for (size_t i = 0; i < c.listed.size(); ++i) EXPECT_STREQ(copy[i], c.listed[i].c_str());
  }
}

// The listener's thread forgets an announcer that stopped, with nothing else heard.
TEST(NetThreadsUdp, AStoppedAnnouncerLeavesTheList) {
  int port = 0;
  auto listener = UdpTestListener(&port);
  listener->expiryMs = 50;
  auto announcer = UdpTestAnnouncer("host1", port);
  const bool heard = UdpTestWait([&] { return listener->nbList() >= 1; }, [] {});
  announcer->Free();
  const bool forgotten = heard && UdpTestWait([&] { return listener->nbList() == 0; }, [] {});
  listener->Free();
  EXPECT_TRUE(heard);
  EXPECT_TRUE(forgotten);
}
