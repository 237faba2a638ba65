// The Android package dialog over the real interface file: its defaults, the
// file list and start scene, the orientation, and the build it starts against
// stand-in get.sh and set.sh scripts in the user data folder.
#include "editor/dialogs/androiddialog.h"

#include <stdio.h>
#include <string.h>
#include <sys/stat.h>

#include <fstream>
#include <string>

#include "dialogs_fixture.h"
#include "editor/dialogs/bridges.h"  // Required for: GenerateAPKC()
#include "foundation/globals.h"
#include "foundation/hostwindows.h"
#include "platform/kit/window.h"

namespace {

void WriteText(const std::string& path, const std::string& text) { std::ofstream(path, std::ios::binary) << text; }

std::string ReadText(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

bool Exists(const std::string& path) {
  struct stat st;
  return lstat(path.c_str(), &st) == 0;
}

class AndroidDialogTest : public DialogTest {
 protected:
  void SetUp() override {
    DialogTest::SetUp();
    if (HasFatalFailure()) return;
    FilesApk.clear();
    qel_start.clear();
    orientation_landscape = 1;
    snprintf(savedData, sizeof savedData, "%s", ExecutablePath);
    data = Folder("data");
    snprintf(ExecutablePath, sizeof ExecutablePath, "%s", data.c_str());
    gen = data + "/GenerateAPK";
    mkdir(gen.c_str(), 0700);
    WriteText(gen + "/get.sh", "[ $# -eq 0 ] || exit 9\nmkdir -p QEL/assets QEL/res\n");
    WriteText(gen + "/set.sh", "[ $# -eq 0 ] || exit 9\nprintf 'PKstand-in' > release.apk\n");
    scenes = Folder("scenes");
    WriteText(scenes + "/a.qel", "scene a");
    WriteText(scenes + "/b.txt", "text b");
    snprintf(current_path, sizeof current_path, "%s", scenes.c_str());
    POK_INFO_Text[0] = 0;
  }
  void TearDown() override {
    FilesApk.clear();
    qel_start.clear();
    orientation_landscape = 1;
    snprintf(ExecutablePath, sizeof ExecutablePath, "%s", savedData);
    POK_INFO_Text[0] = 0;
    DialogTest::TearDown();
  }
  AppGenerateAPK* apk() { return (AppGenerateAPK*)Controller("genapk"); }
  kit::TextField* Field(const char* name) { return Get<kit::TextField>("genapk", name); }
  // Opens the dialog and adds both files of the scenes folder.
  void OpenAndAdd() {
    GenerateAPKC();
    ASSERT_TRUE(Window("genapk")->visible);
    kit::Browser* b = Get<kit::Browser>("genapk", "_browser");
    bool first = true;
    for (const char* name : {"a.qel", "b.txt"}) {
      int row = -1;
      for (int r = 0; r < b->RowCount(0); r++)
        if (!strcmp(b->delegate.name(b->context, b->ItemAt(0, r)), name)) row = r;
      ASSERT_GE(row, 0) << name;
      ASSERT_TRUE(b->ClickRow(0, row, !first));
      first = false;
    }
    ASSERT_TRUE(Press("genapk", "doAdd"));
  }
  std::string data, gen, scenes;
  char savedData[VELMORA_PATH_SIZE] = "";
};

TEST_F(AndroidDialogTest, DefaultsListAndOrientation) {
  ASSERT_NO_FATAL_FAILURE(OpenAndAdd());
  EXPECT_STREQ(Field("vcode")->value, "1");
  EXPECT_STREQ(Field("vname")->value, "1.0");
  EXPECT_STREQ(Field("apkCN")->value, "VelmoraProds");
  ASSERT_EQ(FilesApk.size(), 2u);
  EXPECT_EQ(Get<kit::TableView>("genapk", "table")->NumberOfRows(), 2);
  EXPECT_STREQ(Field("start")->value, "a.qel");
  ASSERT_TRUE(Press("genapk", "portrait"));
  EXPECT_EQ(orientation_landscape, 0);
  EXPECT_EQ(Get<kit::Button>("genapk", "landscape")->state, 0);
  Get<kit::TableView>("genapk", "table")->selectedRows = {0};
  ASSERT_TRUE(Press("genapk", "doSub"));
  ASSERT_EQ(FilesApk.size(), 1u);
  EXPECT_EQ(FilesApk[0].name, "b.txt");
  EXPECT_STREQ(Field("start")->value, "");
}

TEST_F(AndroidDialogTest, GenerateBuildsThePackage) {
  ASSERT_NO_FATAL_FAILURE(OpenAndAdd());
  Field("fileapk")->SetString("Game");
  ASSERT_TRUE(Press("genapk", "doGenerateAPK"));
  EXPECT_STREQ(POK_INFO_Text, "");
  EXPECT_FALSE(Window("genapk")->visible);
  EXPECT_EQ(ProgressBarOpen, 0);
  EXPECT_EQ(ReadText(data + "/APK/Game.apk"), "PKstand-in");
  EXPECT_EQ(ReadText(gen + "/QEL/assets/qel/a.qel"), "scene a");
  EXPECT_EQ(ReadText(gen + "/QEL/assets/player.conf"), "assets/qel/a.qel\r\nGame\r\n");
}

TEST_F(AndroidDialogTest, RefusalsAndFailuresAreShown) {
  ASSERT_NO_FATAL_FAILURE(OpenAndAdd());
  Field("fileapk")->SetString("a.b");
  ASSERT_TRUE(Press("genapk", "doGenerateAPK"));
  EXPECT_STREQ(POK_INFO_Text, kApkRefused);
  EXPECT_TRUE(Window("genapk")->visible);
  EXPECT_FALSE(Exists(gen + "/QEL"));
  EXPECT_FALSE(Exists(gen + "/build.log"));

  WriteText(gen + "/get.sh", "exit 3\n");
  Field("fileapk")->SetString("Game");
  ASSERT_TRUE(Press("genapk", "doGenerateAPK"));
  EXPECT_STREQ(POK_INFO_Text, kApkGetFailed);
  EXPECT_EQ(ProgressBarOpen, 0);
  EXPECT_FALSE(Exists(data + "/APK/Game.apk"));
}

}  // namespace
