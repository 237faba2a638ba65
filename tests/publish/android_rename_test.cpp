// The renaming walk over a stand-in player project.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>

#include "publish/android_rename.h"
#include "project_files.h"
#include "temp_dir.h"

namespace {

TEST(ApkSubstitute, PlaceholdersAndPassThrough) {
  struct Case {
    std::string in, out;
  } cases[] = {
      {"CompanyQELPlayerBuild", "AcmeGame"},
      {"QELPlayerBuildActivity", "GameActivity"},
      {std::string("a\0QELPlayerBuild\0b", 18), std::string("a\0Game\0b", 8)},
      {"QELPlayerBuil", "QELPlayerBuil"},
      {"CompanCompany", "CompanAcme"},
      {"", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(ApkSubstitute(c.in, "Game", "Acme"), c.out) << c.in;
  // Emitted text is not scanned again.
  EXPECT_EQ(ApkSubstitute("Company", "x", "Company"), "Company");
  EXPECT_EQ(ApkSubstitute("QELPlayerBuild", "QELPlayerBuildQELPlayerBuild", "o"), "QELPlayerBuildQELPlayerBuild");
}

TEST(ApkRename, ContentsNamesAndFolders) {
  TempDir t;
  const std::string p = t.path;
  Put(p + "/text.txt", "package com.Company.QELPlayerBuild;\n");
  Put(p + "/bin.dat", std::string("\0\1CompanyQELPlayerBuild\0\xff", 25));
  Put(p + "/QELPlayerBuildActivity.smali", "class QELPlayerBuildActivity");
  ASSERT_EQ(mkdir((p + "/QELPlayerBuild").c_str(), 0700), 0);
  Put(p + "/QELPlayerBuild/inner.txt", "QELPlayerBuild");
  ASSERT_EQ(mkdir((p + "/xQELPlayerBuildy").c_str(), 0700), 0);
  Put(p + "/xQELPlayerBuildy/Company.txt", "Company");
  ASSERT_EQ(mkdir((p + "/Company").c_str(), 0700), 0);

  EXPECT_EQ(RenameApkProject(p.c_str(), "Game", "Acme"), 0);
  EXPECT_EQ(Get(p + "/text.txt"), "package com.Acme.Game;\n");
  EXPECT_EQ(Get(p + "/bin.dat"), std::string("\0\1AcmeGame\0\xff", 12));
  EXPECT_FALSE(Exists(p + "/QELPlayerBuildActivity.smali"));
  EXPECT_EQ(Get(p + "/GameActivity.smali"), "class GameActivity");
  EXPECT_FALSE(Exists(p + "/QELPlayerBuild"));
  EXPECT_EQ(Get(p + "/Game/inner.txt"), "Game");
  EXPECT_EQ(Get(p + "/xQELPlayerBuildy/Acme.txt"), "Acme");
  EXPECT_TRUE(Exists(p + "/Company"));
  EXPECT_EQ(t.Files().size(), 6u);  // no temporary file left
}

TEST(ApkRename, FollowsNoLink) {
  TempDir outside, project;
  Put(outside.File("QELPlayerBuild.txt"), "QELPlayerBuild Company");
  Put(project.File("a.txt"), "Company");
  ASSERT_EQ(symlink(outside.path.c_str(), project.File("QELPlayerBuild").c_str()), 0);
  ASSERT_EQ(symlink(outside.File("QELPlayerBuild.txt").c_str(), project.File("QELPlayerBuildLink.txt").c_str()), 0);
  ASSERT_EQ(mkdir(project.File("loop").c_str(), 0700), 0);
  ASSERT_EQ(symlink("..", project.File("loop/up").c_str()), 0);

  EXPECT_EQ(RenameApkProject(project.path.c_str(), "Game", "Acme"), 0);
  EXPECT_EQ(Get(project.File("a.txt")), "Acme");
  EXPECT_EQ(Get(outside.File("QELPlayerBuild.txt")), "QELPlayerBuild Company");
  EXPECT_EQ(outside.Files().size(), 1u);
  struct stat st;
  ASSERT_EQ(lstat(project.File("QELPlayerBuild").c_str(), &st), 0);
  EXPECT_TRUE(S_ISLNK(st.st_mode));
  ASSERT_EQ(lstat(project.File("QELPlayerBuildLink.txt").c_str(), &st), 0);
  EXPECT_TRUE(S_ISLNK(st.st_mode));
  // A project folder that is itself a link is not walked.
  EXPECT_EQ(RenameApkProject(project.File("QELPlayerBuild").c_str(), "Game", "Acme"), 1);
  EXPECT_EQ(Get(outside.File("QELPlayerBuild.txt")), "QELPlayerBuild Company");
}

TEST(ApkRename, StopsSixtyFourLevelsDown) {
  TempDir t;
  std::string path = t.path;
  std::string at64, at65;
  for (int level = 1; level <= 66; level++) {
    path += "/d";
    ASSERT_EQ(mkdir(path.c_str(), 0700), 0);
    Put(path + "/f.txt", "Company");
    if (level == 64) at64 = path + "/f.txt";
    if (level == 65) at65 = path + "/f.txt";
  }
  EXPECT_EQ(RenameApkProject(t.path.c_str(), "Game", "Acme"), 1);
  EXPECT_EQ(Get(at64), "Acme");
  EXPECT_EQ(Get(at65), "Company");
}

TEST(ApkRename, ManyLongNamesInOneFolder) {
  TempDir t;
  const std::string stem(180, 'n');
  for (int i = 0; i < 1100; i++) Put(t.File(stem + std::to_string(i) + "QELPlayerBuild"), "Company");
  EXPECT_EQ(RenameApkProject(t.path.c_str(), "Game", "Acme"), 0);
  EXPECT_EQ(t.Files().size(), 1100u);
  EXPECT_EQ(Get(t.File(stem + "0Game")), "Acme");
  EXPECT_EQ(Get(t.File(stem + "1099Game")), "Acme");
}

TEST(ApkRename, WritesReplaceLinksWithoutFollowing) {
  TempDir outside, project;
  Put(outside.File("target"), "kept");
  ASSERT_EQ(symlink(outside.File("target").c_str(), project.File("icon.png").c_str()), 0);
  int fd = open(project.path.c_str(), O_RDONLY | O_DIRECTORY);
  ASSERT_GE(fd, 0);
  EXPECT_TRUE(WriteFileAt(fd, "icon.png", "new"));
  EXPECT_EQ(OpenFolderAt(fd, "../x", true), -1);
  close(fd);
  EXPECT_EQ(Get(outside.File("target")), "kept");
  EXPECT_EQ(Get(project.File("icon.png")), "new");
}

}  // namespace
