// The tessellating brush: one stroke frame on a 1,000,000-face sphere with a
// brush of 0.05 of its radius and no new faces, beside a plain reference (a
// Moller-Trumbore pick over all faces, the vertices within the radius moved
// along their normals by the sampled image weight, and the normals again);
// and, printed beside them, one frame that splits the stretched faces.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "editor/state/extra_drawing.h"
#include "editor/state/extra_mapper.h"
#include "editor/state/extra_modes.h"
#include "editor/state/extra_viewport.h"
#include "editor/state/modes.h"
#include "editor/state/view.h"
#include "editor/text/editinput.h"
#include "editor/tools/brushimages.h"
#include "editor/tools/tools.h"
#include "foundation/globals.h"
#include "mesh/object/object3d.h"
#include "pairs.h"
#include "segment_triangle.h"
#include "render/api.h"
#include "scene/qel.h"
#include "scene/savestate.h"

namespace {

enum { SEGMENTS = 708 };  // 2 x 708 x 707 = 1,001,112 faces

void Check(bool ok, const char* what) {
  if (ok) return;
  fprintf(stderr, "brush benchmark: %s\n", what);
  abort();
}

// The sphere of radius 1 at depth 3 in front of the camera, normals computed.
CObject3D* Source() {
  static CObject3D* s = nullptr;
  if (s) return s;
  s = new CObject3D;
  s->Sphere(1, SEGMENTS);
  s->Coo = CVector{0.01f, 0.02f, 3};
  s->Rot = CVector{0, 0, 0};
  s->Impostor = -1;
  s->Status = 0;
  s->CalculateNormals(-1);
  s->Calculate();
  return s;
}

struct Borrowed {
  CObject3D* object;
  int count, focus;
};
Borrowed borrowed;

// The editor state of a stroke frame: the object current, the camera at the
// origin, the left button held at the view's centre, a stroke under way.
void Enter(CObject3D* o, int split) {
  StartEditorSceneOnce();
  borrowed = Borrowed{Scene.World[0], Scene.nbWorld, Scene.Focus};
  Scene.World[0] = o;
  if (Scene.nbWorld < 1) Scene.nbWorld = 1;
  Scene.Focus = 0;
  TOGGLE_ADDED = 0;
  RENDERX = 640;
  RENDERY = 480;
  MVIEW.Id();
  Camera = CVector{0, 0, 0};
  memset(TabKeys, 0, sizeof TabKeys);
  LastKeyDown = 0;
  KeyDown = 0;
  Bouton[0] = aBouton[0] = 1;
  Bouton[1] = 0;
  xMouse = 320;
  yMouse = 240;
  BRUSH_MANIA = 1;
  SCALE_BRUSH = 0.05f;
  FORCE_BRUSH = 0.02f;
  BRUSH_DONT_CREATE_MORE_FACES = split ? 0 : 1;
  BRUSH_UPDATE_OBJ = 0;
  count_undo_brushmania = 0;
  Render.SetProjection(RENDERX, RENDERY);
  Render.LoadViewMatrix(MVIEW);
  Render.LoadWorldMatrixId();
}

void Leave() {
  Scene.World[0] = borrowed.object;
  Scene.nbWorld = borrowed.count;
  Scene.Focus = borrowed.focus;
  Bouton[0] = aBouton[0] = 0;
  BRUSH_MANIA = 0;
  free(LengthBrushMania);
  LengthBrushMania = nullptr;
}

int OurFrame() {
  Bouton[0] = 1;
  SCALE_BRUSH = 0.05f;  // the frame keeps the brush's size on screen: the same size every time
  Brushmania();
  return FACE;
}

// The plain stroke: pick, push within the radius by the image weight, normals.
int RefFrame(CObject3D* o) {
  o->Calculate();
  const float radius = o->CalculateRadius();
  const CVector d = Render.PickVecteur(320, 240, RENDERX, RENDERY) - Camera;
  const CVector seg = d * 1000.0f;
  float best = 2.0f;
  int hit = -1;
  for (int f = 0; f < o->nFaces; ++f) {
    const CFace& c = o->Faces[f];
    if (!(c.NormCalc.dot(d) < 0)) continue;
    float t;
    if (!MollerTrumbore(Camera, seg, c.v[0]->Calc, c.v[1]->Calc, c.v[2]->Calc, &t)) continue;
    if (t < best) best = t, hit = f;
  }
  if (hit < 0) return -1;
  const CVector at = Camera + seg * best;
  CVector N = o->Faces[hit].Norm, U, V;
  N.Normalise();
  U.Base(N, 0);
  V.Base(N, 1);
  U.Normalise();
  V.Normalise();
  const float R = 0.05f * radius;
  for (int i = 0; i < o->nVertices; ++i) {
    CVertex& v = o->Vertices[i];
    const CVector D = at - v.Calc;
    if (D.Norme() > R) continue;
    const float w = BrushWeight(D.dot(U) / R, D.dot(V) / R);
    CVector E = v.Norm;
    E.Normalise();
    v.Stok += E * (w * FORCE_BRUSH);
  }
  o->CalculateNormals(-1);
  return hit;
}

// Same positions, the same inside vertices moved (the two picks meet the
// surface within rounding).
void Compare(const CObject3D* a, const CObject3D* b, const CObject3D* start) {
  Check(a->nVertices == b->nVertices && a->nFaces == b->nFaces, "the two meshes differ in size");
  int moved = 0;
  for (int i = 0; i < a->nVertices; ++i) {
    const CVector d = a->Vertices[i].Stok - b->Vertices[i].Stok;
    Check(d.Norme() < 1e-6f, "the two strokes differ");
    moved += (a->Vertices[i].Stok - start->Vertices[i].Stok).Norme() > 0;
  }
  Check(moved > 10, "the stroke moved nothing");
}

void Register() {
  benchmark::RegisterBenchmark("brush_frame/1M_faces", [](benchmark::State& st) {
    CObject3D* o = Source()->Duplicate2();
    CObject3D* r = Source()->Duplicate2();
    o->Calculate();
    Enter(o, 0);
    const int ours = OurFrame();
    const int theirs = RefFrame(r);
    Check(ours >= 0 && ours == theirs, "the two picks differ");
    Compare(Scene.World[0], r, Source());
    DeleteObject(r);
    for (auto _ : st) benchmark::DoNotOptimize(OurFrame());
    DeleteObject(Scene.World[0]);
    Leave();
  });
  benchmark::RegisterBenchmark("reference_brush_frame/1M_faces", [](benchmark::State& st) {
    CObject3D* r = Source()->Duplicate2();
    Enter(r, 0);
    for (auto _ : st) benchmark::DoNotOptimize(RefFrame(r));
    DeleteObject(r);
    Leave();
  });
  AddPair("One brush frame on 1,000,000 faces vs a plain pick, push and normals", "brush_frame/1M_faces",
          "reference_brush_frame/1M_faces", 1.5);
  // Shown beside the pair: the frame that splits, each time on a fresh sphere.
  benchmark::RegisterBenchmark("brush_frame_splitting/1M_faces", [](benchmark::State& st) {
    Enter(nullptr, 1);
    long long faces = 0;
    for (auto _ : st) {
      st.PauseTiming();
      DeleteObject(Scene.World[0]);
      Scene.World[0] = Source()->Duplicate2();
      free(LengthBrushMania);
      LengthBrushMania = nullptr;
      st.ResumeTiming();
      OurFrame();
      faces = Scene.World[0]->nFaces;
    }
    Check(faces > Source()->nFaces, "the frame split nothing");
    st.counters["faces"] = (double)faces;
    DeleteObject(Scene.World[0]);
    Leave();
  })->Iterations(3);
}

BenchSetup setup(Register);

}  // namespace
