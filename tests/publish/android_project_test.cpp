// The Android package build against stand-in get.sh and set.sh scripts that the
// test writes into a temporary user data folder.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "image/imagedata.h"
#include "image/png.h"
#include "publish/android_project.h"
#include "publish/android_scripts.h"
#include "project_files.h"
#include "temp_dir.h"

namespace {

// get.sh: no argument, run in GenerateAPK, standard input at its end; makes the project.
const char* const kGet =
    "[ $# -eq 0 ] || exit 11\n"
    "[ \"$(basename \"$PWD\")\" = GenerateAPK ] || exit 12\n"
    "if read line; then exit 13; fi\n"
    "echo \"get args=$# dir=$(basename \"$PWD\")\"\n"
    "mkdir -p QEL/assets QEL/res/drawable QEL/res/drawable-xhdpi QEL/res/drawable-hdpi QEL/res/drawable-mdpi "
    "QEL/res/drawable-ldpi QEL/QELPlayerBuild\n"
    "printf 'com.Company.QELPlayerBuild\\n' > QEL/text.txt\n"
    "printf 'a\\000CompanyQELPlayerBuild\\000b' > QEL/bin.dat\n"
    "printf 'QELPlayerBuildActivity' > QEL/QELPlayerBuildActivity.smali\n"
    "ln -s \"$OUTSIDE\" QEL/outside\n"
    "ln -s ../QEL QEL/loop\n";

// set.sh: the same checks, the version code it is told to expect, then release.apk.
const char* const kSet =
    "[ $# -eq 0 ] || exit 21\n"
    "[ \"$(basename \"$PWD\")\" = GenerateAPK ] || exit 22\n"
    "if read line; then exit 23; fi\n"
    "grep -qx \"  versionCode: '$EXPECT_CODE'\" QEL/apktool.yml || exit 24\n"
    "[ \"$SET_MODE\" = fail ] && exit 1\n"
    "[ \"$SET_MODE\" = none ] && exit 0\n"
    "printf 'PK\\003\\004stand-in' > release.apk\n";

class ApkBuildTest : public ::testing::Test {
 protected:
  TempDir user, outside;
  std::string gen;
  ApkSettings s;

  void SetUp() override {
    gen = user.File("GenerateAPK");
    ASSERT_EQ(mkdir(gen.c_str(), 0700), 0);
    Put(gen + "/get.sh", kGet);
    Put(gen + "/set.sh", kSet);
    Put(outside.File("QELPlayerBuild.txt"), "Company QELPlayerBuild");
    setenv("OUTSIDE", outside.path.c_str(), 1);
    setenv("EXPECT_CODE", "7", 1);
    setenv("SET_MODE", "ok", 1);
    Put(user.File("level1.qel"), std::string("scene\0data", 10));
    Put(user.File("music.ogg"), "OggS");
    s.name = "Game";
    s.org = "Acme";
    s.start = "level1";
    s.vcode = "7";
    s.vname = "1.0";
    APKadd(s.files, user.File("level1.qel"));
    APKadd(s.files, user.File("music.ogg"));
  }
  void TearDown() override {
    unsetenv("OUTSIDE");
    unsetenv("EXPECT_CODE");
    unsetenv("SET_MODE");
  }
  std::string Qel(const std::string& name) const { return gen + "/QEL/" + name; }
  std::string MakePng(const std::string& name, int w, int h) {
    IMAGE_DATAS image = {};
    EXPECT_TRUE(ImageAllocate(&image, w, h, 4));
    for (int i = 0; i < w * h * 4; i++) image.data[i] = static_cast<unsigned char>(i * 7);
    std::string path = user.File(name);
    SAVE_PNG(path.c_str(), &image, 0);
    ImageFree(&image);
    return path;
  }
};

TEST_F(ApkBuildTest, BuildsThePackage) {
  char before[4096];
  ASSERT_NE(getcwd(before, sizeof before), nullptr);
  s.icon = MakePng("icon.png", 40, 30);
  s.splash = MakePng("splash.png", 8, 8);
  s.landscape = false;
  ASSERT_EQ(ApkBuild(user.path.c_str(), s, {}), nullptr) << Get(gen + "/build.log");
  char after[4096];
  ASSERT_NE(getcwd(after, sizeof after), nullptr);
  EXPECT_STREQ(before, after);

  EXPECT_EQ(Get(gen + "/build.log"), "get args=0 dir=GenerateAPK\n");
  EXPECT_EQ(Get(Qel("apktool.yml")),
            "!!brut.androlib.meta.MetaInfo\napkFileName: Game-fat-release.apk\ncompressionType: false\n"
            "doNotCompress:\n- arsc\nisFrameworkApk: false\npackageInfo:\n  forcedPackageId: '127'\n"
            "  renameManifestPackage: null\nsdkInfo:\n  minSdkVersion: '15'\n  targetSdkVersion: '29'\n"
            "sharedLibrary: false\nunknownFiles: {}\nusesFramework:\n  ids:\n  - 1\n  tag: null\n"
            "version: 2.3.1\nversionInfo:\n  versionCode: '7'\n  versionName: '1.0'\n");
  const std::string manifest = Get(Qel("AndroidManifest.xml"));
  EXPECT_NE(manifest.find(" package=\"com.Acme.Game\" "), std::string::npos);
  EXPECT_NE(manifest.find("android:name=\"com.Acme.Game.GameActivity\" android:screenOrientation=\"portrait\""),
            std::string::npos);
  EXPECT_EQ(manifest.find("QELPlayerBuild"), std::string::npos);
  EXPECT_EQ(Get(Qel("assets/player.conf")), "assets/qel/level1.qel\r\nGame\r\nassets/qel/splash.png\r\n");
  EXPECT_EQ(Get(Qel("assets/qel/level1.qel")), std::string("scene\0data", 10));
  EXPECT_EQ(Get(Qel("assets/qel/music.ogg")), "OggS");
  EXPECT_EQ(Get(Qel("assets/qel/splash.png")), Get(s.splash));
  EXPECT_EQ(Get(Qel("text.txt")), "com.Acme.Game\n");
  EXPECT_EQ(Get(Qel("bin.dat")), std::string("a\0AcmeGame\0b", 12));
  EXPECT_EQ(Get(Qel("GameActivity.smali")), "GameActivity");
  EXPECT_FALSE(Exists(Qel("QELPlayerBuildActivity.smali")));
  EXPECT_TRUE(Exists(Qel("Game")));
  EXPECT_EQ(Get(outside.File("QELPlayerBuild.txt")), "Company QELPlayerBuild");

  const struct {
    const char* folder;
    int side;
  } icons[] = {{"drawable", 96}, {"drawable-xhdpi", 96}, {"drawable-hdpi", 72}, {"drawable-mdpi", 48},
               {"drawable-ldpi", 36}};
  for (const auto& icon : icons) {
    IMAGE_DATAS image = {};
    READ_PNG(Qel(std::string("res/") + icon.folder + "/icon.png").c_str(), &image, 0);
    EXPECT_EQ(image.width, icon.side) << icon.folder;
    EXPECT_EQ(image.height, icon.side) << icon.folder;
    if (image.data) free(image.data);
  }
  EXPECT_EQ(Get(user.File("APK/Game.apk")), std::string("PK\3\4stand-in"));
  EXPECT_FALSE(Exists(gen + "/release.apk"));
}

TEST_F(ApkBuildTest, VersionCodeStartAndNoIcon) {
  setenv("EXPECT_CODE", "0", 1);
  s.vcode = "abc";
  s.start = "level1.qel";
  ASSERT_EQ(ApkBuild(user.path.c_str(), s, {}), nullptr) << Get(gen + "/build.log");
  EXPECT_EQ(Get(Qel("assets/player.conf")), "assets/qel/level1.qel\r\nGame\r\n");
  EXPECT_NE(Get(Qel("AndroidManifest.xml")).find("android:screenOrientation=\"landscape\""), std::string::npos);
  for (const char* folder : {"drawable", "drawable-xhdpi", "drawable-hdpi", "drawable-mdpi", "drawable-ldpi"})
    EXPECT_FALSE(Exists(Qel(std::string("res/") + folder + "/icon.png"))) << folder;
}

TEST_F(ApkBuildTest, ScriptOutcomesAreRead) {
  struct Case {
    const char* setMode;
    bool getFails;
    const char* message;
  } cases[] = {
      {"ok", true, kApkGetFailed},
      {"fail", false, kApkSetFailed},
      {"none", false, kApkNoRelease},
  };
  for (const Case& c : cases) {
    setenv("SET_MODE", c.setMode, 1);
    Put(gen + "/get.sh", c.getFails ? "exit 1\n" : kGet);
    RemoveTree(gen + "/QEL");
    EXPECT_STREQ(ApkBuild(user.path.c_str(), s, {}), c.message) << c.setMode;
    EXPECT_FALSE(Exists(user.File("APK/Game.apk"))) << c.setMode;
  }
}

TEST_F(ApkBuildTest, UnsafeSettingsAreRefusedBeforeAnything) {
  Put(user.File("bad.png"), "not a picture");
  // Readable pictures whose names would break player.conf's lines.
  MakePng("sp\nlash.png", 4, 4);
  MakePng("sp\"lash.png", 4, 4);
  const std::string longPath = user.path + "/" + std::string(520 - user.path.size(), 'p');
  struct Case {
    const char* what;
    void (*change)(ApkSettings&, const std::string&, const std::string&);
  } cases[] = {
      {"empty name", [](ApkSettings& s, const std::string&, const std::string&) { s.name = ""; }},
      {"dot", [](ApkSettings& s, const std::string&, const std::string&) { s.name = "a.b"; }},
      {"slash", [](ApkSettings& s, const std::string&, const std::string&) { s.name = "../x"; }},
      {"space", [](ApkSettings& s, const std::string&, const std::string&) { s.name = "a b"; }},
      {"digit first", [](ApkSettings& s, const std::string&, const std::string&) { s.name = "1a"; }},
      {"long name", [](ApkSettings& s, const std::string&, const std::string&) { s.name = std::string(65, 'a'); }},
      {"org quote", [](ApkSettings& s, const std::string&, const std::string&) { s.org = "a\"b"; }},
      {"vname quote", [](ApkSettings& s, const std::string&, const std::string&) { s.vname = "1'0"; }},
      {"vname LF", [](ApkSettings& s, const std::string&, const std::string&) { s.vname = "1\nx: y"; }},
      {"vname long", [](ApkSettings& s, const std::string&, const std::string&) { s.vname = std::string(64, '1'); }},
      {"empty start", [](ApkSettings& s, const std::string&, const std::string&) { s.start = ""; }},
      {"start slash", [](ApkSettings& s, const std::string&, const std::string&) { s.start = "a/b"; }},
      {"start dots", [](ApkSettings& s, const std::string&, const std::string&) { s.start = "..x"; }},
      {"start CR", [](ApkSettings& s, const std::string&, const std::string&) { s.start = "a\rb"; }},
      {"start quote", [](ApkSettings& s, const std::string&, const std::string&) { s.start = "a\"b"; }},
      {"start apostrophe", [](ApkSettings& s, const std::string&, const std::string&) { s.start = "a'b"; }},
      {"start tab", [](ApkSettings& s, const std::string&, const std::string&) { s.start = "a\tb"; }},
      {"splash LF", [](ApkSettings& s, const std::string& u, const std::string&) { s.splash = u + "/sp\nlash.png"; }},
      {"splash quote",
       [](ApkSettings& s, const std::string& u, const std::string&) { s.splash = u + "/sp\"lash.png"; }},
      {"bad splash", [](ApkSettings& s, const std::string& u, const std::string&) { s.splash = u + "/bad.png"; }},
      {"no icon file", [](ApkSettings& s, const std::string& u, const std::string&) { s.icon = u + "/none.png"; }},
      {"dot dot file",
       [](ApkSettings& s, const std::string& u, const std::string&) { s.files.push_back({u + "/..", ".."}); }},
      {"long path", [](ApkSettings& s, const std::string&, const std::string& l) { APKadd(s.files, l); }},
  };
  for (const Case& c : cases) {
    ApkSettings bad = s;
    c.change(bad, user.path, longPath);
    EXPECT_STREQ(ApkBuild(user.path.c_str(), bad, {}), kApkRefused) << c.what;
    EXPECT_FALSE(Exists(gen + "/QEL")) << c.what;
    EXPECT_FALSE(Exists(gen + "/build.log")) << c.what;
  }
}

TEST(ApkFiles, AddAndRemove) {
  std::vector<ItemAPK> files;
  std::string start;
  ApkAddFiles(files, {"/a/x.qel", "/b/x.qel", "/c/data.txt", "/d/scene.QEL"}, start);
  ASSERT_EQ(files.size(), 3u);
  EXPECT_EQ(files[0].path, "/a/x.qel");
  EXPECT_EQ(start, "x.qel");
  std::vector<ItemAPK> other;
  std::string otherStart;
  ApkAddFiles(other, {"/d/scene.QEL"}, otherStart);
  EXPECT_EQ(otherStart, "scene.QEL");
  ApkRemoveRows(files, {0, 2}, start);
  ASSERT_EQ(files.size(), 1u);
  EXPECT_EQ(files[0].name, "data.txt");
  EXPECT_EQ(start, "");
  EXPECT_EQ(ApkExtension("a.b/scene.qEl"), "QEL");
  EXPECT_EQ(ApkExtension("noext"), "XXX");
  EXPECT_EQ(ApkVersionCode("12abc"), 12);
  EXPECT_EQ(ApkVersionCode("x"), 0);
  EXPECT_EQ(ApkVersionCode("99999999999"), 2147483647);
}

TEST(ApkScripts, FixedArgumentsOnly) {
  TempDir t;
  Put(t.File("get.sh"), "echo \"$0 $#\"\nexit 5\n");
  EXPECT_EQ(RunApkScript(t.path.c_str(), "get.sh", nullptr), 5);
  EXPECT_EQ(Get(t.File("build.log")), "./get.sh 0\n");
  EXPECT_EQ(RunApkScript(t.path.c_str(), "get.sh; touch x", nullptr), -1);
  EXPECT_EQ(RunApkScript((t.path + "/missing").c_str(), "get.sh", nullptr), -1);
  EXPECT_FALSE(Exists(t.File("x")));
}

int pumps = 0;

TEST(ApkScripts, NoInheritedDescriptorAndEventsPumped) {
  TempDir t;
  FILE* open = fopen(t.File("held").c_str(), "w");  // not close-on-exec
  ASSERT_NE(open, nullptr);
  const std::string fd = std::to_string(fileno(open));
  Put(t.File("set.sh"), "sleep 0.05\n[ -e /proc/$$/fd/" + fd + " ] && exit 7\nexit 0\n");
  pumps = 0;
  EXPECT_EQ(RunApkScript(t.path.c_str(), "set.sh", [] { pumps++; }), 0);
  EXPECT_GT(pumps, 0);
  fclose(open);
}

}  // namespace
