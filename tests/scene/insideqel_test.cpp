// Stored-files dialog: the table's rows, adding and removing rows, dumping the
// stored files to the current folder and updating them from it, and closing.
#include <gtest/gtest.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <string>
#include <vector>

#include "../support/temp_dir.h"
#include "foundation/globals.h"
#include "scene/editorhooks.h"
#include "scene/insideqel.h"
#include "scene/qel.h"
#include "scene/savestate.h"

namespace {

std::vector<std::string> shown;
void Show(const char* message) { shown.push_back(message); }

class InsideQEL : public ::testing::Test {
 protected:
  TempDir dir;
  char savedPath[VELMORA_PATH_SIZE];
  void SetUp() override {
    memcpy(savedPath, current_path, sizeof savedPath);
    snprintf(current_path, sizeof current_path, "%s", dir.path.c_str());
    FreeInsideFiles(&Scene.InsideFiles);
    FilesIQEL.Free();
    shown.clear();
    POK_INFOHook = Show;
  }
  void TearDown() override {
    POK_INFOHook = nullptr;
    FreeInsideFiles(&Scene.InsideFiles);
    FilesIQEL.Free();
    memcpy(current_path, savedPath, sizeof savedPath);
  }
  void Write(const std::string& name, const std::string& text) {
    WriteBytes(dir.File(name), std::vector<unsigned char>(text.begin(), text.end()));
  }
  // A record as a scene file or a script may leave it.
  void Store(const char* name, const std::string& bytes) {
    QELFile* f = Scene.InsideFiles.InsertLast();
    snprintf(f->name, sizeof f->name, "%s", name);
    f->data = (unsigned char*)malloc(bytes.size() + 1);
    memcpy(f->data, bytes.data(), bytes.size());
    f->size = (int)bytes.size();
  }
  std::vector<std::string> Rows() {
    std::vector<std::string> rows;
    for (int r = 0; r < InsideQELRows(); ++r) rows.push_back(InsideQELRowText(r));
    return rows;
  }
  std::string Bytes(int row) {
    QELFile* f = Scene.InsideFiles[row];
    return std::string((const char*)f->data, (size_t)f->size);
  }
};

TEST_F(InsideQEL, AddingRefusesStoredBaseNamesOnceAndSkipsFolders) {
  ASSERT_EQ(mkdir(dir.File("other").c_str(), 0700), 0);
  Write("boom.wav", "BOOM");
  Write("rock.png", "ROCK");
  Write("tree.txt", "TREE");
  Write("other/boom.wav", "OTHER");
  const std::string boom = dir.File("boom.wav"), rock = dir.File("rock.png"), tree = dir.File("tree.txt");
  const std::string other = dir.File("other/boom.wav"), folder = dir.File("other");
  const char* first[] = {boom.c_str()};
  InsideQELAdd(first, 1);
  EXPECT_TRUE(shown.empty());
  // Three chosen files, one of them already stored: two added, one message.
  const char* chosen[] = {rock.c_str(), other.c_str(), tree.c_str()};
  InsideQELAdd(chosen, 3);
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_EQ(shown[0], "Some files are already in the list.");
  EXPECT_EQ(Rows(), (std::vector<std::string>{"boom.wav", "rock.png", "tree.txt"}));
  EXPECT_EQ(Bytes(0), "BOOM");
  // A folder whose path holds no '.' adds nothing and shows nothing.
  const char* folders[] = {folder.c_str()};
  InsideQELAdd(folders, 1);
  EXPECT_EQ(shown.size(), 1u);
  EXPECT_EQ(InsideQELRows(), 3);
  EXPECT_STREQ(InsideQELRowText(3), "");
  EXPECT_STREQ(InsideQELRowText(-1), "");
  unlink(other.c_str());
  rmdir(folder.c_str());
}

TEST_F(InsideQEL, DisplayListKeepsOneRowPerBaseNameAndCutsLongNames) {
  EXPECT_EQ(IQELadd("a/b\\c.txt"), 0);
  EXPECT_EQ(IQELadd("other/c.txt"), 1);
  const std::string longName = std::string(300, 'd') + "/" + std::string(300, 'n');
  EXPECT_EQ(IQELadd(longName.c_str()), 0);
  ASSERT_EQ(FilesIQEL.Count(), 2);
  EXPECT_STREQ(FilesIQEL[0]->base, "c.txt");
  EXPECT_EQ(strlen(FilesIQEL[1]->name), 511u);
  EXPECT_EQ(std::string(FilesIQEL[1]->base), std::string(300, 'n'));
  // Reload rebuilds the rows from the scene's list.
  Store("x/one.dat", "1");
  Store("two.dat", "2");
  InsideQELReload();
  EXPECT_EQ(Rows(), (std::vector<std::string>{"one.dat", "two.dat"}));
  EXPECT_EQ(nbfileqel, 2);
}

TEST_F(InsideQEL, RemovingRowsZeroAndTwoOfFour) {
  const char* names[] = {"r0.txt", "r1.txt", "r2.txt", "r3.txt"};
  for (const char* n : names) Store(n, n);
  const int rows[] = {2, 0, 7};
  InsideQELSub(rows, 3);
  EXPECT_EQ(Rows(), (std::vector<std::string>{"r1.txt", "r3.txt"}));
  ASSERT_EQ(Scene.InsideFiles.Count(), 2);
  EXPECT_EQ(Bytes(1), "r3.txt");
}

TEST_F(InsideQEL, DumpWritesBaseNamesOnly) {
  Store("/somewhere/else/boom.wav", std::string("RI\0FF", 5));
  Store("rock.png", "ROCK");
  Store("sub/..", "UP");
  Store("", "EMPTY");
  Store("x/.", "DOT");
  EXPECT_EQ(InsideQELDump(), 2);
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_EQ(shown[0], "2 files dumped.");
  std::vector<std::string> files = dir.Files();
  std::sort(files.begin(), files.end());
  EXPECT_EQ(files, (std::vector<std::string>{"boom.wav", "rock.png"}));
  std::vector<unsigned char> boom = ReadBytes(dir.File("boom.wav"));
  EXPECT_EQ(std::string(boom.begin(), boom.end()), std::string("RI\0FF", 5));
}

TEST_F(InsideQEL, UpdateReadsTheSelectedRowsBack) {
  Store("a/one.txt", "old one");
  Store("two.txt", "old two");
  Store("three.txt", "old three");
  Write("one.txt", "new one");
  Write("two.txt", "new two");
  EXPECT_EQ(InsideQELUpdate(nullptr, 0), 0);
  EXPECT_EQ(shown.back(), "You must selected Files.");
  const int missing[] = {2};
  EXPECT_EQ(InsideQELUpdate(missing, 1), 0);
  EXPECT_EQ(shown.back(), "0 files of 1 updated.");
  EXPECT_EQ(Bytes(2), "old three");
  const int both[] = {0, 2};
  EXPECT_EQ(InsideQELUpdate(both, 2), 1);
  EXPECT_EQ(shown.back(), "1 files of 2 updated.");
  EXPECT_EQ(Bytes(0), "new one");
  EXPECT_EQ(Bytes(1), "old two");
}

// Without a current folder the stored files are dumped to, updated from and
// gathered from the working folder, never the root.
TEST_F(InsideQEL, WithoutACurrentFolderTheWorkingFolderServes) {
  char cwd[4096];
  ASSERT_NE(getcwd(cwd, sizeof cwd), nullptr);
  ASSERT_EQ(chdir(dir.path.c_str()), 0);
  current_path[0] = 0;
  const std::string name = "velmora_stored_" + std::to_string(getpid()) + ".txt";
  Store(name.c_str(), "kept");
  EXPECT_EQ(InsideQELDump(), 1);
  const bool rooted = access(("/" + name).c_str(), F_OK) == 0;
  if (rooted) unlink(("/" + name).c_str());
  EXPECT_FALSE(rooted);
  EXPECT_EQ(ReadText(dir.File(name)), "kept");
  Write(name, "changed");
  const int row[] = {0};
  EXPECT_EQ(InsideQELUpdate(row, 1), 1);
  EXPECT_EQ(Bytes(0), "changed");
  LoadInsideFilesAllFromScript(("\"" + name + "\"").c_str());
  ASSERT_EQ(Scene.InsideFiles.Count(), 1);
  EXPECT_EQ(Bytes(0), "changed");
  ASSERT_EQ(chdir(cwd), 0);
}

TEST_F(InsideQEL, OpenAndCloseKeepTheCurrentFolder) {
  Store("one.txt", "1");
  InsideQELOpen();
  EXPECT_STREQ(urlstart, dir.path.c_str());
  EXPECT_EQ(nbfileqel, 1);
  snprintf(current_path, sizeof current_path, "/tmp");  // the browser moved
  const int calls = ViewFocusCalls;
  InsideQELClose();
  EXPECT_STREQ(current_path, dir.path.c_str());
  EXPECT_EQ(ViewFocusCalls, calls + 1);
}

}  // namespace
