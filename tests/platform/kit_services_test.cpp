// Paths, the absolute clock, programs started without a shell, user defaults
// and the message log.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>

#include <string>

#include "platform/kit/log.h"
#include "platform/kit/screen.h"
#include "platform/kit/services.h"
#include "temp_dir.h"

namespace {

// Sets or unsets an environment variable for one scope.
struct EnvVar {
  std::string name, old;
  bool had;
  EnvVar(const char* n, const char* value) : name(n) {
    const char* o = getenv(n);
    had = o != nullptr;
    if (had) old = o;
    if (value) setenv(n, value, 1);
    else unsetenv(n);
  }
  ~EnvVar() {
    if (had) setenv(name.c_str(), old.c_str(), 1);
    else unsetenv(name.c_str());
  }
};

TEST(KitServices, ApplicationSupportFollowsXdgThenHome) {
  const struct {
    const char *xdg, *home, *expected;
  } rows[] = {
      {"/data/xdg", "/home/u", "/data/xdg"},
      {nullptr, "/home/u", "/home/u/.local/share"},
      {"", "/home/u", "/home/u/.local/share"},
      {"relative/xdg", "/home/u", "/home/u/.local/share"},  // XDG paths must be absolute
      {nullptr, nullptr, nullptr},
      {nullptr, "relative", nullptr},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(std::string(row.xdg ? row.xdg : "(unset)") + " " + (row.home ? row.home : "(unset)"));
    EnvVar xdg("XDG_DATA_HOME", row.xdg), home("HOME", row.home);
    char out[256];
    EXPECT_EQ(kit::ApplicationSupportPath(out, sizeof out), row.expected != nullptr);
    if (row.expected) { EXPECT_STREQ(out, row.expected); }
  }
  EnvVar xdg("XDG_DATA_HOME", "/a/rather/long/folder");
  char small[8];
  EXPECT_FALSE(kit::ApplicationSupportPath(small, sizeof small));
  EXPECT_STREQ(small, "");
}

// PREFIX/bin/editor finds PREFIX/share/velmora, whatever the working folder,
// as a plain path; a program with no such folder above its own (lone/bin, or
// share/velmora itself) finds none, and a path longer than the buffer is refused.
TEST(KitServices, ResourcesAreFoundFromTheExecutablesFolder) {
  TempDir dir;
  const std::string resources = dir.File("share/velmora");
  const std::string folders = "'" + dir.File("bin") + "' '" + resources + "' '" + dir.File("lone/bin") + "'";
  ASSERT_EQ(system(("mkdir -p " + folders).c_str()), 0);
  char out[512];
  const struct {
    std::string program;
    bool found;
  } cases[] = {
      {dir.File("bin/editor"), true},
      {dir.File("bin/../bin/editor"), true},
      {dir.File("lone/bin/editor"), false},
      {dir.File("share/velmora/editor"), false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.program);
    kit::SetExecutablePathForTests(c.program.c_str());
    EXPECT_EQ(kit::ResourceFolder(out, sizeof out), c.found);
    EXPECT_EQ(std::string(out), c.found ? resources : "");
  }
  kit::SetExecutablePathForTests(dir.File("bin/editor").c_str());
  EXPECT_TRUE(kit::ExecutableFolder(out, sizeof out));
  EXPECT_EQ(std::string(out), dir.File("bin"));
  char small[8];
  EXPECT_FALSE(kit::ResourceFolder(small, sizeof small));
  EXPECT_STREQ(small, "");
  kit::SetExecutablePathForTests(nullptr);
  ASSERT_TRUE(kit::ExecutablePath(out, sizeof out));
  EXPECT_NE(strstr(out, "kit_tests"), nullptr);
}

double fakeSeconds = 0;

TEST(KitServices, AbsoluteTimeIsTheMonotonicClockInNanoseconds) {
  kit::MachTimebaseInfo info;
  info.numer = info.denom = 7;
  kit::MachTimebase(&info);
  EXPECT_EQ(info.numer, 1u);
  EXPECT_EQ(info.denom, 1u);
  kit::SetClockFunction([] { return fakeSeconds; });
  fakeSeconds = 12.5;
  EXPECT_EQ(kit::MachAbsoluteTime(), 12500000000ull);
  fakeSeconds = 12.5 + 1.0 / 60;
  EXPECT_EQ(kit::MachAbsoluteTime(), 12516666667ull);
  kit::SetClockFunction(nullptr);
  const unsigned long long a = kit::MachAbsoluteTime(), b = kit::MachAbsoluteTime();
  EXPECT_GT(a, 0ull);
  EXPECT_GE(b, a);
}

TEST(KitServices, ProgramsStartWithAnArgumentVectorNeverAShell) {
  // Through a shell the ';' would end the test command and the status differ.
  const char* equal[] = {"test", "a;b", "=", "a;b", nullptr};
  ASSERT_EQ(kit::SpawnProgram(equal), kit::SPAWN_OK);
  EXPECT_EQ(kit::WaitForChildren(), 0);
  const char* differ[] = {"test", "a;b", "=", "a", nullptr};
  ASSERT_EQ(kit::SpawnProgram(differ), kit::SPAWN_OK);
  EXPECT_EQ(kit::WaitForChildren(), 1);
  EXPECT_EQ(kit::LaunchProgram("velmora-no-such-program"), kit::SPAWN_NOT_FOUND);
  EXPECT_EQ(kit::LaunchProgram(""), kit::SPAWN_NOT_FOUND);
  {
    TempDir empty;  // no xdg-open on this PATH: the caller reports it
    EnvVar path("PATH", empty.path.c_str());
    EXPECT_EQ(kit::OpenWithDesktop("/tmp/scene.qel"), kit::SPAWN_NOT_FOUND);
  }
}

TEST(KitServices, DarkStyleOnlyFromAGtkThemeEndingInDark) {
  const struct {
    const char* theme;
    bool dark;
  } rows[] = {{"Adwaita:dark", true}, {"Adwaita", false}, {":dark", true}, {"Adwaita:dark:x", false},
              {"dark", false},        {nullptr, false}};
  for (const auto& row : rows) {
    SCOPED_TRACE(row.theme ? row.theme : "(unset)");
    EnvVar theme("GTK_THEME", row.theme);
    const char* style = kit::UserDefaultsString("AppleInterfaceStyle");
    if (row.dark) EXPECT_STREQ(style, "Dark");
    else EXPECT_EQ(style, nullptr);
    EXPECT_EQ(kit::UserDefaultsString("AppleShowScrollBars"), nullptr);
  }
}

TEST(KitLog, KeepsOneLinePerTextAndTheLatest4096) {
  kit::ClearLog();
  TempDir dir;
  ASSERT_TRUE(kit::SetLogFile(dir.File("log.txt").c_str()));
  kit::LogLine("title", "Velmora");
  kit::LogLine("info", "two\nlines\r");
  kit::LogLine("tooltip", "Move");
  ASSERT_EQ(kit::LogCount(), 3);
  EXPECT_STREQ(kit::LogLineAt(1), "info two lines ");
  EXPECT_STREQ(kit::LastLogLine("title"), "title Velmora");
  EXPECT_EQ(kit::LastLogLine("tit"), nullptr);
  EXPECT_EQ(kit::LogLineAt(3), nullptr);
  EXPECT_EQ(kit::LogLineAt(-1), nullptr);
  kit::SetLogFile(nullptr);
  FILE* f = fopen(dir.File("log.txt").c_str(), "r");
  ASSERT_NE(f, nullptr);
  char text[256] = "";
  const size_t n = fread(text, 1, sizeof text - 1, f);
  fclose(f);
  text[n] = 0;
  EXPECT_STREQ(text, "title Velmora\ninfo two lines \ntooltip Move\n");

  for (int i = 0; i < 5000; i++) kit::LogLine("n", std::to_string(i).c_str());
  EXPECT_EQ(kit::LogCount(), 4096);
  EXPECT_STREQ(kit::LogLineAt(0), "n 904");
  EXPECT_STREQ(kit::LogLineAt(4095), "n 4999");
  EXPECT_STREQ(kit::LastLogLine("n"), "n 4999");
  std::string huge(5000, 'x');
  kit::LogLine("long", huge.c_str());
  EXPECT_EQ(strlen(kit::LastLogLine("long")), 1023u);
  kit::ClearLog();
  EXPECT_EQ(kit::LogCount(), 0);
}

}  // namespace
