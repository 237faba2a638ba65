// The decal tools: the patch copies the current object's faces near the mouse
// as a fading spot of the strip's texture, the quad lays a square on the face
// under the mouse, clipped and wrapped onto its neighbours; both add their
// layer a hundredth above the surface.
#include <math.h>  // Required for: cosf(), sinf()

#include <utility>
#include <vector>

#include "editor/selection/mapperedit.h"  // Required for: TAGCLOSE()
#include "editor/selection/picking.h"     // Required for: GetFaceObjectMouse()
#include "editor/state/extra_create.h"    // Required for: POZADDED_SINGLE
#include "editor/state/extra_modes.h"     // Required for: RADIUS_IMPOSTORS_PATCH, ANGLE_IMPOSTORS_PATCH
#include "editor/state/extra_viewport.h"  // Required for: Pointer, FACE
#include "editor/state/hooks_undo.h"      // Required for: BackupUndoThroughHook()
#include "editor/state/interface.h"       // Required for: SELECTED_TEXTURE, CORRESPONDACE_TEXTURE
#include "editor/state/messages.h"        // Required for: POK_CANNOT()
#include "editor/state/view.h"            // Required for: POS_XDEPYDEP
#include "editor/text/editinput.h"        // Required for: TabKeys, Bouton
#include "editor/tools/cut.h"             // Required for: CutByObjSelectedFacesQuad()
#include "editor/tools/decaltools.h"
#include "editor/tools/placingtools.h"
#include "editor/viewport/project.h"  // Required for: ProjectView()
#include "foundation/globals.h"       // Required for: Camera
#include "mesh/object/object3d.h"
#include "render/api.h"
#include "render/texturestrip.h"  // Required for: NBRE_TEXTURES_TRENDER
#include "render/vertexbuffer.h"
#include "scene/qel.h"
#include "scene/savestate.h"  // Required for: TOGGLE_ADDED

namespace {

const int kUndoEdit = 40222, kUndoGather = -666666, kUndoAppend = -555;
const int kKeyPageUp = 300, kKeyPageDown = 301, kKeyLeft = 258, kKeyRight = 259;
const int kKeyShift = 329, kKeyControl = 332;
const float kRadiusStep = 0.01f, kRadiusMin = 0.2f, kRadiusMax = 32.0f;
const int kSpotSlot = 1022, kDiscSlot = 1026;
const int kDecalFormat = 0x187;
const float kLift = 0.01f;
const float kHalfDegree = 0.00872664712f;  // radians in half a degree

bool noticeShown = false;

int Count(int n) { return n < 0 ? 0 : n > SCENE_OBJECTS ? SCENE_OBJECTS : n; }

CObject3D* Current() {
  CObject3D** table = TOGGLE_ADDED ? Scene.Added : Scene.World;
  const int n = Count(TOGGLE_ADDED ? Scene.nbAdded : Scene.nbWorld);
  return Scene.Focus >= 0 && Scene.Focus < n ? table[Scene.Focus] : nullptr;
}

// -1 for a turned world object, else 1.
float Sign(const CObject3D* o) { return !TOGGLE_ADDED && o->Status != 0 ? -1.0f : 1.0f; }

bool Finite(float x) { return x - x == 0.0f; }

bool HasFace(const CObject3D* o, int face) {
  return o && face >= 0 && face < o->nFaces && o->Faces && FaceCornersValid(*o, o->Faces[face]);
}

void Lift(CObject3D* o, float by) {
  for (int i = 0; i < o->nVertices; ++i) o->Vertices[i].Stok += o->Vertices[i].Norm * by;
}

void ClearTags(CObject3D* o) {
  for (int f = 0; f < o->nFaces; ++f) o->Faces[f].tag = 0;
}

// The decal's preview with identity placement and the half-lit cursor over it.
void DrawDecal(CObject3D* d, int cull, int texture) {
  CVertexBuffer* vb = new CVertexBuffer;
  vb->SetAPI(&Render);
  vb->CreateFrom(d, 0, kDecalFormat);
  Render.SetParams(4, 1);
  Render.SetParams(4, cull);
  Render.SetParams(1, 1);
  Render.SetParams(1, 17);
  Render.SetParams(11, 8);
  Render.SetParams(6, 1);
  Render.SetParams(21, 264);
  Render.SetParams(21, 257);
  Render.SetParams(21, 128);
  Render.SetTexture(texture);
  Render.LoadWorldMatrixId();
  Render.SetVertexBuffer(vb);
  Render.DrawVertexBuffer();
  Render.SetParams(21, 265);
  Render.SetParams(1, 0);
  Render.SetParams(4, 5);
  Render.SetTexture(kDiscSlot);
  Render.SetParams(6, 1);
  const ScreenPoint s = ProjectView(Pointer);
  if (Finite(s.x) && Finite(s.y)) Render.Quad(s.x - 64, s.y - 64, 128, 128, 0, 0, 1, 1, 1, 1, 0, 0.5f);
  Render.SetParams(6, 0);
  Render.SetParams(1, 1);
  vb->Release();
  delete vb;
}

// Local positions from the world positions, in the frame of o.
void IntoFrameOf(CObject3D* d, const CObject3D* o) {
  const CMatrix inverse = ObjectPlacement(o).Inverse4x4();
  for (int i = 0; i < d->nVertices; ++i) d->Vertices[i].Stok = d->Vertices[i].Calc * inverse;
}

void Texture(CObject3D* d, int texture) {
  for (int f = 0; f < d->nFaces; ++f) {
    d->Faces[f].nT = (short)texture;
    d->Faces[f].ref = 0;
  }
}

void Unselect(CObject3D* o) {
  for (int f = 0; f < o->nFaces; ++f) o->Faces[f].tag2 = 0;
  o->Modified = 1;
}

// The point where the line through c along w meets the plane of face f.
bool OntoPlane(const CFace& f, const CVector& c, const CVector& w, CVector* out) {
  const CVector& N = f.NormCalc;
  const float k = N.dot(f.v[0]->Calc);
  const CVector A = c - w * 100.0f, B = c + w * 100.0f;
  const float den = N.dot(B) - N.dot(A);
  const float t = (k - N.dot(A)) / den;
  if (!Finite(t)) return false;  // w along the plane: no crossing
  *out = A + (B - A) * t;
  return true;
}

// The marks the pick work writes on the object (face tags and group marks,
// vertex tags), put back as they were when it ends.
class KeptMarks {
 public:
  explicit KeptMarks(CObject3D* o) : o(o) {
    for (int f = 0; f < o->nFaces; ++f) faces.push_back({o->Faces[f].tag, o->Faces[f].tag3});
    for (int i = 0; i < o->nVertices; ++i) vertices.push_back(o->Vertices[i].tag);
  }
  ~KeptMarks() {
    for (int f = 0; f < o->nFaces && f < (int)faces.size(); ++f) {
      o->Faces[f].tag = faces[f].first;
      o->Faces[f].tag3 = faces[f].second;
    }
    for (int i = 0; i < o->nVertices && i < (int)vertices.size(); ++i) o->Vertices[i].tag = vertices[i];
  }

 private:
  CObject3D* o;
  std::vector<std::pair<int, short>> faces;
  std::vector<int> vertices;
};

CObject3D* NewQuad(const CVector c[4]) {
  CObject3D* q = new CObject3D;
  q->Quad(c[0], c[1], c[2], c[3]);
  Lift(q, kLift);
  q->Calculate();
  return q;
}

}  // namespace

int DecalTexture() {
  const int n = NBRE_TEXTURES_TRENDER < STRIP_ENTRIES ? NBRE_TEXTURES_TRENDER : STRIP_ENTRIES;
  return SELECTED_TEXTURE >= 0 && SELECTED_TEXTURE < n ? CORRESPONDACE_TEXTURE[SELECTED_TEXTURE] : kSpotSlot;
}

void DecalKeys() {
  float& r = RADIUS_IMPOSTORS_PATCH;
  if (TabKeys[kKeyPageUp]) r += kRadiusStep;
  if (TabKeys[kKeyPageDown]) r -= kRadiusStep;
  if (!(r >= kRadiusMin)) r = kRadiusMin;  // a NaN radius too
  if (r > kRadiusMax) r = kRadiusMax;
  if (TabKeys[kKeyLeft]) ANGLE_IMPOSTORS_PATCH -= 5;
  if (TabKeys[kKeyRight]) ANGLE_IMPOSTORS_PATCH += 5;
}

bool AddedTableHasRoom() {
  if (Count(Scene.nbAdded) < SCENE_OBJECTS) return true;
  if (!noticeShown) POK_CANNOT();
  noticeShown = true;
  return false;
}

void ResetAddedTableNotice() { noticeShown = false; }

CObject3D* ImpostorPatch(CObject3D* obj, int face, const CVector& p, float r, float angle, float s) {
  if (!HasFace(obj, face)) return nullptr;
  KeptMarks kept(obj);
  const CVector n = obj->Faces[face].Norm * -s;
  CVector B0, B1;
  B0.Base(n, 0);
  B1.Base(n, 1);
  obj->Calculate();
  const int nv = obj->nVertices;
  std::vector<char> far(nv > 0 ? nv : 0);
  for (int i = 0; i < nv; ++i) far[i] = (obj->Vertices[i].Calc - p).Norme() > 2 * r;
  for (int f = 0; f < obj->nFaces; ++f) {
    CFace& F = obj->Faces[f];
    F.tag = FaceCornersValid(*obj, F) && far[F.v0] && far[F.v1] && far[F.v2] ? 1 : 0;
  }
  CObject3D* d = obj->DuplicateSelected2(0);
  if (!d) return nullptr;
  if (d->nVertices <= 0 || d->nFaces <= 0) {
    DeleteObject(d);
    return nullptr;
  }
  d->InverseOrientation();
  Lift(d, -kLift * s);
  d->Calculate();
  const float theta = angle * kHalfDegree, c = cosf(theta), sn = sinf(theta);
  for (int i = 0; i < d->nVertices; ++i) {
    CVertex& v = d->Vertices[i];
    const CVector delta = p - v.Calc;
    const float a = delta.dot(B0) * 0.25f / r, b = delta.dot(B1) * 0.25f / r;
    v.Map.Init(0.5f + a * c + b * sn, 0.5f + b * c - a * sn);
    float fade = 0.5f * delta.Norme() / r;
    if (fade > 1) fade = 1;
    v.Diffuse.Init(1, 0, 0, 1 - fade);
  }
  return d;
}

void ImpostorQuadCorners(CObject3D* obj, int face, const CVector& p, float r, float angle, float s,
                         CVector corners[4]) {
  if (!HasFace(obj, face)) {
    for (int k = 0; k < 4; ++k) corners[k] = p;
    return;
  }
  const CVector n = obj->Faces[face].NormCalc;
  CVector B0, B1;
  B0.Base(n * -s, 0);
  B1.Base(n * -s, 1);
  CMatrix Q;
  Q.Id();
  Q.RotationAngleVecteurDegre(n, s * angle);
  B0 = B0 * Q;
  B1 = B1 * Q;
  const CVector a = B0 * r, b = B1 * r;
  corners[0] = p + a - b;
  corners[1] = p + a + b;
  corners[2] = p - a + b;
  corners[3] = p - a - b;
}

CObject3D* ImpostorQuad(CObject3D* obj, int face, const CVector& p, const CVector& camera, float r, float angle,
                        float s, bool clip, bool wrap) {
  if (!HasFace(obj, face)) return nullptr;
  KeptMarks kept(obj);
  obj->Calculate();
  CVector C[4];
  ImpostorQuadCorners(obj, face, p, r, angle, s, C);
  CObject3D* q = NewQuad(C);
  if (!clip) return q;
  ClearTags(obj);
  TAGCLOSE(obj, face, 1);
  if (CObject3D* cut = CutByObjSelectedFacesQuad(q, obj)) {
    DeleteObject(q);
    q = cut;
  }
  if (!wrap) return q;
  const int nv = obj->nVertices, nf = obj->nFaces;
  std::vector<char> nearby(nv > 0 ? nv : 0), covered(nf > 0 ? nf : 0);
  for (int i = 0; i < nv; ++i) nearby[i] = (obj->Vertices[i].Calc - p).Norme() <= 1.5f * r;
  for (int f = 0; f < nf; ++f) covered[f] = (unsigned char)(obj->Faces[f].tag & 0xFF);
  CVector dir = p - camera, w = p - obj->Coo;
  dir.Normalise();
  w.Normalise();
  bool tagged = true;  // the tags the clip left
  for (int f = 0; f < nf; ++f) {
    if (covered[f]) continue;
    if (tagged) ClearTags(obj);
    tagged = false;
    const CFace& F = obj->Faces[f];
    if (!FaceCornersValid(*obj, F)) continue;
    if (!(nearby[F.v0] || nearby[F.v1] || nearby[F.v2])) continue;
    if (!(s * dir.dot(F.NormCalc) < 0)) continue;
    CVector P[4];
    bool crossed = true;
    for (int k = 0; k < 4 && crossed; ++k) crossed = OntoPlane(F, C[k], w, &P[k]);
    if (!crossed) continue;
    CObject3D* square = NewQuad(P);
    TAGCLOSE(obj, f, 1);
    tagged = true;
    for (int g = 0; g < nf; ++g)
      if (obj->Faces[g].tag) covered[g] = 1;
    if (CObject3D* piece = CutByObjSelectedFacesQuad(square, obj)) {
      q->Add(piece);
      DeleteObject(piece);
    }
    DeleteObject(square);
  }
  return q;
}

void DrawImpostor() {
  DecalKeys();
  const float r = RADIUS_IMPOSTORS_PATCH;
  const int hit = GetFaceObjectMouse();
  CObject3D* obj = Current();
  if (!obj || hit != Scene.Focus || !HasFace(obj, FACE)) return;
  DrawSurfaceMarker(Pointer);
  const float s = Sign(obj);
  const int texture = DecalTexture();
  CObject3D* d = ImpostorPatch(obj, FACE, Pointer, r, ANGLE_IMPOSTORS_PATCH, s);
  if (!d) return;
  DrawDecal(d, s < 0 ? 5 : 4, texture);
  // A held button adds a patch every frame.
  if (Bouton[0]) {
    Bouton[0] = 0;
    BackupUndoThroughHook(kUndoEdit, 0);
    obj = Current();
    if (obj) {
      IntoFrameOf(d, obj);
      Texture(d, texture);
      d->InverseOrientation();
      if (CObject3D* e = d->DuplicateSelected2(0)) {
        obj->Add(e);
        DeleteObject(e);
      }
      Unselect(obj);
    }
  }
  DeleteObject(d);
}

void DrawImpostorQuad() {
  const bool press = Bouton[0] != 0 && POS_XDEPYDEP == 0;
  if (Bouton[0] == 0) POS_XDEPYDEP = 0;
  DecalKeys();
  const float r = RADIUS_IMPOSTORS_PATCH;
  const int texture = DecalTexture();
  const int hit = GetFaceObjectMouse(texture);
  CObject3D* obj = Current();
  if (!obj || hit != Scene.Focus || !HasFace(obj, FACE)) return;
  DrawSurfaceMarker(Pointer);
  const float s = Sign(obj);
  const bool control = TabKeys[kKeyControl] != 0;
  const bool clip = control || TabKeys[kKeyShift] != 0;
  CObject3D* q = ImpostorQuad(obj, FACE, Pointer, Camera, r, ANGLE_IMPOSTORS_PATCH, s, clip, control);
  if (!q) return;
  DrawDecal(q, 5, texture);
  if (press) {
    Bouton[0] = 0;
    BackupUndoThroughHook(kUndoEdit, 0);
    obj = Current();
    if (obj) {
      IntoFrameOf(q, obj);
      Texture(q, texture);
      if (s < 0) q->InverseOrientation();
      int& start = POZADDED_SINGLE_START;
      if (!POZADDED_SINGLE) {
        obj->Add(q);
      } else {
        if (start >= 0 && (start >= Count(Scene.nbAdded) || !Scene.Added[start])) start = -666;
        if (start >= 0) {
          BackupUndoThroughHook(kUndoGather, start);
          Scene.Added[start]->Add(q);
          Scene.Added[start]->Modified = 1;
        } else if (AddedTableHasRoom()) {
          BackupUndoThroughHook(kUndoAppend, 0);
          start = Scene.nbAdded;
          q->Coo = obj->Coo;
          q->Rot = obj->Rot;
          q->Layer = obj->Layer;
          if (CObject3D* single = q->Duplicate2()) {
            naming(single->Name, "SINGLE");
            DropKeys(single);
            ResetWO(single);
            Scene.Added[Scene.nbAdded++] = single;
          }
        }
      }
      Unselect(obj);
    }
  }
  DeleteObject(q);
}
