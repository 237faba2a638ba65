// Shared set-up of the scene-tab tests: the editor's rendering interface
// `Render` over the recording back end (a 640 x 480 view, made once for the
// program), the editor's scene `Scene` bound to it and emptied after every
// test, the play and script globals back at rest, and small objects.
#pragma once

#include <gtest/gtest.h>
#include <stdio.h>
#include <string.h>

#include <string>
#include <vector>

#include "editor/state/extra_tabs.h"
#include "editor/state/hooks_tabs.h"
#include "editor/state/modes.h"
#include "editor/tabs/animkeys.h"
#include "editor/tabs/grid.h"
#include "editor/tabs/loadqel.h"
#include "editor/tabs/scriptanim.h"
#include "editor/tabs/scriptedit.h"
#include "editor/tabs/vertexbuffers.h"
#include "editor/text/edit.h"
#include "foundation/globals.h"
#include "foundation/hostwindows.h"
#include "mesh/object/object3d.h"
#include "platform/kit/screen.h"
#include "render/api.h"
#include "render/texture.h"
#include "scene/anim.h"
#include "scene/qel.h"
#include "scene/savestate.h"
#include "scene/selection.h"
#include "script/registry.h"
#include "script/scriptlog.h"
#include "recording_render.h"
#include "scene_tables.h"

namespace tabs_test {

// The information messages shown, in order.
inline std::vector<std::string> infos;
inline void RecordInfo(const char* text) { infos.push_back(text ? text : ""); }

class RenderEnvironment : public ::testing::Environment {
 public:
  void SetUp() override {
    OpenRecordingRender(640, 480);
    kit::SetSleepFunction(CountSleep);
  }
  void TearDown() override {
    ReleaseGrid();
    kit::SetSleepFunction(nullptr);
    CloseRecordingRender();
  }
};
inline ::testing::Environment* const renderEnvironment = ::testing::AddGlobalTestEnvironment(new RenderEnvironment);

// A cube of side s named `name`, every face on texture slot `texture`.
inline CObject3D* MakeCube(const char* name, float s, int texture = 0) {
  CObject3D* o = new CObject3D;
  o->Cube(s, s, s);
  snprintf(o->Name, OBJECT_NAME_SIZE, "%s", name);
  for (int f = 0; f < o->nFaces; ++f) o->Faces[f].nT = static_cast<short>(texture);
  return o;
}

class TabsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Clear();
    Scene.Renderer = &Render;
    SceneSlotsBind(&Scene);
    Scene.anim = &Anim;
    POK_INFOHook = RecordInfo;
    infos.clear();
    sleeps = slept_ms = 0;
    DuzodClearLog();
  }
  void TearDown() override {
    Clear();
    POK_INFOHook = nullptr;
    TranslateTableHook = nullptr;
    SetPanelItemHook = nullptr;
    EXPECT_EQ(DuzodValidationFailures(), 0) << DuzodValidationMessages();
  }

  // The scene emptied (objects, buffers, textures) and the editor's play,
  // selection and script state back at rest.
  static void Clear() {
    ReleaseScriptPrograms();
    ANIM_Kill();
    Scene.FreeTetra();  // the polar-mapping meshes the effects' set-up makes
    EmptyScene();
    Scene.CleanUpdates();
    Scene.ImportFlag = 0;
    Scene.SuperRendu = 0;
    Scene.Focus = Scene.FocusOld = -1;
    ANIM = 0;
    TAG_ANIM_EXECUTESCRIPT = 1;
    TAG_ANIM_SHOWGRID = 1;
    TOGGLE_GRID = 1;
    TOGGLE_ADDED = 0;
    TOGGLE_SELECTION = 0;
    memset(WorldObjectSelected, 0, sizeof WorldObjectSelected);
    lastWO = lastsWO = -1;
    last_toggle = 0;
    toggle_added_nb = toggle_world_nb = 0;
    processing_world_illumination = 0;
    Text_script_anim[0] = 0;
    for (auto& slot : Text_script_anim_stack) slot[0] = 0;
    SCRIPT_CHECK = 0;
    SCRIPT_RUNTIME_ERROR = nullptr;
    SCRIPT_RUNTIME_ERROR_FN = nullptr;
    TextEditor.messages.Free();
    TextEditor.setText("");
    CleanDebug();  // compile messages no one showed
    for (char*& t : Scene.ScriptTexts) {
      free(t);
      t = nullptr;
    }
  }

  // The back-end id of a renderer texture slot, -1 when none.
  static int TextureId(int slot) {
    CTextureAPI* t = Render.textureContainer ? Render.textureContainer->get(slot) : nullptr;
    return t ? t->getApiID() : -1;
  }
};

}  // namespace tabs_test
