// The mesh object record: construction, allocation of its arrays, release,
// deep copy and the small helpers that go with the record.
#include "mesh/object/object3d.h"

#include <stdlib.h>  // Required for: free(), malloc()
#include <string.h>  // Required for: memcpy(), strnlen()

#include <atomic>  // Required for: std::atomic

#include "mesh/booleans/workers.h"
#include "mesh/object/deletehook.h"
#include "mesh/object/duplicate.h"
#include "mesh/topology/edges.h"

int SIZE_LIGHTMAPS = 16;

FreeVBFunction FreeVBHook = nullptr;

void FreeVB(CVertexBuffer* vb) {
  if (vb && FreeVBHook) FreeVBHook(vb);
}

void SetLightMapSize(int n) { SIZE_LIGHTMAPS = n; }

CObject3D::CObject3D() : CObject3DFields{} {
  // Every field starts at zero (an empty name, null pointers); these differ.
  M.Id();
  MR.Id();
  M2.Id();
  M3.Id();
  for (int& p : Properties) p = -1;
  Status2 = 2;
  Drawable = 1;
  Full = 1;
  Modified = 1;
  Radius = -1.0f;
  HitFace = -1;
  Lights[0].Att = Lights[1].Att = -1.0f;
  Lights[0].Shadow = 1;
  NoLodDraw = -1.0f;
  OccRadius = -1.0f;
  ExtF4 = -666.0f;
  Lod = 1.0f;
  ExtF6 = 1.0f;
  TempFile = -1;
  ExtI8 = -1;
  ClothBody = -1;
  Impostor = -1;
  NormalSign = 1.0f;
  Collider = -1;
  ExtI12 = -1;
  SmoothWindow = -1;
  ExtI15 = -1;
  nTexList = -1;
  NavLink = -1;
  RayFlag = 1;
  RayReference = -1;
  for (short& v : PassValues) v = -1;
}

CObject3D::~CObject3D() {
  // The arrays belong to Free; the destructor releases the physics body (its
  // own destructor does) and the light-map blocks not yet uploaded.
  FreeLightmapBlocks();
}

void CObject3D::FreeLightmapBlocks() {
  for (LightmapBlock* b = LightmapBlocks.GetFirst(); b; b = LightmapBlocks.GetNext()) free(b->Pixels);
  LightmapBlocks.Free();
}

CObject3D::CObject3D(CObject3D&& other) noexcept
    : CObject3DFields(other), LightmapBlocks(static_cast<CList<LightmapBlock>&&>(other.LightmapBlocks)) {
  Physic.Take(other.Physic);
}

namespace {

// A zero-filled array of n records, or null for none (negative counts are none).
template <class T>
T* NewZeroed(int n) {
  return n > 0 ? new T[n]() : nullptr;
}

// A copy of n records (null for none): every byte comes from the source, so the
// array is not zeroed first.
template <class T>
T* NewCopy(const T* src, int n) {
  if (n <= 0) return nullptr;
  T* d = new T[n];
  memcpy(static_cast<void*>(d), src, sizeof(T) * size_t(n));
  return d;
}

}  // namespace

void CObject3D::Init(int nv, int nf) {
  Init2(nv, nf, 0);
  Status = 0;
}

void CObject3D::Init2(int nv, int nf, int) {
  if (nv < 0) nv = 0;
  if (nf < 0) nf = 0;
  Vertices = NewZeroed<CVertex>(nv);
  Faces = NewZeroed<CFace>(nf);
  nVertices = nv;
  nFaces = nf;
}

void CObject3D::Free() {
  if (Packed) {
    free(Packed);
    Packed = nullptr;
  } else {
    delete[] Cloth1;
    delete[] Cloth2;
    Cloth1 = Cloth2 = nullptr;
    CObject3D** const slots[4] = {&child3, &child1, &child2, &child};
    for (CObject3D** slot : slots) {
      if (*slot) {
        DeleteObject(*slot);
        *slot = nullptr;
      }
    }
    delete[] Vertices;
    delete[] Faces;
    Vertices = nullptr;
    Faces = nullptr;
    nVertices = 0;
    nFaces = 0;
    if (nKeys > 0) {
      for (int k = 0; k < nKeys && k < MAX_KEYS; ++k) {
        delete[] Keys[k];
        Keys[k] = nullptr;
      }
      nKeys = 0;
    }
    if (EdgesD) {
      EdgesD->Free();
      delete EdgesD;
      EdgesD = nullptr;
    }
    free(AnimString);
    AnimString = nullptr;
  }
  if (VB) {
    FreeVB(VB);
    VB = nullptr;
  }
  if (VB2) {
    FreeVB(VB2);
    VB2 = nullptr;
  }
  CVertexBuffer** const buffers[2] = {&BoneColours, &EdgeLines};
  for (CVertexBuffer** slot : buffers) {
    if (*slot) {
      FreeVB(*slot);
      *slot = nullptr;
    }
  }
  if (Approximation) {
    DeleteObject(Approximation);
    Approximation = nullptr;
  }
  Approximated = 0;
  delete[] Skin;
  Skin = nullptr;
}

void CObject3D::SetFaces() {
  for (int i = 0; i < nFaces; ++i) {
    CFace& f = Faces[i];
    f.v[0] = Vertices + f.v0;
    f.v[1] = Vertices + f.v1;
    f.v[2] = Vertices + f.v2;
  }
}

CObject3D* DuplicateWithoutRecords(const CObject3D& o) {
  CObject3D* r = new CObject3D;
  naming(r->Name, o.Name);
  if (o.AnimString) {
    const int n = anim_stringlen(&o);
    r->AnimString = static_cast<char*>(calloc(n + 1, 1));
    memcpy(r->AnimString, o.AnimString, n);
  }
  CopyObjectValues(r, &o);
  r->Impostor = o.Impostor;
  return r;
}

CObject3D* CObject3D::Duplicate2() {
  CObject3D* r = DuplicateWithoutRecords(*this);
  r->Vertices = NewCopy(Vertices, nVertices);
  r->Faces = NewCopy(Faces, nFaces);
  r->nVertices = nVertices > 0 ? nVertices : 0;
  r->nFaces = nFaces > 0 ? nFaces : 0;
  if (nKeys > 0) {
    r->nKeys = nKeys;
    for (int k = 0; k < nKeys; ++k) {
      r->Keys[k] = NewZeroed<CShortVertex>(nVertices);
      if (Keys[k] && nVertices > 0) memcpy(r->Keys[k], Keys[k], sizeof(CShortVertex) * nVertices);
    }
  }
  r->SetFaces();
  return r;
}

CObject3D* DuplicateTaking(CObject3D* o, bool pointFaces) {
  if (!o) return nullptr;
  CObject3D* r;
  if (o->Packed) {
    r = o->Duplicate2();  // packed records live in one block: copied
  } else {
    r = DuplicateWithoutRecords(*o);
    if (o->nVertices > 0) {
      r->Vertices = o->Vertices;
      r->nVertices = o->nVertices;
      o->Vertices = nullptr;
    }
    if (o->nFaces > 0) {
      r->Faces = o->Faces;
      r->nFaces = o->nFaces;
      o->Faces = nullptr;
    }
    if (o->nKeys > 0) {
      r->nKeys = o->nKeys;
      for (int k = 0; k < o->nKeys; ++k) {
        r->Keys[k] = NewZeroed<CShortVertex>(r->nVertices);
        if (o->Keys[k] && r->nVertices > 0) memcpy(r->Keys[k], o->Keys[k], sizeof(CShortVertex) * r->nVertices);
      }
    }
    if (pointFaces) r->SetFaces();
  }
  DeleteObject(o);
  return r;
}

CObject3D CObject3D::Duplicate() { return TakeOver(Duplicate2()); }

CObject3D TakeOver(CObject3D* made) {
  if (!made) return CObject3D();
  CObject3D result(static_cast<CObject3D&&>(*made));
  // The arrays now belong to the result: drop the record without Free.
  delete made;
  return result;
}

void CObject3D::FillTexture(int nt) {
  for (int i = 0; i < nFaces; ++i) Faces[i].nT = (short)nt;
}

void naming(char* dst, const char* src) {
  const size_t n = strnlen(src, OBJECT_NAME_SIZE);
  if (n == OBJECT_NAME_SIZE) {
    memcpy(dst, "OBJ", 4);
    return;
  }
  memcpy(dst, src, n + 1);
}

int anim_stringlen(const CObject3D* obj) {
  const char* s = obj->AnimString;
  if (!s) return 0;
  if (obj->nKeys < 1) return (int)strlen(s);
  int length = 0;
  for (int k = 0; k < obj->nKeys; ++k) {
    const int n = (int)strlen(s + length);
    length += n + 1;
  }
  return length - 1;
}

void PadTextToKeyNames(CObject3D* obj, int nKeys) {
  if (!obj || !obj->AnimString || nKeys < 2) return;
  const size_t n = strlen(obj->AnimString);
  char* text = static_cast<char*>(realloc(obj->AnimString, n + (size_t)nKeys));
  if (!text) return;
  memset(text + n, 0, (size_t)nKeys);
  obj->AnimString = text;
}

bool __nanish(float f) {
  unsigned bits;
  memcpy(&bits, &f, 4);
  return (bits & 0x7F800000u) == 0x7F800000u && (bits & 0x007FFFFFu) != 0;
}

void ResetWO(CObject3D* obj) {
  obj->Modified = 1;
  for (int i = 0; i < obj->nFaces; ++i) obj->Faces[i].tag = 0;
  for (int i = 0; i < obj->nFaces; ++i) obj->Faces[i].tag2 = 0;
  obj->Maxi.Init(-10000000.0f, -10000000.0f, -10000000.0f);
  obj->Mini.Init(10000000.0f, 10000000.0f, 10000000.0f);
  for (int i = 0; i < obj->nVertices; ++i) {
    const CVector& p = obj->Vertices[i].Stok;
    if (p.x > obj->Maxi.x) obj->Maxi.x = p.x;
    if (p.y > obj->Maxi.y) obj->Maxi.y = p.y;
    if (p.z > obj->Maxi.z) obj->Maxi.z = p.z;
    if (p.x < obj->Mini.x) obj->Mini.x = p.x;
    if (p.y < obj->Mini.y) obj->Mini.y = p.y;
    if (p.z < obj->Mini.z) obj->Mini.z = p.z;
  }
}

void DropKeys(CObject3D* obj) {
  if (!obj) return;
  for (int k = 0; k < obj->nKeys && k < MAX_KEYS; ++k) {
    delete[] obj->Keys[k];
    obj->Keys[k] = nullptr;
  }
  obj->nKeys = 0;
}

bool (*DeleteObjectHook)(CObject3D* obj) = nullptr;

void DeleteObject(CObject3D* obj) {
  if (!obj) return;
  if (DeleteObjectHook && DeleteObjectHook(obj)) return;
  obj->Free();
  obj->Physic.Release();
  delete obj;
}

bool FaceCornersValid(const CObject3D& o, const CFace& f) {
  const int n = o.nVertices;
  return o.Vertices && f.v0 >= 0 && f.v0 < n && f.v1 >= 0 && f.v1 < n && f.v2 >= 0 && f.v2 < n;
}

bool AllFaceCornersValid(const CObject3D& o) {
  if (o.nFaces < 0 || o.nVertices < 0) return false;
  if ((o.nFaces > 0 && !o.Faces) || (o.nVertices > 0 && !o.Vertices)) return false;
  // The scan reads a line of every face record: large meshes in ranges on the
  // workers of the running call.
  std::atomic<bool> valid{true};
  RunRanges(o.nFaces, o.nFaces >= 32768 ? SharedWorkers() : 1, 16384, [&](int, int from, int to) {
    for (int i = from; i < to; ++i)
      if (!FaceCornersValid(o, o.Faces[i])) {
        valid.store(false, std::memory_order_relaxed);
        return;
      }
  });
  return valid.load(std::memory_order_relaxed);
}

void CopyObjectValues(CObject3D* dst, const CObject3D* src) {
  dst->Coo = src->Coo;
  dst->Rot = src->Rot;
  memcpy(dst->Params, src->Params, sizeof dst->Params);
  dst->nPlanes = src->nPlanes;
  memcpy(dst->Properties, src->Properties, 16 * sizeof(int));
  dst->NurbsLevel = src->NurbsLevel;
  dst->Status = src->Status;
  dst->Status2 = src->Status2;
  dst->Status3 = src->Status3;
  dst->Status4 = src->Status4;
  dst->Env = src->Env;
  dst->Layer = src->Layer;
}

void ReplaceArrays(CObject3D* o, CVertex* v, int nv, CFace* f, int nf) {
  if (o->Vertices != v) delete[] o->Vertices;
  if (o->Faces != f) delete[] o->Faces;
  o->Vertices = v;
  o->Faces = f;
  o->nVertices = nv;
  o->nFaces = nf;
  o->FreeMCV();
  o->F012 = 0;
}

int KeyCount(const CObject3D* o) { return o->nKeys < 0 ? 0 : o->nKeys > MAX_KEYS ? MAX_KEYS : o->nKeys; }

void CopyKeys(CObject3D* dst, const CObject3D* src, const int* source) {
  const int n = dst->nVertices > 0 ? dst->nVertices : 0;
  const int keys = KeyCount(src);
  for (int k = 0; k < keys; ++k) {
    const CShortVertex* from = src->Keys[k];
    CShortVertex* key = new CShortVertex[n > 0 ? n : 1]();
    for (int j = 0; j < n; ++j) {
      const int i = source ? source[j] : -1;
      if (from && i >= 0 && i < src->nVertices) {
        key[j] = from[i];
      } else {
        key[j].Stok = dst->Vertices[j].Stok;
        key[j].Norm = dst->Vertices[j].Norm;
      }
    }
    dst->Keys[k] = key;
  }
  dst->nKeys = keys;
}

void RemapKeys(CObject3D* o, int oldCount, const int* source) {
  const int n = o->nVertices > 0 ? o->nVertices : 0;
  for (int k = 0; k < KeyCount(o); ++k) {
    const CShortVertex* old = o->Keys[k];
    CShortVertex* key = new CShortVertex[n > 0 ? n : 1]();
    for (int j = 0; j < n; ++j) {
      const int i = source ? source[j] : -1;
      if (old && i >= 0 && i < oldCount) {
        key[j] = old[i];
      } else {
        key[j].Stok = o->Vertices[j].Stok;
        key[j].Norm = o->Vertices[j].Norm;
      }
    }
    delete[] old;
    o->Keys[k] = key;
  }
}
