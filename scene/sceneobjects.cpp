// The scene file's object sections: world objects and added objects in their
// packed, full and raw forms, and the L.O.D. meshes of added objects. Counts,
// lengths and vertex indices are checked against the bytes there are before
// anything is allocated.
#include <float.h>  // Required for: FLT_MIN
#include <stdint.h>
#include <stdlib.h>
#include <string.h>
#include <sys/mman.h>  // Required for: madvise
#include <unistd.h>    // Required for: sysconf

#include <algorithm>  // Required for: std::max
#include <cmath>      // Required for: std::isfinite, std::fabs

#include "foundation/datacontainer.h"
#include "foundation/floatorder.h"
#include "foundation/hugepages.h"
#include "mesh/object/object3d.h"
#include "scene/sceneio.h"
#include "scene/scenesource.h"

namespace {

// Largest vertex or face count the 16-bit packed form can hold.
const int kWordCount = 65535;

// Writing ----------------------------------------------------------------------

void PutFloat(SceneOutput* o, float v) { o->Put(&v, 4); }
void PutVector(SceneOutput* o, const CVector& v) {
  PutFloat(o, v.x);
  PutFloat(o, v.y);
  PutFloat(o, v.z);
}
void PutPair(SceneOutput* o, const CVector2& v) {
  PutFloat(o, v.x);
  PutFloat(o, v.y);
}
void PutWord(SceneOutput* o, int v) { o->PutShort((short)v); }
// A count or index in the packed form's width.
void PutWidth(SceneOutput* o, int v, bool asInt) {
  if (asInt)
    o->PutInt(v);
  else
    PutWord(o, v);
}

// A record's values gathered on the stack and put at once.
struct Staged {
  unsigned char b[32];
  size_t n = 0;
  void Int(int v) {
    memcpy(b + n, &v, 4);
    n += 4;
  }
  void Float(float v) {
    memcpy(b + n, &v, 4);
    n += 4;
  }
  void Word(int v) {
    unsigned short w = (unsigned short)v;
    memcpy(b + n, &w, 2);
    n += 2;
  }
  void Byte(int v) { b[n++] = (unsigned char)v; }
  void To(SceneOutput* o) { o->Put(b, n); }
};

// Position and mapping pair, full precision.
void PutVertex(SceneOutput* r, const CVertex& v) {
  Staged s;
  s.Float(v.Stok.x);
  s.Float(v.Stok.y);
  s.Float(v.Stok.z);
  s.Float(v.Map.x);
  s.Float(v.Map.y);
  s.To(r);
}

int Vertices(const CObject3D* o) { return o->Vertices && o->nVertices > 0 ? o->nVertices : 0; }
int Faces(const CObject3D* o) { return o->Faces && o->nFaces > 0 ? o->nFaces : 0; }
int StoredKeys(const CObject3D* o) {
  int n = o->nKeys < 0 ? 0 : o->nKeys > MAX_KEYS ? MAX_KEYS : o->nKeys;
  for (int k = 0; k < n; ++k)
    if (!o->Keys[k]) return k;
  return n;
}

// Positions are the first member of both CVertex and CShortVertex.
template <class V>
void BoxOf(const V* v, int n, CVector* mn, CVector* mx) {
  mn->Init(10000000.0f, 10000000.0f, 10000000.0f);
  mx->Init(-10000000.0f, -10000000.0f, -10000000.0f);
  for (int i = 0; i < n; ++i) {
    const CVector& p = v[i].Stok;
    if (p.x < mn->x) mn->x = p.x;
    if (p.y < mn->y) mn->y = p.y;
    if (p.z < mn->z) mn->z = p.z;
    if (p.x > mx->x) mx->x = p.x;
    if (p.y > mx->y) mx->y = p.y;
    if (p.z > mx->z) mx->z = p.z;
  }
}


template <class V>
void PutQuantised(SceneOutput* r, const V& v, const CVector& mn, const CVector& mx) {
  PutWord(r, SceneQuantise(v.Stok.x, mn.x, mx.x));
  PutWord(r, SceneQuantise(v.Stok.y, mn.y, mx.y));
  PutWord(r, SceneQuantise(v.Stok.z, mn.z, mx.z));
}

void PutName(SceneOutput* r, const CObject3D* o, bool packed) { r->Put(o->Name, packed ? 64 : OBJECT_NAME_SIZE); }

// One world-object record in the packed or full form, into r.
void WriteWorldRecord(SceneOutput* r, const CObject3D* o, const SceneHeader& h, int version) {
  const bool packed = h.PackingForm != 0;
  const bool countInt = h.PackingForm == 4, indexInt = h.PackingForm > 3;
  const int nv = Vertices(o), nf = Faces(o);
  PutName(r, o, packed);
  PutWidth(r, nv, countInt || !packed);
  PutWidth(r, nf, countInt || !packed);
  if (h.CameraLayout >= 2) r->PutInt((o->Smooth ? 1024 : 0) + o->SceneID);
  if (h.NurbsFlag) r->PutInt(o->NurbsLevel);
  PutVector(r, o->Coo);
  PutVector(r, o->Rot);
  if (packed)
    r->PutByte((unsigned char)o->ReflectBuild);
  else
    r->PutInt(o->ReflectBuild);
  r->Put(o->Params, sizeof o->Params);
  if (h.ReflectionFlag)
    for (int p = 0; p < 6; ++p) {
      r->PutInt(o->ReflectionNb[p]);
      PutFloat(r, o->ReflectionStep[p]);
    }
  PutWidth(r, o->nPlanes, !packed);
  PutWidth(r, o->Status, !packed);
  if (version >= 2) PutWidth(r, o->Exclusion, !packed);
  if (packed) {
    CVector mn, mx;
    BoxOf(o->Vertices, nv, &mn, &mx);
    ScenePackedBox(&mn, &mx);
    PutVector(r, mn);
    PutVector(r, mx);
    for (int i = 0; i < nv; ++i) {
      PutQuantised(r, o->Vertices[i], mn, mx);
      PutPair(r, o->Vertices[i].Map);
    }
    for (int f = 0; f < nf; ++f) {
      const CFace& c = o->Faces[f];
      PutWidth(r, c.v0, indexInt);
      PutWidth(r, c.v1, indexInt);
      PutWidth(r, c.v2, indexInt);
      PutWord(r, c.nT);
      r->PutByte(c.ref);
      r->PutByte((unsigned char)c.flags);
      PutWord(r, c.tag & 7);  // the packed form keeps a tag's low three bits
    }
  } else {
    for (int i = 0; i < nv; ++i) PutVertex(r, o->Vertices[i]);
    for (int f = 0; f < nf; ++f) {
      const CFace& c = o->Faces[f];
      Staged s;
      s.Int(c.v0);
      s.Int(c.v1);
      s.Int(c.v2);
      s.Int(c.nT);
      s.Byte(c.ref);
      s.Byte(c.flags);
      s.Word(0);
      s.Int(c.tag);
      s.To(r);
    }
  }
}

// One world-object record in the raw form; the faces' tags are cleared after.
void WriteWorldRaw(SceneOutput* out, CObject3D* o) {
  const int nv = Vertices(o), nf = Faces(o);
  PutName(out, o, false);
  out->PutInt(nv);
  out->PutInt(nf);
  PutVector(out, o->Coo);
  PutVector(out, o->Rot);
  out->PutInt(o->ReflectBuild);
  out->Put(o->Params, sizeof o->Params);
  for (int k = 0; k < 8; ++k) out->PutInt(0);
  out->PutInt(o->nPlanes);
  out->PutInt(o->Status);
  out->PutInt(o->Exclusion);
  for (int i = 0; i < nv; ++i) PutVertex(out, o->Vertices[i]);
  for (int f = 0; f < nf; ++f) {
    CFace& c = o->Faces[f];
    Staged s;
    s.Int(c.v0);
    s.Int(c.v1);
    s.Int(c.v2);
    s.Word(c.nT);
    s.Word(c.nT2);
    s.Byte(c.ref);
    s.Byte(c.flags);
    s.Word(0);
    s.Int(c.tag);
    s.To(out);
    c.tag = 0;
  }
}

void PutPlacements(SceneOutput* r, const QEL* q, int index) {
  for (int s = 0; s < 4; ++s) {
    const AddedPlacement* p = q->AddedPlacements[index][s];
    if (!p) continue;
    r->PutInt(s);
    PutVector(r, p->Position);
    PutVector(r, p->Rotation);
    PutVector(r, p->Scaling);
  }
  r->PutInt(-1);
}

void PutText(SceneOutput* r, const char* text) {
  if (!text) text = "";
  r->Put(text, strlen(text) + 1);
}

// One added-object record in the packed or full form, into r.
void WriteAddedRecord(SceneOutput* r, const QEL* q, int index, const CObject3D* o) {
  const SceneHeader& h = q->Header;
  const bool packed = h.PackingForm != 0;
  const bool countInt = h.PackingForm == 4, indexInt = h.PackingForm > 3;
  const int nv = Vertices(o), nf = Faces(o), nk = StoredKeys(o);
  const bool env = h.EnvMapLayout && o->Env;
  PutName(r, o, packed);
  if (h.AddedFlagWords) r->PutInt(o->Status2);
  PutWidth(r, nv, countInt || !packed);
  PutWidth(r, nf, countInt || !packed);
  if (h.CameraLayout >= 2) r->PutInt(o->SceneID);
  PutVector(r, o->Coo);
  PutVector(r, o->Rot);
  PutWidth(r, o->Status, !packed);
  PutWidth(r, nk, !packed);
  if (h.EnvMapLayout) r->PutByte(o->Env ? 1 : 0);
  if (h.AddedTexts) {
    PutText(r, o->AnimString);
    PutPlacements(r, q, index);
  }
  if (packed) {
    CVector mn, mx;
    if (nk == 0) {
      BoxOf(o->Vertices, nv, &mn, &mx);
      ScenePackedBox(&mn, &mx);
      PutVector(r, mn);
      PutVector(r, mx);
      for (int i = 0; i < nv; ++i) {
        PutQuantised(r, o->Vertices[i], mn, mx);
        PutPair(r, o->Vertices[i].Map);
      }
    } else {
      for (int i = 0; i < nv; ++i) PutPair(r, o->Vertices[i].Map);
      for (int k = 0; k < nk; ++k) {
        BoxOf(o->Keys[k], nv, &mn, &mx);
        ScenePackedBox(&mn, &mx);
        PutVector(r, mn);
        PutVector(r, mx);
        for (int i = 0; i < nv; ++i) PutQuantised(r, o->Keys[k][i], mn, mx);
      }
    }
  } else if (nk == 0) {
    for (int i = 0; i < nv; ++i) PutVertex(r, o->Vertices[i]);
  } else {
    for (int i = 0; i < nv; ++i) PutPair(r, o->Vertices[i].Map);
    for (int k = 0; k < nk; ++k)
      for (int i = 0; i < nv; ++i) PutVector(r, o->Keys[k][i].Stok);
  }
  for (int f = 0; f < nf; ++f) {
    const CFace& c = o->Faces[f];
    PutWidth(r, c.v0, indexInt || !packed);
    PutWidth(r, c.v1, indexInt || !packed);
    PutWidth(r, c.v2, indexInt || !packed);
    PutWidth(r, c.nT, !packed);
    if (env) PutWidth(r, c.nT2, !packed);
    if (h.EnvMapLayout == 2) r->PutByte(c.ref);
  }
}

void WriteAddedRaw(SceneOutput* out, const QEL* q, int index, const CObject3D* o) {
  const SceneHeader& h = q->Header;
  const int nv = Vertices(o), nf = Faces(o), nk = StoredKeys(o);
  PutName(out, o, false);
  if (h.AddedFlagWords) out->PutInt(o->Status2);
  out->PutInt(nv);
  out->PutInt(nf);
  PutVector(out, o->Coo);
  PutVector(out, o->Rot);
  out->PutInt(o->Status);
  out->PutInt(nk);
  if (h.AddedTexts) {
    PutText(out, o->AnimString);
    PutPlacements(out, q, index);
  }
  if (nk == 0) {
    for (int i = 0; i < nv; ++i) {
      PutVector(out, o->Vertices[i].Stok);
      PutPair(out, o->Vertices[i].Map);
    }
  } else {
    for (int k = 0; k < nk; ++k) {
      for (int i = 0; i < nv; ++i) PutPair(out, o->Vertices[i].Map);
      for (int i = 0; i < nv; ++i) PutVector(out, o->Keys[k][i].Stok);
    }
  }
  for (int f = 0; f < nf; ++f) {
    const CFace& c = o->Faces[f];
    out->PutInt(c.v0);
    out->PutInt(c.v1);
    out->PutInt(c.v2);
    out->PutShort(c.nT);
    out->PutShort(c.nT2);
  }
}

// Reading ----------------------------------------------------------------------

inline unsigned LE32(const unsigned char* p) { return SceneLE32(p); }
inline int LE16(const unsigned char* p) { return SceneLE16(p); }
inline float LEFloat(const unsigned char* p) { return SceneLEFloat(p); }
inline CVector LEVector(const unsigned char* p) { return SceneLEVector(p); }

// The bytes of object records: one unpacked chunk, or the file itself for the
// raw form.
using Source = SceneSource;

// How object records are stored, from the header.
struct Form {
  bool packed;    // quantised positions
  bool raw;       // plain writes, no chunks
  bool countInt;  // packed counts as int (else word)
  bool indexInt;  // packed indices as int (else word)
};

Form FormOf(const SceneHeader& h) {
  Form f;
  f.packed = h.PackingForm != 0;
  f.raw = !f.packed && h.StorageForm == 0;
  f.countInt = !f.packed || h.PackingForm == 4;
  f.indexInt = !f.packed || h.PackingForm > 3;
  return f;
}

// Packing forms the object sections know: 0, 1 (read like 3), 3 and 4.
bool KnownPacking(int form) { return form == 0 || form == 1 || form == 3 || form == 4; }

int CountOf(Source& s, const Form& f) { return f.countInt ? s.Int() : s.Word(); }
int IndexOf(const unsigned char* p, const Form& f) { return f.indexInt ? (int)LE32(p) : LE16(p); }

// Fails unless n items of `each` bytes fit in what is left.
bool Fits(Source& s, long long n, long long each, long long more = 0) {
  if (n < 0 || n * each + more > s.Left()) {
    s.Fail("has a count larger than its bytes");
    return false;
  }
  return true;
}

bool FaceInRange(const CFace& c, int nv) {
  return c.v0 >= 0 && c.v0 < nv && c.v1 >= 0 && c.v1 < nv && c.v2 >= 0 && c.v2 < nv;
}

// Positions rebuilt from words inside the box.
void Unquantise(const unsigned char* p, const CVector& mn, const CVector& mx, CVector* out) {
  out->x = SceneUnquantise(LE16(p), mn.x, mx.x);
  out->y = SceneUnquantise(LE16(p + 2), mn.y, mx.y);
  out->z = SceneUnquantise(LE16(p + 4), mn.z, mx.z);
}

// Texture numbers of a face read in import mode.
struct TextureShift {
  bool import;
  int dontLoad;
  int offset;
  bool keep;  // reader option 0x40000
};

bool SceneNumberFits(Source& s, int scene) {
  if (scene >= 0 && scene <= 3) return true;
  s.Fail("has a scene number out of range");
  return false;
}

// A new object put at the end of a list of `count`, with its name read; null
// when the list is full.
CObject3D* StartRecord(Source& s, const Form& f, CObject3D** list, int* count) {
  if (*count >= SCENE_OBJECTS) {
    s.Fail("has more objects than the scene holds");
    return nullptr;
  }
  if (!s.Reserve(sizeof(CObject3D))) return nullptr;
  CObject3D* o = new CObject3D;
  list[(*count)++] = o;
  memset(o->Name, 0, OBJECT_NAME_SIZE);
  const int nameBytes = f.packed ? 64 : OBJECT_NAME_SIZE;
  if (const unsigned char* p = s.Take(nameBytes)) memcpy(o->Name, p, (size_t)nameBytes);
  o->Name[OBJECT_NAME_SIZE - 1] = 0;
  return o;
}

// The whole pages inside a large new block, mapped in one call rather than one
// fault a page as the block is written.
void Prefault(void* block, size_t n) {
#ifdef MADV_POPULATE_WRITE
  static const uintptr_t page = sysconf(_SC_PAGESIZE) > 0 ? (uintptr_t)sysconf(_SC_PAGESIZE) : 4096;
  if (n < 16 * page) return;
  const uintptr_t start = ((uintptr_t)block + page - 1) & ~(page - 1), end = ((uintptr_t)block + n) & ~(page - 1);
  // The large pages lying wholly inside a big block: one mapping each, not 512.
  AdviseHugePages(block, n);
  if (end > start) madvise((void*)start, end - start, MADV_POPULATE_WRITE);  // a refusal only costs the faults
#else
  (void)block;
  (void)n;
#endif
}

// Vertex and face arrays whose records the reader writes whole, each in one
// pass (no clearing pass before): every field the file does not hold is set
// from a blank record.
void NewRecords(CObject3D* o, int nv, int nf) {
  o->Vertices = nv > 0 ? new CVertex[nv] : nullptr;
  o->Faces = nf > 0 ? new CFace[nf] : nullptr;
  if (nv > 0) Prefault(o->Vertices, sizeof(CVertex) * (size_t)nv);
  if (nf > 0) Prefault(o->Faces, sizeof(CFace) * (size_t)nf);
  o->nVertices = nv > 0 ? nv : 0;
  o->nFaces = nf > 0 ? nf : 0;
}

// A record set blank with plain vector stores (assigning `T{}` compiles to a
// `rep stos`, whose start costs more than the whole record).
template <class T>
inline void Blank(T& r) {
  static const T kBlank{};
  memcpy(&r, &kBlank, sizeof(T));
}

// A record that stopped part way: every record blank, as a new array's.
void BlankRecords(CObject3D* o) {
  for (int i = 0; i < o->nVertices; ++i) Blank(o->Vertices[i]);
  for (int i = 0; i < o->nFaces; ++i) Blank(o->Faces[i]);
}

// Positions and mapping of nv vertices: quantised inside a box, or plain floats.
bool ReadVertices(Source& s, const Form& f, int nv, CObject3D* o) {
  if (f.packed) {
    CVector mn = s.Vector(), mx = s.Vector();
    if (s.Failed()) return false;
    return s.Records(nv, 14, [&](const unsigned char* p, int i) {
      CVertex& v = o->Vertices[i];
      Blank(v);
      Unquantise(p, mn, mx, &v.Stok);
      v.Map.x = LEFloat(p + 6);
      v.Map.y = LEFloat(p + 10);
      return true;
    });
  }
  return s.Records(nv, 20, [&](const unsigned char* p, int i) {
    CVertex& v = o->Vertices[i];
    Blank(v);
    v.Stok = LEVector(p);
    v.Map.x = LEFloat(p + 12);
    v.Map.y = LEFloat(p + 16);
    return true;
  });
}

// The faces of a world-object record, with their corners set.
bool ReadWorldFaces(Source& s, const Form& f, int nv, int nf, long long faceBytes, const TextureShift& t,
                    CObject3D* o) {
  const int iw = f.indexInt ? 4 : 2;
  return s.Records(nf, faceBytes, [&](const unsigned char* p, int i) {
    CFace& c = o->Faces[i];
    Blank(c);
    if (f.packed) {
      c.v0 = IndexOf(p, f);
      c.v1 = IndexOf(p + iw, f);
      c.v2 = IndexOf(p + 2 * iw, f);
      const unsigned char* r = p + 3 * iw;
      c.nT = (short)LE16(r);
      c.ref = r[2];
      c.flags = r[3];
      c.tag = LE16(r + 4) & 7;
    } else {
      c.v0 = (int)LE32(p);
      c.v1 = (int)LE32(p + 4);
      c.v2 = (int)LE32(p + 8);
      if (f.raw) {
        c.nT = (short)LE16(p + 12);
        c.nT2 = (short)LE16(p + 14);
      } else {
        c.nT = (short)LE32(p + 12);
      }
      c.ref = p[16];
      c.flags = p[17];
      c.tag = (int)LE32(p + 20);
    }
    if (!FaceInRange(c, nv)) {
      s.Fail("has a face naming a vertex past the vertex count");
      return false;
    }
    c.v[0] = o->Vertices + c.v0;  // the corners, while the face is at hand
    c.v[1] = o->Vertices + c.v1;
    c.v[2] = o->Vertices + c.v2;
    if (f.raw) {
      c.tag = 0;
      if (c.ref >= 2) c.ref = 0;
    }
    if (t.import) {
      if (!t.dontLoad)
        c.nT = (short)(c.nT + t.offset);
      else if (!t.keep)
        c.nT = 0;
    }
    return true;
  });
}

bool ReadWorldRecord(QEL* q, Source& s, const Form& f, int version, const TextureShift& t) {
  const SceneHeader& h = q->Header;
  CObject3D* o = StartRecord(s, f, q->World, &q->nbWorld);
  if (!o) return false;
  const int nv = f.raw ? s.Int() : CountOf(s, f);
  const int nf = f.raw ? s.Int() : CountOf(s, f);
  if (s.Failed()) return false;
  const long long vertexBytes = f.packed ? 14 : 20;
  const long long faceBytes = f.packed ? 3 * (f.indexInt ? 4 : 2) + 6 : 24;
  if (!Fits(s, nv, vertexBytes) || !Fits(s, nf, faceBytes, (long long)nv * vertexBytes)) return false;
  int word = 0;
  if (f.raw) {
    o->Coo = s.Vector();
    o->Rot = s.Vector();
    o->ReflectBuild = s.Int();
    if (const unsigned char* p = s.Take(sizeof o->Params)) memcpy(o->Params, p, sizeof o->Params);
    s.Take(32);  // reserved
    o->nPlanes = s.Int();
    o->Status = s.Int();
    int exclusion = s.Int();
    if (version >= 2) o->Exclusion = exclusion;
  } else {
    if (h.CameraLayout >= 2) word = s.Int();
    if (h.NurbsFlag) o->NurbsLevel = s.Int();
    o->Coo = s.Vector();
    o->Rot = s.Vector();
    o->ReflectBuild = f.packed ? s.Byte() : s.Int();
    if (const unsigned char* p = s.Take(sizeof o->Params)) memcpy(o->Params, p, sizeof o->Params);
    if (h.ReflectionFlag)
      for (int p = 0; p < 6; ++p) {
        o->ReflectionNb[p] = s.Int();
        o->ReflectionStep[p] = s.Float();
      }
    o->nPlanes = f.packed ? s.Word() : s.Int();
    o->Status = f.packed ? s.Word() : s.Int();
    if (version >= 2) o->Exclusion = f.packed ? s.Word() : s.Int();
  }
  if (s.Failed()) return false;
  if (o->nPlanes < 0 || o->nPlanes > 6) {
    s.Fail("has a plane count out of range");
    return false;
  }
  if (word & 1024) {
    o->Smooth = 1;
    o->SceneID = word - 1024;
  } else {
    o->Smooth = 0;
    o->SceneID = word;
  }
  if (!SceneNumberFits(s, o->SceneID) || !s.Reserve(SceneRecordBytes(nv, nf))) return false;

  NewRecords(o, nv, nf);
  if (!ReadVertices(s, f, nv, o) || !ReadWorldFaces(s, f, nv, nf, faceBytes, t, o)) {
    BlankRecords(o);
    return false;
  }
  // A packed object under water lights its unlit precalculated faces.
  const int index = q->nbWorld - 1;
  if (f.packed && h.PrecalcLayout && strstr(o->Name, "UNDERWATER") && q->WorldParts[index]) {
    CObject3D* copy = q->WorldParts[index];
    for (int i = 0; copy->Faces && i < copy->nFaces; ++i)
      if (copy->Faces[i].nL == 0) copy->Faces[i].nL = 1;
  }
  o->CalculateNormals(-1);
  o->Radius = o->CalculateRadius();
  return true;
}

bool ReadPlacements(QEL* q, Source& s, int index) {
  for (;;) {
    int slot = s.Int();
    if (s.Failed()) return false;
    if (slot == -1) return true;
    if (slot < 0 || slot > 3) {
      s.Fail("has a placement slot out of range");
      return false;
    }
    const unsigned char* p = s.Take(36);
    if (!p) return false;
    AddedPlacement* placement = new AddedPlacement;
    placement->Position = LEVector(p);
    placement->Rotation = LEVector(p + 12);
    placement->Scaling = LEVector(p + 24);
    delete q->AddedPlacements[index][slot];
    q->AddedPlacements[index][slot] = placement;
  }
}

// Positions and mapping of an added-object record, with its key frames.
bool ReadAddedGeometry(Source& s, const Form& f, int nv, int nk, CObject3D* o) {
  if (nk == 0) return ReadVertices(s, f, nv, o);
  for (int k = 0; k < nk; ++k) {
    o->Keys[k] = new CShortVertex[nv > 0 ? nv : 1]();
    o->nKeys = k + 1;
  }
  for (int k = 0; k < nk; ++k) {
    CShortVertex* key = o->Keys[k];
    // Mapping pairs: once, or once a key in the raw form.
    if ((f.raw || k == 0) && !s.Records(nv, 8, [&](const unsigned char* p, int i) {
          if (k == 0) Blank(o->Vertices[i]);
          o->Vertices[i].Map.x = LEFloat(p);
          o->Vertices[i].Map.y = LEFloat(p + 4);
          return true;
        }))
      return false;
    if (f.packed) {
      CVector mn = s.Vector(), mx = s.Vector();
      if (s.Failed() || !s.Records(nv, 6, [&](const unsigned char* p, int i) {
            Unquantise(p, mn, mx, &key[i].Stok);
            return true;
          }))
        return false;
    } else if (!s.Records(nv, 12, [&](const unsigned char* p, int i) {
                 key[i].Stok = LEVector(p);
                 return true;
               })) {
      return false;
    }
  }
  for (int i = 0; i < nv; ++i) o->Vertices[i].Stok = o->Keys[0][i].Stok;
  return true;
}

// The faces of an added-object record.
bool ReadAddedFaces(Source& s, const Form& f, const SceneHeader& h, bool env, int nv, int nf, long long faceBytes,
                    const TextureShift& t, CObject3D* o) {
  const int iw = f.indexInt ? 4 : 2;
  return s.Records(nf, faceBytes, [&](const unsigned char* p, int i) {
    CFace& c = o->Faces[i];
    Blank(c);
    c.v0 = IndexOf(p, f);
    c.v1 = IndexOf(p + iw, f);
    c.v2 = IndexOf(p + 2 * iw, f);
    const unsigned char* r = p + 3 * iw;
    if (f.raw) {
      c.nT = (short)LE16(r);
      c.nT2 = (short)LE16(r + 2);
    } else if (f.packed) {
      c.nT = (short)LE16(r);
      r += 2;
      if (env) {
        c.nT2 = (short)LE16(r);
        r += 2;
      }
      c.ref = h.EnvMapLayout == 2 ? r[0] : 0;
    } else {
      c.nT = (short)LE32(r);
      r += 4;
      if (env) {
        c.nT2 = (short)LE32(r);
        r += 4;
      }
      c.ref = h.EnvMapLayout == 2 ? r[0] : 0;
    }
    if (!FaceInRange(c, nv)) {
      s.Fail("has a face naming a vertex past the vertex count");
      return false;
    }
    if (t.import) {
      if (f.raw) {
        if (!t.dontLoad) {
          c.nT = (short)(c.nT + t.offset);
          if (!t.keep) c.nT2 = (short)(c.nT2 + t.offset);
        } else {
          c.nT2 = 0;
          if (!t.keep) c.nT = 0;
        }
      } else if (!t.dontLoad) {
        c.nT = (short)(c.nT + t.offset);
        c.nT2 = (short)(c.nT2 + t.offset);
      } else if (!t.keep) {
        c.nT = c.nT2 = 0;
      }
    }
    return true;
  });
}

bool ReadAddedRecord(QEL* q, Source& s, const Form& f, const TextureShift& t, unsigned options) {
  const SceneHeader& h = q->Header;
  const int index = q->nbAdded;
  CObject3D* o = StartRecord(s, f, q->Added, &q->nbAdded);
  if (!o) return false;
  o->Status2 = h.AddedFlagWords ? s.Int() : 2;
  const int nv = f.raw ? s.Int() : CountOf(s, f);
  const int nf = f.raw ? s.Int() : CountOf(s, f);
  int nk = 0, status = 0;  // the status goes in after Init, which clears it
  if (f.raw) {
    o->Coo = s.Vector();
    o->Rot = s.Vector();
    status = s.Int();
    nk = s.Int();
  } else {
    o->SceneID = h.CameraLayout >= 2 ? s.Int() : 0;
    o->Coo = s.Vector();
    o->Rot = s.Vector();
    status = f.packed ? s.Word() : s.Int();
    nk = f.packed ? s.Word() : s.Int();
    if (h.EnvMapLayout) o->Env = s.Byte() ? 1 : 0;
  }
  if (s.Failed() || !SceneNumberFits(s, o->SceneID)) return false;
  if (nk < 0 || nk > MAX_KEYS) {
    s.Fail("has a key count out of range");
    return false;
  }
  if (h.AddedTexts) {
    char* text = s.Text();
    if (!text) return false;
    if (f.raw && !text[0]) {
      free(text);  // the raw form's empty text is no text
    } else {
      o->AnimString = text;
      PadTextToKeyNames(o, nk);
    }
    if (!ReadPlacements(q, s, index)) return false;
  }
  const bool env = h.EnvMapLayout && o->Env;
  long long geometry;  // bytes of the vertex and key data
  if (f.raw)
    geometry = nk == 0 ? (long long)nv * 20 : (long long)nk * nv * 20;
  else if (f.packed)
    geometry = nk == 0 ? 24 + (long long)nv * 14 : (long long)nv * 8 + (long long)nk * (24 + (long long)nv * 6);
  else
    geometry = nk == 0 ? (long long)nv * 20 : (long long)nv * 8 + (long long)nk * nv * 12;
  const int iw = f.indexInt ? 4 : 2;
  long long faceBytes;
  if (f.raw)
    faceBytes = 16;
  else
    faceBytes = 3 * iw + (f.packed ? 2 : 4) * (env ? 2 : 1) + (h.EnvMapLayout == 2 ? 1 : 0);
  if (nv < 0) {
    s.Fail("has a vertex count out of range");
    return false;
  }
  if (!Fits(s, nf, faceBytes, geometry) || !s.Reserve(SceneRecordBytes(nv, nf, nk))) return false;
  NewRecords(o, nv, nf);
  o->Status = status;
  if (!ReadAddedGeometry(s, f, nv, nk, o) || !ReadAddedFaces(s, f, h, env, nv, nf, faceBytes, t, o)) {
    BlankRecords(o);
    return false;
  }
  if (!(options & 0x8000)) q->StatusIT(o);
  return true;
}

// Refuses a count that takes the table past its capacity or past the bytes there are.
bool CountFits(Source& s, int count, int used, long long each) {
  if (count < 0 || count > SCENE_OBJECTS - used) {
    s.Fail("has more objects than the scene holds");
    return false;
  }
  return Fits(s, count, each);
}

TextureShift ShiftOf(const QEL* q, int textureOffset, unsigned options) {
  TextureShift t;
  t.import = q->ImportFlag != 0;
  t.dontLoad = q->DontLoadTextures;
  t.offset = textureOffset;
  t.keep = (options & 0x40000) != 0;
  return t;
}

// Reads the records of one object section in its envelope.
template <class ReadRecord>
void ReadSection(QEL* q, SceneReader* in, const char* what, bool perObject, int used, ReadRecord read) {
  const Form f = FormOf(q->Header);
  Source s(in, what);
  if (f.raw) {
    int count = s.Int();
    if (s.Failed() || !CountFits(s, count, used, 1)) return;
    for (int i = 0; i < count && !s.Failed(); ++i) read(s, f);
    return;
  }
  // A record's counts are checked against the load's budget before its arrays
  // exist; chunks over 16 MB are read as they unpack, smaller ones unpacked whole.
  const bool rawChunks = q->Header.RawContainers != 0;
  if (perObject) {
    int count = s.Int();
    if (s.Failed() || !CountFits(s, count, used, 8)) return;
    for (int i = 0; i < count && !s.Failed(); ++i) {
      SceneChunkStream c(in, what, rawChunks);
      if (!c.Open()) return;
      s.Stream(&c);
      read(s, f);
      s.Stream(nullptr);
      if (!s.Failed()) c.Close();
    }
    return;
  }
  SceneChunkStream c(in, what, rawChunks);
  if (!c.Open()) return;
  s.Stream(&c);
  int count = f.packed ? s.Word() : s.Int();
  if (!s.Failed() && CountFits(s, count, used, 1))
    for (int i = 0; i < count && !s.Failed(); ++i) read(s, f);
  s.Stream(nullptr);
  if (!s.Failed()) c.Close();
}

}  // namespace

// Packed positions -------------------------------------------------------------

namespace {

// The largest maximum whose top word rebuilds to no more than mx. The rebuilt
// top grows with the maximum, so a search over the floats between the minimum
// (whose top is the minimum) and a maximum found too large settles it.
float PackedMax(float mn, float mx) {
  if (!(mx > mn) || !std::isfinite(mx - mn)) return mx;
  const auto top = [mn](float m) { return SceneUnquantise(kWordCount, mn, m); };
  float d = std::max(std::max(std::fabs(mx), std::fabs(mn)), FLT_MIN) * 0x1p-20f;
  float above = mx + d;
  for (int k = 0; k < 64 && std::isfinite(above) && top(above) <= mx; ++k) above = mx + (d *= 2.0f);
  if (!std::isfinite(above) || top(above) <= mx) return mx;
  unsigned low = OrderKey(mn), high = OrderKey(above);  // top(low) <= mx < top(high)
  while (high - low > 1) {
    const unsigned mid = low + (high - low) / 2;
    if (top(FromOrderKey(mid)) <= mx)
      low = mid;
    else
      high = mid;
  }
  return FromOrderKey(low);
}

}  // namespace

void ScenePackedBox(CVector* mn, CVector* mx) {
  mn->x += 0.0f, mn->y += 0.0f, mn->z += 0.0f;  // -0 rebuilds as 0
  mx->x = PackedMax(mn->x, mx->x);
  mx->y = PackedMax(mn->y, mx->y);
  mx->z = PackedMax(mn->z, mx->z);
}

unsigned short SceneQuantise(float c, float mn, float mx) {
  const float extent = mx - mn;
  if (!(extent > 0.0f) || !(c >= mn)) return 0;
  if (!std::isfinite(extent)) {
    const float q = (c - mn) * 65535.0f / extent;
    return q >= 0.0f && q < 65536.0f ? (unsigned short)(int)q : 0;
  }
  // The rebuilt values grow with the word: start from the estimate, then halve.
  int low = 0, high = kWordCount + 1;  // SceneUnquantise(low) <= c, high past the answer
  const double step = (double)(extent * 1.5259022e-05f);
  const double guess = step > 0.0 ? (double)(c - mn) / step : 0.0;
  const int e = guess >= kWordCount ? kWordCount : guess > 0.0 ? (int)guess : 0;
  if (SceneUnquantise(e, mn, mx) <= c) {
    low = e;
    if (e < kWordCount && SceneUnquantise(e + 1, mn, mx) > c) high = e + 1;
  } else {
    high = e;
  }
  while (high - low > 1) {
    const int mid = (low + high) / 2;
    if (SceneUnquantise(mid, mn, mx) <= c)
      low = mid;
    else
      high = mid;
  }
  return (unsigned short)low;
}

// Writing ----------------------------------------------------------------------

int ScenePackOptions(const QEL* q, int options) {
  if (!(options & 0x40) || (options & 0x80) || (options & 0x1)) return options;
  for (int i = 0; i < q->nbWorld && i < SCENE_OBJECTS; ++i) {
    const CObject3D* o = q->World[i];
    if (o && (Vertices(o) > kWordCount || Faces(o) > kWordCount)) return (options & ~0x40) | 0x80;
  }
  for (int i = 0; i < q->nbAdded && i < SCENE_OBJECTS; ++i) {
    const CObject3D* o = q->Added[i];
    if (o && (Vertices(o) > kWordCount || Faces(o) > kWordCount)) return (options & ~0x40) | 0x80;
  }
  return options;
}

void SceneObjectFlags(const QEL* q, int* nurbs, int* texts, int* lods) {
  *nurbs = *texts = *lods = 0;
  for (int i = 0; i < q->nbWorld && i < SCENE_OBJECTS; ++i)
    if (q->World[i] && q->World[i]->NurbsLevel > 0) *nurbs = 1;
  for (int i = 0; i < q->nbAdded && i < SCENE_OBJECTS; ++i) {
    const CObject3D* o = q->Added[i];
    if (!o) continue;
    if (o->AnimString && o->AnimString[0]) *texts = 1;
    if (o->child) *lods = 1;
  }
}

void SceneWriteWorldObjects(QEL* q, SceneOutput* out, int options) {
  const SceneHeader& h = q->Header;
  const int version = h.WorldLayout;
  if (version == 0) return;
  const int count = q->nbWorld < 0 ? 0 : q->nbWorld > SCENE_OBJECTS ? SCENE_OBJECTS : q->nbWorld;
  CObject3D blank;  // stands for an empty slot below the count
  const Form f = FormOf(h);
  if (f.raw) {
    out->PutInt(count);
    for (int i = 0; i < count; ++i) WriteWorldRaw(out, q->World[i] ? q->World[i] : &blank);
    return;
  }
  CDataContainer c;
  if (h.RawContainers) c.setRaw();
  SceneOutput record;
  if (version > 2) {
    out->PutInt(count);
    for (int i = 0; i < count; ++i) {
      record.length = 0;
      WriteWorldRecord(&record, q->World[i] ? q->World[i] : &blank, h, version);
      c.store(record.data, (int)record.length);
      SceneWriteChunk(out, &c, options);
    }
  } else {
    PutWidth(&record, count, !f.packed);
    for (int i = 0; i < count; ++i) WriteWorldRecord(&record, q->World[i] ? q->World[i] : &blank, h, version);
    c.store(record.data, (int)record.length);
    SceneWriteChunk(out, &c, options);
  }
  if (record.failed) out->failed = 1;
}

void SceneWriteAddedObjects(QEL* q, SceneOutput* out, int options) {
  const SceneHeader& h = q->Header;
  const int layout = h.AddedLayout;
  if (layout <= 0) return;
  const int count = q->nbAdded < 0 ? 0 : q->nbAdded > SCENE_OBJECTS ? SCENE_OBJECTS : q->nbAdded;
  CObject3D blank;
  const Form f = FormOf(h);
  if (f.raw) {
    out->PutInt(count);
    for (int i = 0; i < count; ++i) WriteAddedRaw(out, q, i, q->Added[i] ? q->Added[i] : &blank);
    return;
  }
  CDataContainer c;
  if (h.RawContainers) c.setRaw();
  SceneOutput record;
  if (layout != 1) {
    out->PutInt(count);
    for (int i = 0; i < count; ++i) {
      record.length = 0;
      WriteAddedRecord(&record, q, i, q->Added[i] ? q->Added[i] : &blank);
      c.store(record.data, (int)record.length);
      SceneWriteChunk(out, &c, options);
    }
  } else {
    PutWidth(&record, count, !f.packed);
    for (int i = 0; i < count; ++i) WriteAddedRecord(&record, q, i, q->Added[i] ? q->Added[i] : &blank);
    c.store(record.data, (int)record.length);
    SceneWriteChunk(out, &c, options);
  }
  if (record.failed) out->failed = 1;
}

void SceneWriteLodMeshes(QEL* q, SceneOutput* out, int options) {
  if (q->Header.LodFlag != 1) return;
  CDataContainer c;
  if (q->Header.RawContainers) c.setRaw();
  SceneOutput record;
  for (int i = 0; i < q->nbAdded && i < SCENE_OBJECTS; ++i) {
    const CObject3D* o = q->Added[i];
    if (!o || !o->child) continue;
    const CObject3D* lod = o->child;
    const int nv = Vertices(lod), nf = Faces(lod);
    const bool env = o->Env != 0;
    out->PutInt(i);
    record.length = 0;
    record.PutInt(nv);
    record.PutInt(nf);
    record.PutByte(env ? 1 : 0);
    for (int v = 0; v < nv; ++v) {
      PutVector(&record, lod->Vertices[v].Stok);
      PutPair(&record, lod->Vertices[v].Map);
    }
    for (int k = 0; k < nf; ++k) {
      const CFace& f = lod->Faces[k];
      record.PutInt(f.v0);
      record.PutInt(f.v1);
      record.PutInt(f.v2);
      record.PutInt(f.nT);
      if (env) record.PutInt(f.nT2);
      record.PutByte(f.ref);
    }
    c.store(record.data, (int)record.length);
    SceneWriteChunk(out, &c, options);
  }
  out->PutInt(-1);
  if (record.failed) out->failed = 1;
}

// Reading ----------------------------------------------------------------------

void SceneReadWorldObjects(QEL* q, SceneReader* in, int textureOffset, unsigned options) {
  SceneHeader& h = q->Header;
  if (q->ImportFlag) h.PrecalcLayout = 0;  // the renderer's pages go at the end of the load
  const int version = h.WorldLayout;
  if (version == 0) return;
  if (version < 0 || version > 3 || !KnownPacking(h.PackingForm)) {
    in->Fail("world-object section", "has an unknown layout");
    return;
  }
  if (!q->ImportFlag) q->nbWorld = 0;
  const TextureShift t = ShiftOf(q, textureOffset, options);
  ReadSection(q, in, "world-object section", version > 2, q->nbWorld,
              [&](Source& s, const Form& f) { ReadWorldRecord(q, s, f, version, t); });
}

void SceneReadAddedObjects(QEL* q, SceneReader* in, int textureOffset, unsigned options) {
  const SceneHeader& h = q->Header;
  memset(q->TextureStatus, 0, sizeof q->TextureStatus);
  memset(q->BumpStatus, 0, sizeof q->BumpStatus);
  if (h.AddedLayout <= 0) return;
  if (!KnownPacking(h.PackingForm)) {
    in->Fail("added-object section", "has an unknown layout");
    return;
  }
  if (!q->ImportFlag) q->nbAdded = 0;
  const TextureShift t = ShiftOf(q, textureOffset, options);
  ReadSection(q, in, "added-object section", h.AddedLayout != 1, q->nbAdded,
              [&](Source& s, const Form& f) { ReadAddedRecord(q, s, f, t, options); });
}

namespace {

// The counts each record of an object section starts with, for the forecast:
// false where the section's reader refuses them or the walk cannot follow.
struct ObjectCounts {
  const SceneHeader& h;
  Form f;
  bool added;
  int Width() const { return f.countInt ? 4 : 2; }
  int NameBytes() const { return f.packed ? 64 : OBJECT_NAME_SIZE; }
  // Bytes of a record's start that hold its counts.
  long long Head() const {
    if (!added) return NameBytes() + 2 * Width();
    return NameBytes() + (h.AddedFlagWords ? 4 : 0) + 2 * Width() + (h.CameraLayout >= 2 ? 4 : 0) + 24 +
           2 * (f.packed ? 2 : 4);
  }
  // What the record starting at p (with `left` bytes for it) counts in the
  // load's budget.
  bool Bytes(const unsigned char* p, long long got, long long left, long long* bytes) const {
    if (got < Head()) return false;
    auto count = [&](long long at) { return Width() == 4 ? (long long)(int)LE32(p + at) : (long long)LE16(p + at); };
    const long long at = NameBytes() + (added && h.AddedFlagWords ? 4 : 0);
    const long long nv = count(at), nf = count(at + Width());
    if (nv < 0 || nf < 0) return false;
    long long nk = 0;
    if (added) {
      const long long k = at + 2 * Width() + (h.CameraLayout >= 2 ? 4 : 0) + 24 + (f.packed ? 2 : 4);
      nk = f.packed ? LE16(p + k) : (int)LE32(p + k);
      if (nk < 0 || nk > MAX_KEYS || nv > left || nf > left) return false;
    } else {
      const long long vertexBytes = f.packed ? 14 : 20;
      const long long faceBytes = f.packed ? 3 * (f.indexInt ? 4 : 2) + 6 : 24;
      left -= Head();
      if (nv * vertexBytes > left || nf * faceBytes + nv * vertexBytes > left) return false;
    }
    *bytes += (long long)sizeof(CObject3D) + SceneRecordBytes(nv, nf, nk);
    return true;
  }
};

// One object section walked as ReadSection walks it: every record of a section
// of a chunk a record, the first of a section in one chunk (the records after
// it would need all of it read); raw records are left (they lie in the file).
bool ForecastSection(SceneReader* in, const char* what, const ObjectCounts& c, bool perObject, int used,
                     long long* bytes) {
  if (c.f.raw) return false;
  const bool rawChunks = c.h.RawContainers != 0;
  unsigned char p[OBJECT_NAME_SIZE + 64];
  long long got = 0, unpacked = 0;
  if (perObject) {
    int count = 0;
    if (!in->ReadInt(&count, what) || count < 0 || count > SCENE_OBJECTS - used || (long long)count * 8 > in->Left())
      return false;
    for (int i = 0; i < count; ++i)
      if (!SceneChunkPeek(in, what, rawChunks, p, c.Head(), &got, &unpacked) || !c.Bytes(p, got, unpacked, bytes))
        return false;
    return true;
  }
  const int countWidth = c.f.packed ? 2 : 4;
  if (!SceneChunkPeek(in, what, rawChunks, p, countWidth + c.Head(), &got, &unpacked) || got < countWidth) return false;
  const long long count = countWidth == 2 ? LE16(p) : (int)LE32(p);
  if (count < 0 || count > SCENE_OBJECTS - used || count > unpacked - countWidth) return false;
  return count == 0 || c.Bytes(p + countWidth, got - countWidth, unpacked - countWidth, bytes);
}

}  // namespace

bool SceneForecastObjects(const QEL* q, SceneReader* in, long long* bytes) {
  const SceneHeader& h = q->Header;
  const Form f = FormOf(h);
  if (h.WorldLayout != 0) {
    if (h.WorldLayout < 0 || h.WorldLayout > 3 || !KnownPacking(h.PackingForm)) return false;
    if (!ForecastSection(in, "world-object section", ObjectCounts{h, f, false}, h.WorldLayout > 2,
                         q->ImportFlag ? q->nbWorld : 0, bytes))
      return false;
  }
  if (h.AddedLayout <= 0) return true;
  if (!KnownPacking(h.PackingForm)) return false;
  return ForecastSection(in, "added-object section", ObjectCounts{h, f, true}, h.AddedLayout != 1,
                         q->ImportFlag ? q->nbAdded : 0, bytes);
}

void SceneReadLodMeshes(QEL* q, SceneReader* in, int addedOffset) {
  const char* what = "L.O.D. mesh block";
  if (!q->Header.LodFlag) return;
  Source s(in, what);
  for (;;) {
    int index = 0;
    if (!in->ReadInt(&index, what) || index == -1) return;
    index += addedOffset;
    if (index < 0 || index >= q->nbAdded || index >= SCENE_OBJECTS || !q->Added[index]) {
      in->Fail(what, "names no added object");
      return;
    }
    SceneChunkStream c(in, what, q->Header.RawContainers != 0);
    if (!c.Open()) return;
    s.Stream(&c);
    const int nv = s.Int(), nf = s.Int();
    const bool env = s.Byte() != 0;
    const long long faceBytes = env ? 21 : 17;
    if (s.Failed() || !Fits(s, nv, 20) || !Fits(s, nf, faceBytes, (long long)nv * 20) ||
        !s.Reserve(sizeof(CObject3D) + SceneRecordBytes(nv, nf)))
      return;
    CObject3D* lod = new CObject3D;
    lod->Init(nv, nf);
    bool ok = s.Records(nv, 20, [&](const unsigned char* p, int i) {
      lod->Vertices[i].Stok = LEVector(p);
      lod->Vertices[i].Map.x = LEFloat(p + 12);
      lod->Vertices[i].Map.y = LEFloat(p + 16);
      return true;
    });
    ok = ok && s.Records(nf, faceBytes, [&](const unsigned char* p, int i) {
      CFace& f = lod->Faces[i];
      f.v0 = (int)LE32(p);
      f.v1 = (int)LE32(p + 4);
      f.v2 = (int)LE32(p + 8);
      f.nT = (short)LE32(p + 12);
      if (env) f.nT2 = (short)LE32(p + 16);
      f.ref = p[faceBytes - 1];
      if (FaceInRange(f, nv)) return true;
      s.Fail("has a face naming a vertex past the vertex count");
      return false;
    });
    s.Stream(nullptr);
    if (!ok || !c.Close()) {
      DeleteObject(lod);
      return;
    }
    CObject3D* o = q->Added[index];
    DeleteObject(o->child);
    o->child = lod;
    lod->SetFaces();
    lod->CalculateNormals(-1);
  }
}

void SceneDropObjects(QEL* q, int worldFrom, int addedFrom) {
  if (worldFrom < 0) worldFrom = 0;
  if (addedFrom < 0) addedFrom = 0;
  for (int i = worldFrom; i < q->nbWorld && i < SCENE_OBJECTS; ++i) {
    DeleteObject(q->World[i]);
    q->World[i] = nullptr;
  }
  if (q->nbWorld > worldFrom) q->nbWorld = worldFrom;
  for (int i = addedFrom; i < q->nbAdded && i < SCENE_OBJECTS; ++i) {
    DeleteObject(q->Added[i]);
    q->Added[i] = nullptr;
    for (int k = 0; k < 4; ++k) {
      delete q->AddedPlacements[i][k];
      q->AddedPlacements[i][k] = nullptr;
    }
  }
  if (q->nbAdded > addedFrom) q->nbAdded = addedFrom;
}
