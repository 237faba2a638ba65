// Scene files: the edit-log block, stored files in both forms, the trailer in
// import mode, the string reader, and the stored-file list operations, lookups
// and script scans with their name rules.
#include <gtest/gtest.h>
#include <string.h>
#include <sys/stat.h>

#include <string>
#include <vector>

#include "../support/fixture.h"
#include "../support/temp_dir.h"
#include "foundation/globals.h"
#include "scene/editorhooks.h"
#include "scene/qel.h"
#include "scene/sceneio.h"
#include "scenefile_fixture.h"

namespace {

const char kEditLog[] =
    "ADDLIGHT 0 POSITION 1.000 2.000 3.000 COLOR 1.000 1.000 1.000 AR 1.000 10.000\nSELECT 4\n";

Bytes Rock() {
  Bytes b(300);
  for (int i = 0; i < 300; ++i) b[i] = (unsigned char)(i * 7);
  return b;
}

class SceneStored : public SceneFileTest {
 protected:
  TempDir dir;
  void SetUp() override {
    SceneFileTest::SetUp();
    memset(&q->Header, 0, sizeof q->Header);
    q->ImportFlag = 0;
    q->LoadFailed = 0;
    for (int s = 0; s < SCENE_SLOTS; ++s) q->Textures[s].Present = 0;
    FreeInsideFiles(&q->InsideFiles);
    free(q->EditLogText);
    q->EditLogText = nullptr;
  }
  void TearDown() override {
    SceneFileTest::TearDown();
    FreeInsideFiles(&q->InsideFiles);
  }
  void ExpectFixtureFiles() {
    ASSERT_EQ(q->InsideFiles.Count(), 2);
    QELFile* boom = q->LoadingInsideFile("boom.wav");
    ASSERT_NE(boom, nullptr);
    ASSERT_EQ(boom->size, 6);
    EXPECT_EQ(memcmp(boom->data, "RIFF\0\1", 6), 0);
    QELFile* rock = q->LoadingInsideFile("rock.png");
    ASSERT_NE(rock, nullptr);
    EXPECT_EQ(Bytes(rock->data, rock->data + rock->size), Rock());
    EXPECT_EQ(q->InsideFiles[1], rock);  // file order
  }
};

TEST_F(SceneStored, EditLogBlockUnpacks) {
  Bytes b = ReadFixture("scene/edit_log.qel");
  ASSERT_FALSE(b.empty());
  EXPECT_FALSE(LoadImage(b));
  ASSERT_EQ(q->LoadFailed, 0) << q->LoadErrorText;
  ASSERT_NE(q->EditLogText, nullptr);
  EXPECT_STREQ(q->EditLogText, kEditLog);
  EXPECT_EQ(q->Textures[0].AverageColour, 0x10203040u);
  // Option 0x8000 stops right after it.
  free(q->EditLogText);
  q->EditLogText = nullptr;
  q->Textures[0].AverageColour = 5;
  EXPECT_TRUE(LoadImage(b, 0x8000));
  EXPECT_STREQ(q->EditLogText, kEditLog);
  EXPECT_EQ(q->Textures[0].AverageColour, 5u);
  // Lengths that do not fit, and a stream that does not unpack.
  struct Row {
    const char* name;
    size_t at;
    int value;
  } rows[] = {
      {"unpacked size above what it can give", 360, 0x7FFFFFF0},
      {"negative unpacked size", 360, -1},
      {"packed length past the end", 364, 100000},
      {"wrong unpacked size", 360, (int)sizeof kEditLog + 5},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    Bytes bad = b;
    PutInt(bad, r.at, r.value);
    EXPECT_FALSE(LoadImage(bad));
    EXPECT_EQ(q->LoadFailed, 1);
    EXPECT_NE(strstr(q->LoadErrorText, "edit-log block"), nullptr) << q->LoadErrorText;
    EXPECT_STREQ(q->EditLogText, kEditLog);  // the scene keeps the log it had
  }
}

TEST_F(SceneStored, BothFormsReadTheSameList) {
  for (int form : {1, 2}) {
    SCOPED_TRACE(form);
    Bytes b = ReadFixture("scene/stored_" + std::to_string(form) + ".qel");
    ASSERT_FALSE(b.empty());
    EXPECT_FALSE(LoadImage(b));
    ASSERT_EQ(q->LoadFailed, 0) << q->LoadErrorText;
    ExpectFixtureFiles();
    EXPECT_EQ(q->Textures[447].AverageColour, 0x10203040u + 447u * 0x00010307u);
    // From disk too.
    EXPECT_FALSE(q->Load(FixturePath("scene/stored_" + std::to_string(form) + ".qel").c_str(), 0));
    ASSERT_EQ(q->LoadFailed, 0) << q->LoadErrorText;
    ExpectFixtureFiles();
  }
}

TEST_F(SceneStored, ImportReadsTheRecordsPastAndShiftsTheColours) {
  Bytes b = ReadFixture("scene/stored_2.qel");
  q->ImportFlag = 1;
  q->Textures[1].Present = 1;  // texture offset 2
  q->Textures[1].AverageColour = 9;
  ASSERT_TRUE(q->SavingInsideFile("own.txt", "x", 1));
  EXPECT_FALSE(LoadImage(b));
  ASSERT_EQ(q->LoadFailed, 0) << q->LoadErrorText;
  EXPECT_EQ(q->InsideFiles.Count(), 1);  // the scene's list is kept, the file's dropped
  EXPECT_EQ(q->Textures[1].AverageColour, 9u);
  EXPECT_EQ(q->Textures[2].AverageColour, 0x10203040u);
  EXPECT_EQ(q->Textures[447].AverageColour, 0x10203040u + 445u * 0x00010307u);
}

TEST_F(SceneStored, DamagedRecordsStopTheLoad) {
  const Bytes good = ReadFixture("scene/stored_2.qel");
  const size_t record = 360 + 4;  // length of the first record's container
  const size_t name = record + 4;
  std::string longName(1024, 'a');
  struct Row {
    const char* name;
    std::string replace;  // new first name ("" keeps the fixture's)
    size_t at;            // int to change (0: none)
    int value;
    size_t cut;
  } rows[] = {
      {"container past the end", "", record, 100000, 0},
      {"negative container length", "", record, -5, 0},
      {"size past the container", "", name + 9, 7, 0},
      {"negative size", "", name + 9, -1, 0},
      {"unknown form", "", 356, 3, 0},
      {"list without its end", "", 0, 0, 360 + 4 + 4 + 19 + 4 + 4 + 313},
      {"name of 1024 bytes", longName, 0, 0, 0},
      {"empty name", std::string("\0", 1), 0, 0, 0},
      {"dot dot", "..", 0, 0, 0},
      {"slash", "a/b", 0, 0, 0},
      {"backslash", "a\\b", 0, 0, 0},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    Bytes b = good;
    if (!r.replace.empty()) {
      // Rebuild the first record with the new name.
      Bytes container(r.replace.begin(), r.replace.end());
      if (r.replace[0]) container.push_back(0);
      int six = 6;
      container.insert(container.end(), (unsigned char*)&six, (unsigned char*)&six + 4);
      container.insert(container.end(), {'R', 'I', 'F', 'F', 0, 1});
      int length = (int)container.size();
      Bytes head(b.begin(), b.begin() + record);
      head.insert(head.end(), (unsigned char*)&length, (unsigned char*)&length + 4);
      head.insert(head.end(), container.begin(), container.end());
      head.insert(head.end(), b.begin() + record + 4 + 19, b.end());
      b = head;
    }
    if (r.at == 356) {
      b[356] = (unsigned char)r.value;
    } else if (r.at) {
      PutInt(b, r.at, r.value);
    }
    if (r.cut) b.resize(r.cut);
    EXPECT_FALSE(LoadImage(b));
    EXPECT_EQ(q->LoadFailed, 1);
    EXPECT_NE(strstr(q->LoadErrorText, "stored-file list"), nullptr) << q->LoadErrorText;
    EXPECT_EQ(q->InsideFiles.Count(), 0);  // nothing half-read is kept
  }
  Bytes again = good;
  EXPECT_FALSE(LoadImage(again));
  EXPECT_EQ(q->LoadFailed, 0) << q->LoadErrorText;
}

TEST_F(SceneStored, WriterStoresBaseNamesAndReadsBack) {
  ASSERT_TRUE(q->SavingInsideFile("a/b/c.png", "PNGDATA", 7));
  ASSERT_TRUE(q->SavingInsideFile("boom.wav", "", 0));
  std::string path = dir.File("s.qel");
  ASSERT_TRUE(q->Save(path.c_str(), false, 0, false, 0)) << q->SaveErrorText;
  Bytes b = ReadBytes(path);
  short form;
  memcpy(&form, &b[356], 2);
  EXPECT_EQ(form, 2);
  FreeInsideFiles(&q->InsideFiles);
  EXPECT_FALSE(q->Load(path.c_str(), 0));
  ASSERT_EQ(q->LoadFailed, 0) << q->LoadErrorText;
  ASSERT_EQ(q->InsideFiles.Count(), 2);
  EXPECT_STREQ(q->InsideFiles[0]->name, "c.png");
  EXPECT_EQ(q->InsideFiles[0]->size, 7);
  EXPECT_EQ(memcmp(q->InsideFiles[0]->data, "PNGDATA", 7), 0);
  EXPECT_EQ(q->InsideFiles[1]->size, 0);
  // A name whose base name cannot be stored refuses the save and keeps the file.
  ASSERT_TRUE(q->SavingInsideFile("folder/", "x", 1));
  EXPECT_FALSE(q->Save(path.c_str(), false, 0, false, 0));
  EXPECT_NE(strstr(q->SaveErrorText, "stored file"), nullptr) << q->SaveErrorText;
  EXPECT_EQ(ReadBytes(path), b);
  // No stored files: form 0, the trailer right behind the earlier sections.
  FreeInsideFiles(&q->InsideFiles);
  ASSERT_TRUE(q->Save(path.c_str(), false, 0, false, 0));
  b = ReadBytes(path);
  memcpy(&form, &b[356], 2);
  EXPECT_EQ(form, 0);
  int mark;
  memcpy(&mark, &b[b.size() - 4 * 450], 4);
  EXPECT_EQ(mark, 1992);
}

TEST(SceneStoredNames, TheNameRules) {
  struct Row {
    std::string name;
    bool valid;
  } rows[] = {
      {"c.png", true},   {"a", true},       {"", false},           {".", false},
      {"..", false},     {"...", true},     {"a/b", false},        {"a\\b", false},
      {std::string(1023, 'n'), true},       {std::string(1024, 'n'), false},
  };
  for (const Row& r : rows) EXPECT_EQ(SceneStoredNameValid(r.name.c_str()), r.valid) << r.name.size();
}

TEST(SceneStoredNames, StringReaderStopsAtZeroEndOrCapacity) {
  std::string text = "abc";
  text.push_back(0);
  text += "de";
  std::vector<char> image(text.begin(), text.end());
  SetQELTemporaryFile(image.data(), (int)image.size());
  char* a = fgetstrz(nullptr);
  char* b = fgetstrz(nullptr);
  char* c = fgetstrz(nullptr);
  EXPECT_STREQ(a, "abc");
  EXPECT_STREQ(b, "de");
  EXPECT_STREQ(c, "");
  free(a);
  free(b);
  free(c);
  std::vector<char> longText(5000, 'x');
  SetQELTemporaryFile(longText.data(), (int)longText.size());
  char* d = fgetstrz(nullptr);
  EXPECT_EQ(strlen(d), 4095u);
  free(d);
  d = fgetstrz(nullptr);
  EXPECT_EQ(strlen(d), 905u);
  free(d);
  MyFILEBuffer = nullptr;
}

// The list operations on the editor's scene, with files on disk.
class StoredList : public SceneStored {
 protected:
  void SetUp() override {
    SceneStored::SetUp();
    FreeInsideFiles(&Scene.InsideFiles);
  }
  void TearDown() override {
    FreeInsideFiles(&Scene.InsideFiles);
    SceneStored::TearDown();
  }
  void Write(const std::string& name, const std::string& text) {
    WriteBytes(dir.File(name), Bytes(text.begin(), text.end()));
  }
};

TEST_F(StoredList, LookupsCompareBaseNames) {
  ASSERT_EQ(mkdir(dir.File("sounds").c_str(), 0700), 0);
  ASSERT_EQ(mkdir(dir.File("other").c_str(), 0700), 0);
  Write("sounds/boom.wav", "BOOM");
  Write("other/boom.wav", "OTHER");
  EXPECT_EQ(AddFILE(dir.File("sounds/boom.wav").c_str()), 1);
  EXPECT_EQ(AddFILE(dir.File("other/boom.wav").c_str()), 0);  // same base name
  EXPECT_EQ(AddFILE(dir.File("missing.wav").c_str()), 0);
  EXPECT_EQ(AddFILE(std::string(1100, 'p').c_str()), 0);
  ASSERT_EQ(Scene.InsideFiles.Count(), 1);
  QELFile* f = Scene.LoadingInsideFile("boom.wav");
  ASSERT_NE(f, nullptr);
  EXPECT_EQ(std::string((char*)f->data, f->size), "BOOM");
  EXPECT_EQ(Scene.LoadingInsideFile("sounds/boom.wav"), nullptr);
  EXPECT_EQ(Scene.IsInsideFile("boom.wav"), 1);
  // Saving an existing name leaves one record, now last.
  ASSERT_TRUE(Scene.SavingInsideFile("a.txt", "1", 1));
  ASSERT_TRUE(Scene.SavingInsideFile("boom.wav", "NEW", 3));
  ASSERT_EQ(Scene.InsideFiles.Count(), 2);
  EXPECT_STREQ(Scene.InsideFiles[1]->name, "boom.wav");
  EXPECT_EQ(Scene.InsideFiles[1]->size, 3);
  EXPECT_FALSE(Scene.SavingInsideFile(std::string(1024, 'n').c_str(), "x", 1));
  EXPECT_EQ(Scene.DeleteInsideFile("boom.wav"), 1);
  EXPECT_EQ(Scene.DeleteInsideFile("boom.wav"), 0);
  EXPECT_EQ(Scene.InsideFiles.Count(), 1);
  Scene.DeleteAllInsideFiles();
  EXPECT_EQ(Scene.InsideFiles.Count(), 0);
  EXPECT_EQ(QELfexist(dir.File("other/boom.wav").c_str()), 1);
  EXPECT_EQ(QELfexist(dir.File("none").c_str()), 0);
}

TEST_F(StoredList, ScriptScansTakeOnlyPlainNames) {
  // The script's folder is sub; a file beside it and one below it exist too.
  ASSERT_EQ(mkdir(dir.File("sub").c_str(), 0700), 0);
  ASSERT_EQ(mkdir(dir.File("sub/deeper").c_str(), 0700), 0);
  Write("sub/rock.png", "ROCK");
  Write("sub/a", "A");
  Write("sub/sky.jpg", "SKY");
  Write("escape.txt", "NO");
  Write("sub/deeper/deep.png", "NO");
  const char* script =
      "x = LoadTexture(\"rock.png\"); y = \"a\"; z = \"../escape.txt\"; w = \"deeper/deep.png\";"
      " v = \"deeper\\\\deep.png\"; u = \"missing.png\"; \"sky.jpg\" \"unclosed";
  snprintf(current_path, sizeof current_path, "%s", dir.File("sub").c_str());
  LoadInsideFilesAllFromScript(script);
  EXPECT_STREQ(POK_INFO_Text, "2 Files Included in QEL File.");
  ASSERT_EQ(Scene.InsideFiles.Count(), 2);
  EXPECT_STREQ(Scene.InsideFiles[0]->name, "rock.png");
  EXPECT_STREQ(Scene.InsideFiles[1]->name, "sky.jpg");
  // The save scan: one-letter names count, the folder prefix ends with '/'.
  snprintf(directory_getall, sizeof directory_getall, "%s/", dir.File("sub").c_str());
  Scene.GetAllScriptInsideFiles(script);
  ASSERT_EQ(Scene.InsideFiles.Count(), 3);
  EXPECT_STREQ(Scene.InsideFiles[2]->name, "a");
  EXPECT_EQ(std::string((char*)Scene.InsideFiles[2]->data, 1), "A");
  EXPECT_EQ(Scene.LoadingInsideFile("unclosed"), nullptr);
  // Names from a script never reach a stored file: nothing with '/' or '\\'.
  for (int i = 0; i < Scene.InsideFiles.Count(); ++i) EXPECT_TRUE(SceneStoredNameValid(Scene.InsideFiles[i]->name));
  ClearInsideFiles();
  EXPECT_EQ(Scene.InsideFiles.Count(), 0);
  current_path[0] = 0;
  directory_getall[0] = 0;
}

}  // namespace
