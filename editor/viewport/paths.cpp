// Animation paths and the lit path arrows. The key tags are read only up to
// their own size: later keys count as untagged.
#include "editor/viewport/paths.h"

#include <math.h>  // Required for: sinf()

#include "editor/state/extra_shots.h"    // Required for: TriFlatBatchHook
#include "editor/state/extra_startup.h"  // Required for: vbArrow
#include "editor/state/extra_tabs.h"     // Required for: TOGGLE_GRID
#include "editor/state/extra_vlinks.h"   // Required for: tag_anim_*, DrawEdgesColourHook
#include "editor/state/modes.h"          // Required for: TOGGLE_SELECTPATHS
#include "scene/savestate.h"             // Required for: TOGGLE_ADDED
#include "editor/text/editinput.h"       // Required for: LEVELEDIT_TIME_DT
#include "editor/viewport/arrows.h"      // Required for: DrawArrow()
#include "foundation/matrix.h"
#include "mesh/object/object3d.h"
#include "render/api.h"
#include "render/vertexbuffer.h"
#include "scene/anim.h"
#include "scene/qel.h"

float PATH_TIME_DT = 0.0f;

namespace {

const CVector kPathColour = {0.8f, 0.8f, 0.4f};

void Cross(const CVector& p, float h, float r, float g, float b) {
  const CVector axes[3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
  for (const CVector& e : axes) Render.Line(p - e * h, p + e * h, r, g, b);
}

void PathLine(const CVector& a, const CVector& b) { Render.Line(a, b, kPathColour.x, kPathColour.y, kPathColour.z); }

int Tagged(const int* tags, int key) { return key >= 0 && key < ANIM_TAG_KEYS ? tags[key] : 0; }

int CameraTexture(int key) {
  if (!TOGGLE_SELECTPATHS) return 1091;
  const bool camera = Tagged(tag_anim_camera, key), target = Tagged(tag_anim_target, key);
  return camera && target ? 1095 : camera ? 1094 : target ? 1093 : 1091;
}

// One object's arrow, joining line and, on a tagged key, its pulsing edges.
// `turn`: the key's quaternion of an added object, else null.
void ObjectKey(CObject3D* obj, int j, int key, const CVector* positions, const CVector* rotations,
               const CQuaternion* turn, const int* tags) {
  CMatrix R;
  R.Id();
  R.RotationDegre(rotations[key]);
  const CVector p = positions[key];
  const CVector v = CVector{0, -0.25f, 0} * R;
  const bool tagged = TOGGLE_SELECTPATHS && Tagged(tags, key);
  if (tagged)
    DrawArrow(p, p + v, 1.5f, 1095);
  else
    DrawArrow(p, p + v, 0.5f, 1092);
  if (key > 0) PathLine(p, positions[key - 1]);
  if (!tagged || !obj) return;
  const float g = 0.3f + 0.05f * sinf((float)(j + key) + PATH_TIME_DT);
  CMatrix M = R;
  if (turn) M.Mq(*turn);
  M.Translation(p);
  Render.LoadWorldMatrix(M);
  if (DrawEdgesColourHook) DrawEdgesColourHook(obj, g, g, g);
  // The joining lines of the next keys are batched under the identity.
  Render.LoadWorldMatrixId();
}

// The selected and the second selected object of a table, each once, in order.
int Chosen(int count, int chosen[2]) {
  if (count > ANIM_SLOTS) count = ANIM_SLOTS;
  const int a = Scene.Focus, b = Scene.FocusOld;
  int n = 0;
  const int first = a < b ? a : b, second = a < b ? b : a;
  if (first >= 0 && first < count) chosen[n++] = first;
  if (second != first && second >= 0 && second < count) chosen[n++] = second;
  return n;
}

}  // namespace

void DrawArrow(CVector from, CVector to, float length, int texture) {
  DrawArrow(from, to, 0.5f, 0.5f * length, texture);
}

void DrawPoint(CVector p, float r, float g, float b) { Cross(p, 0.02f, r, g, b); }

void DrawEdgesObj(CObject3D* obj, float) {
  if (DrawEdgesColourHook && obj) DrawEdgesColourHook(obj, 0, 0, 0);
}

void Tri_Flat(CVector a, CVector b, CVector c, float r, float g, float blue) {
  CVertexBuffer* vb = TriFlatBatchHook ? TriFlatBatchHook() : nullptr;
  if (!vb) return;
  const int n = vb->vertex_count;
  // A full batch (or counts a caller left out of range) takes no more: the
  // counts never pass the arrays.
  if (n < 0 || n > vb->vertex_capacity - 3 || vb->index_count < 0 || vb->index_count > vb->index_capacity - 3) return;
  const CVector corners[3] = {a, b, c};
  for (int k = 0; k < 3; ++k) {
    vb->SetVertex(n + k, corners[k]);
    vb->SetColor(n + k, r, g, blue, 1.0f);
  }
  vb->vertex_count += 3;
  vb->index_count += 3;
}

void DrawBlank(CObject3D* o) {
  if (!o) return;
  // An object that lost its vertex array keeps its count: nothing to place.
  if (o->Vertices || o->nVertices <= 0) o->Calculate();
  const CMatrix M = Render.view * Render.proj * Render.screen;
  Render.SetParams(4, 4);
  if (!o->Faces || !o->Vertices) return;
  auto screen = [&](int v, float* x, float* y) {
    CVector4 p;
    p.Init(o->Vertices[v].Calc);
    p = p * M;
    *x = p.x;
    *y = p.y;
  };
  for (int f = 0; f < o->nFaces; ++f) {
    const CFace& face = o->Faces[f];
    if (!face.tag2) continue;
    const int v[3] = {face.v0, face.v1, face.v2};
    if ((unsigned)v[0] >= (unsigned)o->nVertices || (unsigned)v[1] >= (unsigned)o->nVertices ||
        (unsigned)v[2] >= (unsigned)o->nVertices)
      continue;
    float x[3], y[3];
    for (int k = 0; k < 3; ++k) screen(v[k], &x[k], &y[k]);
    Render.Tri_Flat0(x[0], y[0], x[1], y[1], x[2], y[2]);
  }
}

void DrawPaths() {
  PATH_TIME_DT += 0.07f * LEVELEDIT_TIME_DT;
  if (!TOGGLE_GRID || !Anim.allocated) return;
  Render.LoadWorldMatrixId();
  // Keys 0 to K: every key array holds nbFrames + 1 entries.
  const int K = Anim.nbFrames;
  if (K < 0 || !Anim.cameraKeys || !Anim.targetKeys || !Anim.decalKeys) return;
  int world[2], added[2];
  const int nWorld = TOGGLE_ADDED ? 0 : Chosen(Scene.nbWorld, world);
  const int nAdded = TOGGLE_ADDED == 1 ? Chosen(Scene.nbAdded, added) : 0;
  for (int i = 0; i <= K; ++i) {
    const CVector C = Anim.cameraKeys[i] + Anim.decalKeys[i], T = Anim.targetKeys[i];
    DrawArrow(C, T, 1, CameraTexture(i));
    if (TOGGLE_SELECTPATHS) {
      Render.SetTexture(1023);
      Cross(C, 0.02f, 1, 1, 1);
      Cross(T, 0.02f, 1, 1, 1);
    }
    if (i > 0) {
      PathLine(C, Anim.cameraKeys[i - 1] + Anim.decalKeys[i - 1]);
      PathLine(T, Anim.targetKeys[i - 1]);
    }
    for (int n = 0; n < nWorld; ++n) {
      const int j = world[n];
      if (Anim.positionKeys[j] && Anim.rotationKeys[j])
        ObjectKey(Scene.World[j], j, i, Anim.positionKeys[j], Anim.rotationKeys[j], nullptr, tag_anim_world);
    }
    for (int n = 0; n < nAdded; ++n) {
      const int j = added[n];
      if (Anim.positionAddedKeys[j] && Anim.rotationAddedKeys[j])
        ObjectKey(Scene.Added[j], j, i, Anim.positionAddedKeys[j], Anim.rotationAddedKeys[j],
                  Anim.quaternionKeys[j] ? &Anim.quaternionKeys[j][i] : nullptr, tag_anim_added);
    }
  }
}
