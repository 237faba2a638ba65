// Opening a scene file in the editor: a small scene saved with the scene
// writer and loaded back through LOAD_QEL, the merge into the current scene,
// the relative path, the script and texture reports, and the thumbnail reader
// on well-formed and hostile headers.
#include <stdlib.h>
#include <sched.h>  // Required for: sched_yield()
#include <unistd.h>

#include <fstream>

#include "temp_dir.h"
#include "editor/state/editlog.h"  // Required for: ScriptEdit_Log
#include "editor/prog/translate.h"  // Required for: Translate
#include "editor/state/folders.h"
#include "editor/state/interface.h"  // Required for: NUM_SCN_ONGLETS
#include "editor/state/view.h"       // Required for: Decalage
#include "editor/tabs/sceneonglet.h"
#include "editor/tabs/tabsinfo.h"
#include "editor/text/shaderhost.h"  // Required for: filename_shader
#include "image/imagedata.h"
#include "platform/duzod/startup.h"  // Required for: WX
#include "scene/secondaryscene.h"
#include "script/program.h"
#include "../tabs_fixture.h"
#include "editor/tabs/builtintextures.h"  // Required for: MAIN_INIT_SCENE_TEXTURES()

namespace tabs_test {
namespace {

// A 2 x 2 PNG of (255, 0, 0), (0, 255, 0), (0, 0, 255), (10, 20, 30) made with python3-pil.
const unsigned char kTinyPng[83] = {
    0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a, 0x00, 0x00, 0x00, 0x0d, 0x49, 0x48, 0x44, 0x52, 0x00,
    0x00, 0x00, 0x02, 0x00, 0x00, 0x00, 0x02, 0x08, 0x06, 0x00, 0x00, 0x00, 0x72, 0xb6, 0x0d, 0x24, 0x00,
    0x00, 0x00, 0x1a, 0x49, 0x44, 0x41, 0x54, 0x78, 0x9c, 0x63, 0xf8, 0xcf, 0xc0, 0xf0, 0x9f, 0xe1, 0x3f,
    0xc3, 0x7f, 0x06, 0x06, 0x86, 0xff, 0xff, 0xb9, 0x44, 0xe4, 0x34, 0x00, 0x40, 0x9a, 0x06, 0x5f, 0xbd,
    0xe9, 0x02, 0x5f, 0x00, 0x00, 0x00, 0x00, 0x49, 0x45, 0x4e, 0x44, 0xae, 0x42, 0x60, 0x82};

const char* const kScript =
    "void OPEN()\r\n{\r\n}\r\n\r\nvoid LOOP()\r\n{\r\n}\r\n\r\nvoid CLOSE()\r\n{\r\n}\r\n";

void SetSceneScript(const char* text) {
  free(Scene.ScriptTexts[0]);
  Scene.ScriptTexts[0] = text ? strdup(text) : nullptr;
}

std::vector<unsigned char> ReadFile(const std::string& path) {
  std::ifstream f(path, std::ios::binary);
  return std::vector<unsigned char>((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
}

void WriteBytes(const std::string& path, const std::vector<unsigned char>& bytes) {
  std::ofstream f(path, std::ios::binary);
  f.write((const char*)bytes.data(), (std::streamsize)bytes.size());
}

class LoadScene : public TabsTest {
 protected:
  TempDir dir;
  std::string path;

  void SetUp() override {
    TabsTest::SetUp();
    MAIN_INIT_SCENE_TEXTURES();  // the built-in slots, as the editor's start-up uploads them
    snprintf(ExecutablePath, sizeof ExecutablePath, "%s", dir.path.c_str());
    path = dir.File("small.qel");
  }
  void TearDown() override {
    ExecutablePath[0] = 0;
    ImageFree(&imthumb_qel);
    Scene.SetThumb(nullptr, 0);  // a loaded scene's thumbnail, which a later save would write
    TabsTest::TearDown();
  }

  // One world cube, a rock, a marker NAV3 and, when asked, an object on an empty
  // texture slot; texture slot 0 holds a 16 x 16 picture.
  void SaveSmallScene(const char* script, bool strayTexture = false, bool navigation = false) {
    unsigned char rgba[16 * 16 * 4];
    memset(rgba, 200, sizeof rgba);
    Scene.InitTexture(0, (char*)rgba, 16, 16);
    CObject3D* ground = MakeCube("GROUND", 2);
    AddWorld(ground);
    CObject3D* rock = MakeCube("ROCK", 1);
    rock->Coo.Init(1, 0, 0);
    AddAdded(rock);
    AddAdded(MakeCube("NAV3", 1));
    if (navigation) {
      AddWorld(MakeCube("W1", 1));
      AddWorld(MakeCube("W2", 1));
      AddWorld(MakeCube("W3", 1));
      AddAdded(MakeCube("NAVADD1", 1));
    }
    if (strayTexture) AddAdded(MakeCube("STRAY", 1, 9));
    SetSceneScript(script);
    snprintf(Scene.Comment, sizeof Scene.Comment, "a SPLITPAD scene");
    Scene.ObjectMode = 1;
    ASSERT_TRUE(Scene.Save(path.c_str(), false, 0, false, 0)) << Scene.SaveErrorText;
    Clear();
    SetSceneScript(nullptr);
    Scene.Comment[0] = 0;
    infos.clear();
  }
};

TEST_F(LoadScene, ASavedSceneComesBackIntoTheEditor) {
  SaveSmallScene(kScript);
  EXPECT_EQ(LOAD_QEL(path.c_str()), 0.0f);
  ASSERT_EQ(Scene.LoadFailed, 0) << Scene.LoadErrorText;
  ASSERT_EQ(Scene.nbWorld, 1);
  ASSERT_EQ(Scene.nbAdded, 2);
  EXPECT_STREQ(Scene.World[0]->Name, "GROUND");
  EXPECT_STREQ(Scene.Added[0]->Name, "ROCK");
  EXPECT_FLOAT_EQ(Scene.Added[0]->Coo.x, 1);
  EXPECT_STREQ(NameOfQEL, "small.qel");
  EXPECT_EQ(std::string(str_directory_qel), dir.path);
  EXPECT_EQ(std::string(script_base_folder), dir.path + "/");
  EXPECT_EQ(std::string(filename_shader), dir.path + "/shader.shd");
  // The scene's edit mode comes back; the script text is taken and compiled.
  EXPECT_EQ(TOGGLE_ADDED, 1);
  EXPECT_STREQ(Text_script_anim, kScript);
  EXPECT_STREQ(Text_script_anim_stack[0], kScript);
  EXPECT_EQ(init_anim_prog, 1);
  EXPECT_NE(AnimProg, nullptr);
  EXPECT_EQ(AnimProgCheck[0], AnimProg);
  // The marker is hidden; the rock is visible and measured.
  EXPECT_EQ(Scene.AddedVisible[1], 0);
  EXPECT_EQ(Scene.AddedVisible[0], 1);
  EXPECT_NEAR(Scene.Added[0]->Maxi.x - Scene.Added[0]->Mini.x, 1.0f, 1e-4f);
  EXPECT_EQ(SPLITVIEWPAD, 1);
  EXPECT_EQ(SPECIALPAD, 0);
  EXPECT_EQ(std::string(str_comment_velmora).find("File loaded in "), 0u) << str_comment_velmora;
  EXPECT_EQ(ProgressBarOpen, 0);
  EXPECT_EQ(Scene.ImportFlag, 0);
  EXPECT_EQ(processing_world_illumination, 0);
  EXPECT_EQ(QEL_LOADED_ACT, 1);
  // No thumbnail in the file: the blank 16 x 16 picture.
  EXPECT_EQ(imthumb_qel.width, 16);
  EXPECT_EQ(imthumb_qel.height, 16);
  EXPECT_TRUE(infos.empty()) << infos.front();
}

// A scene saved as calculated but without its lighting is relit at load, one
// step at a time.
TEST_F(LoadScene, ACalculatedSceneWithoutItsLightingIsRelit) {
  Scene.SuperRendu = 1;
  SaveSmallScene(kScript);
  LOAD_QEL(path.c_str());
  ASSERT_EQ(Scene.LoadFailed, 0) << Scene.LoadErrorText;
  ASSERT_EQ(Scene.nbWorld, 1);
  EXPECT_EQ(Scene.SuperRendu, 1);
  EXPECT_NE(Scene.WorldParts[0], nullptr) << "the relit object's drawing copy";
  EXPECT_EQ(Scene.LightingStep, 3) << "the object's light map and buffer steps, and the last";
  EXPECT_EQ(processing_world_illumination, 0);
}

TEST_F(LoadScene, NavigationMeshesAreLinkedByName) {
  SaveSmallScene(kScript, false, true);
  LOAD_QEL(path.c_str());
  ASSERT_EQ(Scene.nbWorld, 4);
  ASSERT_EQ(Scene.nbAdded, 3);
  EXPECT_EQ(navMeshWorld[3], 1);   // NAV3
  EXPECT_EQ(navMeshWorld[1], -1);
  EXPECT_EQ(navMeshAdded[1], 2);   // NAVADD1
  EXPECT_EQ(navMeshAdded[0], -1);
  EXPECT_EQ(Scene.AddedVisible[1], 0);  // markers named NAV are hidden
  EXPECT_EQ(Scene.AddedVisible[2], 0);
}

TEST_F(LoadScene, AnEmptyScriptLoadsWithoutACompile) {
  SaveSmallScene("");
  LOAD_QEL(path.c_str());
  ASSERT_EQ(Scene.nbAdded, 2);
  EXPECT_EQ(AnimProg, nullptr);
  EXPECT_EQ(init_anim_prog, 0);
  EXPECT_TRUE(infos.empty()) << infos.front();
}

TEST_F(LoadScene, AScriptThatDoesNotCompileIsReportedAndTheSceneStands) {
  SaveSmallScene("void OPEN()\r\n{\r\nno_such_call();\r\n}\r\n");
  LOAD_QEL(path.c_str());
  EXPECT_EQ(Scene.nbAdded, 2);
  EXPECT_EQ(init_anim_prog, 0);
  ASSERT_FALSE(infos.empty());
  EXPECT_EQ(infos.back(), "Pseudo-C Script is corrupted or unworking.");
}

// The sample scene the editor opens first: its four scripts compile against the
// editor's script API, so it loads without the script report, and its camera
// looks down on the grid.
TEST_F(LoadScene, TheSampleSceneLoadsWithItsScriptsCompiled) {
  TranslateTableHook = []() -> const TranslationVars* { return Translate; };
  const std::vector<unsigned char> sample = ReadFile(std::string(VELMORA_FIXTURES) + "/../../samples/welcome.qel");
  ASSERT_FALSE(sample.empty());
  WriteBytes(path, sample);
  LOAD_QEL(path.c_str());
  ASSERT_EQ(Scene.LoadFailed, 0) << Scene.LoadErrorText;
  for (const std::string& info : infos) EXPECT_EQ(info.find("Pseudo-C Script"), std::string::npos) << info;
  EXPECT_EQ(init_anim_prog, 1);
  EXPECT_NE(AnimProg, nullptr);
  for (int s = 1; s < 4; ++s) {
    if (!Text_script_anim_stack[s][0]) continue;
    EXPECT_EQ(init_anim_prog_check[s], 1) << "script " << s << ":\n" << Text_script_anim_stack[s];
  }
  for (CElement<char*>* e = list_debug_strings.First; e; e = e->next) ADD_FAILURE() << e->data;
  EXPECT_EQ(Scene.CamXDep, 512);
  EXPECT_EQ(Scene.CamYDep, -320);  // above the grid: the world's y points down
  EXPECT_EQ(Scene.CamZoom, 20.0f);
}

TEST_F(LoadScene, ObjectsOnTexturesTheRendererLacksAreListed) {
  SaveSmallScene(kScript, true);
  LOAD_QEL(path.c_str());
  ASSERT_EQ(Scene.nbAdded, 3);
  ASSERT_FALSE(infos.empty());
  EXPECT_EQ(infos.back(), "(!!!) ERROR TEXTURES World - Added 2");
  EXPECT_EQ(Scene.SuperRendu, 0);
}

TEST_F(LoadScene, ARelativePathIsJoinedToTheWorkingFolder) {
  SaveSmallScene(kScript);
  char cwd[1024];
  ASSERT_NE(getcwd(cwd, sizeof cwd), nullptr);
  // Up to the root from the working folder, then down to the file.
  std::string relative;
  for (const char* p = cwd; *p; ++p)
    if (*p == '/' && p[1]) relative += "../";
  relative += path.substr(1);
  LOAD_QEL(relative.c_str());
  ASSERT_EQ(Scene.LoadFailed, 0) << Scene.LoadErrorText;
  EXPECT_EQ(Scene.nbAdded, 2);
  EXPECT_STREQ(NameOfQEL, "small.qel");
  const std::string folder = relative.substr(0, relative.rfind('/'));
  EXPECT_EQ(std::string(str_directory_qel), std::string(cwd) + "/" + folder);
}

TEST_F(LoadScene, AMergeAddsTheFilesObjectsSelectedAndMovedByTheCurrentObject) {
  SaveSmallScene(kScript);
  CObject3D* base = MakeCube("BASE", 1);
  base->Coo.Init(10, 0, 0);
  AddAdded(base);
  TOGGLE_ADDED = 1;
  Scene.Focus = 0;
  snprintf(Text_script_anim, sizeof Text_script_anim, "// the scene's own");
  snprintf(NameOfQEL, sizeof NameOfQEL, "mine.qel");
  Scene.ImportFlag = 1;
  LOAD_QEL(path.c_str());
  ASSERT_EQ(Scene.nbAdded, 3);
  ASSERT_EQ(Scene.nbWorld, 1);
  EXPECT_EQ(TOGGLE_ADDED, 1);
  EXPECT_EQ(TOGGLE_SELECTION, 1);
  EXPECT_EQ(Scene.Focus, 1);
  EXPECT_EQ(WorldObjectSelected[0], 0);
  EXPECT_EQ(WorldObjectSelected[1], 1);
  EXPECT_EQ(WorldObjectSelected[2], 1);
  EXPECT_FLOAT_EQ(Scene.Added[0]->Coo.x, 10);
  EXPECT_FLOAT_EQ(Scene.Added[1]->Coo.x, 11);  // the rock, moved by the base
  EXPECT_FLOAT_EQ(Scene.World[0]->Coo.x, 10);
  EXPECT_STREQ(Text_script_anim, "// the scene's own");
  EXPECT_STREQ(NameOfQEL, "mine.qel");
  EXPECT_EQ(Scene.ImportFlag, 0);
  EXPECT_EQ(Scene.Added[1]->Modified, 1);
}

// The name rule at load: names as the file holds them, replaced in both tables.
TEST_F(LoadScene, NamesOutsideTheRuleComeBackAsWorldOrAdded) {
  const std::string n47(47, 'b'), n48(48, 'c');
  const struct {
    std::string name;
    bool kept;
  } cases[] = {{"Rock_1 - big", true}, {n47, true}, {n48, false}, {"rock.01", false}, {"rock#1", false},
               {"", true}};
  for (const auto& c : cases) {
    AddWorld(MakeCube(c.name.c_str(), 1));
    AddAdded(MakeCube(c.name.c_str(), 1));
  }
  SetSceneScript("");
  ASSERT_TRUE(Scene.Save(path.c_str(), false, 0, false, 0)) << Scene.SaveErrorText;
  Clear();
  LOAD_QEL(path.c_str());
  const int n = (int)(sizeof cases / sizeof cases[0]);
  ASSERT_EQ(Scene.nbWorld, n);
  ASSERT_EQ(Scene.nbAdded, n);
  for (int i = 0; i < n; ++i) {
    SCOPED_TRACE(cases[i].name);
    EXPECT_STREQ(Scene.World[i]->Name, cases[i].kept ? cases[i].name.c_str() : "WORLD");
    EXPECT_STREQ(Scene.Added[i]->Name, cases[i].kept ? cases[i].name.c_str() : "ADDED");
  }
}

// A merge leaves the current scene's scripts, programs, file name and edit log.
TEST_F(LoadScene, AMergeKeepsTheScriptsProgramsNamesAndLog) {
  SaveSmallScene(kScript);
  // A second file, without a script, merged in.
  const std::string other = dir.File("other.qel");
  Clear();
  unsigned char rgba[8 * 8 * 4];
  memset(rgba, 90, sizeof rgba);
  Scene.InitTexture(0, (char*)rgba, 8, 8);
  AddAdded(MakeCube("MORE", 1));
  snprintf(Scene.Comment, sizeof Scene.Comment, "other");
  ASSERT_TRUE(Scene.Save(other.c_str(), false, 0, false, 0)) << Scene.SaveErrorText;
  Clear();
  LOAD_QEL(path.c_str());
  ScriptEditLogReset();
  ScriptEditLogAdd("ROT X 90");
  ScriptEditLogAdd("SEL NONE");
  ASSERT_EQ(init_anim_prog, 1);
  Program* const loaded = AnimProg;
  ASSERT_NE(loaded, nullptr);
  const std::string folder = str_directory_qel;
  // The frames between the two loads decode the first file's textures.
  for (int k = 0; k < 100000 && Scene.ProcessDeferredTextures(); ++k) sched_yield();
  Scene.ImportFlag = 1;
  LOAD_QEL(other.c_str());
  EXPECT_EQ(Scene.nbAdded, 3);
  EXPECT_STREQ(Scene.Added[2]->Name, "MORE");
  EXPECT_EQ(AnimProg, loaded);
  EXPECT_EQ(AnimProgCheck[0], loaded);
  EXPECT_EQ(init_anim_prog, 1);
  EXPECT_STREQ(Text_script_anim, kScript);
  EXPECT_STREQ(NameOfQEL, "small.qel");
  EXPECT_EQ(std::string(str_directory_qel), folder);
  ASSERT_EQ(nScriptEdit_Log, 2);
  EXPECT_STREQ(ScriptEdit_Log[0], "ROT X 90");
  EXPECT_STREQ(ScriptEdit_Log[1], "SEL NONE");
  EXPECT_TRUE(infos.empty()) << infos.front();
  ScriptEditLogReset();
}

// The texture report names every faulty object, cut at 1,023 characters.
TEST_F(LoadScene, ALongTextureReportIsCutAt1023Characters) {
  for (int k = 0; k < 300; ++k) AddAdded(MakeCube("STRAY", 1, 9));
  SetSceneScript("");
  ASSERT_TRUE(Scene.Save(path.c_str(), false, 0, false, 0)) << Scene.SaveErrorText;
  Clear();
  LOAD_QEL(path.c_str());
  ASSERT_EQ(Scene.nbAdded, 300);
  ASSERT_FALSE(infos.empty());
  const std::string& report = infos.back();
  EXPECT_EQ(report.size(), 1023u);
  EXPECT_EQ(report.rfind("(!!!) ERROR TEXTURES World - Added 0 1 2 3 4 5 6 7 8 9 10 11 ", 0), 0u) << report;
  EXPECT_EQ(Scene.SuperRendu, 0);
}

TEST_F(LoadScene, AFileThatIsNoSceneIsReportedAndLeavesTheEditorUsable) {
  WriteBytes(path, std::vector<unsigned char>(100, 0x5a));
  LOAD_QEL(path.c_str());
  EXPECT_EQ(Scene.LoadFailed, 1);
  ASSERT_FALSE(infos.empty());
  EXPECT_EQ(infos.front(), Scene.LoadErrorText);
  EXPECT_EQ(Scene.nbWorld, 0);
  EXPECT_EQ(ProgressBarOpen, 0);
  EXPECT_EQ(LOAD_QEL(nullptr), 0.0f);
}

// A refused file leaves the open scene as the reader gives it back, and with
// it its name, folders, key frames, compiled scripts and camera.
TEST_F(LoadScene, ARefusedFileLeavesTheOpenSceneWithItsNameKeysAndScripts) {
  SaveSmallScene(kScript);
  LOAD_QEL(path.c_str());
  ASSERT_EQ(Scene.LoadFailed, 0);
  for (int k = 0; k < 100000 && Scene.ProcessDeferredTextures(); ++k) sched_yield();
  ANIM_SetNbFrames(4);
  ASSERT_EQ(Anim.allocated, 1);
  Anim.positionAddedKeys[0][3].Init(7, 8, 9);
  CVector* const keys = Anim.positionAddedKeys[0];
  // Moved since the start pose was taken.
  Scene.Added[0]->Coo.Init(4, 5, 6);
  Scene.CamZoom = 33;
  Decalage.Init(1, 2, 3);
  Program* const program = AnimProg;
  ASSERT_NE(program, nullptr);
  const std::string name = NameOfQEL, folder = str_directory_qel, scripts = script_base_folder;
  const SceneHeader header = Scene.Header;
  const int added = Scene.nbAdded;
  infos.clear();

  const std::string bad = dir.File("bad.qel");
  WriteBytes(bad, std::vector<unsigned char>(4000, 0x5a));
  LOAD_QEL(bad.c_str());
  EXPECT_EQ(Scene.LoadFailed, 1);
  ASSERT_EQ(infos.size(), 1u);
  EXPECT_EQ(infos.front(), Scene.LoadErrorText);
  EXPECT_EQ(Scene.nbAdded, added);
  EXPECT_FLOAT_EQ(Scene.Added[0]->Coo.x, 4);
  EXPECT_FLOAT_EQ(Scene.Added[0]->Coo.z, 6);
  EXPECT_EQ(NameOfQEL, name);
  EXPECT_EQ(str_directory_qel, folder);
  EXPECT_EQ(script_base_folder, scripts);
  EXPECT_EQ(memcmp(&Scene.Header, &header, sizeof header), 0);
  EXPECT_EQ(AnimProg, program);
  EXPECT_EQ(init_anim_prog, 1);
  EXPECT_EQ(Anim.allocated, 1);
  EXPECT_EQ(Anim.nbFrames, 4);
  EXPECT_EQ(Anim.positionAddedKeys[0], keys);
  EXPECT_FLOAT_EQ(Anim.positionAddedKeys[0][3].y, 8);
  EXPECT_FLOAT_EQ(Scene.CamZoom, 33);
  EXPECT_FLOAT_EQ(Decalage.y, 2);
  EXPECT_EQ(ProgressBarOpen, 0);
  EXPECT_EQ(Scene.ImportFlag, 0);
}

TEST_F(LoadScene, APathTooLongForTheEditorsFoldersIsRefusedBeforeAnythingChanges) {
  AddAdded(MakeCube("KEPT", 1));
  snprintf(NameOfQEL, sizeof NameOfQEL, "kept.qel");
  const std::string deep = "/" + std::string(VELMORA_PATH_SIZE, 'd') + "/x.qel";
  LOAD_QEL(deep.c_str());
  ASSERT_FALSE(infos.empty());
  EXPECT_EQ(infos.back(), "Problem accessing file.");
  EXPECT_EQ(Scene.nbAdded, 1);
  EXPECT_STREQ(NameOfQEL, "kept.qel");
  EXPECT_EQ(ProgressBarOpen, 0);
}

// Tab 0 keeps the secondary scenes its scripts loaded; another tab opening one
// of those files frees them there.
class TabZeroCache : public LoadScene {
 protected:
  void SetUp() override {
    LoadScene::SetUp();
    memset(SCENES, 0, sizeof SCENES);
    // Fresh records: a load in an earlier test saved tab 0 from that test's scene.
    for (int t = 0; t < 2; ++t) {
      delete SCN_ONGLETS[t];
      SCN_ONGLETS[t] = nullptr;
      InitSceneOnglet(t);
    }
    NUMBER_OF_FILESBAR = 2;
    NUM_SCN_ONGLETS = 1;
  }
  void TearDown() override {
    for (SecondaryScene*& s : SCENES) Drop(s);
    // The frames after a load decode its textures before a tab can close.
    for (int k = 0; k < 100000 && Scene.ProcessDeferredTextures(); ++k) sched_yield();
    NUM_SCN_ONGLETS = 1;
    SaveSceneOnglet(1);  // as the tab bar saves a tab before closing it
    for (int t = 1; t >= 0; --t) {
      SceneOnglet* o = SCN_ONGLETS[t];
      for (SecondaryScene*& s : o->SCENES) Drop(s);
      o->scene.SecondaryScenes.Free();
      if (t == 1) FreeSO(o, 1);  // its own containers; the loaded scene when the globals hold it
      delete o;
      SCN_ONGLETS[t] = nullptr;
    }
    NUMBER_OF_FILESBAR = 1;
    NUM_SCN_ONGLETS = 0;
    LoadScene::TearDown();
  }
  static void Drop(SecondaryScene*& s) {
    if (!s) return;
    delete s->scene;
    delete s;
    s = nullptr;
  }
  // A record of slot k whose scene was read from `file`.
  static SecondaryScene* Record(SecondaryScene** table, int k, const std::string& file) {
    SecondaryScene* s = new SecondaryScene;
    s->index = k;
    s->scene = new QEL;
    snprintf(s->scene->SceneName, sizeof s->scene->SceneName, "%s", file.c_str());
    table[k] = s;
    return s;
  }
  static std::string Backslashed(std::string p) {
    for (char& c : p)
      if (c == '/') c = '\\';
    return p;
  }
  static std::string Upper(std::string p) {
    for (char& c : p) c = (char)toupper((unsigned char)c);
    return p;
  }
};

TEST_F(TabZeroCache, OnlyTabZerosScenesOfThatFileAreFreed) {
  SceneOnglet* first = SCN_ONGLETS[0];
  const std::string other = dir.File("other.qel");
  const struct {
    int slot;
    std::string file;
    bool freed;
  } cases[] = {{3, path, true}, {4, Backslashed(path), true}, {5, other, false}, {6, Upper(path), false},
               {SECONDARY_SCENES - 1, path, true}};
  for (const auto& c : cases) Record(first->SCENES, c.slot, c.file);
  first->scene.registerSecondaryScene(first->SCENES[3]);
  first->scene.registerSecondaryScene(first->SCENES[5]);
  // The current tab's own secondary scene of the same file stays.
  SecondaryScene* live = Record(SCENES, 3, path);
  CleanCacheSecondaries(path.c_str());
  for (const auto& c : cases) EXPECT_EQ(first->SCENES[c.slot] == nullptr, c.freed) << c.slot << " " << c.file;
  EXPECT_EQ(SCENES[3], live);
  ASSERT_EQ(first->scene.SecondaryScenes.Length, 1);
  EXPECT_EQ(first->scene.SecondaryScenes.First->data, first->SCENES[5]);
  // From tab 0 itself nothing is purged.
  Record(first->SCENES, 7, path);
  NUM_SCN_ONGLETS = 0;
  CleanCacheSecondaries(path.c_str());
  EXPECT_NE(first->SCENES[7], nullptr);
}

TEST_F(TabZeroCache, LoadingTheFileInTab1FreesTabZerosCopies) {
  SaveSmallScene(kScript);
  SceneOnglet* first = SCN_ONGLETS[0];
  Record(first->SCENES, 10, path);
  Record(first->SCENES, 11, dir.File("other.qel"));
  LOAD_QEL(path.c_str());
  EXPECT_EQ(Scene.nbAdded, 2);
  EXPECT_EQ(first->SCENES[10], nullptr);
  EXPECT_NE(first->SCENES[11], nullptr);
}

TEST_F(TabZeroCache, ALoadAsBaseSceneFreesTheCurrentTabsSecondaryScenes) {
  SaveSmallScene(kScript);
  Scene.registerSecondaryScene(Record(SCENES, 2, dir.File("other.qel")));
  Record(SCENES, 9, dir.File("third.qel"));
  LOAD_QEL(path.c_str(), 1);  // kept
  EXPECT_NE(SCENES[2], nullptr);
  EXPECT_NE(SCENES[9], nullptr);
  EXPECT_EQ(base_qel_variable, 0);
  LOAD_QEL(path.c_str(), 0);
  EXPECT_EQ(SCENES[2], nullptr);
  EXPECT_EQ(SCENES[9], nullptr);
  EXPECT_EQ(Scene.SecondaryScenes.Length, 0);
  EXPECT_EQ(base_qel_variable, 1);
}

TEST(LoadHelpers, TagTexturesMarksTheFacesSlotsUpTo447) {
  CObject3D* o = new CObject3D;
  o->Init(3, 5);
  const short slots[5] = {0, 447, 448, -1, 5};
  for (int f = 0; f < 5; ++f) o->Faces[f].nT = slots[f];
  memset(textures_tags, 0, sizeof textures_tags);
  EXPECT_EQ(TagTextures(o), 5);
  for (int s = 0; s < 448; ++s) EXPECT_EQ(textures_tags[s], s == 0 || s == 447 || s == 5 ? 1 : 0) << s;
  EXPECT_EQ(TagTextures(nullptr), 0);
  o->Free();
  delete o;
}

TEST(LoadHelpers, TheTimerWritesItsTextAndTheSecondsToFourPlaces) {
  StartTimeProcess();
  EndTimeProcess("File loaded");
  const std::string text = str_comment_velmora;
  ASSERT_EQ(text.rfind("File loaded in ", 0), 0u) << text;
  const std::string seconds = text.substr(15);
  ASSERT_GE(seconds.size(), 7u) << text;
  EXPECT_EQ(seconds.back(), 's');
  EXPECT_EQ(seconds[seconds.size() - 6], '.') << text;
  EXPECT_GE(STP_endtime, STP_starttime);
}

std::vector<std::string> panelItems;

TEST(LoadHelpers, StoppingTheMiniPlayClearsItsPanelItem) {
  MINIPLAY = 1;
  panelItems.clear();
  SetPanelItemHook = [](const char* panel, int item, float value) {
    panelItems.push_back(std::string(panel) + " " + std::to_string(item) + " " + std::to_string((int)value));
  };
  StopMiniPlay();
  SetPanelItemHook = nullptr;
  EXPECT_EQ(MINIPLAY, 0);
  EXPECT_EQ(panelItems, std::vector<std::string>{"Bones Edit 64 0"});
}

// A header record with the thumbnail flag, then a length and the PNG bytes.
std::vector<unsigned char> ThumbnailFile(int length, bool withComment) {
  std::vector<unsigned char> bytes(360, 0);
  bytes[339] = 1;
  if (withComment) {
    bytes[336] = 1;
    bytes.insert(bytes.end(), 4096, 'c');
  }
  const unsigned char* n = (const unsigned char*)&length;
  bytes.insert(bytes.end(), n, n + 4);
  bytes.insert(bytes.end(), kTinyPng, kTinyPng + sizeof kTinyPng);
  return bytes;
}

TEST_F(LoadScene, TheThumbnailIsReadAndKeptBesideTheEditorsData) {
  for (bool comment : {false, true}) {
    SCOPED_TRACE(comment);
    WriteBytes(path, ThumbnailFile(sizeof kTinyPng, comment));
    GetThumbNailQEL(path.c_str());
    ASSERT_NE(imthumb_qel.data, nullptr);
    EXPECT_EQ(imthumb_qel.width, 2);
    EXPECT_EQ(imthumb_qel.height, 2);
    EXPECT_EQ(imthumb_qel.data[0], 255);
    EXPECT_EQ(imthumb_qel.data[4 + 1], 255);
    EXPECT_EQ(imthumb_qel.data[12 + 2], 30);
    std::ifstream kept(dir.File("thumb_temp.png"), std::ios::binary);
    const std::vector<unsigned char> copy((std::istreambuf_iterator<char>(kept)), std::istreambuf_iterator<char>());
    EXPECT_EQ(copy, std::vector<unsigned char>(kTinyPng, kTinyPng + sizeof kTinyPng));
  }
}

TEST_F(LoadScene, HostileThumbnailLengthsGiveTheBlankPicture) {
  const int lengths[] = {-5, 0, (int)sizeof kTinyPng + 1, 0x7fffffff};
  for (int n : lengths) {
    SCOPED_TRACE(n);
    WriteBytes(path, ThumbnailFile(n, false));
    GetThumbNailQEL(path.c_str());
    EXPECT_EQ(imthumb_qel.width, 16);
    ASSERT_NE(imthumb_qel.data, nullptr);
    bool zero = true;
    for (int i = 0; i < 1024; ++i) zero = zero && imthumb_qel.data[i] == 0;
    EXPECT_TRUE(zero);
  }
  // A file shorter than its header, and none at all.
  WriteBytes(path, std::vector<unsigned char>(20, 1));
  GetThumbNailQEL(path.c_str());
  EXPECT_EQ(imthumb_qel.width, 16);
  GetThumbNailQEL(dir.File("missing.qel").c_str());
  EXPECT_EQ(imthumb_qel.width, 16);
}

TEST_F(LoadScene, TheSecondaryTargetTakesTheFirstStepAboveTheView) {
  const int savedWX = WX;
  WX = 0;
  const struct {
    int width, height, size;
  } cases[] = {{640, 480, 1024}, {1024, 480, 1536}, {1023, 1024, 1536}, {700, 2048, 2560}, {6144, 100, 1024},
               {100, 7000, 1024}};
  for (const auto& c : cases) {
    UpdateSecondaryTexture(c.width, c.height);
    EXPECT_EQ(SECONDARY7_W, c.size) << c.width << " x " << c.height;
    EXPECT_EQ(SECONDARY7_H, c.size);
  }
  // The window width counts for two ninths.
  WX = 900;
  UpdateSecondaryTexture(823, 100);
  EXPECT_EQ(SECONDARY7_W, 1024);
  UpdateSecondaryTexture(825, 100);
  EXPECT_EQ(SECONDARY7_W, 1536);
  WX = savedWX;
}

}  // namespace
}  // namespace tabs_test
