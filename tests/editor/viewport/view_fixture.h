// Shared set-up of the view tests: the editor's interface `Render` over the
// recording back end on a 1024 x 768 window, an identity view with the unit
// perspective (a point (x, y, z) lands at (512 + 512 x / z, 384 + 384 y / z)),
// the camera at the origin, and the editor scene emptied and its modes put
// back after every test.
#pragma once

#include <gtest/gtest.h>
#include <string.h>

#include <utility>
#include <vector>

#include "../../render/interface_fixture.h"  // FreeBuiltins
#include "../../support/temp_dir.h"
#include "../../scene/draw_fixture.h"        // StartRecordingDraws, SeenDraws, DrawMatrix
#include "editor/core/undo/undo.h"  // InstallUndoHooks
#include "editor/selection/mapperwindow.h"  // InstallMapperWindowHooks
#include "editor/selection/spray.h"  // SprayBeforeSave
#include "editor/state/extra_modes.h"  // FILTER_CULLING
#include "editor/state/extra_viewport.h"
#include "editor/state/hooks_viewport.h"
#include "editor/state/modes.h"
#include "editor/state/view.h"
#include "editor/text/editinput.h"
#include "foundation/globals.h"
#include "mesh/object/object3d.h"
#include "platform/duzod/recording.h"  // DuzodLogAt
#include "render/api.h"
#include "scene/anim.h"
#include "scene/editorhooks.h"
#include "scene/qel.h"
#include "scene/savefront.h"  // BeforeSaveHook
#include "scene/savestate.h"
#include "scene/selection.h"
#include "scene_tables.h"

enum { VIEW_W = 1024, VIEW_H = 768 };

// A point at depth 3 that the unit perspective puts on the pixel (sx, sy).
inline CVector AtPixel(float sx, float sy) {
  const float depth = 3;
  return CVector{(sx - VIEW_W / 2) * depth / (VIEW_W / 2), (sy - VIEW_H / 2) * depth / (VIEW_H / 2), depth};
}

// An object of loose vertices at the given pixels and optional triangles
// facing the camera, with their neighbours, at the origin.
inline CObject3D* PixelMesh(const std::vector<std::pair<float, float>>& pixels,
                            const std::vector<std::vector<int>>& faces = {}) {
  CObject3D* o = new CObject3D;
  o->Init((int)pixels.size(), (int)faces.size());
  for (size_t i = 0; i < pixels.size(); ++i) o->Vertices[i].Stok = AtPixel(pixels[i].first, pixels[i].second);
  for (size_t f = 0; f < faces.size(); ++f) {
    o->Faces[f].Init(faces[f][0], faces[f][1], faces[f][2]);
    o->Faces[f].Norm = CVector{0, 0, -1};
  }
  o->SetFaces();
  o->SetF012();
  o->Coo = CVector{0, 0, 0};
  o->Rot = CVector{0, 0, 0};
  o->Impostor = -1;
  return o;
}

// Left-handed perspective with x' = x / z and y' = y / z (near 0.1, far 3000).
inline CMatrix ViewPerspective() {
  CMatrix m;
  memset(m.m, 0, sizeof m.m);
  const float zn = 0.1f, zf = 3000.0f;
  m.m[0] = 1;
  m.m[5] = 1;
  m.m[10] = zf / (zf - zn);
  m.m[11] = 1;
  m.m[14] = -zn * zf / (zf - zn);
  return m;
}

// A cube of side s at p, its radius computed and copied for the picks.
inline CObject3D* PlacedBox(CVector p, float s, int layer = 0) {
  CObject3D* o = new CObject3D;
  o->Cube(s, s, s);
  o->Coo = p;
  o->Rot = CVector{0, 0, 0};
  o->Layer = layer;
  o->Impostor = -1;
  o->Radius = o->CalculateRadius();
  o->RadiusCalc = o->Radius;
  return o;
}

// Where the unit perspective puts a point of view space (x, y, z), z > 0.
inline void Expected(float x, float y, float z, float* sx, float* sy) {
  *sx = 512.0f + 512.0f * x / z;
  *sy = 384.0f + 384.0f * y / z;
}

// The scene saved into dir as name (no thumbnail), as the file's bytes.
inline std::vector<unsigned char> SavedScene(const TempDir& dir, const char* name) {
  thumbnailoption = 0;
  EXPECT_TRUE(Scene.Save(dir.File(name).c_str(), false, 0, false, 0)) << Scene.SaveErrorText;
  return ReadBytes(dir.File(name));
}

class ViewTest : public ::testing::Test {
 protected:
  C3DAPI* previous = nullptr;

  // The 2D quads and lines one call draws, read from the device's draws.
  template <typename F>
  static std::pair<int, int> Queued(F call) {
    Render.Flush();
    DuzodClearLog();
    call();
    Render.Flush();
    int quads = 0, lines = 0;
    for (int i = 0; i < DuzodLogCount(); ++i) {
      const DuzodCall* c = DuzodLogAt(i);
      if (strncmp(c->name, "MTLDraw", 7) != 0 || c->int_count < 1 || c->pointer_count < 1) continue;
      if (c->pointers[0] == &Render.quads) quads += c->ints[0] / 6;
      if (c->pointers[0] == &Render.lines2D) lines += c->ints[0] / 2;
    }
    return {quads, lines};
  }

  void SetUp() override {
    InstallUndoHooks();
    InstallMapperWindowHooks();
    BeforeSaveHook = SprayBeforeSave;
    DuzodInstallRecording();
    ShaderInstallCompiler();
    FreeBuiltins();
    previous = TheClass3DAPI;
    TheClass3DAPI = nullptr;
    ASSERT_EQ(Render.InitVideoWindowed(VIEW_W, VIEW_H, 0), 1);
    Render.SetViewport(0, 0, VIEW_W, VIEW_H);
    CMatrix id;
    id.Id();
    Render.LoadViewMatrix(id);
    MVIEW = id;  // the view the frame loads
    Render.LoadProjMatrix(ViewPerspective());
    Render.LoadWorldMatrixId();
    Render.lightCount = 0;
    Scene.Renderer = &Render;
    Camera = CVector{0, 0, 0};
    Target = CVector{0, 0, 1};
    RENDERX = VIEW_W;
    RENDERY = VIEW_H;
    ResetModes();
    DuzodClearLog();
  }

  void TearDown() override {
    EmptyEditorScene();
    ResetModes();
    // The global interface outlives the test: its next set-up must build the batches again.
    if (Render.videoReady) Render.FreeVideo();
    Render.videoReady = 0;
    FreeBuiltins();
    EXPECT_EQ(DuzodValidationFailures(), 0) << DuzodValidationMessages();
    TheClass3DAPI = previous;
    ShaderInstall(nullptr);
    DuzodUninstallRecording();
  }

  static void ResetModes() {
    TOGGLE_ADDED = TOGGLE_SELECTION = 0;
    memset(WorldObjectSelected, 0, sizeof WorldObjectSelected);
    memset(TabKeys, 0, sizeof TabKeys);
    Bouton[0] = Bouton[1] = 0;
    xMouse = VIEW_W / 2;
    yMouse = VIEW_H / 2;
    FILTER_VOID = FILTER_FULL = 1;
    FILTER_CULLING = 0;
    TOGGLE_GREEN = TOGGLE_AMPOULES = TOGGLE_TREEEDIT = TOGGLE_POZADDED = TOGGLE_POZGREEN = 0;
    TOGGLE_TEMPNOADDED = 0;
    ADD_PET_ON_FACE = ADD_REP_SEGMENT = TAG_DONTDRAWIMP = TAG_BUMP_TEXTURE = 0;
    SelectedLight = -1;
    SELECTION = ENTERMOVING = SELECTVERTEX = MOVING_SUBWINDOWS = ACTIVATE_TRANSFORM = 0;
    PREVIOUS_CLICK = POS_XDEPYDEP = MegaBoutonGaucheReleased = 0;
    DROP_TEXTURE = 0;
    FACE = -1;
    CircleOrientation = -1;
    CircleOrientationSign = 1;
    for (int& w : Window_tag) w = -1;
    TAG_FRONT_WINDOW = -1;
    DrawGridHook = nullptr;
    AltDOFrameHook = nullptr;
    SendMessageHook = nullptr;
    Scene.Focus = Scene.FocusOld = 0;
    Scene.CurrentGroup = 0;
    for (int& m : Scene.GroupMasks) m = 15;
    Scene.VertexTagsMode = Scene.FacesMode = 0;
    Scene.CamZoom = 16;
  }

  static void EmptyEditorScene() {
    Scene.FreeTetra();
    EmptyScene();
    Scene.nbWorld = Scene.nbAdded = Scene.nbVegetals = Scene.nbLinks = 0;
    Scene.Renderer = nullptr;
  }
};
