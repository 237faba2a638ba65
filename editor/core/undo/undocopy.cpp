// Undo copies: Duplicate2 and the values it leaves out, and the lossless packed
// form of their geometry. The mesh's own sleep keeps 16-bit tags, drops the
// faces' paint and marks and recomputes the normals on waking; an undo must
// give the object back exactly, so the ring packs the arrays themselves
// (deflate at its fastest level) while a copy waits.
#include "editor/core/undo/undocopy.h"

#include <stdlib.h>  // Required for: malloc, realloc, free
#include <string.h>  // Required for: memcpy
#include <zlib.h>

#include <unordered_map>

#include "editor/core/undo/undo.h"
#include "mesh/object/object3d.h"

namespace {

// The packed geometry of one copy, with the counts it had.
struct Packed {
  unsigned char* bytes;
  size_t size;
  int nVertices, nFaces, nKeys;
};

std::unordered_map<const CObject3D*, Packed> packed;
long long packedBytes = 0;

// The object-level values that Duplicate2 leaves to its callers.
void CopyPlainValues(CObject3D* d, const CObject3D* s) {
  d->Flags = s->Flags;
  d->M = s->M;
  d->MR = s->MR;
  d->ExtF1 = s->ExtF1;
  d->Radius = s->Radius;
  memcpy(d->Lights, s->Lights, sizeof d->Lights);
  d->NotThis = s->NotThis;
  d->Precalc = s->Precalc;
  d->DrawOrder = s->DrawOrder;
  memcpy(d->Properties, s->Properties, sizeof d->Properties);
  d->Mini = s->Mini;
  d->Maxi = s->Maxi;
  d->CurrentKey = s->CurrentKey;
  d->Key1 = s->Key1;
  d->Key2 = s->Key2;
  d->KeyRatio = s->KeyRatio;
  memcpy(d->LightNT, s->LightNT, sizeof d->LightNT);
  d->Status5 = s->Status5;
  d->Mark = s->Mark;
  d->Lit = s->Lit;
  d->FaceSelection = s->FaceSelection;
  memcpy(d->Bounds, s->Bounds, sizeof d->Bounds);
  memcpy(d->ReflectionStep, s->ReflectionStep, sizeof d->ReflectionStep);
  memcpy(d->ReflectionNb, s->ReflectionNb, sizeof d->ReflectionNb);
  d->EnvPhysic = s->EnvPhysic;
  d->SmoothNormals = s->SmoothNormals;
  d->ShadowMark = s->ShadowMark;
  d->ExtI8 = s->ExtI8;
  d->ExtF4 = s->ExtF4;
  d->Full = s->Full;
  d->MorphOn = s->MorphOn;
  d->BoxCenter = s->BoxCenter;
  d->BoxRadius = s->BoxRadius;
  d->Collider = s->Collider;
  d->M2 = s->M2;
  d->M3 = s->M3;
  d->Factor = s->Factor;
  d->BonesTexture = s->BonesTexture;
  d->DrawFlat = s->DrawFlat;
  d->NoCollide = s->NoCollide;
  d->OnlyShadow = s->OnlyShadow;
  d->Smooth = s->Smooth;
  d->ExtF5 = s->ExtF5;
  d->ExtF6 = s->ExtF6;
  d->RadiusCalc = s->RadiusCalc;
  d->VSParam = s->VSParam;
  d->PSParam = s->PSParam;
  d->Lod = s->Lod;
  d->NoLodDraw = s->NoLodDraw;
  d->SmoothWindow = s->SmoothWindow;
  memcpy(d->TexList, s->TexList, sizeof d->TexList);
  d->nTexList = s->nTexList;
  d->OccCenter = s->OccCenter;
  d->OccRadius = s->OccRadius;
  d->PaintingLayout = s->PaintingLayout;
  d->LinkDepth = s->LinkDepth;
  d->Status = s->Status;
  d->Behaviour = s->Behaviour;
  d->Shading = s->Shading;
  d->SceneID = s->SceneID;
  d->AnimationKind = s->AnimationKind;
  d->ReflectBuild = s->ReflectBuild;
  d->Exclusion = s->Exclusion;
}

int Keys(const CObject3D* o) { return o->nKeys < 0 ? 0 : o->nKeys > MAX_KEYS ? (int)MAX_KEYS : o->nKeys; }

const size_t kStep = 1u << 30;  // the most one zlib call takes or gives

// More room for deflate's output: the buffer doubled, the stream pointed past
// what it holds; false without memory.
bool Room(z_stream& z, unsigned char*& out, size_t& capacity) {
  const size_t used = (size_t)(z.next_out - out);
  if (used < capacity) {
    z.avail_out = (uInt)(capacity - used > kStep ? kStep : capacity - used);
    return true;
  }
  unsigned char* grown = (unsigned char*)realloc(out, capacity * 2);
  if (!grown) return false;
  out = grown;
  capacity *= 2;
  z.next_out = out + used;
  z.avail_out = (uInt)(capacity - used > kStep ? kStep : capacity - used);
  return true;
}

// One array into the stream; false when deflate fails or memory runs out.
bool Feed(z_stream& z, const void* data, size_t n, unsigned char*& out, size_t& capacity) {
  const unsigned char* p = (const unsigned char*)data;
  while (n > 0) {
    const size_t step = n > kStep ? kStep : n;
    z.next_in = (Bytef*)p;
    z.avail_in = (uInt)step;
    while (z.avail_in > 0) {
      if (z.avail_out == 0 && !Room(z, out, capacity)) return false;
      if (deflate(&z, Z_NO_FLUSH) != Z_OK) return false;
    }
    p += step;
    n -= step;
  }
  return true;
}

}  // namespace

CObject3D* UndoCopy(CObject3D* o) {
  if (!o) return nullptr;
  CObject3D* c = o->Duplicate2();
  CopyPlainValues(c, o);
  return c;
}

bool UndoAsleep(const CObject3D* copy) { return copy && packed.count(copy) != 0; }

long long UndoPackedBytes() { return packedBytes; }

bool UndoSleep(CObject3D* c) {
  if (!c || UndoAsleep(c)) return false;
  const int nv = c->nVertices > 0 && c->Vertices ? c->nVertices : 0;
  const int nf = c->nFaces > 0 && c->Faces ? c->nFaces : 0;
  const int nk = nv > 0 ? Keys(c) : 0;
  // Every key packed: a missing one comes back as zeros.
  for (int k = 0; k < nk; ++k)
    if (!c->Keys[k]) c->Keys[k] = new CShortVertex[nv]();
  const size_t raw = sizeof(CVertex) * (size_t)nv + sizeof(CFace) * (size_t)nf;
  z_stream z = {};
  if (deflateInit(&z, 1) != Z_OK) return false;
  size_t capacity = raw / 4 + 4096;
  unsigned char* out = (unsigned char*)malloc(capacity);
  bool ok = out != nullptr;
  if (ok) {
    z.next_out = out;
    z.avail_out = (uInt)(capacity > kStep ? kStep : capacity);
    ok = Feed(z, c->Vertices, sizeof(CVertex) * (size_t)nv, out, capacity) &&
         Feed(z, c->Faces, sizeof(CFace) * (size_t)nf, out, capacity);
    for (int k = 0; ok && k < nk; ++k) ok = Feed(z, c->Keys[k], sizeof(CShortVertex) * (size_t)nv, out, capacity);
  }
  while (ok) {
    const int r = deflate(&z, Z_FINISH);
    if (r == Z_STREAM_END) break;
    if ((r != Z_OK && r != Z_BUF_ERROR) || (z.avail_out == 0 && !Room(z, out, capacity))) ok = false;
  }
  const size_t size = ok ? (size_t)(z.next_out - out) : 0;
  deflateEnd(&z);
  if (!ok) {
    free(out);
    return false;
  }
  if (unsigned char* fit = (unsigned char*)realloc(out, size ? size : 1)) out = fit;
  delete[] c->Vertices;
  delete[] c->Faces;
  c->Vertices = nullptr;
  c->Faces = nullptr;
  for (int k = 0; k < nk; ++k) {
    delete[] c->Keys[k];
    c->Keys[k] = nullptr;
  }
  c->nVertices = c->nFaces = c->nKeys = 0;
  packed[c] = Packed{out, size, nv, nf, nk};
  packedBytes += (long long)size;
  return true;
}

CObject3D* UndoAsleepCopy(CObject3D* o) {
  CObject3D* c = UndoCopy(o);
  if (c) UndoSleep(c);
  return c;
}

void UndoWake(CObject3D* c) {
  auto it = c ? packed.find(c) : packed.end();
  if (it == packed.end()) return;
  const Packed p = it->second;
  packed.erase(it);
  if (p.size > kStep) {  // never packed so large: the copy stays empty
    free(p.bytes);
    packedBytes -= (long long)p.size;
    return;
  }
  packedBytes -= (long long)p.size;
  CVertex* vertices = p.nVertices > 0 ? new CVertex[p.nVertices] : nullptr;
  CFace* faces = p.nFaces > 0 ? new CFace[p.nFaces] : nullptr;
  z_stream z = {};
  bool ok = inflateInit(&z) == Z_OK;
  auto Take = [&](void* dst, size_t n) {
    unsigned char* d = (unsigned char*)dst;
    while (ok && n > 0) {
      const uInt step = (uInt)(n > kStep ? kStep : n);
      z.next_out = d;
      z.avail_out = step;
      while (ok && z.avail_out > 0) {
        const int r = inflate(&z, Z_NO_FLUSH);
        if (r != Z_OK && r != Z_STREAM_END) ok = false;
        if (r == Z_STREAM_END && z.avail_out > 0) ok = false;
      }
      d += step;
      n -= step;
    }
  };
  if (ok) {
    z.next_in = p.bytes;
    z.avail_in = (uInt)p.size;
    Take(vertices, sizeof(CVertex) * (size_t)p.nVertices);
    Take(faces, sizeof(CFace) * (size_t)p.nFaces);
    c->nKeys = p.nKeys;
    for (int k = 0; k < p.nKeys; ++k) {
      c->Keys[k] = new CShortVertex[p.nVertices];
      Take(c->Keys[k], sizeof(CShortVertex) * (size_t)p.nVertices);
    }
    inflateEnd(&z);
  }
  free(p.bytes);
  c->Vertices = vertices;
  c->Faces = faces;
  c->nVertices = p.nVertices;
  c->nFaces = p.nFaces;
  if (!ok) {
    // Bytes that do not inflate (out of memory) leave an empty copy, never a torn one.
    c->Free();
    return;
  }
  c->SetFaces();
}

void ReleaseUndoObject(CObject3D* object) {
  if (!object) return;
  auto it = packed.find(object);
  if (it != packed.end()) {
    packedBytes -= (long long)it->second.size;
    free(it->second.bytes);
    packed.erase(it);
  }
  DeleteObject(object);
}
