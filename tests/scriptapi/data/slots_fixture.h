// The scenes and settings the secondary-scene tests start from: a scene folder
// in a temporary folder with two scene files (one box, and none), the data
// hooks with the editor's table, the load seam recording its flags, the
// renderer's containers taken as the defaults, and everything put back.
#pragma once

#include <gtest/gtest.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <string>
#include <vector>

#include "editor/state/hooks_tabs.h"  // Required for: TranslateTable()
#include "editor/tabs/animplay.h"     // Required for: ANIM_PlayActual()
#include "editor/tabs/scriptedit.h"   // Required for: AnimProg, ClassPlayRender
#include "foundation/globals.h"       // Required for: ExecutablePath, parentdir
#include "foundation/runtime.h"       // Required for: DEFAULTFLAGSLOADQEL, SceneDeferredActive
#include "mesh/object/object3d.h"
#include "play_harness.h"
#include "render/api.h"
#include "render/texture.h"
#include "scene/qel.h"
#include "scene/savestate.h"  // Required for: str_directory_qel
#include "scene/secondaryscene.h"
#include "script/expression.h"  // Required for: SCRIPT_RUNTIME_ERROR
#include "script/program.h"
#include "script/refuse.h"  // Required for: ScriptMarkScriptThread()
#include "scriptapi/data/datahooks.h"
#include "scriptapi/data/loads.h"
#include "scriptapi/script_scenes.h"
#include "temp_dir.h"

namespace slots {

inline void ClearError() {
  SCRIPT_RUNTIME_ERROR = nullptr;
  SCRIPT_RUNTIME_ERROR_FN = nullptr;
}

inline std::string Error() { return SCRIPT_RUNTIME_ERROR ? SCRIPT_RUNTIME_ERROR : ""; }
inline std::string ErrorFn() { return SCRIPT_RUNTIME_ERROR_FN ? SCRIPT_RUNTIME_ERROR_FN : ""; }

// Arguments of one call: ints and texts in order.
struct Args {
  Variable v[4] = {};
  std::vector<std::string> texts;
  int n = 0;
  Args& I(int value) {
    v[n++].ival = value;
    return *this;
  }
  Args& S(const std::string& text) {
    texts.reserve(4);
    texts.push_back(text);
    v[n++].text = &texts.back()[0];
    return *this;
  }
  operator Variable*() { return v; }
};

inline char* Text(const char* s) {
  char* t = static_cast<char*>(malloc(strlen(s) + 1));
  strcpy(t, s);
  return t;
}

// A scene file with `objects` world cubes (faces on the white general texture)
// and a script text 0 (OPEN and LOOP unless given).
inline std::vector<unsigned char> SceneFile(const std::string& path, int objects,
                                            const char* script = "void OPEN()\n{\n}\nvoid LOOP()\n{\n}\n") {
  QEL* q = new QEL;
  for (int i = 0; i < objects; ++i) {
    CObject3D* o = new CObject3D;
    o->Cube(1, 1, 1);
    for (int f = 0; f < o->nFaces; ++f) o->Faces[f].nT = 1023;
    snprintf(o->Name, OBJECT_NAME_SIZE, "BOX%d", i);
    q->World[i] = o;
  }
  q->nbWorld = objects;
  q->ScriptTexts[0] = Text(script);
  EXPECT_TRUE(q->Save(path.c_str(), false, 0, false, 0)) << path;
  q->Clean();
  delete q;
  return ReadBytes(path);
}

inline const TranslationClass* Classes() { return ClassPlayRender; }
inline int Mode() { return AnimProg ? AnimProg->compile_mode : 0; }

// The renderer's current containers become the defaults, as the editor's
// frame makes the current tab's.
inline void TakeDefaults() {
  RenderDefaultTextureContainer = Render.textureContainer;
  RenderDefaultLightmapContainer = Render.lightmapContainer;
  RenderDefaultLightmaps = Render.lightmaps;
}

inline std::vector<unsigned> readFlags;
inline bool RecordFlags(QEL* scene, const char* path, unsigned flags) {
  readFlags.push_back(flags);
  return scene->Load(path, flags);
}

class SlotsTest : public ::testing::Test {
 protected:
  TempDir dir;
  char savedFolder[sizeof str_directory_qel] = {};
  char savedExe[sizeof ExecutablePath] = {};
  int savedShadows = 0;
  unsigned savedOptions = 0;
  void SetUp() override {
    play::Open();
    for (int k = 0; k < SECONDARY_SCENES; ++k) freeSecondaryScene(k);
    memcpy(savedFolder, str_directory_qel, sizeof savedFolder);
    memcpy(savedExe, ExecutablePath, sizeof savedExe);
    snprintf(str_directory_qel, sizeof str_directory_qel, "%s", dir.path.c_str());
    snprintf(ExecutablePath, sizeof ExecutablePath, "%s", dir.path.c_str());
    savedShadows = Scene.shadowsMethod;
    savedOptions = Scene.loadOptions;
    Scene.shadowsMethod = 2;
    Scene.loadOptions = 0;
    ActualScene = &Scene;
    nstackSecondaries = 0;
    SCRIPT_DATA_HOOKS = ScriptDataHooks{};
    SCRIPT_DATA_HOOKS.Table = TranslateTable;
    SCRIPT_DATA_HOOKS.Classes = Classes;
    SCRIPT_DATA_HOOKS.CompileMode = Mode;
    SCRIPT_DATA_HOOKS.PlayActual = ANIM_PlayActual;
    SCRIPT_DATA_HOOKS.MainProgram = [] { return AnimProg; };
    readFlags.clear();
    SecondarySceneReadFile = RecordFlags;
    DEFAULTFLAGSLOADQEL = 0;
    SceneDeferredActive = 1;
    MultiThreadCompileScript = 0;
    DupBasicGeneralTexture = 1;
    SecondaryScenesCeiling = 0;
    TakeDefaults();
    ClearError();
    SceneFile(dir.File("tower.qel"), 1);
    SceneFile(dir.File("empty.qel"), 0);
  }
  void TearDown() override {
    ScriptMarkScriptThread(false);
    ActualScene = &Scene;
    nstackSecondaries = 0;
    for (int k = 0; k < SECONDARY_SCENES; ++k) freeSecondaryScene(k);
    Scene.DeleteAllInsideFiles();
    for (char*& t : Scene.ScriptTexts) {
      free(t);
      t = nullptr;
    }
    Scene.shadowsMethod = savedShadows;
    Scene.loadOptions = savedOptions;
    memcpy(str_directory_qel, savedFolder, sizeof savedFolder);
    memcpy(ExecutablePath, savedExe, sizeof savedExe);
    SCRIPT_DATA_HOOKS = ScriptDataHooks{};
    SecondarySceneReadFile = [](QEL* q, const char* p, unsigned f) { return q->Load(p, f); };
    DEFAULTFLAGSLOADQEL = 0;
    MultiThreadCompileScript = 0;
    SecondaryScenesCeiling = 0;
    RenderDefaultTextureContainer = RenderDefaultLightmapContainer = nullptr;
    RenderDefaultLightmaps = nullptr;
    ClearError();
  }
  std::string Log() { return ReadText(dir.File("log.txt")); }
};

}  // namespace slots
