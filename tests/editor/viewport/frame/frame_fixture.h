// Shared set-up of the frame and camera tests: the view fixture with the frame's
// switches and the camera's modes put back to their start values around every
// test, and the frame begun on the recording device.
#pragma once

#include <string>
#include <vector>

#include "../view_fixture.h"
#include "editor/state/capture.h"
#include "editor/state/extra_drawing.h"
#include "editor/state/extra_input.h"
#include "editor/state/extra_tabs.h"
#include "editor/state/extra_vframe.h"
#include "editor/viewport/viewport.h"

class FrameTest : public ViewTest {
 protected:
  FramePassTrace trace;

  void SetUp() override {
    ViewTest::SetUp();
    ResetFrame();
    ASSERT_TRUE(Render.BEGIN());
  }
  void TearDown() override {
    PassTrace = nullptr;
    Render.END();
    ResetFrame();
    ViewTest::TearDown();
  }

  static void ResetFrame() {
    ANIM = 0;
    SKIP_RENDERSCENE = 0;
    Scene.SuperRendu = 0;
    FOG_set = 0;
    TAG_ANIM_DRAWENV = 0;
    INITCERCLE = 1;
    TOGGLE_INFOS_USER_FRIENDLY = 1;
    TOGGLE_GRID = 1;
    TAG_ANIM_OBJINFOS = 0;
    SELECTION_ALPHA_QUADSELECT = -1;
    TAG_DRAW_TOOLTIP = 0;
    SAVE_ANIM_DIRECTX_RENDERING = 0;
    MAPPEREDIT_MANIA = 0;
    count_tempwo = 0;
    TMPSELWO = -1;
    DONOTAFFECTTEMPNODE = 0;
    ScenexDep = SceneyDep = 0;
    Scene.CamXDep = Scene.CamYDep = 0;
    Scene.lodHighlight = -1;
    TAG_CAMERA = 0;
    TAG_ATTACH_CAMERA = TAG_ATTACH_TARGET = -1;
    ZOBIOS = 0;
    zobie = zobie2 = CVector{0, 0, 0};
    ROLL = 0;
    Scene.EyeMatrix.Id();
    Scene.Camera = Scene.Target = CVector{0, 0, 0};
    AnimationStepHook = nullptr;
    STEREO_VR_PROCESS_WINDOWING = EYE_TYPE_VR = 0;
    secondary_rendertarget = 13;
    ScenePlayMarker = 0;
  }

  // The frame drawn once with the pass list installed.
  void Frame(bool mainView = true) {
    trace.count = trace.dropped = 0;
    PassTrace = &trace;
    UpdateFrame(mainView);
    PassTrace = nullptr;
  }

  // The names of the lines that ran (ran) or were skipped (!ran), in order.
  std::vector<std::string> Lines(bool ran) const {
    std::vector<std::string> out;
    for (int i = 0; i < trace.count; ++i)
      if (trace.lines[i].ran == ran) out.push_back(trace.lines[i].name);
    return out;
  }
};
