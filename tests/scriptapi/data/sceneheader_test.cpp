// Scene file header queries on file starts made by python and PIL
// (tests/fixtures/scriptapi/data/make_sceneheader.py): the comment, the
// thumbnail's pixels as PIL wrote them, the blank image, the stored-file
// lookup by the whole name, and damaged or refused files that change nothing;
// every script in the three executors.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>

#include <string>
#include <vector>

#include "fixture.h"
#include "play_harness.h"
#include "temp_dir.h"
#include "foundation/globals.h"      // Required for: parentdir
#include "foundation/runtime.h"      // Required for: ScriptFilesStartHook
#include "scene/qel.h"               // Required for: Scene
#include "scene/savestate.h"         // Required for: str_directory_qel
#include "script/expression.h"       // Required for: SCRIPT_RUNTIME_ERROR
#include "scriptapi/data/files.h"
#include "scriptapi/data/sceneheader.h"
#include "scriptapi/script_images.h"

namespace data_sceneheader {

using Bytes = std::vector<unsigned char>;

class DataSceneHeader : public ::testing::Test {
 protected:
  TempDir dir;
  std::string scene, user, saved_scene, saved_user;
  SceneHeader saved_header;
  void SetUp() override {
    play::Open();
    saved_scene = str_directory_qel;
    saved_user = parentdir;
    saved_header = Scene.Header;
    scene = dir.File("scene");
    user = dir.File("user");
    ASSERT_EQ(mkdir(scene.c_str(), 0700), 0);
    ASSERT_EQ(mkdir((scene + "/sub").c_str(), 0700), 0);
    ASSERT_EQ(mkdir(user.c_str(), 0700), 0);
    snprintf(str_directory_qel, sizeof str_directory_qel, "%s", scene.c_str());
    snprintf(parentdir, sizeof parentdir, "%s", user.c_str());
    ScriptFilesStartHook = ScriptFilesPlayStart;
    ScriptFilesStopHook = ScriptFilesPlayStop;
    ScriptFreeImages();
  }
  void TearDown() override {
    ScriptFilesPlayStop();
    ScriptFilesStartHook = ScriptFilesStopHook = nullptr;
    ScriptFreeImages();
    Scene.Header = saved_header;
    snprintf(str_directory_qel, sizeof str_directory_qel, "%s", saved_scene.c_str());
    snprintf(parentdir, sizeof parentdir, "%s", saved_user.c_str());
    SCRIPT_RUNTIME_ERROR = nullptr;
    SCRIPT_RUNTIME_ERROR_FN = nullptr;
  }
  static Bytes Fixture(const char* name) { return ReadFixture(std::string("scriptapi/data/") + name); }
  void Put(const std::string& name, const Bytes& bytes) { WriteBytes(scene + "/" + name, bytes); }
  // OPEN's texts and error; the scene build stores what stored names.
  std::vector<std::string> Play(const std::string& open, std::string* error = nullptr, const Bytes* stored = nullptr) {
    std::string differences;
    const play::Run run = play::RunAllModes(
        play::Script(open, "", "", "char c[64];\nchar s[4];\nint n;"),
        [stored] {
          if (stored) Scene.SavingInsideFile("stored.qel", stored->data(), int(stored->size()));
        },
        1, &differences);
    EXPECT_EQ(differences, "") << open;
    EXPECT_TRUE(run.compiled) << run.messages;
    if (error) *error = run.phases.empty() ? "?" : run.phases[0].error;
    return play::EmittedTexts(run);
  }
};

TEST_F(DataSceneHeader, APlainHeaderGivesNoTextAndTheBlankImage) {
  Put("h.qel", Fixture("header_plain.qel"));
  EXPECT_EQ(Play("emit(qelLoadHeader(\"h.qel\", 3, \"c\"));\nemits(c);"), (std::vector<std::string>{"1", ""}));
  const IMAGE_DATAS& im = images[3];
  ASSERT_NE(im.data, nullptr);
  EXPECT_EQ(im.width, 16);
  EXPECT_EQ(im.height, 16);
  EXPECT_EQ(im.alpha, 0);
  EXPECT_EQ(im.grayscale, 0);
  EXPECT_EQ(Bytes(im.data, im.data + 1024), Bytes(1024, 0));
  EXPECT_STREQ(Scene.Header.Text, "plain header") << "the main scene's header record is the file's";
}

TEST_F(DataSceneHeader, ACommentAndAThumbnailAsPythonWroteThem) {
  Put("h.qel", Fixture("header_thumb.qel"));
  EXPECT_EQ(Play("emit(qelLoadHeaderFullPath(\"h.qel\", 63, \"c\"));\nemits(c);"),
            (std::vector<std::string>{"1", "a comment of the scene"}));
  const IMAGE_DATAS& im = images[63];
  ASSERT_NE(im.data, nullptr);
  EXPECT_EQ(im.width, 3);
  EXPECT_EQ(im.height, 2);
  EXPECT_EQ(Bytes(im.data, im.data + 24), (Bytes{255, 0, 0, 255, 0, 255, 0, 128, 0, 0, 255, 0, 10, 20, 30, 40, 50, 60,
                                                 70, 80, 90, 100, 110, 120}));
  EXPECT_STREQ(Scene.Header.Text, "thumb header");
  // A variable shorter than the comment gets what fits.
  EXPECT_EQ(Play("emit(qelLoadHeader(\"h.qel\", 1, \"s\"));\nemits(s);\nemit(qelLoadHeader(\"h.qel\", 1, \"t\"));"),
            (std::vector<std::string>{"1", "a c", "0"}));
}

TEST_F(DataSceneHeader, OnlyABareNameFindsAStoredSceneFile) {
  const Bytes thumb = Fixture("header_thumb.qel");
  Put("sub/stored.qel", Fixture("header_plain.qel"));
  EXPECT_EQ(Play("emit(qelLoadHeader(\"stored.qel\", 2, \"c\"));\nemits(c);\n"
                 "emit(qelLoadHeaderFullPath(\"sub/stored.qel\", 4, \"c\"));\nemits(c);",
                 nullptr, &thumb),
            (std::vector<std::string>{"1", "a comment of the scene", "1", ""}));
  EXPECT_EQ(images[2].width, 3);
  EXPECT_EQ(images[4].width, 16);
}

TEST_F(DataSceneHeader, DamagedAndRefusedFilesChangeNothing) {
  Bytes cut = Fixture("header_thumb.qel");
  cut.resize(200);
  Put("cut.qel", cut);
  Bytes long_thumb = Fixture("header_thumb.qel");
  long_thumb[360 + 4096] = 0xff;  // a length beyond the bytes left
  long_thumb[360 + 4096 + 1] = 0xff;
  Put("long.qel", long_thumb);
  Bytes comment_cut = Fixture("header_thumb.qel");
  comment_cut.resize(1000);
  Put("comment.qel", comment_cut);
  symlink((scene + "/long.qel").c_str(), (scene + "/link.qel").c_str());
  struct Row {
    const char* call;
    const char* result;
    const char* error;
  };
  const Row rows[] = {
      {"qelLoadHeader(\"none.qel\", 5, \"c\")", "0", ""},
      {"qelLoadHeader(\"cut.qel\", 5, \"c\")", "0", ""},
      {"qelLoadHeader(\"comment.qel\", 5, \"c\")", "0", ""},
      {"qelLoadHeader(\"link.qel\", 5, \"c\")", "0", ""},
      {"qelLoadHeaderFullPath(\"/etc/passwd\", 5, \"c\")", "0", ""},
      {"qelLoadHeaderFullPath(\"../scene/long.qel\", 5, \"c\")", "0", ""},
      {"qelLoadHeader(\"long.qel\", 5, \"n\")", "0", ""},
      {"qelLoadHeader(\"long.qel\", 64, \"c\")", "0", "Overbounds (qelLoadHeader in OPEN) 64 of [0..64]"},
      {"qelLoadHeader(\"long.qel\", -1, \"c\")", "0", "Overbounds (qelLoadHeader in OPEN) -1 of [0..64]"},
  };
  for (const Row& r : rows) {
    ScriptFreeImages();
    Scene.Header = saved_header;
    std::string error;
    const std::vector<std::string> want =
        r.error[0] ? std::vector<std::string>{r.result} : std::vector<std::string>{r.result, ""};
    EXPECT_EQ(Play(std::string("emit(") + r.call + ");\nemits(c);", &error), want) << r.call;
    EXPECT_EQ(error, r.error) << r.call;
    EXPECT_EQ(images[5].data, nullptr) << r.call;
    EXPECT_STREQ(Scene.Header.Text, saved_header.Text) << r.call;
  }
  EXPECT_EQ(Play("emit(qelLoadHeader(\"long.qel\", 5, \"c\"));\nemits(c);"),
            (std::vector<std::string>{"1", "a comment of the scene"}));
  EXPECT_EQ(images[5].width, 16) << "a thumbnail length beyond the bytes left: the blank image";
}

TEST_F(DataSceneHeader, AScenePlaysItsHeaderQueries) {
  Put("h.qel", Fixture("header_plain.qel"));
  Put("t.qel", Fixture("header_thumb.qel"));
  std::string differences;
  const play::Run run =
      play::RunAllModes(play::FixtureScript("scriptapi/data/sceneheader.qes"), nullptr, 1, &differences);
  EXPECT_EQ(differences, "");
  ASSERT_TRUE(run.compiled) << run.messages;
  EXPECT_EQ(play::EmittedTexts(run), (std::vector<std::string>{"1", "", "1", "a comment of the scene"}));
  EXPECT_EQ(images[3].width, 16);
  EXPECT_EQ(images[4].width, 3);
}

}  // namespace data_sceneheader
