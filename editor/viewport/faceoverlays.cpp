// Translucent copies of chosen faces laid over their object: the selected
// faces, the faces bound to the selected bone node and the faces the mapping
// editor works on. Each call builds a buffer of its own, draws it and frees it.
#include "editor/viewport/faceoverlays.h"

#include <limits.h>  // Required for: INT_MAX

#include "editor/state/extra_vprims.h"  // Required for: SELECTED_TEMP_NODE
#include "foundation/matrix.h"
#include "mesh/object/object3d.h"
#include "render/api.h"
#include "render/vertexbuffer.h"
#include "scene/bonetools.h"  // Required for: GetBoneIndices()

namespace {

const int kOverlayFormat = VB_BUFFER_OBJECTS | VB_COLOURS | VB_POSITIONS;
const int kWhite = 1023;
// Three vertices a face, four floats a vertex at most: more faces than this
// could not be counted in the buffer's int sizes.
const long long kMostFaces = (INT_MAX / 4) / 3;

struct Colour {
  float r, g, b, a;
};

bool Corners(const CFace& f) { return f.v[0] && f.v[1] && f.v[2]; }

bool Selected(const CFace& f) { return Corners(f) && f.tag2 != 0; }
bool Mapped(const CFace& f) { return Corners(f) && f.flags != 0; }

// The first of a vertex's bone words: the node it is bound to.
int BoneOf(const CVertex& v) {
  unsigned short words[4];
  GetBoneIndices(v, words);
  return (unsigned short)words[0];
}

// Bone numbers are unsigned, so no face is on node -1.
bool OnSelectedNode(const CFace& f) {
  if (!Corners(f)) return false;
  for (const CVertex* v : f.v)
    if (BoneOf(*v) == SELECTED_TEMP_NODE) return true;
  return false;
}

// The overlay of o's faces that pass the test, each with three vertices of its
// own; null when no face passes.
template <typename Test>
CVertexBuffer* OverlayBuffer(const CObject3D* o, Test passes, bool calculated, bool reversed, Colour c) {
  if (!o || !o->Faces || o->nFaces <= 0) return nullptr;
  long long k = 0;
  for (int i = 0; i < o->nFaces; ++i)
    if (passes(o->Faces[i])) ++k;
  if (k == 0 || k > kMostFaces) return nullptr;

  CVertexBuffer* vb = new CVertexBuffer;
  vb->format = kOverlayFormat;
  vb->SetAPI(&Render);
  vb->Init((int)(3 * k), (int)(3 * k));
  vb->LockVertices();
  vb->LockIndices();
  const int order[2][3] = {{0, 1, 2}, {0, 2, 1}};
  const int* corner = order[reversed ? 1 : 0];
  int t = 0;
  for (int i = 0; i < o->nFaces; ++i) {
    const CFace& f = o->Faces[i];
    if (!passes(f)) continue;
    const int first = 3 * t;
    for (int j = 0; j < 3; ++j) {
      const CVertex* v = f.v[corner[j]];
      vb->SetVertex(first + j, calculated ? v->Calc : v->Stok);
      vb->SetColor(first + j, c.r, c.g, c.b, c.a);
    }
    vb->SetIndices(t, first, first + 1, first + 2);
    ++t;
  }
  vb->UnlockVertices();
  vb->UnlockIndices();
  return vb;
}

enum Setting { KEEP_STATES, DEPTH_ON, POSED, POSED_DEPTH_ON };

// Draws and frees the overlay. Posed overlays are in world space under the
// inverted facing; the others keep the caller's world matrix and facing.
void DrawOverlay(CVertexBuffer* vb, Setting s) {
  if (!vb) return;
  const bool posed = s == POSED || s == POSED_DEPTH_ON;
  if (posed) Render.LoadWorldMatrixId();
  if (s == DEPTH_ON || s == POSED_DEPTH_ON) Render.SetParams(1, 1);
  Render.SetParams(6, 1);
  if (posed) Render.SetParams(4, 4);
  Render.SetTexture(kWhite);
  // In front of the object's own surface.
  Render.SetParams(11, 8);
  Render.SetVertexBuffer(vb);
  Render.DrawVertexBuffer();
  Render.SetParams(11, 0);
  Render.SetParams(6, 0);
  if (posed) Render.SetParams(4, 5);
  vb->Release();
  delete vb;
}

const Colour kSelectedColour = {1, 1, 0, 0.6f};
const Colour kNodeColour = {0, 0.4f, 1, 0.3f};
const Colour kMappedColour = {1, 1, 0, 0.3f};

}  // namespace

void drawSelectedFaces(CObject3D* obj) {
  DrawOverlay(OverlayBuffer(obj, Selected, false, false, kSelectedColour), KEEP_STATES);
}

void drawSelectedFacesTree(CObject3D* obj) {
  DrawOverlay(OverlayBuffer(obj, Selected, true, false, kSelectedColour), POSED);
}

void drawSelectedFacesSelectedNode(CObject3D* obj) {
  if (!obj) return;
  CMatrix m;
  m.Id();
  m.RotationDegre(obj->Rot);
  m.Translation(obj->Coo);
  Render.LoadWorldMatrix(m);
  DrawOverlay(OverlayBuffer(obj, OnSelectedNode, false, false, kNodeColour), KEEP_STATES);
}

void drawSelectedFaces4(CObject3D* obj, float sign) {
  DrawOverlay(OverlayBuffer(obj, Mapped, false, !(sign > 0), kMappedColour), DEPTH_ON);
}

// Always wound the other way: seen from the side the selection overlay hides.
void drawSelectedFacesTree4(CObject3D* obj, float) {
  DrawOverlay(OverlayBuffer(obj, Mapped, true, true, kMappedColour), POSED_DEPTH_ON);
}
