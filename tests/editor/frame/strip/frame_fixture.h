// Shared set-up of the strip, tab and overlay tests: the editor's rendering
// interface over the recording device with an 800 x 600 window and a frame open,
// the editor's layout and input globals at rest, an empty scene, and the 2D
// quads the code draws, as the toolkit's quad observer sees them.
#pragma once

#include <gtest/gtest.h>
#include <string.h>

#include <vector>

#include "../../../render/interface_fixture.h"  // FreeBuiltins
#include "editor/state/interface.h"
#include "editor/state/messages.h"
#include "editor/state/modes.h"
#include "editor/text/editinput.h"
#include "editor/toolkit/fonte.h"
#include "foundation/globals.h"
#include "foundation/hostwindows.h"
#include "mesh/object/object3d.h"
#include "platform/duzod/input.h"
#include "platform/duzod/recording.h"
#include "platform/kit/log.h"
#include "render/api.h"
#include "render/texturestrip.h"
#include "scene/qel.h"
#include "scene/savestate.h"
#include "scene_tables.h"

namespace framefixture {
inline std::vector<EditQuad>& Seen() {
  static std::vector<EditQuad> quads;
  return quads;
}
inline void Watch(const EditQuad& q) { Seen().push_back(q); }
}  // namespace framefixture

class FrameTest : public ::testing::Test {
 protected:
  C3DAPI* previous = nullptr;
  std::vector<CObject3D*> owned;

  void SetUp() override {
    DuzodInstallRecording();
    ShaderInstallCompiler();
    FreeBuiltins();
    previous = TheClass3DAPI;
    TheClass3DAPI = nullptr;
    ASSERT_EQ(Render.InitVideoWindowed(800, 600, 0), 1);
    Render.SetViewport(0, 0, 800, 600);
    ASSERT_TRUE(Render.BEGIN());
    Render.displayScale = 1;
    FONT_SCALING_TEMP = 1;
    // The test's fonts draw nothing, even after the panels' start-up bound them.
    for (Fonte* f : {&font, &fontz, &fontzg, &Rfont, &Rfont2}) f->SetAPI(nullptr);
    // The mouse reaches the view, the strip and the panels: a 240-pixel column.
    RENDERX = 560, RENDERY = 600, H_SIZE_RRENDER_X = 560;
    TOGGLE_SHOWRIGHTWINDOW = 1, SIZE_RIGHT_WINDOW = 240;
    TOGGLE_SHOWTEXTURES = 0, SIZE_TRENDER_Y = 140, H_SIZE_TRENDER_Y = 460;
    SIZE_FILEBAR_H_TMP = 0;
    MAPPEREDIT_MANIA = SPRAY_MANIA = UNDO_MANIA = 0;
    params_icons_family = 0;
    xMouse = yMouse = 0;
    Bouton[0] = Bouton[1] = 0;
    mouseDown = mouseUp = 0;
    memset(TabKeys, 0, sizeof TabKeys);
    memset(MyUI.KeyState, 0, sizeof MyUI.KeyState);
    ANIM = 0;
    TOGGLE_ADDED = 0;
    Scene.nbWorld = Scene.nbAdded = 0;
    Scene.Focus = Scene.FocusOld = 0;
    Scene.CamZoom = 15;
    Target.Init(0, 0, 0);
    for (int s = 0; s < SCENE_SLOTS; ++s) Scene.Textures[s].Present = Scene.BumpMaps[s].Present = 0;
    kit::ClearLog();
    POK_INFO_Text[0] = 0;
    WAIT_TOOLTIP = 0;
    framefixture::Seen().clear();
    EditQuadObserver = framefixture::Watch;
    DuzodClearLog();
  }

  void TearDown() override {
    EditQuadObserver = nullptr;
    for (int i = 0; i < SCENE_OBJECTS && i < 64; ++i) Scene.World[i] = Scene.Added[i] = nullptr;
    Scene.nbWorld = Scene.nbAdded = 0;
    for (CObject3D* o : owned) DeleteObject(o);
    for (int s = 0; s < SCENE_SLOTS; ++s) Scene.Textures[s].Present = Scene.BumpMaps[s].Present = 0;
    memset(TabKeys, 0, sizeof TabKeys);
    memset(MyUI.KeyState, 0, sizeof MyUI.KeyState);
    Render.END();
    Render.FreeVideo();
    Render.videoReady = 0;  // so that the next test's set-up builds the batches again
    FreeBuiltins();
    EXPECT_EQ(DuzodValidationFailures(), 0) << DuzodValidationMessages();
    TheClass3DAPI = previous;
    ShaderInstall(nullptr);
    DuzodUninstallRecording();
  }

  // The quads drawn since the last call.
  std::vector<EditQuad> Quads() {
    std::vector<EditQuad> out;
    out.swap(framefixture::Seen());
    return out;
  }

  // A present texture record of w x h (no pixels: the strip reads only sizes).
  void Texture(int slot, int w, int h) {
    Scene.Textures[slot].Present = 1;
    Scene.Textures[slot].Width = w;
    Scene.Textures[slot].Height = h;
  }

  // A cube at p, every face on texture slot `texture` (environment slot -1).
  CObject3D* Cube(CVector p, int texture, float side = 1) {
    CObject3D* o = new CObject3D;
    o->Cube(side, side, side);
    for (int f = 0; f < o->nFaces; ++f) o->Faces[f].nT = (short)texture, o->Faces[f].nT2 = -1;
    o->Coo = p;
    owned.push_back(o);
    return o;
  }
  // The object is no longer the test's to delete (the code under test took it).
  void Release(CObject3D* o) {
    for (CObject3D*& k : owned)
      if (k == o) k = nullptr;
  }
};
