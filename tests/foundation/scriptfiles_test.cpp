// The path check of script files on a tree the test makes: a scene folder, the
// user data folder with its games folder and an outside folder, with links, a
// pipe, a device and a socket among them. Hostile names are refused before
// anything is opened, writes keep out of the user data folder, and nothing
// waits.
#include <gtest/gtest.h>
#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <stdio.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/un.h>
#include <unistd.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "foundation/scriptfiles.h"
#include "temp_dir.h"

namespace {

void NoAlarm(int) { ADD_FAILURE() << "a check waited"; }

// base/scene (the scene folder) with a/b, sub/f.txt and the special files;
// base/user (the user data folder); base/outside.
class ScriptFilesTree : public ::testing::Test {
 protected:
  TempDir dir;
  std::string scene, user, outside;
  int sock = -1;
  void SetUp() override {
    scene = dir.File("scene");
    user = dir.File("user");
    outside = dir.File("outside");
    for (const std::string& d : {scene, scene + "/a", scene + "/a/b", scene + "/c", scene + "/sub", scene + "/cfg",
                                 dir.File("scene2"), user, user + "/Modules", outside})
      ASSERT_EQ(mkdir(d.c_str(), 0700), 0) << d;
    WriteBytes(scene + "/data.txt", {'d', 'a', 't', 'a'});
    WriteBytes(scene + "/a/f.txt", {'f'});
    WriteBytes(scene + "/sub/f.txt", {'s', 'u', 'b'});
    WriteBytes(dir.File("scene2/x"), {'x'});
    WriteBytes(outside + "/f.txt", {'o'});
    WriteBytes(user + "/web.cfg", {'w'});
    WriteBytes(user + "/3d_velmora.cfg", {'c'});
    WriteBytes(user + "/Modules/m.qel", {'m'});
    WriteBytes(scene + "/twolinks", {'2'});
    ASSERT_EQ(link((scene + "/twolinks").c_str(), (scene + "/other").c_str()), 0);
    WriteBytes(scene + "/run.sh", {'#'});
    ASSERT_EQ(chmod((scene + "/run.sh").c_str(), 0755), 0);
    WriteBytes(scene + "/.bashrc", {'b'});
    ASSERT_EQ(symlink(outside.c_str(), (scene + "/outlink").c_str()), 0);
    ASSERT_EQ(symlink((scene + "/a").c_str(), (scene + "/inlink").c_str()), 0);
    ASSERT_EQ(symlink("/etc/passwd", (scene + "/passwd").c_str()), 0);
    ASSERT_EQ(mkfifo((scene + "/fifo").c_str(), 0600), 0);
    sock = socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address = {};
    address.sun_family = AF_UNIX;
    snprintf(address.sun_path, sizeof address.sun_path, "%s/sock", scene.c_str());
    ASSERT_EQ(bind(sock, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    ASSERT_EQ(listen(sock, 1), 0);
    ASSERT_TRUE(ScriptFilesOpen(scene.c_str(), user.c_str()));
    signal(SIGALRM, NoAlarm);
    alarm(2);
  }
  void TearDown() override {
    alarm(0);
    signal(SIGALRM, SIG_DFL);
    ScriptFilesClose();
    if (sock >= 0) close(sock);
  }
  std::string Root(int root) {
    char text[2048];
    return ScriptFilesRootText(root, text, sizeof text);
  }
  // Whether a read of name opens, the descriptor closed again.
  bool Reads(const std::string& name, int root = SCRIPT_FILES_CURRENT) {
    long long size = -1;
    const int fd = ScriptFilesOpenRead("fileOpen", root, name.c_str(), &size);
    if (fd >= 0) close(fd);
    return fd >= 0;
  }
  bool Writes(const std::string& name, int root = SCRIPT_FILES_CURRENT) {
    const int fd = ScriptFilesOpenWrite("fileOpen", root, name.c_str(), true);
    if (fd >= 0) close(fd);
    return fd >= 0;
  }
};

TEST_F(ScriptFilesTree, OpensTheScriptsOwnFiles) {
  long long size = -1;
  int fd = ScriptFilesOpenRead("fileOpen", SCRIPT_FILES_CURRENT, "data.txt", &size);
  ASSERT_GE(fd, 0);
  EXPECT_EQ(size, 4);
  EXPECT_EQ(fcntl(fd, F_GETFL) & O_NONBLOCK, 0);
  EXPECT_NE(fcntl(fd, F_GETFD) & FD_CLOEXEC, 0);
  close(fd);
  char real[4096];
  ASSERT_NE(realpath(scene.c_str(), real), nullptr);
  EXPECT_EQ(Root(SCRIPT_FILES_SCENE), real);
  EXPECT_EQ(Root(SCRIPT_FILES_GAMES), Root(SCRIPT_FILES_USER) + "/games");
  EXPECT_TRUE(Reads(Root(SCRIPT_FILES_SCENE) + "/data.txt"));
  EXPECT_TRUE(Reads("a\\f.txt")) << "backslashes are slashes";
  EXPECT_TRUE(Reads("./a//f.txt")) << "empty and \".\" parts are skipped";
  EXPECT_EQ(ScriptFilesSize("fileExists", SCRIPT_FILES_CURRENT, "sub/f.txt"), 3);
  EXPECT_EQ(ScriptFilesSize("fileExists", SCRIPT_FILES_CURRENT, "none.txt"), -1);
  EXPECT_STREQ(ScriptFilesLastReason(), "") << "a missing file is no refusal";

  fd = ScriptFilesOpenWrite("fileOpenTemporary", SCRIPT_FILES_GAMES, "save.dat", false);
  ASSERT_GE(fd, 0);
  EXPECT_EQ(write(fd, "xy", 2), 2);
  close(fd);
  struct stat st;
  ASSERT_EQ(stat((user + "/games/save.dat").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  EXPECT_EQ(st.st_size, 2);
  ASSERT_EQ(stat((user + "/games").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0700u);
  EXPECT_EQ(ScriptFilesMakeFolder("mkdir", SCRIPT_FILES_CURRENT, "made"), 0);
  ASSERT_EQ(stat((scene + "/made").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0700u);
  EXPECT_EQ(ScriptFilesMakeFolder("mkdir", SCRIPT_FILES_CURRENT, "made"), 0) << "an existing folder";
}

TEST_F(ScriptFilesTree, HostileNamesOpenNothing) {
  if (mknod((scene + "/dev").c_str(), S_IFCHR | 0600, makedev(1, 5)) != 0)
    printf("no character device made (not root): that row reads a missing name\n");
  // Links with folders after them, which an open of the last folder alone does not see.
  ASSERT_EQ(symlink(outside.c_str(), (scene + "/a/b/out").c_str()), 0);
  ASSERT_EQ(mkdir((outside + "/deep").c_str(), 0700), 0);
  WriteBytes(outside + "/deep/f.txt", {'o'});
  struct Row {
    std::string what, name;
  };
  const std::vector<Row> rows = {
      {"an absolute name elsewhere", "/etc/passwd"},
      {"a step up", "../x"},
      {"a step up inside", "a/../../x"},
      {"a step up with backslashes", "a\\..\\x"},
      {"a sibling whose name extends the root's", Root(SCRIPT_FILES_SCENE) + "2/x"},
      {"a link to an outside folder on the way", "outlink/f.txt"},
      {"a link that stays inside", "inlink/f.txt"},
      {"a link to an outside folder deeper on the way", "a/b/out/deep/f.txt"},
      {"a link that stays inside, folders after it", "inlink/b/out/deep/f.txt"},
      {"a link as the last part", "passwd"},
      {"a pipe without a writer", "fifo"},
      {"a character device", "dev"},
      {"a listening socket", "sock"},
      {"a folder given as a file", "a"},
      {"a 10,000-character name", std::string(10000, 'n')},
      {"a 256-character part", "a/" + std::string(256, 'p')},
      {"no name at all", ""},
  };
  for (const Row& r : rows) {
    long long size = -1;
    const int fd = ScriptFilesOpenRead("fileOpen", SCRIPT_FILES_CURRENT, r.name.c_str(), &size);
    EXPECT_LT(fd, 0) << r.what;
    EXPECT_EQ(size, 0) << r.what;
    if (fd >= 0) close(fd);
    if (r.what != "a character device" || access((scene + "/dev").c_str(), F_OK) == 0) {
      EXPECT_STRNE(ScriptFilesLastReason(), "") << r.what << ": a refusal gives its reason";
    }
    EXPECT_LT(ScriptFilesOpenWrite("fileOpen", SCRIPT_FILES_CURRENT, r.name.c_str(), false), 0) << r.what;
  }
  EXPECT_EQ(ReadBytes("/etc/passwd").empty(), false) << "the outside file is untouched";
  EXPECT_FALSE(Reads("a/" + std::string(255, 'p')));
  EXPECT_STREQ(ScriptFilesLastReason(), "") << "a 255-character part is missing, not refused";
  unlink((scene + "/dev").c_str());
}

TEST_F(ScriptFilesTree, WritesKeepOutOfWhatTheyMustNotChange) {
  struct Row {
    std::string what, name;
  };
  const std::vector<Row> rows = {
      {"a file with two links", "twolinks"},
      {"an executable file", "run.sh"},
      {"a start-up file", ".bashrc"},
      {"a hidden folder on the way", "cfg/.hidden/x"},
      {"the settings", Root(SCRIPT_FILES_USER) + "/3d_velmora.cfg"},
      {"the web settings", Root(SCRIPT_FILES_USER) + "/web.cfg"},
      {"a module", Root(SCRIPT_FILES_USER) + "/Modules/m.qel"},
  };
  for (const Row& r : rows) {
    const std::vector<unsigned char> before = ReadBytes(r.name[0] == '/' ? r.name : scene + "/" + r.name);
    EXPECT_FALSE(Writes(r.name)) << r.what;
    EXPECT_LT(ScriptFilesOpenWrite("fileOpen", SCRIPT_FILES_CURRENT, r.name.c_str(), false), 0) << r.what;
    EXPECT_STRNE(ScriptFilesLastReason(), "") << r.what;
    EXPECT_EQ(ReadBytes(r.name[0] == '/' ? r.name : scene + "/" + r.name), before) << r.what;
    if (!before.empty()) {
      EXPECT_TRUE(Reads(r.name)) << r.what << ": still read";
    }
  }
  EXPECT_EQ(ReadBytes(scene + "/other"), (std::vector<unsigned char>{'2'})) << "the other name is unchanged";
  EXPECT_LT(ScriptFilesMakeFolder("mkdir", SCRIPT_FILES_USER, "new"), 0);
  EXPECT_LT(ScriptFilesMakeFolder("mkdir", SCRIPT_FILES_CURRENT, ".config"), 0);
  EXPECT_TRUE(Writes(Root(SCRIPT_FILES_USER) + "/games/ok.dat")) << "the games folder through the user text";
  EXPECT_TRUE(Writes("new.txt"));
}

TEST_F(ScriptFilesTree, ASceneAboveTheUserFolderCannotWriteIntoIt) {
  ScriptFilesClose();
  const std::string xdg = dir.File("xdg"), velmora = xdg + "/RQT/Velmora";
  ASSERT_EQ(mkdir(xdg.c_str(), 0700), 0);
  ASSERT_EQ(mkdir((xdg + "/RQT").c_str(), 0700), 0);
  ASSERT_EQ(mkdir(velmora.c_str(), 0700), 0);
  WriteBytes(velmora + "/web.cfg", {'w'});
  ASSERT_TRUE(ScriptFilesOpen(xdg.c_str(), velmora.c_str()));
  EXPECT_FALSE(Writes("RQT/Velmora/web.cfg"));
  EXPECT_EQ(ReadBytes(velmora + "/web.cfg"), (std::vector<unsigned char>{'w'}));
  EXPECT_TRUE(Reads("RQT/Velmora/web.cfg"));
  EXPECT_TRUE(Writes("RQT/Velmora/games/g.dat")) << "the games folder is reached the same way";
  EXPECT_TRUE(Writes("RQT/note.txt"));

  // A scene module inside the user data folder writes only into its games folder.
  ScriptFilesClose();
  ASSERT_TRUE(ScriptFilesOpen((velmora + "/games").c_str(), velmora.c_str()));
  EXPECT_TRUE(Writes("inside.dat"));
  ScriptFilesClose();
  ASSERT_TRUE(ScriptFilesOpen(velmora.c_str(), velmora.c_str()));
  EXPECT_FALSE(Writes("web.cfg"));
}

TEST_F(ScriptFilesTree, AFolderReplacedByALinkRedirectsNothing) {
  long long size = 0;
  FILE* f = ScriptFilesReadStream("fileOpen", SCRIPT_FILES_CURRENT, "sub/f.txt", &size);
  ASSERT_NE(f, nullptr);
  ASSERT_EQ(rename((scene + "/sub").c_str(), (scene + "/sub_old").c_str()), 0);
  ASSERT_EQ(symlink(outside.c_str(), (scene + "/sub").c_str()), 0);
  EXPECT_FALSE(Reads("sub/f.txt"));
  char text[4] = {};
  EXPECT_EQ(fread(text, 1, 3, f), 3u) << "the open handle reads on";
  EXPECT_STREQ(text, "sub");
  fclose(f);
  // The scene folder itself renamed: the held root still names the old one.
  ASSERT_EQ(rename(scene.c_str(), dir.File("moved").c_str()), 0);
  ASSERT_EQ(symlink(outside.c_str(), scene.c_str()), 0);
  EXPECT_EQ(ScriptFilesSize("fileExists", SCRIPT_FILES_CURRENT, "data.txt"), 4);
  EXPECT_EQ(ScriptFilesSize("fileExists", SCRIPT_FILES_CURRENT, "f.txt"), -1);
  unlink(scene.c_str());
  ASSERT_EQ(rename(dir.File("moved").c_str(), scene.c_str()), 0);
}

// The entries of folder name under the current folder, through the check.
int Entries(const char* name) {
  const int fd = ScriptFilesOpenFolder("listdirString", SCRIPT_FILES_CURRENT, name);
  DIR* d = fd >= 0 ? fdopendir(fd) : nullptr;
  if (!d) return -1;
  int n = 0;
  while (readdir(d)) ++n;
  closedir(d);
  return n;
}

TEST_F(ScriptFilesTree, EveryListingReadsTheFolderFromItsStart) {
  const int first = Entries("");
  EXPECT_GT(first, 10);
  EXPECT_EQ(Entries(""), first) << "a second listing of the root";
  EXPECT_EQ(Entries("a"), 4) << ".., ., b and f.txt";
  EXPECT_EQ(Entries("a"), 4);
  EXPECT_EQ(Entries("inlink"), -1);
  EXPECT_EQ(Entries("data.txt"), -1);
}

TEST_F(ScriptFilesTree, TheCurrentFolderStepsBackOnlyToItsRoot) {
  ASSERT_EQ(ScriptFilesChangeFolder("chdir", "a/b"), 0);
  EXPECT_EQ(Root(SCRIPT_FILES_CURRENT), Root(SCRIPT_FILES_SCENE) + "/a/b");
  ASSERT_EQ(ScriptFilesChangeFolder("chdir", ".."), 0);
  EXPECT_EQ(Root(SCRIPT_FILES_CURRENT), Root(SCRIPT_FILES_SCENE) + "/a");
  EXPECT_TRUE(Reads("f.txt"));
  ASSERT_EQ(ScriptFilesChangeFolder("chdir", ".."), 0);
  EXPECT_EQ(Root(SCRIPT_FILES_CURRENT), Root(SCRIPT_FILES_SCENE));
  EXPECT_EQ(ScriptFilesChangeFolder("chdir", ".."), -1);
  EXPECT_EQ(Root(SCRIPT_FILES_CURRENT), Root(SCRIPT_FILES_SCENE));
  ASSERT_EQ(ScriptFilesChangeFolder("chdir", "c"), 0);
  EXPECT_EQ(Root(SCRIPT_FILES_CURRENT), Root(SCRIPT_FILES_SCENE) + "/c");
  for (const char* bad : {"/x", "/etc", "inlink", "../../..", "none"}) {
    EXPECT_EQ(ScriptFilesChangeFolder("chdir", bad), -1) << bad;
    EXPECT_EQ(Root(SCRIPT_FILES_CURRENT), Root(SCRIPT_FILES_SCENE) + "/c") << bad;
  }
  ASSERT_EQ(ScriptFilesChangeFolder("chdir", (Root(SCRIPT_FILES_GAMES) + "/").c_str()), 0);
  EXPECT_EQ(Root(SCRIPT_FILES_CURRENT), Root(SCRIPT_FILES_GAMES));
  EXPECT_EQ(ScriptFilesChangeFolder("chdir", ".."), -1) << "the games folder is a root of its own";
  ScriptFilesResetCurrent();
  EXPECT_EQ(Root(SCRIPT_FILES_CURRENT), Root(SCRIPT_FILES_SCENE));
}

TEST(ScriptFiles, ClosedRootsReachNothingAndASceneWithoutAFolderPlaysInTheGames) {
  ScriptFilesClose();
  EXPECT_LT(ScriptFilesOpenRead("fileOpen", SCRIPT_FILES_CURRENT, "x", nullptr), 0);
  EXPECT_STRNE(ScriptFilesLastReason(), "");
  TempDir dir;
  EXPECT_FALSE(ScriptFilesOpen("", dir.File("none").c_str()));
  ASSERT_TRUE(ScriptFilesOpen("", dir.path.c_str()));
  EXPECT_TRUE(ScriptFilesHeld());
  char a[2048], b[2048];
  EXPECT_STREQ(ScriptFilesRootText(SCRIPT_FILES_SCENE, a, sizeof a),
               ScriptFilesRootText(SCRIPT_FILES_GAMES, b, sizeof b));
  ScriptFilesFollow(dir.File("elsewhere").c_str(), dir.path.c_str());
  EXPECT_STREQ(ScriptFilesRootText(SCRIPT_FILES_SCENE, a, sizeof a), b) << "a play's roots are not followed";
  ScriptFilesClose();
  EXPECT_FALSE(ScriptFilesHeld());
  ScriptFilesFollow(dir.path.c_str(), dir.path.c_str());
  EXPECT_STRNE(ScriptFilesRootText(SCRIPT_FILES_SCENE, a, sizeof a), "");
  ScriptFilesClose();
}

}  // namespace

// Reopening the roots on one thread while another walks names: each walk
// reads the folders' marks taken with its root, never the roots as they
// change (the thread sanitizer run checks the race).
using ScriptFilesThreads = ScriptFilesTree;
TEST_F(ScriptFilesThreads, AWalkBesideAReopeningReadsWhatItsRootHeld) {
  ASSERT_EQ(mkdir((user + "/games/g").c_str(), 0700), 0);
  std::atomic<bool> done{false};
  std::thread reopen([&] {
    for (int k = 0; k < 300; ++k) ScriptFilesOpen(scene.c_str(), user.c_str());
    done = true;
  });
  int reads = 0, writes = 0;
  while (!done) {
    reads += Reads("a/f.txt");
    writes += Writes("g/w.txt", SCRIPT_FILES_GAMES);
  }
  reopen.join();
  EXPECT_GT(reads, 0);
  EXPECT_EQ(writes, reads);
}
