// Replacing a file keeps what the user had: its permissions and owner, a symbolic
// link at its name, and its old bytes when the write fails; the same through the
// picture writers.
#include <gtest/gtest.h>
#include <stdio.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "image/imagedata.h"
#include "image/jpeg.h"
#include "image/jpeg2000.h"
#include "image/png.h"
#include "image/tga.h"
#include "image/tiff.h"
#include "tests/support/temp_dir.h"

namespace {

using Bytes = std::vector<unsigned char>;

const Bytes kOld = {'o', 'l', 'd', ' ', 'b', 'y', 't', 'e', 's'};

// The owner and group that a root process gives the files it replaces; others
// keep their own.
constexpr uid_t kUser = 4321;
constexpr gid_t kGroup = 4322;

struct Status {
  mode_t mode = 0;  // permission, set-id and sticky bits
  uid_t uid = 0;
  gid_t gid = 0;
};

Status StatusOf(const std::string& name) {
  struct stat st;
  EXPECT_EQ(stat(name.c_str(), &st), 0) << name;
  return {st.st_mode & 07777, st.st_uid, st.st_gid};
}

// A file of the old bytes with the given mode, given to kUser:kGroup when the
// process may do that. Its status as made.
Status MakeOld(const std::string& name, mode_t mode) {
  WriteBytes(name, kOld);
  if (geteuid() == 0) {
    EXPECT_EQ(chown(name.c_str(), kUser, kGroup), 0);
  }
  EXPECT_EQ(chmod(name.c_str(), mode), 0);
  return StatusOf(name);
}

mode_t Umask() {
  const mode_t mask = umask(0);
  umask(mask);
  return mask;
}

bool IsLink(const std::string& name, const std::string& text) {
  struct stat st;
  char got[4096];
  if (lstat(name.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return false;
  const ssize_t n = readlink(name.c_str(), got, sizeof got);
  return n >= 0 && std::string(got, (size_t)n) == text;
}

std::vector<std::string> Sorted(std::vector<std::string> names) {
  std::sort(names.begin(), names.end());
  return names;
}

// Writes "new" through CFileReplace, with its own file or through the name as a
// library does; the temporary file's mode while it is written in *tempMode.
bool WriteNew(const std::string& name, bool openFile, mode_t* tempMode = nullptr) {
  CFileReplace w;
  if (!w.Begin(name.c_str(), openFile)) return false;
  if (tempMode) *tempMode = StatusOf(w.TempName()).mode;
  FILE* f = openFile ? w.File() : fopen(w.TempName(), "wb");
  if (f == nullptr) return false;
  fputs("new", f);
  if (!openFile && fclose(f) != 0) return false;
  return w.Commit();
}

TEST(FileReplace, KeepsThePermissionsAndOwnerOfTheFileItReplaces) {
  const mode_t modes[] = {0600, 0640, 0604, 0666, 0444, 0755, 02750, 04700};
  for (bool openFile : {true, false})
    for (mode_t mode : modes) {
      SCOPED_TRACE(std::string(openFile ? "own file, mode " : "written by name, mode ") + std::to_string(mode));
      TempDir dir;
      const std::string name = dir.File("scene.qel");
      const Status old = MakeOld(name, mode);
      mode_t tempMode = 0;
      ASSERT_TRUE(WriteNew(name, openFile, &tempMode));
      EXPECT_EQ(tempMode, 0600u);  // nobody else reads the new bytes meanwhile
      const Status now = StatusOf(name);
      EXPECT_EQ(now.mode, old.mode);
      EXPECT_EQ(now.uid, old.uid);
      EXPECT_EQ(now.gid, old.gid);
      EXPECT_EQ(ReadText(name), "new");
      EXPECT_EQ(dir.Files(), std::vector<std::string>{"scene.qel"});
    }
}

TEST(FileReplace, NewFileTakesWhatTheUmaskLeaves) {
  const mode_t saved = umask(027);
  TempDir dir;
  const std::string name = dir.File("new.png");
  EXPECT_TRUE(WriteNew(name, true));
  EXPECT_EQ(StatusOf(name).mode, 0640u);
  EXPECT_EQ(StatusOf(name).uid, geteuid());
  umask(saved);
}

// A link at the target's name stays, with the file it ends at replaced (created
// when missing), its temporary file made beside that file.
TEST(FileReplace, ReplacesTheFileALinkEndsAt) {
  TempDir dir, other;
  const std::string otherName = other.path.substr(other.path.rfind('/') + 1);
  const struct {
    const char* name;
    std::vector<std::pair<std::string, std::string>> links;  // name in dir -> link text
    std::string file;  // where the chain ends
    bool exists;
  } cases[] = {
      {"relative", {{"link", "real.bin"}}, dir.File("real.bin"), true},
      {"absolute", {{"link", other.File("real.bin")}}, other.File("real.bin"), true},
      {"chain of two", {{"link", "second"}, {"second", "../" + otherName + "/real.bin"}}, other.File("real.bin"), true},
      {"dangling", {{"link", "missing.bin"}}, dir.File("missing.bin"), false},
      {"dangling into another folder", {{"link", other.File("missing.bin")}}, other.File("missing.bin"), false},
  };
  for (bool openFile : {true, false})
    for (const auto& c : cases) {
      SCOPED_TRACE(std::string(c.name) + (openFile ? ", own file" : ", written by name"));
      Status old;
      if (c.exists) old = MakeOld(c.file, 0600);
      for (const auto& l : c.links) ASSERT_EQ(symlink(l.second.c_str(), dir.File(l.first).c_str()), 0);
      const std::vector<std::string> before = Sorted(dir.Files()), beforeOther = Sorted(other.Files());
      ASSERT_TRUE(WriteNew(dir.File("link"), openFile));
      for (const auto& l : c.links) EXPECT_TRUE(IsLink(dir.File(l.first), l.second)) << l.first;
      EXPECT_EQ(ReadText(c.file), "new");
      const Status now = StatusOf(c.file);
      if (c.exists) {
        EXPECT_EQ(now.mode, 0600u);
        EXPECT_EQ(now.uid, old.uid);
        EXPECT_EQ(now.gid, old.gid);
        EXPECT_EQ(Sorted(dir.Files()), before);
        EXPECT_EQ(Sorted(other.Files()), beforeOther);
      } else {
        EXPECT_EQ(now.mode, 0666u & ~Umask());
        const std::string created = c.file.substr(c.file.rfind('/') + 1);
        const bool inDir = c.file.compare(0, dir.path.size() + 1, dir.path + "/") == 0;
        std::vector<std::string> want = inDir ? before : beforeOther;
        want.push_back(created);
        EXPECT_EQ(Sorted(inDir ? dir.Files() : other.Files()), Sorted(want));
        EXPECT_EQ(Sorted(inDir ? other.Files() : dir.Files()), inDir ? beforeOther : before);
      }
      for (const std::string& f : dir.Files()) unlink(dir.File(f).c_str());
      for (const std::string& f : other.Files()) unlink(other.File(f).c_str());
    }
}

TEST(FileReplace, LinksThatLoopAreRefused) {
  TempDir dir;
  ASSERT_EQ(symlink("b", dir.File("a").c_str()), 0);
  ASSERT_EQ(symlink("a", dir.File("b").c_str()), 0);
  ASSERT_EQ(symlink("self", dir.File("self").c_str()), 0);
  for (const char* name : {"a", "self"}) {
    CFileReplace w;
    EXPECT_FALSE(w.Begin(dir.File(name).c_str())) << name;
    EXPECT_EQ(w.File(), nullptr);
    EXPECT_FALSE(w.Commit());
  }
  EXPECT_EQ(Sorted(dir.Files()), (std::vector<std::string>{"a", "b", "self"}));
  EXPECT_TRUE(IsLink(dir.File("a"), "b"));
}

// A write that fails (the file size limit), and a rename that fails (the link
// ends at a folder): the old bytes, mode and link stay, and no temporary file.
TEST(FileReplace, FailedWriteLeavesTheOldFile) {
  for (bool throughLink : {false, true}) {
    SCOPED_TRACE(throughLink ? "through a link" : "plain file");
    TempDir dir;
    const std::string file = dir.File("real.qel");
    const std::string name = throughLink ? dir.File("link.qel") : file;
    MakeOld(file, 0600);
    if (throughLink) {
      ASSERT_EQ(symlink("real.qel", name.c_str()), 0);
    }
    const std::vector<std::string> before = Sorted(dir.Files());
    WithFileSizeLimit(4, [&] {
      CFileReplace w;
      ASSERT_TRUE(w.Begin(name.c_str()));
      const std::string text(64, 'x');
      fputs(text.c_str(), w.File());
      EXPECT_FALSE(w.Commit());
    });
    EXPECT_EQ(ReadBytes(file), kOld);
    EXPECT_EQ(StatusOf(file).mode, 0600u);
    if (throughLink) {
      EXPECT_TRUE(IsLink(name, "real.qel"));
    }
    EXPECT_EQ(Sorted(dir.Files()), before);
  }
  TempDir dir;
  ASSERT_EQ(mkdir(dir.File("folder").c_str(), 0700), 0);
  ASSERT_EQ(symlink("folder", dir.File("link").c_str()), 0);
  EXPECT_FALSE(WriteNew(dir.File("link"), true));
  EXPECT_EQ(Sorted(dir.Files()), (std::vector<std::string>{"folder", "link"}));
  EXPECT_TRUE(IsLink(dir.File("link"), "folder"));
  rmdir(dir.File("folder").c_str());
}

// Each picture writer, over a 0600 file reached through a link.
TEST(FileReplace, PictureWritersKeepTheModeAndTheLink) {
  IMAGE_DATAS picture{};
  ASSERT_TRUE(ImageAllocate(&picture, 8, 4, 4));
  for (size_t i = 0; i < 8 * 4 * 4; i++) picture.data[i] = (unsigned char)(i * 7);
  picture.alpha = 1;
  const struct {
    const char* name;
    std::function<void(const char*, IMAGE_DATAS*)> save;
  } writers[] = {
      {"SAVE_PNG", [](const char* n, IMAGE_DATAS* p) { SAVE_PNG(n, p, 0); }},
      {"QUICKSAVE_PNG", [](const char* n, IMAGE_DATAS* p) { QUICKSAVE_PNG(n, p, 0); }},
      {"SAVE_TGA", [](const char* n, IMAGE_DATAS* p) { SAVE_TGA(const_cast<char*>(n), p); }},
      {"SAVE_TIFF", [](const char* n, IMAGE_DATAS* p) { SAVE_TIFF(n, p); }},
      {"SAVE_JPEG", [](const char* n, IMAGE_DATAS* p) { SAVE_JPEG(n, p); }},
      {"SAVE_JPEG2000", [](const char* n, IMAGE_DATAS* p) { SAVE_JPEG2000(n, p, 90); }},
  };
  for (const auto& w : writers) {
    SCOPED_TRACE(w.name);
    TempDir dir;
    const std::string file = dir.File("picture");
    const Status old = MakeOld(file, 0600);
    ASSERT_EQ(symlink("picture", dir.File("link").c_str()), 0);
    w.save(dir.File("link").c_str(), &picture);
    EXPECT_TRUE(IsLink(dir.File("link"), "picture"));
    const Bytes bytes = ReadBytes(file);
    EXPECT_GT(bytes.size(), kOld.size());  // the picture, not the old bytes
    const Status now = StatusOf(file);
    EXPECT_EQ(now.mode, 0600u);
    EXPECT_EQ(now.uid, old.uid);
    EXPECT_EQ(now.gid, old.gid);
    EXPECT_EQ(Sorted(dir.Files()), (std::vector<std::string>{"link", "picture"}));
  }
  ImageFree(&picture);
}

}  // namespace
