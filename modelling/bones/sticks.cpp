// Stick puppets from temporary nodes and the replacement of a mesh by a bank
// object with the nearest binding.
#include "modelling/bones/sticks.h"

#include <string.h>  // Required for: strcpy()

#include "mesh/object/object3d.h"
#include "modelling/bones/bonetree.h"

void StickLinks(CNode** nodes, int count, std::vector<StickLink>* links, float* lmax) {
  if (lmax) *lmax = 0.0f;
  if (!links) return;
  if (!nodes) count = 0;
  if (count > 256) count = 256;
  for (int i = 0; i < count; ++i) {
    CNode* n = nodes[i];
    if (!n) continue;
    int nc = n->NbChilds;
    if (nc > NODE_CHILD_SLOTS) nc = NODE_CHILD_SLOTS;
    for (int c = 0; c < nc; ++c) {
      CNode* child = n->Childs[c];
      if (!child) continue;
      const CVector d = child->Pivot - n->Pivot;
      const float l = d.Norme();
      if (!(l > 0.0f)) continue;
      links->push_back(StickLink{n->Pivot, child->Pivot, l, d / l});
      if (lmax && l > *lmax) *lmax = l;
    }
  }
}

CObject3D* GeneratedStick(const StickLink& link, float t) {
  const CVector origin{0.0f, 0.0f, 0.0f};
  CMatrix m1, m2;
  m1.Id();
  m1.Translation(0.0f, 0.0f, link.length * 0.5f);
  m1.Orientation_z(link.from, link.dir);
  m2.Id();
  m2.Translation(0.0f, 0.0f, link.length * 0.5f);
  m2.Orientation_z(origin, link.dir);
  CObject3D* s = new CObject3D();
  s->Cube(t, t, link.length);
  s->Apply(m1, m2);
  s->Coo = s->Center();
  s->Rot.Init(0.0f, 0.0f, 0.0f);
  s->Centered();
  s->Status = 0;
  return s;
}

CObject3D* BankStick(CObject3D* bank, const CVector& ext, const StickLink& link, float w) {
  if (!bank) return nullptr;
  const CVector origin{0.0f, 0.0f, 0.0f};
  const CVector mid = (link.from + link.to) * 0.5f;
  CMatrix m1, m2;
  m1.Id();
  m1.Scaling(ext.x > 0.0f ? w / ext.x : 1.0f, ext.y > 0.0f ? w / ext.y : 1.0f,
             ext.z > 0.0f ? link.length / ext.z : 1.0f);
  m1.Orientation_z(mid, link.dir);
  m2.Id();
  m2.Orientation_z(origin, link.dir);
  CObject3D* s = bank->Duplicate2();
  s->Apply(m1, m2);
  s->Coo = s->Center();
  s->Rot.Init(0.0f, 0.0f, 0.0f);
  s->Centered();
  s->Status = 2;
  s->CalculateNormals(-1);
  return s;
}

int BuildSticks(CNode** nodes, int count, CObject3D* bank, std::vector<CObject3D*>* sticks) {
  if (!nodes || count <= 0 || !sticks) return STICKS_NO_NODES;
  std::vector<StickLink> links;
  float lmax = 0.0f;
  StickLinks(nodes, count, &links, &lmax);
  if (links.size() > (size_t)STICKS_MAX) return STICKS_TOO_MANY;
  sticks->reserve(sticks->size() + links.size());
  if (!bank) {
    const float t = 0.075f * lmax;
    for (const StickLink& l : links) sticks->push_back(GeneratedStick(l, t));
    return STICKS_OK;
  }
  strcpy(bank->Name, "PUPPET");
  CVector lo{10000.0f, 10000.0f, 10000.0f}, hi{-10000.0f, -10000.0f, -10000.0f};
  for (int i = 0; bank->Vertices && i < bank->nVertices; ++i) {
    const CVector& p = bank->Vertices[i].Stok;
    if (p.x < lo.x) lo.x = p.x;
    if (p.y < lo.y) lo.y = p.y;
    if (p.z < lo.z) lo.z = p.z;
    if (p.x > hi.x) hi.x = p.x;
    if (p.y > hi.y) hi.y = p.y;
    if (p.z > hi.z) hi.z = p.z;
  }
  const CVector ext = hi - lo;
  const float w = 0.1f * lmax;
  for (const StickLink& l : links) sticks->push_back(BankStick(bank, ext, l, w));
  return STICKS_OK;
}

CObject3D* ReplaceFromBank(CObject3D* obj, CObject3D* bank) {
  if (!obj || !bank || !obj->Vertices || obj->nVertices <= 0) return nullptr;
  if (bank->nVertices > 0 && !bank->Vertices) return nullptr;
  CObject3D* r = bank->Duplicate2();
  strcpy(r->Name, "PUPPET");
  r->Coo = obj->Coo;
  r->Rot = obj->Rot;
  obj->Calculate();
  r->Calculate();
  for (int i = 0; i < r->nVertices; ++i) {
    CVertex& v = r->Vertices[i];
    float best = 1000000.0f;
    int near = -1;
    for (int j = 0; j < obj->nVertices; ++j) {
      const float d = (obj->Vertices[j].Calc - v.Calc).Norme();
      if (d < best) {
        best = d;
        near = j;
      }
    }
    if (near < 0) continue;
    const CVertex& o = obj->Vertices[near];
    unsigned short ids[4];
    GetBoneIndices(o, ids);
    SetBoneIndices(v, ids);
    for (int k = 0; k < 4; ++k) SetBoneWeight(v, k, BoneWeight(o, k));
  }
  r->Status = 0;
  return r;
}
