// Shared set-up of the frame-drawing tests: the editor's rendering interface
// `Render` over the recording back end (a 640 x 480 drawable, made once for the
// program), the editor's scene bound to it and emptied after every test, the
// right-hand panels, a plain interface font, the clock and sleep seams, and the
// editor's modes, keys and view back at rest.
#pragma once

#include <gtest/gtest.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <string>
#include <vector>

#include "editor/frame/framedraw.h"
#include "editor/frame/upkeep.h"
#include "editor/menus/menus.h"
#include "editor/state/banks.h"
#include "editor/state/capture.h"
#include "editor/state/extra_drawing.h"
#include "editor/state/extra_menus.h"
#include "editor/state/extra_tabs.h"
#include "editor/state/extra_viewport.h"
#include "editor/state/interface.h"
#include "editor/state/messages.h"
#include "editor/state/modes.h"
#include "editor/state/queues.h"
#include "editor/state/view.h"
#include "editor/tabs/animkeys.h"
#include "editor/tabs/grid.h"
#include "editor/tabs/loadqel.h"
#include "editor/tabs/scriptedit.h"
#include "editor/tabs/vertexbuffers.h"
#include "editor/text/editinput.h"
#include "editor/text/shaderhost.h"
#include "editor/toolkit/fonte.h"
#include "editor/toolkit/panel.h"
#include "foundation/globals.h"
#include "foundation/hostwindows.h"
#include "mesh/object/object3d.h"
#include "platform/duzod/startup.h"
#include "platform/kit/log.h"
#include "platform/kit/screen.h"
#include "render/api.h"
#include "scene/anim.h"
#include "scene/editorhooks.h"
#include "scene/qel.h"
#include "scene/savestate.h"
#include "scene/selection.h"
#include "recording_render.h"
#include "scene_tables.h"
#include "sent_messages.h"

namespace drawing_test {

// The clock the shell's TimeGet reads; tests move it.
inline double now = 100.0;
inline double Clock() { return now; }
// One frame step of time (TimeGet then reads `step` sixtieths).
inline void Advance(double step = 1.0) { now += step / 59.999988000002396; }

// The toolbar messages sent, in order.
using Message = SentMessage;
inline std::vector<Message>& messages = SentMessages();

// A 223-glyph strip of 8-pixel-wide glyphs 40 rows high for Rfont.
inline void LoadPlainFont() {
  const int w = 223 * 9, h = 40;
  unsigned char* strip = (unsigned char*)calloc((size_t)w * h * 4, 1);
  for (int g = 0; g < 223; ++g)
    for (int x = 1; x < 9; ++x)
      for (int y = 0; y < h; ++y) strip[((long)y * w + g * 9 + x) * 4 + 3] = 255;
  Rfont.SetAPI(&Render);
  Rfont.MemLoad(strip, w, h, nullptr, 1014);
}

class RenderEnvironment : public ::testing::Environment {
 public:
  void SetUp() override {
    // The surfaces the frame draws into: the glow pair and the mapper's.
    OpenRecordingRender(640, 480, [] {
      Render.SetParams(8, 50058);
      for (int k = 0; k < 21; ++k) Render.SetTileSecondary(k, 128);
      Render.SetTileSecondary(1, 256);
      Render.SetTileSecondary(6, 1024);
    });
    kit::SetSleepFunction(CountSleep);
    kit::SetClockFunction(Clock);
    InitUserOptions();
    LoadPlainFont();
  }
  void TearDown() override {
    Rfont.Free();
    Rfont.SetAPI(nullptr);
    ReleaseGrid();
    Scene.FreeTetra();
    kit::SetSleepFunction(nullptr);
    kit::SetClockFunction(nullptr);
    CloseRecordingRender();
  }
};
inline ::testing::Environment* const renderEnvironment = ::testing::AddGlobalTestEnvironment(new RenderEnvironment);

inline CObject3D* MakeCube(const char* name, float s) {
  CObject3D* o = new CObject3D;
  o->Cube(s, s, s);
  snprintf(o->Name, OBJECT_NAME_SIZE, "%s", name);
  for (int f = 0; f < o->nFaces; ++f) o->Faces[f].nT = 0;
  o->Modified = 1;
  return o;
}

class DrawingTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Rest();
    Scene.Renderer = &Render;
    SceneSlotsBind(&Scene);
    Scene.anim = &Anim;
    SendMessageHook = RecordSentMessage;
    messages.clear();
    sleeps = slept_ms = 0;
    kit::ClearLog();
    DuzodClearLog();
  }
  void TearDown() override {
    Rest();
    SendMessageHook = nullptr;
    EXPECT_EQ(DuzodValidationFailures(), 0) << DuzodValidationMessages();
  }


 public:
  // The scene emptied and the editor's modes, keys, view and requests at rest.
  static void Rest() {
    ANIM_Kill();
    Scene.FreeTetra();
    EmptyScene();
    Scene.CleanUpdates();
    Scene.SuperRendu = 0;
    Scene.Focus = Scene.FocusOld = -1;
    Scene.FacesMode = Scene.VertexTagsMode = Scene.FaceCreationMode = 0;
    Scene.GlowLevel = 0;
    Scene.DayLightSpot = 0;
    Scene.TreeSaveError = 0;
    for (int i = 0; i < BANK_SLOTS; ++i) {
      DeleteObject(Bank_Object[i]);
      Bank_Object[i] = nullptr;
    }
    ClearEditInput();
    ANIM = 0;
    // The animation panel's play switch follows, or its frame routine would start play again.
    if (WItem* play = GetPanelItem(GetPanelByName("Render Parameters / Animations"), 15)) play->value = 0;
    TAG_ANIM_EXECUTESCRIPT = 0;
    TOGGLE_ADDED = TOGGLE_SELECTION = TOGGLE_GREEN = TOGGLE_TREEEDIT = 0;
    TOGGLE_SELECTSHAPE = TOGGLE_SELECTPATHS = 0;
    SPRAY_MANIA = SCULPT_MANIA = BRUSH_MANIA = MAPPEREDIT_MANIA = UNDO_MANIA = 0;
    GEOMETRY_BLENDING = GEOMETRY_TAPING = 0;
    edscript = edshaders = 0;
    old_edscript = 0;
    TABCOMMAND = 0;
    ALPHACOMMAND = INCALPHACOMMAND = 0;
    SCENEMODULE = nullptr;
    load_another_qel = 0;
    load_position = 0;
    FLAG_NEWOBJECT = 0;
    MEGA_GLOW = -1;
    function_glow_draw = nullptr;
    RenderingClosed = 0;
    SAVE_ANIM_DIRECTX_RENDERING = 0;
    processing_world_illumination = 0;
    execute_module_tag = 0;
    toggle_list = 0;
    scroll_toggle_list = 0;
    toggle_bank_select = 0;
    VIEW_BANK_OBJECTS = VIEW_REPLICATE_ADDED = 0;
    FORCE_DRAW_RIGHT_WINDOW = PREV_FORCE_DRAW_RIGHT_WINDOW = 0;
    SIZE_RIGHT_WINDOW = saveSIZE_RIGHT_WINDOW = 240;
    TOGGLE_SHOWTEXTURES = 1;
    WX = 640;
    WY = 480;
    RENDERX = 400;
    RENDERY = 320;
    LEVELEDIT_TIME_DT = 1.0f;
    old_dt = 1.0f;
    TimeInit();
    MVIEW.Id();
    Camera = CVector{0, 0, -10};
    Target = CVector{0, 0, 0};
    if (WItem* ms = GetPanelItem(GetPanelByName("Options Viewer"), 18)) ms->value = 0;
    RendringInProgress = 0;
  }

  // One frame: the clock moves one step, then the frame draws.
  static void Frame() {
    Advance();
    Rendu();
  }

  // The latest kit log line of a kind without its kind, "" when none.
  static std::string Last(const char* kind) {
    const char* line = kit::LastLogLine(kind);
    if (!line) return "";
    const size_t n = strlen(kind) + 1;
    return strlen(line) >= n ? std::string(line + n) : std::string();
  }
};

}  // namespace drawing_test
