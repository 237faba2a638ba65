// The size texts, the scene report, the include list with its release copy and
// the refresh of linked stored files, in a folder of the test's own.
#include <dirent.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <fstream>
#include <set>
#include <sstream>

#include "../tabs_fixture.h"
#include "editor/state/extra_texts.h"
#include "editor/state/folders.h"
#include "editor/tabs/report.h"
#include "editor/tabs/tabsinfo.h"
#include "scene/secondaryscene.h"

namespace tabs_test {
namespace {

std::string ReadText(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

void WriteText(const std::string& path, const std::string& text) {
  std::ofstream(path, std::ios::binary) << text;
}

bool Exists(const std::string& path) {
  struct stat st;
  return stat(path.c_str(), &st) == 0;
}

std::set<std::string> Listing(const std::string& folder) {
  std::set<std::string> names;
  if (DIR* d = opendir(folder.c_str())) {
    while (dirent* e = readdir(d))
      if (strcmp(e->d_name, ".") && strcmp(e->d_name, "..")) names.insert(e->d_name);
    closedir(d);
  }
  return names;
}

TEST(SizeTexts, GiveTheirKnownAnswers) {
  const struct {
    double bytes;
    const char* text;
  } sized[] = {{1536, "1.50Ko"}, {3000000, "2.86Mo"}, {1000000, "976.56Ko"}, {1000001, "0.95Mo"}, {2e9, "1.86Go"}};
  for (const auto& c : sized) EXPECT_STREQ(strsized(c.bytes), c.text) << c.bytes;
  const struct {
    int w, h;
    const char* text;
    double mip;
  } xy[] = {{512, 512, "1.0Mo/1.3Mo", 1398100},   {100, 100, "39.1Ko/52.0Ko", 53260},
            {500, 500, "976.6Ko/1.3Mo", 1332856}, {4096, 256, "4.0Mo/5.3Mo", 5592384},
            {4, 1, "0.0Ko/0.0Ko", 16},            {0, 0, "0.0Ko/0.0Ko", 0},
            {-3, -3, "0.0Ko/0.0Ko", 0}};
  for (const auto& c : xy) {
    EXPECT_STREQ(strsizexy(c.w, c.h), c.text) << c.w << " x " << c.h;
    EXPECT_EQ(mip(c.w, c.h), c.mip) << c.w << " x " << c.h;
  }
  EXPECT_STREQ(tabs(0, 3, "ABCDEFGHIJKL"), "");
  EXPECT_STREQ(tabs(0, 3, "BOX"), "         ");
  EXPECT_STREQ(tabs(0, 1, "LONGER"), "");
}

TEST(FileNames, PartsSlashesAndPlainNames) {
  const struct {
    const char* path;
    const char* part;
  } parts[] = {{"a/b/c.qel", "c.qel"}, {"a\\b.qel", "b.qel"}, {"/top", "/top"}, {"plain", "plain"}, {"", ""},
               {"dir/", ""}};
  for (const auto& c : parts) EXPECT_STREQ(getstrfilename(c.path), c.part) << c.path;
  char path[] = "a\\b\\c";
  cnvsl(path);
  EXPECT_STREQ(path, "a/b/c");
  const struct {
    const char* name;
    bool plain;
  } names[] = {{"a.png", true}, {"", false}, {"../secret", false}, {"/etc/passwd", false},
               {"x\\y", false}, {"..", false}, {"a..b", false},    {"d/e", false}};
  for (const auto& c : names) EXPECT_EQ(PlainFileName(c.name), c.plain) << c.name;
  EXPECT_FALSE(PlainFileName(nullptr));
}

// A work folder inside a base folder that holds a file the scenes must not reach.
class Reports : public TabsTest {
 protected:
  void SetUp() override {
    TabsTest::SetUp();
    char pattern[] = "/tmp/velmora_report_XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    base = pattern;
    work = base + "/work";
    ASSERT_EQ(mkdir(work.c_str(), 0700), 0);
    WriteText(base + "/secret", "SECRET");
    TabsCopy(keptPath, sizeof keptPath, current_path);
    TabsCopy(current_path, sizeof current_path, work.c_str());
    QEL_FILENAME[0] = 0;
  }
  void TearDown() override {
    for (char*& t : Scene.ScriptTexts) {
      free(t);
      t = nullptr;
    }
    for (int s = 0; s < SCENE_SLOTS; ++s) Scene.Textures[s].Present = Scene.BumpMaps[s].Present = 0;
    FreeInsideFiles(&Scene.InsideFiles);
    QEL_FILENAME[0] = 0;
    TabsCopy(current_path, sizeof current_path, keptPath);
    std::string command = "rm -rf '" + base + "'";
    EXPECT_EQ(system(command.c_str()), 0);
    TabsTest::TearDown();
  }
  void Script(int slot, const char* text) { Scene.ScriptTexts[slot] = strdup(text); }

  std::string base, work;
  char keptPath[sizeof current_path];
};

TEST_F(Reports, TheReportListsObjectsTexturesAndSizes) {
  CObject3D* exact = MakeCube("ABCDEFGHIJKL", 1, 2);
  CObject3D* box = MakeCube("BOX", 1);
  box->Faces[0].nT = 5;
  box->Faces[1].nT = 2;
  box->Faces[2].nT = 900;  // no slot: not counted
  AddWorld(exact);
  AddWorld(box);
  CObject3D* rock = MakeCube("ROCK", 1, 1);
  AddAdded(rock);
  Scene.Textures[3] = {};
  Scene.Textures[3].Present = 1;
  Scene.Textures[3].Width = 4096;
  Scene.Textures[3].Height = 256;
  Scene.Textures[7] = {};
  Scene.Textures[7].Present = 1;
  Scene.Textures[7].Width = 100;
  Scene.Textures[7].Height = 100;
  Scene.BumpMaps[7] = {};
  Scene.BumpMaps[7].Present = 1;
  Scene.BumpMaps[7].Width = 64;
  Scene.BumpMaps[7].Height = 32;
  const std::string scene = work + "/level.qel";
  TabsCopy(QEL_FILENAME, sizeof QEL_FILENAME, scene.c_str());
  LogScene("unused.txt");
  EXPECT_FALSE(Exists("unused.txt"));
  const std::string text = ReadText(scene + ".txt");
  const std::string hashes(55, '#');
  char line[512];
  std::string want = hashes + "\n# File: " + scene + "\n" + hashes + "\n\n\t# Number of World: 2\n";
  snprintf(line, sizeof line, "\t\t# [0]\t'ABCDEFGHIJKL': nv:%d nf:%d nt:1\t\t -> [ 2 ]\n", exact->nVertices,
           exact->nFaces);
  want += line;
  snprintf(line, sizeof line, "\t\t# [1]\t'BOX':          nv:%d nf:%d nt:3\t\t -> [ 0 2 5 ]\n", box->nVertices,
           box->nFaces);
  want += line;
  want += "\n\t# Number of Added: 1\n";
  snprintf(line, sizeof line, "\t\t# [0]\t'ROCK':%s nv:%d nf:%d nt:1\t -> [ 1 ]\n", std::string(12, ' ').c_str(),
           rock->nVertices, rock->nFaces);
  want += line;
  want += "\n\t# Number of Textures: 2\n";
  want += "\t\t# [3]\ttex-> w:4096 h:256 (4.0Mo/5.3Mo)\n";
  // "w:100 h:100 (39.1Ko/52.0Ko)" is 27 characters: 9 spaces to 36.
  want += "\t\t# [7]\ttex-> w:100 h:100 (39.1Ko/52.0Ko)         bump-> w:64 h:32 (8.0Ko/10.7Ko)\n";
  want += "\n\t# textures : more than 1024 : 1, 2k : 1, 4k : 1\n";
  want += "\t# texture memory : 5.38Mo\n";  // (5592384 + 53260) / 2^20
  want += "\t# bump memory : 10.66Ko\n\n";
  EXPECT_EQ(text, want);
  EXPECT_EQ(NumberOfTextures(box), 3);
  EXPECT_EQ(NumberOfTextures(nullptr), 0);
}

TEST_F(Reports, AReportThatCannotBeCreatedWritesNothing) {
  const std::string missing = base + "/no/such/folder/scene_infos.txt";
  LogScene(missing.c_str());
  LogSceneIncludes(missing.c_str(), 0);
  EXPECT_EQ(infos, (std::vector<std::string>{"Problem accessing file.", "Problem accessing file."}));
  EXPECT_FALSE(Exists(base + "/no"));
  // The fallback is used when the scene has no file name.
  const std::string fallback = work + "/scene_infos.txt";
  LogScene(fallback.c_str());
  EXPECT_EQ(ReadText(fallback).substr(0, 55), std::string(55, '#'));
}

TEST_F(Reports, QuotedRunsNameOnlyFilesOfTheCurrentFolder) {
  WriteText(work + "/a.png", "A");
  WriteText(work + "/b", "B");
  const std::string longName(300, 'n');
  const std::string text = "x = \"a.png\"; y = \"b\"; z = \"missing.png\"; w = \"" + longName + "\"; \"a.png";
  CList<namefileinside> list;
  EXPECT_EQ(FilesAllFromScript(text.c_str(), &list, -2), 1);
  ASSERT_EQ(list.Count(), 1);
  EXPECT_STREQ(list.First->data.name, "a.png");
  EXPECT_EQ(list.First->data.kind, -2);
  EXPECT_EQ(FilesAllFromScript(nullptr, &list, 0), 0);
}

TEST_F(Reports, TheReleaseCopiesOnlyPlainNamesIntoRelease) {
  const std::string scene = work + "/game.qel";
  WriteText(scene, "SCENE");
  WriteText(work + "/a.png", "PNG");
  WriteText(work + "/sky.jpg", "JPG");
  TabsCopy(QEL_FILENAME, sizeof QEL_FILENAME, scene.c_str());
  const std::string absolute = base + "/secret";
  Script(0, "tex = \"a.png\"; bad = \"../secret\";");
  Script(2, ("sky = \"sky.jpg\"; abs = \"" + absolute + "\";").c_str());
  LogSceneIncludes("unused.txt", 1);
  EXPECT_TRUE(infos.empty());
  EXPECT_EQ(Listing(work + "/Release"), (std::set<std::string>{"gameprod.qel", "a.png", "sky.jpg"}));
  EXPECT_EQ(ReadText(work + "/Release/gameprod.qel"), "SCENE");
  EXPECT_EQ(ReadText(work + "/Release/a.png"), "PNG");
  EXPECT_EQ(Listing(base), (std::set<std::string>{"work", "secret"}));
  struct stat st;
  ASSERT_EQ(stat((work + "/Release").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0700u);

  // The list names every quoted file found under the current folder ("../secret"
  // too; an absolute name is looked for under it and not found); only the
  // copies are held back.
  const std::string hashes(66, '#');
  const std::string want = hashes + "\nMain: " + scene + "\n" + hashes + "\n" +
                           scene + " : script 0\n\ta.png\n\t../secret\n\n" +
                           scene + " : script 1\n\n" + scene + " : script 2\n\tsky.jpg\n\n" +
                           scene + " : script 3\n\n";
  EXPECT_EQ(ReadText(scene + ".files.txt"), want);
}

TEST_F(Reports, SecondaryScenesAreListedAndCopied) {
  WriteText(work + "/other.qel", "OTHER");
  WriteText(work + "/o.png", "O");
  QEL* other = new QEL;
  TabsCopy(other->SceneName, sizeof other->SceneName, "levels\\other.qel");
  other->ScriptTexts[0] = strdup("\"o.png\"");
  SecondaryScene record;
  record.scene = other;
  SCENES[5] = &record;
  const std::string out = work + "/includes_infos.txt";
  LogSceneIncludes(out.c_str(), 1);
  SCENES[5] = nullptr;
  free(other->ScriptTexts[0]);
  other->ScriptTexts[0] = nullptr;
  delete other;
  const std::string text = ReadText(out);
  EXPECT_NE(text.find("\tSecondary: levels/other.qel\n"), std::string::npos) << text;
  EXPECT_NE(text.find("levels\\other.qel\n\to.png\n\n"), std::string::npos) << text;
  EXPECT_EQ(Listing(work + "/Release"), (std::set<std::string>{"other.qel", "o.png"}));
}

TEST_F(Reports, ACopyIsWholeOrNothing) {
  WriteText(work + "/from.bin", std::string(200000, 'x'));
  EXPECT_TRUE(cpyfile((work + "/from.bin").c_str(), (work + "/to.bin").c_str()));
  EXPECT_EQ(ReadText(work + "/to.bin"), std::string(200000, 'x'));
  // A missing source leaves the target as it was; a target that cannot be made
  // leaves nothing beside it.
  WriteText(work + "/kept.bin", "KEPT");
  EXPECT_FALSE(cpyfile((work + "/missing").c_str(), (work + "/kept.bin").c_str()));
  EXPECT_EQ(ReadText(work + "/kept.bin"), "KEPT");
  EXPECT_FALSE(cpyfile((work + "/from.bin").c_str(), (work + "/no/to.bin").c_str()));
  EXPECT_EQ(Listing(work), (std::set<std::string>{"from.bin", "to.bin", "kept.bin"}));
  // A target that is a link stays one; the file it names gets the copy.
  WriteText(base + "/linked.bin", "OLD");
  ASSERT_EQ(symlink((base + "/linked.bin").c_str(), (work + "/link.bin").c_str()), 0);
  EXPECT_TRUE(cpyfile((work + "/kept.bin").c_str(), (work + "/link.bin").c_str()));
  struct stat st;
  ASSERT_EQ(lstat((work + "/link.bin").c_str(), &st), 0);
  EXPECT_TRUE(S_ISLNK(st.st_mode));
  EXPECT_EQ(ReadText(base + "/linked.bin"), "KEPT");
}

class StoredFiles : public Reports {
 protected:
  QELFile* Stored(const char* path, const char* time, int linked) {
    QELFile* f = Scene.InsideFiles.InsertLast();
    TabsCopy(f->name, sizeof f->name, getstrfilename(path));
    TabsCopy(f->path, sizeof f->path, path);
    TabsCopy(f->time, sizeof f->time, time);
    f->linked = (unsigned char)linked;
    f->data = (unsigned char*)malloc(3);
    memcpy(f->data, "OLD", 3);
    f->size = 3;
    return f;
  }
  static std::string Data(const QELFile* f) { return std::string((const char*)f->data, f->size); }
};

TEST_F(StoredFiles, OnlyPlainNamesOfTheScenesFolderAreReadAgain) {
  WriteText(work + "/shader.fx", "NEW TEXT");
  WriteText(work + "/same.fx", "SAME NEW");
  WriteText(work + "/secret", "NEAR SECRET");
  const std::string scene = work + "/s.qel";
  TabsCopy(QEL_FILENAME, sizeof QEL_FILENAME, scene.c_str());
  struct stat st;
  ASSERT_EQ(stat((work + "/same.fx").c_str(), &st), 0);
  const time_t when = st.st_mtime;
  const std::string sameTime = asctime(gmtime(&when));

  QELFile* changed = Stored("shader.fx", "old time", 1);
  QELFile* same = Stored("same.fx", sameTime.c_str(), 1);
  QELFile* up = Stored("../secret", "old time", 1);
  const std::string absolute = base + "/secret";
  QELFile* abs = Stored(absolute.c_str(), "old time", 1);
  QELFile* unlinked = Stored("secret", "old time", 0);
  QELFile* gone = Stored("gone.fx", "old time", 1);
  // The editor's own extraction beside the program, under the record's name.
  const std::string program = base + "/program";
  ASSERT_EQ(mkdir(program.c_str(), 0700), 0);
  WriteText(program + "/extracted.fx", "EXTRACTED NEW");
  char keptProgram[sizeof ExecutablePath];
  TabsCopy(keptProgram, sizeof keptProgram, ExecutablePath);
  TabsCopy(ExecutablePath, sizeof ExecutablePath, program.c_str());
  QELFile* extracted = Stored((program + "/extracted.fx").c_str(), "old time", 1);
  // The same place under another name is not the editor's copy.
  WriteText(program + "/other.fx", "OTHER");
  QELFile* renamed = Stored((program + "/other.fx").c_str(), "old time", 1);
  TabsCopy(renamed->name, sizeof renamed->name, "extracted.fx");

  testing::internal::CaptureStderr();
  UpdateQELFiles();
  const std::string log = testing::internal::GetCapturedStderr();
  TabsCopy(ExecutablePath, sizeof ExecutablePath, keptProgram);

  EXPECT_EQ(Data(changed), "NEW TEXT");
  ASSERT_EQ(stat((work + "/shader.fx").c_str(), &st), 0);
  const time_t changedWhen = st.st_mtime;
  EXPECT_STREQ(changed->time, asctime(gmtime(&changedWhen)));
  EXPECT_EQ(Data(same), "OLD");
  EXPECT_EQ(Data(up), "OLD");
  EXPECT_EQ(Data(abs), "OLD");
  EXPECT_STREQ(abs->time, "old time");
  EXPECT_EQ(Data(unlinked), "OLD");
  EXPECT_EQ(Data(gone), "OLD");
  EXPECT_EQ(Data(extracted), "EXTRACTED NEW");
  EXPECT_EQ(Data(renamed), "OLD");
  // One line for each name that is not plain.
  EXPECT_EQ(std::count(log.begin(), log.end(), '\n'), 3) << log;
  EXPECT_NE(log.find("../secret"), std::string::npos);
  EXPECT_NE(log.find(absolute), std::string::npos);
}

TEST_F(StoredFiles, AChangedFileThatCannotBeReadKeepsItsData) {
  // A folder where the file was: it has a date but cannot be read whole.
  ASSERT_EQ(mkdir((work + "/folder.fx").c_str(), 0700), 0);
  TabsCopy(QEL_FILENAME, sizeof QEL_FILENAME, (work + "/s.qel").c_str());
  QELFile* f = Stored("folder.fx", "old time", 1);
  UpdateQELFiles();
  EXPECT_EQ(Data(f), "OLD");
  EXPECT_STRNE(f->time, "old time");
}

}  // namespace
}  // namespace tabs_test
