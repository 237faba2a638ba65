// One frame of the editor's 3D view in the editing style (UpdateFrame over 1,000
// world cubes, 10 of them in the multiple selection with the current one among
// them, one under the mouse) on the editor's Duzod renderer over the OpenGL device
// (Mesa's 3.3 core profile, surfaceless EGL), beside a plain GL replay of the same
// frame: its GL work recorded once from the device (buffers, linked programs,
// uniform block bytes, states and targets, the selection mask target included) and
// issued again as raw GL. Each side is timed to glFinish on the main thread; the two
// windows are compared before timing. The object drawing, hover pick and face
// overlays the frame calls draw their stand-ins until they land, so the figure is
// provisional.
#include <GL/gl.h>
#include <GL/glext.h>
#include <benchmark/benchmark.h>
#include <stdio.h>
#include <string.h>

#include <vector>

#include "editor/viewport/seleffects.h"
#include "editor/state/extra_drawing.h"
#include "editor/state/extra_vframe.h"
#include "editor/text/editinput.h"
#include "editor/viewport/viewport.h"
#include "foundation/globals.h"
#include "mesh/object/object3d.h"
#include "pairs.h"
#include "render/api.h"
#include "render/vertexbuffer.h"
#include "scene/qel.h"
#include "scene/savestate.h"
#include "scene/selection.h"
#include "scene_gl_pairs.h"

namespace {

const int kSide = 256;
const int kObjects = 1000, kSelected = 10;
const unsigned kEditorFormat = 144703623;  // the editor's object buffers: colours and mapping

SceneGLDevice Device;
GLFrameReplay Replay;
bool Ready = false;

// 1,000 unit cubes on a 40 x 25 grid ahead of the camera, every tenth of the first
// hundred in the multiple selection.
void MakeScene() {
  static char white[4 * 4 * 4];
  memset(white, 255, sizeof white);
  Render.CreateTexture(1, 4, 4, white, 4, 4, 0);
  Render.setupRenderTexture(7, kSide, kSide);  // SECONDARY8, the selection mask
  InitShadersSelection();
  for (int i = 0; i < kObjects; ++i) {
    CObject3D* o = new CObject3D;
    o->Cube(0.8f, 0.8f, 0.8f);
    for (int f = 0; f < o->nFaces; ++f) o->Faces[f].nT = 1;
    for (int v = 0; v < o->nVertices; ++v) o->Vertices[v].SetDiffuse(0.6f, 0.6f, 0.6f, 1);
    o->Coo = CVector{(float)(i % 40) - 19.5f, (float)(i / 40) - 12, 30.0f + (float)(i % 7)};
    o->Rot = CVector{0, (float)(i * 13 % 360), 0};
    o->Status = 1;
    o->Impostor = -1;
    o->Radius = o->RadiusCalc = o->CalculateRadius();
    snprintf(o->Name, sizeof o->Name, "cube %d", i);
    Scene.World[i] = o;
    Scene.WorldVB[i] = Render.CreateMultiGroupFrom(o, kEditorFormat);
    Scene.WorldVisible[i] = 1;
  }
  Scene.nbWorld = kObjects;
  Scene.nbAdded = 0;
  Scene.Renderer = &Render;
  Scene.SuperRendu = 0;
  FILTER_FULL = FILTER_VOID = 1;  // as the editor's start-up sets them
  TOGGLE_ADDED = 0;
  TOGGLE_SELECTION = 1;
  for (int k = 0; k < kSelected; ++k) WorldObjectSelected[k * 10] = 1;
  Scene.Focus = 0;
  Scene.FocusOld = 10;
  TMPSELWO = 55;
  RENDERX = RENDERY = kSide;
  Camera = CVector{0, 0, 0};
  Target = CVector{0, 0, 1};
  MVIEW.View(Camera, Target - Camera, 0);
}

void Frame() {
  Render.BEGIN();
  Render.SetParams(9, 13);
  Render.SetViewport(0, 0, kSide, kSide);
  Render.ClearVideoAndZBuffer(0, 0, 0, 1);
  Render.SetProjection();
  Render.LoadViewMatrix(MVIEW);
  UpdateFrame(true);
}

void Ours(benchmark::State& state) {
  OurRenderer scope(Device);
  for (auto _ : state) {
    Frame();
    Render.END();
    glFinish();
  }
}

void Peer(benchmark::State& state) {
  {
    SavedGLState saved;
    for (auto _ : state) {
      Replay.Replay();
      glFinish();
    }
  }
  Replay.Release();
}

bool Prepare() {
  if (!OpenSceneGLDevice(&Device, kSide, "editview_gl_bench", &Render)) return false;
  OurRenderer scope(Device);
  MakeScene();
  Frame();  // warm: programs linked, buffers uploaded
  Render.END();
  glFinish();
  std::vector<unsigned char> ours;
  Replay.Record(Device.renderer, [] { Frame(); });
  const GLuint window = Replay.FirstColour();
  if (window) ours = GLFrameReplay::Read(window);
  Render.END();
  glFinish();
  if (!window || ours.size() != (size_t)kSide * kSide * 4 || !Replay.Prepare()) {
    fprintf(stderr, "editview_gl_bench: the replay cannot be set up\n");
    return false;
  }
  Replay.Release();
  const std::vector<unsigned char> peer = Replay.ReplayedFrame(window);
  const FrameDifference d = CompareFrames(ours, peer, kSide, 4, 0, false);
  // The stand-in object drawing leaves the unlit cubes black: pixels drawn are
  // those no longer the clear's opaque black.
  long drawn = 0;
  for (size_t i = 0; i < ours.size(); i += 4) drawn += ours[i] || ours[i + 1] || ours[i + 2] || ours[i + 3] != 255;
  fprintf(stderr,
          "editview_gl_bench: frame of %d objects: %zu draws, %zu clears, %zu programs, %zu target sets; windows "
          "compared (RGBA): %ld pixels differ (worst %ld), %ld drawn of %d\n",
          kObjects, Replay.Draws(), Replay.Clears(), Replay.Programs(), Replay.Framebuffers(), d.inexact, d.worst,
          drawn, kSide * kSide);
  if (d.inexact || drawn < kSide * kSide / 8) {
    fprintf(stderr, "editview_gl_bench: the replayed frame differs from ours\n");
    return false;
  }
  return true;
}

void Setup() {
  Ready = Prepare();
  if (!Ready) return;
  benchmark::RegisterBenchmark("BM_EditViewFrame_Ours", Ours)->Unit(benchmark::kMillisecond);
  benchmark::RegisterBenchmark("BM_EditViewFrame_Peer", Peer)->Unit(benchmark::kMillisecond);
  AddPair("edit view frame, 1,000 objects, 10 selected, one hovered: UpdateFrame vs its GL work as plain GL",
          "BM_EditViewFrame_Ours", "BM_EditViewFrame_Peer", 2.0);
}

BenchSetup setup(Setup);

}  // namespace
