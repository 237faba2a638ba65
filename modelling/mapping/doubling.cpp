// The selected faces made two-sided, or given vertices of their own.
#include "modelling/mapping/doubling.h"

#include <stdlib.h>  // Required for: calloc()
#include <string.h>  // Required for: memcpy()

#include <vector>

#include "mesh/object/object3d.h"

namespace {

bool Usable(const CObject3D* o) {
  return o && o->nVertices >= 0 && o->nFaces >= 0 && (o->nVertices == 0 || o->Vertices) &&
         (o->nFaces == 0 || o->Faces) && AllFaceCornersValid(*o);
}

// The object-level values of a doubled object.
void CopyDoubledValues(CObject3D* r, const CObject3D* src) {
  CopyObjectValues(r, src);
  naming(r->Name, src->Name);
  memcpy(r->Properties, src->Properties, sizeof r->Properties);
  r->Status5 = src->Status5;
  r->Impostor = src->Impostor;
  r->ImpostorBase = src->ImpostorBase;
  r->NormalSign = src->NormalSign;
  if (src->AnimString) {
    const int n = anim_stringlen(src);
    r->AnimString = static_cast<char*>(calloc(n + 1, 1));
    memcpy(r->AnimString, src->AnimString, n);
  }
}

}  // namespace

CObject3D* DoubleSelectedFaces(CObject3D* obj) {
  if (!Usable(obj)) return nullptr;
  const int n = obj->nVertices, f = obj->nFaces;
  std::vector<int> selected;
  for (int i = 0; i < f; ++i)
    if (obj->Faces[i].tag2 != 0) selected.push_back(i);
  if (selected.empty()) return obj->Duplicate2();

  for (int i = 0; i < n; ++i) obj->Vertices[i].tag = 0;
  for (const int i : selected) {
    const CFace& t = obj->Faces[i];
    obj->Vertices[t.v0].tag = obj->Vertices[t.v1].tag = obj->Vertices[t.v2].tag = 1;
  }
  std::vector<int> copyOf((size_t)n, -1);
  std::vector<int> copied;
  for (int i = 0; i < n; ++i)
    if (obj->Vertices[i].tag) {
      copyOf[i] = (int)copied.size();
      copied.push_back(i);
    }
  const int c = (int)copied.size(), k = (int)selected.size();
  if ((long long)n + c > 0x7fffffff || (long long)f + k > 0x7fffffff) return nullptr;

  CObject3D* r = new CObject3D;
  r->Init(n + c, f + k);
  const int keys = KeyCount(obj);
  for (int key = 0; key < keys; ++key) {
    CShortVertex* to = new CShortVertex[n + c]();
    const CShortVertex* from = obj->Keys[key];
    for (int i = 0; i < n + c; ++i) {
      const int s = i < n ? i : copied[i - n];
      if (from) {
        to[i] = from[s];
      } else {
        to[i].Stok = obj->Vertices[s].Stok;
        to[i].Norm = obj->Vertices[s].Norm;
      }
    }
    r->Keys[key] = to;
  }
  r->nKeys = keys;

  if (n > 0) memcpy(r->Vertices, obj->Vertices, sizeof(CVertex) * n);
  for (int i = 0; i < n; ++i) r->Vertices[i].tag2 = 0;
  for (int m = 0; m < c; ++m) {
    r->Vertices[n + m] = obj->Vertices[copied[m]];
    r->Vertices[n + m].tag2 = 1;
  }
  for (int i = 0; i < n + c; ++i) r->Vertices[i].tag = 0;

  if (f > 0) memcpy(r->Faces, obj->Faces, sizeof(CFace) * f);
  for (int i = 0; i < f; ++i) r->Faces[i].tag = r->Faces[i].tag2 = 0;
  for (int j = 0; j < k; ++j) {
    CFace& d = r->Faces[f + j];
    d = obj->Faces[selected[j]];
    d.tag = 0;
    d.tag2 = 1;
    d.v0 = n + copyOf[d.v0];
    d.v1 = n + copyOf[d.v1];
    d.v2 = n + copyOf[d.v2];
    // Turned over; each corner keeps its own mapping.
    ReverseCorners(d);
  }
  r->SetFaces();
  // The normal pass of an object with key frames writes vertex tag2.
  r->CalculateNormals(-1);
  for (int i = 0; i < n + c; ++i) r->Vertices[i].tag2 = i >= n ? 1 : 0;
  r->Modified = 1;
  CopyDoubledValues(r, obj);
  return r;
}

void DissociateVerticesMappingSelected(CObject3D* obj) {
  if (!Usable(obj) || obj->nFaces == 0) return;
  int count = 0;
  for (int i = 0; i < obj->nFaces; ++i) {
    CFace& t = obj->Faces[i];
    t.tag = t.tag2 != 0 ? 1 : 0;
    count += t.tag;
  }
  if (count == 0 || count == obj->nFaces) return;

  CObject3D* a = obj->DuplicateSelected2(0);
  CObject3D* b = obj->DuplicateSelected2(1);
  if (!a || !b) {
    DeleteObject(a);
    DeleteObject(b);
    obj->Modified = 1;
    return;
  }
  const int na = a->nVertices;
  a->Add(b);
  // The appended vertices keep their key records rather than their rest places.
  for (int k = 0; k < KeyCount(a) && k < KeyCount(b); ++k)
    if (a->Keys[k] && b->Keys[k] && a->nVertices == na + b->nVertices)
      memcpy(a->Keys[k] + na, b->Keys[k], sizeof(CShortVertex) * b->nVertices);
  DeleteObject(b);
  for (int i = 0; i < a->nVertices; ++i) a->Vertices[i].tag = a->Vertices[i].tag2 = 0;
  for (int i = 0; i < a->nFaces; ++i) {
    CFace& t = a->Faces[i];
    if (t.tag2 != 0) a->Vertices[t.v0].tag2 = a->Vertices[t.v1].tag2 = a->Vertices[t.v2].tag2 = 1;
    t.tag = 0;
    t.flags = 0;
    t.tag3 = 0;
  }
  // The arrays and the key frames (which follow them) move over.
  ReplaceArrays(obj, a->Vertices, a->nVertices, a->Faces, a->nFaces);
  DropKeys(obj);
  for (int k = 0; k < KeyCount(a); ++k) {
    obj->Keys[k] = a->Keys[k];
    a->Keys[k] = nullptr;
  }
  obj->nKeys = KeyCount(a);
  a->nKeys = 0;
  a->Vertices = nullptr;
  a->Faces = nullptr;
  a->nVertices = a->nFaces = 0;
  DeleteObject(a);
  obj->SetFaces();
  obj->Modified = 1;
}
