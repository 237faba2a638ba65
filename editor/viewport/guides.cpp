// Box guides, oriented-box previews and circle buffers of the 3D view.
#include "editor/viewport/guides.h"

#include <math.h>  // Required for: cosf(), sinf()

#include "editor/viewport/lines.h"  // Required for: DrawStrongLine()
#include "foundation/matrix.h"
#include "mesh/object/object3d.h"
#include "mesh/object/physicobject.h"  // Required for: CPOB
#include "modelling/select/volume.h"     // Required for: FrustumOfInterest()
#include "render/api.h"
#include "render/vertexbuffer.h"
#include "world/vegetal.h"

CVertexBuffer* vb_mapping_oriented[POB_PREVIEW_SLOTS] = {};
CVertexBuffer* Cercle1 = nullptr;
CVertexBuffer* Cercle2 = nullptr;

namespace {

const float kPi = 3.14159265358979f;
const int kRing = 32;

struct GuideBox {
  CVector min = {100000, 100000, 100000};
  CVector max = {-100000, -100000, -100000};
  void Extend(const CVector& p) {
    if (p.x < min.x) min.x = p.x;
    if (p.y < min.y) min.y = p.y;
    if (p.z < min.z) min.z = p.z;
    if (p.x > max.x) max.x = p.x;
    if (p.y > max.y) max.y = p.y;
    if (p.z > max.z) max.z = p.z;
  }
};

// Three yellow strokes into the box at each corner, as long as the box's
// normalised diagonal is along each axis.
template <typename Stroke>
void Brackets(const GuideBox& b, Stroke stroke) {
  CVector a = b.max - b.min;
  a.Normalise();
  for (int xi = 0; xi < 2; ++xi)
    for (int zi = 0; zi < 2; ++zi)
      for (int yi = 0; yi < 2; ++yi) {
        const CVector c = {xi ? b.max.x : b.min.x, yi ? b.max.y : b.min.y, zi ? b.max.z : b.min.z};
        const float sx = xi ? -1.0f : 1.0f, sy = yi ? -1.0f : 1.0f, sz = zi ? -1.0f : 1.0f;
        stroke(c, c + CVector{sx * a.x, 0, 0});
        stroke(c, c + CVector{0, sy * a.y, 0});
        stroke(c, c + CVector{0, 0, sz * a.z});
      }
}

void FreeBuffer(CVertexBuffer** vb) {
  if (!*vb) return;
  (*vb)->Release();
  delete *vb;
  *vb = nullptr;
}

CVertexBuffer* NewColourBuffer(int vertices, int indices) {
  CVertexBuffer* vb = new CVertexBuffer;
  vb->format = 3;
  vb->SetAPI(&Render);
  vb->Init(vertices, indices);
  return vb;
}

}  // namespace

void CubeEng(CVegetal* v) {
  if (!v) return;
  GuideBox b;
  b.min = b.max = v->position;
  const int last = v->params ? v->params->levels : -1;
  for (int k = 0; k <= last && k < VEGETAL_LEVELS; ++k) {
    const CObject3D* part = v->objects[k];
    if (!part || !part->Vertices) continue;
    for (int i = 0; i < part->nVertices; ++i) b.Extend(part->Vertices[i].Stok * 1.05f + v->position);
  }
  Render.SetParams(5, 0);
  Brackets(b, [](const CVector& p, const CVector& q) { Render.Line(p, q, 1.0f, 1.0f, 0.0f); });
  Render.SetParams(5, 1);
}

void CubeEng(CObject3D* o) {
  if (!o) return;
  Render.LoadWorldMatrixId();
  CMatrix R;
  R.Id();
  R.RotationDegre(o->Rot);
  GuideBox b;
  if (o->Vertices)
    for (int i = 0; i < o->nVertices; ++i) b.Extend((o->Vertices[i].Stok * R) * 1.05f + o->Coo);
  Render.SetParams(10, 0);
  Render.SetParams(5, 0);
  Render.SetParams(1, 1);
  Brackets(b, [](const CVector& p, const CVector& q) { DrawStrongLine(p, q, 1.0f, 1.0f, 0.0f); });
  Render.SetParams(5, 1);
}

void ShowFrustumOfInterest(CObject3D* o) {
  CVector p[5];
  if (!o) return;
  FrustumOfInterest(o, p, 1.0f);
  Render.LoadWorldMatrixId();
  for (int k = 1; k <= 4; ++k) Render.Line(p[0], p[k], 0.0f, 0.5f, 0.8f);
  for (int k = 1; k <= 4; ++k) Render.Line(p[k], p[k % 4 + 1], 0.0f, 0.5f, 0.8f);
}

void UploadVertexBufferPOB(int slot, CObject3D* o, CPOB* box) {
  if (slot < 0 || slot >= POB_PREVIEW_SLOTS || !o || !box) return;
  CObject3D mesh;
  mesh.Cube2(2 * box->extentMax[0], 2 * box->extentMax[1], 2 * box->extentMax[2]);
  CMatrix M, I;
  M.Id();
  I.Id();
  for (int r = 0; r < 3; ++r) {
    CVector axis = box->axis[r];
    axis.Normalise();
    M.m[4 * r] = axis.x, M.m[4 * r + 1] = axis.y, M.m[4 * r + 2] = axis.z;
  }
  M.Translation(box->centre);
  M.RotationDegre(o->Rot);
  M.Translation(o->Coo);
  mesh.Calculate(&M, &I);
  const float g = slot == 0 ? 0.0f : 1.0f, r = 1.0f - g;
  for (int i = 0; i < mesh.nVertices; ++i) {
    mesh.Vertices[i].Stok = mesh.Vertices[i].Calc;
    mesh.Vertices[i].Diffuse.Init(r, g, g, 0.5f);
  }
  mesh.CalculateNormals(-1);
  FreeBuffer(&vb_mapping_oriented[slot]);
  CVertexBuffer* vb = new CVertexBuffer;
  vb->SetAPI(&Render);
  vb->CreateFrom2(&mesh, 0x87);
  vb_mapping_oriented[slot] = vb;
  mesh.Free();
}

void DrawVertexBuffersPOB() {
  Render.LoadWorldMatrixId();
  for (CVertexBuffer* vb : vb_mapping_oriented) {
    if (!vb) continue;
    Render.SetParams(1, 1);
    Render.SetParams(1, 17);
    Render.SetParams(6, 1);
    Render.SetVertexBuffer(vb);
    Render.SetTexture(1023);
    Render.DrawVertexBuffer();
  }
}

void ClearMappingPOB() {
  for (CVertexBuffer*& vb : vb_mapping_oriented) FreeBuffer(&vb);
}

void GenereCerclesBuild() {
  FreeBuffer(&Cercle1);
  FreeBuffer(&Cercle2);
  Cercle1 = NewColourBuffer(kRing + 1, 3 * kRing);
  Cercle1->LockVertices();
  Cercle1->SetVertex(0, 0, 0, 0);
  Cercle1->SetColor(0, 1, 1, 1, 1);
  for (int i = 1; i <= kRing; ++i) {
    const float a = (float)(i - 1) * kPi / 16;
    Cercle1->SetVertex(i, cosf(a), sinf(a), 0);
    Cercle1->SetColor(i, 0, 0, 0, 0);
  }
  Cercle1->UnlockVertices();
  Cercle1->LockIndices();
  for (int i = 0; i < kRing - 1; ++i) Cercle1->SetIndices(i, 0, i + 2, i + 1);
  Cercle1->SetIndices(kRing - 1, 0, 1, kRing);
  Cercle1->UnlockIndices();

  Cercle2 = NewColourBuffer(2 * kRing, 6 * kRing);
  PatchVB_cercle2(1, 2, 1, 1, 1, 1, 0, 0, 0, 0);
  Cercle2->LockIndices();
  for (int i = 0; i < kRing; ++i) {
    const int j = (i + 1) % kRing;
    Cercle2->SetIndices(2 * i, i, j, j + kRing);
    Cercle2->SetIndices(2 * i + 1, i, j + kRing, i + kRing);
  }
  Cercle2->UnlockIndices();
}

void PatchVB_cercle2(float r1, float r2, float ir, float ig, float ib, float ia, float orr, float og, float ob,
                     float oa) {
  if (!Cercle2) return;
  Cercle2->LockVertices();
  for (int i = 0; i < kRing; ++i) {
    const float a = (float)i * kPi / 16, c = cosf(a), s = sinf(a);
    Cercle2->SetVertex(i, r1 * c, r1 * s, 0);
    Cercle2->SetColor(i, ir, ig, ib, ia);
    Cercle2->SetVertex(i + kRing, r2 * c, r2 * s, 0);
    Cercle2->SetColor(i + kRing, orr, og, ob, oa);
  }
  Cercle2->UnlockVertices();
}
