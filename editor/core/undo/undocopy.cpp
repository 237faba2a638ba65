// Undo copies: Duplicate2 and the values it leaves out, and the lossless packed
// form of their geometry. The mesh's own sleep keeps 16-bit tags, drops the
// faces' paint and marks and recomputes the normals on waking; an undo must
// give the object back exactly, so the ring packs the arrays themselves
// (deflate at its fastest level) while a copy waits. The faces' corner
// pointers are left out (waking sets them again), and an asleep copy is packed
// straight from the object's arrays, never holding arrays of its own.
#include "editor/core/undo/undocopy.h"

#include <stddef.h>  // Required for: offsetof
#include <stdlib.h>  // Required for: malloc, realloc, free
#include <string.h>  // Required for: memcpy, memset
#include <zlib.h>

#include <new>  // Required for: std::nothrow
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

// A face as packed: every byte but the corner pointers.
const size_t kHead = offsetof(CFace, v);
const size_t kTail = sizeof(CFace) - offsetof(CFace, Norm);
const size_t kPackedFace = kHead + kTail;
static_assert(offsetof(CFace, Norm) == offsetof(CFace, v) + sizeof(CFace::v), "the pointers lie between the two");
const int kFaceRun = 256;  // faces gathered for one deflate or inflate call

bool FeedFaces(z_stream& z, const CFace* faces, int n, unsigned char*& out, size_t& capacity) {
  unsigned char run[kFaceRun * kPackedFace];
  for (int i = 0; i < n; i += kFaceRun) {
    const int m = n - i < kFaceRun ? n - i : kFaceRun;
    unsigned char* d = run;
    for (int j = 0; j < m; ++j, d += kPackedFace) {
      const unsigned char* f = (const unsigned char*)(faces + i + j);
      memcpy(d, f, kHead);
      memcpy(d + kHead, f + offsetof(CFace, Norm), kTail);
    }
    if (!Feed(z, run, (size_t)m * kPackedFace, out, capacity)) return false;
  }
  return true;
}

// The packing stream, kept from one copy to the next (reset, its tables stay).
struct Stream {
  z_stream z = {};
  bool ready = false;
  ~Stream() {
    if (ready) deflateEnd(&z);
  }
  z_stream* Fresh() {
    if (ready) return deflateReset(&z) == Z_OK ? &z : nullptr;
    ready = deflateInit(&z, 1) == Z_OK;
    return ready ? &z : nullptr;
  }
};

// The arrays of one object as they are packed: keys past the vertices' count
// never, a missing key as zeros.
struct Arrays {
  const CVertex* vertices;
  const CFace* faces;
  CShortVertex* const* keys;
  int nv, nf, nk;
};

Arrays ArraysOf(const CObject3D* o) {
  const int nv = o->nVertices > 0 && o->Vertices ? o->nVertices : 0;
  const int nf = o->nFaces > 0 && o->Faces ? o->nFaces : 0;
  return Arrays{o->Vertices, o->Faces, o->Keys, nv, nf, nv > 0 ? Keys(o) : 0};
}

// Packs the arrays; false (nothing kept) without memory.
bool Pack(const Arrays& a, Packed* result) {
  static thread_local Stream stream;
  z_stream* z = stream.Fresh();
  if (!z) return false;
  const size_t raw = sizeof(CVertex) * (size_t)a.nv + kPackedFace * (size_t)a.nf;
  size_t capacity = raw / 4 + 4096;
  unsigned char* out = (unsigned char*)malloc(capacity);
  bool ok = out != nullptr;
  CShortVertex* zeros = nullptr;
  if (ok) {
    z->next_out = out;
    z->avail_out = (uInt)(capacity > kStep ? kStep : capacity);
    ok = Feed(*z, a.vertices, sizeof(CVertex) * (size_t)a.nv, out, capacity) &&
         FeedFaces(*z, a.faces, a.nf, out, capacity);
    for (int k = 0; ok && k < a.nk; ++k) {
      const CShortVertex* key = a.keys[k];
      if (!key) {
        if (!zeros) zeros = new (std::nothrow) CShortVertex[a.nv]();
        if (!zeros) ok = false;
        key = zeros;
      }
      ok = ok && Feed(*z, key, sizeof(CShortVertex) * (size_t)a.nv, out, capacity);
    }
  }
  delete[] zeros;
  while (ok) {
    const int r = deflate(z, Z_FINISH);
    if (r == Z_STREAM_END) break;
    if ((r != Z_OK && r != Z_BUF_ERROR) || (z->avail_out == 0 && !Room(*z, out, capacity))) ok = false;
  }
  if (!ok) {
    free(out);
    return false;
  }
  const size_t size = (size_t)(z->next_out - out);
  if (unsigned char* fit = (unsigned char*)realloc(out, size ? size : 1)) out = fit;
  *result = Packed{out, size, a.nv, a.nf, a.nk};
  return true;
}

void Keep(CObject3D* c, const Packed& p) {
  c->nVertices = c->nFaces = c->nKeys = 0;
  packed[c] = p;
  packedBytes += (long long)p.size;
}

// Duplicate2 of o without the vertex, face and key arrays: o's are taken off
// for the call and put back.
CObject3D* Shell(CObject3D* o) {
  CVertex* const vertices = o->Vertices;
  CFace* const faces = o->Faces;
  const int nv = o->nVertices, nf = o->nFaces;
  CShortVertex* keys[MAX_KEYS];
  memcpy(keys, o->Keys, sizeof keys);
  o->Vertices = nullptr;
  o->Faces = nullptr;
  o->nVertices = o->nFaces = 0;
  memset(o->Keys, 0, sizeof o->Keys);
  CObject3D* c = o->Duplicate2();
  memcpy(o->Keys, keys, sizeof keys);
  o->Vertices = vertices;
  o->Faces = faces;
  o->nVertices = nv;
  o->nFaces = nf;
  CopyPlainValues(c, o);
  return c;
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
  Packed p;
  if (!Pack(ArraysOf(c), &p)) return false;
  const int nk = p.nKeys;
  delete[] c->Vertices;
  delete[] c->Faces;
  c->Vertices = nullptr;
  c->Faces = nullptr;
  for (int k = 0; k < nk; ++k) {
    delete[] c->Keys[k];
    c->Keys[k] = nullptr;
  }
  Keep(c, p);
  return true;
}

CObject3D* UndoAsleepCopy(CObject3D* o) {
  if (!o) return nullptr;
  Packed p;
  if (!Pack(ArraysOf(o), &p)) return UndoCopy(o);
  CObject3D* c = Shell(o);
  Keep(c, p);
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
    unsigned char run[kFaceRun * kPackedFace];
    for (int i = 0; ok && i < p.nFaces; i += kFaceRun) {
      const int m = p.nFaces - i < kFaceRun ? p.nFaces - i : kFaceRun;
      Take(run, (size_t)m * kPackedFace);
      const unsigned char* s = run;
      for (int j = 0; j < m; ++j, s += kPackedFace) {
        unsigned char* f = (unsigned char*)(faces + i + j);
        memcpy(f, s, kHead);
        memcpy(f + offsetof(CFace, Norm), s + kHead, kTail);
      }
    }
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

namespace {

// The bytes of an object's arrays in the order and form they are packed in,
// given out a run at a time.
class PackedForm {
 public:
  explicit PackedForm(const Arrays& a) : a_(a) {}
  // The next n bytes into out; fewer at the end.
  size_t Next(unsigned char* out, size_t n) {
    size_t done = 0;
    while (done < n && part_ < 3) {
      const size_t size = PartSize();
      if (at_ >= size) {
        ++part_;
        at_ = 0;
        continue;
      }
      const size_t step = n - done < size - at_ ? n - done : size - at_;
      Copy(out + done, step);
      at_ += step;
      done += step;
    }
    return done;
  }

 private:
  size_t PartSize() const {
    if (part_ == 0) return sizeof(CVertex) * (size_t)a_.nv;
    if (part_ == 1) return kPackedFace * (size_t)a_.nf;
    return sizeof(CShortVertex) * (size_t)a_.nv * (size_t)a_.nk;
  }
  void Copy(unsigned char* out, size_t n) {
    if (part_ == 0) {
      memcpy(out, (const unsigned char*)a_.vertices + at_, n);
      return;
    }
    if (part_ == 1) {
      for (size_t i = 0; i < n;) {
        const size_t face = (at_ + i) / kPackedFace, byte = (at_ + i) % kPackedFace;
        const unsigned char* f = (const unsigned char*)(a_.faces + face);
        unsigned char one[kPackedFace];
        memcpy(one, f, kHead);
        memcpy(one + kHead, f + offsetof(CFace, Norm), kTail);
        const size_t step = kPackedFace - byte < n - i ? kPackedFace - byte : n - i;
        memcpy(out + i, one + byte, step);
        i += step;
      }
      return;
    }
    const size_t keyBytes = sizeof(CShortVertex) * (size_t)a_.nv;
    for (size_t i = 0; i < n;) {
      const size_t k = (at_ + i) / keyBytes, byte = (at_ + i) % keyBytes;
      const size_t step = keyBytes - byte < n - i ? keyBytes - byte : n - i;
      if (const CShortVertex* key = a_.keys[k])
        memcpy(out + i, (const unsigned char*)key + byte, step);
      else
        memset(out + i, 0, step);
      i += step;
    }
  }

  const Arrays& a_;
  int part_ = 0;
  size_t at_ = 0;
};

// What a scene file keeps of a vertex, a face and a key vertex (the bone
// weights and indices with the vertex of a skinned one). The frame that
// rebuilds a changed object's buffers clears its faces' tags (the tools' fill
// marks) first: a changed object's tags do not last.
bool Kept(const CVertex& a, const CVertex& b, bool skin) {
  return !memcmp(&a.Stok, &b.Stok, sizeof a.Stok) && !memcmp(&a.Map, &b.Map, sizeof a.Map) &&
         (!skin || (!memcmp(&a.Diffuse, &b.Diffuse, sizeof a.Diffuse) && !memcmp(&a.Map2, &b.Map2, sizeof a.Map2)));
}
bool Kept(const CFace& a, const CFace& b, bool rebuilt) {
  return a.v0 == b.v0 && a.v1 == b.v1 && a.v2 == b.v2 && a.nT == b.nT && a.nT2 == b.nT2 && a.ref == b.ref &&
         a.flags == b.flags && (rebuilt || a.tag == b.tag);
}
bool Kept(const CShortVertex& a, const CShortVertex& b) { return !memcmp(&a.Stok, &b.Stok, sizeof a.Stok); }

const CShortVertex kNoKey = {};

// Whether the copy's arrays, given by next (the packed form, or the arrays
// themselves), keep what live's arrays keep.
template <class Source>
bool SameKept(Source& next, const Arrays& live, bool rebuilt, bool skin) {
  CVertex vertices[kFaceRun];
  for (int i = 0; i < live.nv; i += kFaceRun) {
    const int m = live.nv - i < kFaceRun ? live.nv - i : kFaceRun;
    if (!next(vertices, sizeof(CVertex) * (size_t)m)) return false;
    for (int j = 0; j < m; ++j)
      if (!Kept(vertices[j], live.vertices[i + j], skin)) return false;
  }
  unsigned char run[kFaceRun * kPackedFace];
  for (int i = 0; i < live.nf; i += kFaceRun) {
    const int m = live.nf - i < kFaceRun ? live.nf - i : kFaceRun;
    if (!next(run, (size_t)m * kPackedFace)) return false;
    for (int j = 0; j < m; ++j) {
      CFace f;
      memcpy((unsigned char*)&f, run + (size_t)j * kPackedFace, kHead);
      memcpy((unsigned char*)&f + offsetof(CFace, Norm), run + (size_t)j * kPackedFace + kHead, kTail);
      if (!Kept(f, live.faces[i + j], rebuilt)) return false;
    }
  }
  CShortVertex keys[kFaceRun];
  for (int k = 0; k < live.nk; ++k)
    for (int i = 0; i < live.nv; i += kFaceRun) {
      const int m = live.nv - i < kFaceRun ? live.nv - i : kFaceRun;
      if (!next(keys, sizeof(CShortVertex) * (size_t)m)) return false;
      for (int j = 0; j < m; ++j)
        if (!Kept(keys[j], live.keys[k] ? live.keys[k][i + j] : kNoKey)) return false;
    }
  return true;
}

// The packed bytes of p, inflated run by run, against the live arrays.
bool SameAsPacked(const Packed& p, const Arrays& live, bool rebuilt, bool skin) {
  if (p.nVertices != live.nv || p.nFaces != live.nf || p.nKeys != live.nk || p.size > kStep) return false;
  z_stream z = {};
  if (inflateInit(&z) != Z_OK) return false;
  z.next_in = p.bytes;
  z.avail_in = (uInt)p.size;
  auto next = [&z](void* out, size_t n) {
    z.next_out = (Bytef*)out;
    z.avail_out = (uInt)n;
    while (z.avail_out > 0) {
      const int r = inflate(&z, Z_NO_FLUSH);
      if (r == Z_STREAM_END) return z.avail_out == 0;
      if (r != Z_OK) return false;
    }
    return true;
  };
  const bool same = SameKept(next, live, rebuilt, skin);
  inflateEnd(&z);
  return same;
}

bool SameArrays(const Arrays& a, const Arrays& b, bool rebuilt, bool skin) {
  if (a.nv != b.nv || a.nf != b.nf || a.nk != b.nk) return false;
  PackedForm form(a);
  auto next = [&form](void* out, size_t n) { return form.Next((unsigned char*)out, n) == n; };
  return SameKept(next, b, rebuilt, skin);
}

template <class T>
void MixValue(unsigned long long* h, const T& v) {
  *h = UndoDigestBytes(*h, &v, sizeof v);
}

void Mix(unsigned long long* h, const void* data, size_t n) { *h = UndoDigestBytes(*h, data, n); }

}  // namespace

unsigned long long UndoDigestBytes(unsigned long long h, const void* data, size_t n) {
  // Eight bytes a step, each word mixed in by a multiply and a shift.
  const unsigned char* p = (const unsigned char*)data;
  const unsigned long long k = 0x9E3779B97F4A7C15ull;
  for (; n >= 8; n -= 8, p += 8) {
    unsigned long long w;
    memcpy(&w, p, 8);
    h = (h ^ w) * k;
    h ^= h >> 29;
  }
  for (; n > 0; --n, ++p) h = (h ^ *p) * 1099511628211ull;
  return h;
}

unsigned long long UndoObjectDigest(const CObject3D* o, bool added, bool withArrays, bool withPlacement) {
  unsigned long long h = 14695981039346656037ull;
  if (!o) return h;
  Mix(&h, o->Name, sizeof o->Name);
  if (withPlacement) {
    MixValue(&h, o->Coo);
    MixValue(&h, o->Rot);
  }
  MixValue(&h, o->Status);
  MixValue(&h, o->SceneID);
  if (added) {
    MixValue(&h, o->Status2);
    MixValue(&h, o->Env);
    if (o->AnimString) Mix(&h, o->AnimString, strlen(o->AnimString));
  } else {
    for (int v : {o->NurbsLevel, o->ReflectBuild, o->Exclusion, o->nPlanes, (int)o->Smooth}) MixValue(&h, v);
    Mix(&h, o->Params, sizeof o->Params);
    Mix(&h, o->ReflectionNb, sizeof o->ReflectionNb);
    Mix(&h, o->ReflectionStep, sizeof o->ReflectionStep);
  }
  if (!withArrays) return h;
  for (const void* p : {(const void*)o->Vertices, (const void*)o->Faces, (const void*)o->child,
                        (const void*)o->AnimString, (const void*)o->Skin})
    MixValue(&h, p);
  for (int n : {o->nVertices, o->nFaces, o->nKeys}) MixValue(&h, n);
  for (int k = 0; k < Keys(o); ++k) MixValue(&h, o->Keys[k]);
  return h;
}

bool UndoCopySame(const CObject3D* copy, const CObject3D* live, bool added, bool skin) {
  if (!copy || !live) return copy == live;
  if (UndoObjectDigest(copy, added, false) != UndoObjectDigest(live, added, false)) return false;
  auto it = packed.find(copy);
  const bool rebuilt = live->Modified != 0;
  if (it != packed.end()) return SameAsPacked(it->second, ArraysOf(live), rebuilt, skin);
  return SameArrays(ArraysOf(copy), ArraysOf(live), rebuilt, skin);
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
