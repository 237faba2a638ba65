// The scene file's world precalculation section: for every world object its
// precalculated copy (light-map coordinates per vertex, light-map pages per
// face) in the packed, older packed, full and raw forms.
#include <stdlib.h>
#include <string.h>

#include <initializer_list>

#include "foundation/datacontainer.h"  // Required for: CDataContainer
#include "mesh/object/object3d.h"
#include "scene/scenesource.h"

namespace {

const float kUnquantise = 1.5259022e-05f;  // 1 / 65535
const int kWordCount = 65535;

// How the records are stored, from the header.
struct Form {
  int packing;     // header byte 332: 3, 4 packed; 1, 2 older packed; 0 full or raw
  bool raw;        // plain writes, no chunks
  bool perRecord;  // one chunk a record (header int 260 above 2)
  bool countInt;   // counts in a record as int (else word)
  bool indexInt;   // packed indices as int (else word)
};

Form FormOf(const SceneHeader& h) {
  Form f;
  f.packing = h.PackingForm;
  f.raw = f.packing == 0 && h.StorageForm == 0;
  f.perRecord = !f.raw && h.WorldLayout > 2;
  f.countInt = f.packing == 0 || f.packing == 4;
  f.indexInt = f.packing == 4;
  return f;
}

// Bytes after the two counts, and per vertex and per face, of a record.
struct Sizes {
  long long head, vertex, face;
};
Sizes SizesOf(const Form& f) {
  switch (f.packing) {
    case 1: return {48, 18, 19};
    case 2: return {48, 22, 20};
    case 3:
    case 4: return {48, 22, 3 * (f.indexInt ? 4 : 2) + 9};
    default: return {24, 28, 32};
  }
}

void Unquantise(const unsigned char* p, const CVector& mn, const CVector& mx, CVector* out) {
  out->x = SceneUnquantise(SceneLE16(p), mn.x, mx.x);
  out->y = SceneUnquantise(SceneLE16(p + 2), mn.y, mx.y);
  out->z = SceneUnquantise(SceneLE16(p + 4), mn.z, mx.z);
}

bool InRange(const CFace& c, int nv) {
  return c.v0 >= 0 && c.v0 < nv && c.v1 >= 0 && c.v1 < nv && c.v2 >= 0 && c.v2 < nv;
}

// One precalculated copy, or null with the reader failed.
CObject3D* ReadRecord(SceneSource& s, const Form& f, bool olderPages) {
  const int nv = f.countInt ? s.Int() : s.Word();
  const int nf = f.countInt ? s.Int() : s.Word();
  const Sizes z = SizesOf(f);
  if (s.Failed() || !s.Fits(nv, z.vertex) || !s.Fits(nf, z.face, z.head + (long long)nv * z.vertex)) return nullptr;
  if (!s.Reserve((long long)sizeof(CObject3D) + SceneRecordBytes(nv, nf))) return nullptr;
  CObject3D* o = new CObject3D;
  o->Init(nv, nf);
  o->Coo = s.Vector();
  o->Rot = s.Vector();
  CVector mn, mx;
  if (f.packing != 0) {
    mn = s.Vector();
    mx = s.Vector();
  }
  bool ok = !s.Failed() && s.Records(nv, z.vertex, [&](const unsigned char* p, int i) {
    CVertex& v = o->Vertices[i];
    if (f.packing == 0) {
      v.Stok = SceneLEVector(p);
      v.Map.x = SceneLEFloat(p + 12);
      v.Map.y = SceneLEFloat(p + 16);
      v.Map2.x = SceneLEFloat(p + 20);
      v.Map2.y = SceneLEFloat(p + 24);
      return true;
    }
    Unquantise(p, mn, mx, &v.Stok);
    v.Map.x = SceneLEFloat(p + 6);
    v.Map.y = SceneLEFloat(p + 10);
    if (f.packing == 1) {
      v.Map2.x = (float)SceneLE16(p + 14) * kUnquantise;
      v.Map2.y = (float)SceneLE16(p + 16) * kUnquantise;
    } else {
      v.Map2.x = SceneLEFloat(p + 14);
      v.Map2.y = SceneLEFloat(p + 18);
    }
    return true;
  });
  if (ok && f.packing >= 3) {  // four runs over the faces: indices, attributes, L, V
    const int iw = f.indexInt ? 4 : 2;
    ok = s.Records(nf, 3 * iw, [&](const unsigned char* x, int i) {
      CFace& c = o->Faces[i];
      c.v0 = f.indexInt ? (int)SceneLE32(x) : SceneLE16(x);
      c.v1 = f.indexInt ? (int)SceneLE32(x + 4) : SceneLE16(x + 2);
      c.v2 = f.indexInt ? (int)SceneLE32(x + 8) : SceneLE16(x + 4);
      return true;
    });
    ok = ok && s.Records(nf, 3, [&](const unsigned char* a, int i) {
      CFace& c = o->Faces[i];
      const unsigned value = SceneLE24(a);
      c.nT = (short)(value & 0x7FF);
      c.tag = (int)((value >> 11) & 7);
      c.ref = (unsigned char)((value >> 14) & 3);
      c.flags = (short)((value >> 16) & 0xF);
      return true;
    });
    ok = ok && s.Records(nf, 3, [&](const unsigned char* l, int i) {
      o->Faces[i].nL = (int)SceneLE24(l);
      return true;
    });
    ok = ok && s.Records(nf, 3, [&](const unsigned char* w, int i) {
      o->Faces[i].nLV = (int)SceneLE24(w);
      return true;
    });
  } else if (ok) {
    ok = s.Records(nf, z.face, [&](const unsigned char* p, int i) {
      CFace& c = o->Faces[i];
      if (f.packing != 0) {  // older packed
        c.v0 = SceneLE16(p);
        c.v1 = SceneLE16(p + 2);
        c.v2 = SceneLE16(p + 4);
        c.nT = (short)SceneLE16(p + 6);
        c.nL = (int)SceneLE32(p + 8);
        c.nLV = (int)SceneLE32(p + 12);
        c.ref = p[16];
        c.flags = p[17];
        c.tag = f.packing == 1 ? p[18] : SceneLE16(p + 18);
      } else {
        c.v0 = (int)SceneLE32(p);
        c.v1 = (int)SceneLE32(p + 4);
        c.v2 = (int)SceneLE32(p + 8);
        if (f.raw) {
          c.nT = (short)SceneLE16(p + 12);
          c.nT2 = (short)SceneLE16(p + 14);
        } else {
          c.nT = (short)SceneLE32(p + 12);
        }
        c.nL = (int)SceneLE32(p + 16);
        c.nLV = (int)SceneLE32(p + 20);
        c.ref = p[24];
        c.flags = p[25];
        c.tag = (int)SceneLE32(p + 28);
      }
      if (olderPages) {
        if (c.nL != 0) c.nL += 5;
        if (c.nLV != 0) c.nLV += 5;
      }
      return true;
    });
  }
  if (!ok) {
    DeleteObject(o);
    return nullptr;
  }
  for (int i = 0; i < nf; ++i) {
    CFace& c = o->Faces[i];
    c.tag2 = 0;
    if (!InRange(c, nv)) {
      s.Fail("has a face naming a vertex past the vertex count");
      DeleteObject(o);
      return nullptr;
    }
  }
  o->SetFaces();
  o->CalculateNormals(-1);
  return o;
}

// Slot i gets the copy (and its spare copy with the displacement setting on).
void StoreCopy(QEL* q, int i, CObject3D* o, const Form& f) {
  DeleteObject(q->WorldParts[i]);
  DeleteObject(q->WorldPartsB[i]);
  q->WorldParts[i] = o;
  q->WorldPartsB[i] = nullptr;
  if (!q->Displacement) return;
  if (!(f.packing != 0 && !f.perRecord))
    for (int v = 0; v < o->nVertices; ++v) o->Vertices[v].Diffuse.Init(1, 1, 1, 1);
  q->WorldPartsB[i] = o->Duplicate2();
}

// Writing ----------------------------------------------------------------------

void PutFloat(SceneOutput* o, float v) { o->Put(&v, 4); }
void PutVector(SceneOutput* o, const CVector& v) {
  PutFloat(o, v.x);
  PutFloat(o, v.y);
  PutFloat(o, v.z);
}
void Put24(SceneOutput* o, unsigned v) {
  unsigned char b[3] = {(unsigned char)v, (unsigned char)(v >> 8), (unsigned char)(v >> 16)};
  o->Put(b, 3);
}
void PutWidth(SceneOutput* o, int v, bool asInt) {
  if (asInt)
    o->PutInt(v);
  else
    o->PutShort((short)v);
}

int Vertices(const CObject3D* o) { return o->Vertices && o->nVertices > 0 ? o->nVertices : 0; }
int Faces(const CObject3D* o) { return o->Faces && o->nFaces > 0 ? o->nFaces : 0; }

void WriteRecord(SceneOutput* r, const CObject3D* o, const Form& f) {
  const int nv = Vertices(o), nf = Faces(o);
  PutWidth(r, nv, f.countInt);
  PutWidth(r, nf, f.countInt);
  PutVector(r, o->Coo);
  PutVector(r, o->Rot);
  if (f.packing >= 3) {
    CVector mn, mx;
    mn.Init(10000000.0f, 10000000.0f, 10000000.0f);
    mx.Init(-10000000.0f, -10000000.0f, -10000000.0f);
    for (int i = 0; i < nv; ++i) {
      const CVector& p = o->Vertices[i].Stok;
      GrowBox(&mn, &mx, p);
    }
    ScenePackedBox(&mn, &mx);
    PutVector(r, mn);
    PutVector(r, mx);
    for (int i = 0; i < nv; ++i) {
      const CVertex& v = o->Vertices[i];
      r->PutShort((short)SceneQuantise(v.Stok.x, mn.x, mx.x));
      r->PutShort((short)SceneQuantise(v.Stok.y, mn.y, mx.y));
      r->PutShort((short)SceneQuantise(v.Stok.z, mn.z, mx.z));
      PutFloat(r, v.Map.x);
      PutFloat(r, v.Map.y);
      PutFloat(r, v.Map2.x);
      PutFloat(r, v.Map2.y);
    }
    for (int i = 0; i < nf; ++i) {
      PutWidth(r, o->Faces[i].v0, f.indexInt);
      PutWidth(r, o->Faces[i].v1, f.indexInt);
      PutWidth(r, o->Faces[i].v2, f.indexInt);
    }
    for (int i = 0; i < nf; ++i) {
      const CFace& c = o->Faces[i];
      Put24(r, ((unsigned)c.nT & 0x7FF) | ((unsigned)c.tag & 7) << 11 | ((unsigned)c.ref & 3) << 14 |
                   ((unsigned)c.flags & 0xFF) << 16);
    }
    for (int i = 0; i < nf; ++i) Put24(r, (unsigned)o->Faces[i].nL & 0xFFFFFF);
    for (int i = 0; i < nf; ++i) Put24(r, (unsigned)o->Faces[i].nLV & 0xFFFFFF);
    return;
  }
  for (int i = 0; i < nv; ++i) {
    const CVertex& v = o->Vertices[i];
    PutVector(r, v.Stok);
    PutFloat(r, v.Map.x);
    PutFloat(r, v.Map.y);
    PutFloat(r, v.Map2.x);
    PutFloat(r, v.Map2.y);
  }
  for (int i = 0; i < nf; ++i) {
    const CFace& c = o->Faces[i];
    r->PutInt(c.v0);
    r->PutInt(c.v1);
    r->PutInt(c.v2);
    if (f.raw) {
      r->PutShort(c.nT);
      r->PutShort(c.nT2);
    } else {
      r->PutInt(c.nT);
    }
    r->PutInt(c.nL);
    r->PutInt(c.nLV);
    r->PutByte(c.ref);
    r->PutByte((unsigned char)c.flags);
    r->PutShort(0);
    r->PutInt(c.tag);
  }
}

// The copy written for world object i: the spare copy with the displacement
// setting on, else the precalculated one, else the object itself.
const CObject3D* CopyOf(const QEL* q, int i, const CObject3D* blank) {
  const CObject3D* o = q->Header.Displacement ? q->WorldPartsB[i] : q->WorldParts[i];
  if (!o) o = q->World[i];
  return o ? o : blank;
}

}  // namespace

int ScenePrecalcPackOptions(const QEL* q, int options) {
  if (!(options & 0x40) || (options & 0x80) || (options & 0x1)) return options;
  for (int i = 0; i < q->nbWorld && i < SCENE_OBJECTS; ++i)
    for (const CObject3D* o : {q->WorldParts[i], q->WorldPartsB[i]})
      if (o && (Vertices(o) > kWordCount || Faces(o) > kWordCount)) return (options & ~0x40) | 0x80;
  return options;
}

void SceneWritePrecalc(QEL* q, SceneOutput* out, int options) {
  const SceneHeader& h = q->Header;
  if (h.PrecalcLayout == 0) return;
  const int count = q->nbWorld < 0 ? 0 : q->nbWorld > SCENE_OBJECTS ? SCENE_OBJECTS : q->nbWorld;
  const Form f = FormOf(h);
  CObject3D blank;
  if (f.raw) {
    out->PutInt(count);
    for (int i = 0; i < count; ++i) WriteRecord(out, CopyOf(q, i, &blank), f);
    return;
  }
  CDataContainer c;
  if (h.RawContainers) c.setRaw();
  SceneOutput record;
  if (f.perRecord) {
    out->PutInt(count);
    for (int i = 0; i < count && !record.failed; ++i) {
      record.length = 0;
      WriteRecord(&record, CopyOf(q, i, &blank), f);
      c.store(record.data, (int)record.length);
      SceneWriteChunk(out, &c, options);
    }
  } else {
    PutWidth(&record, count, f.packing == 0);
    for (int i = 0; i < count; ++i) WriteRecord(&record, CopyOf(q, i, &blank), f);
    if (!record.failed) {
      c.store(record.data, (int)record.length);
      SceneWriteChunk(out, &c, options);
    }
  }
  if (record.failed) out->failed = 1;
}

void SceneReadPrecalc(QEL* q, SceneReader* in, bool* lit) {
  const char* what = "world precalculation section";
  const SceneHeader& h = q->Header;
  *lit = false;
  if (h.PrecalcLayout == 0) return;
  if (h.PackingForm > 4) {
    in->Fail(what, "has an unknown layout");
    return;
  }
  const Form f = FormOf(h);
  const bool olderPages = h.PrecalcLayout == 1 && f.packing < 3;
  const bool keep = !q->ImportFlag;  // an import reads the section past
  const bool rawChunks = h.RawContainers != 0;
  SceneSource s(in, what);
  // Chunks are read as they unpack (see the object sections).
  SceneChunkStream whole(in, what, rawChunks);
  int count = 0;
  if (f.raw || f.perRecord) {
    count = s.Int();
  } else {
    if (!whole.Open()) return;
    if (!keep) {
      whole.Close();
      return;
    }
    s.Stream(&whole);
    count = f.packing != 0 ? s.Word() : s.Int();
  }
  if (s.Failed()) return;
  if (count < 0 || count > SCENE_OBJECTS) {
    s.Fail("has more records than the scene holds");
    return;
  }
  if (!s.Fits(count, f.raw ? 8 : f.perRecord ? 8 : 4)) return;
  if (keep) {
    q->nbWorld = count;
    *lit = true;
  }
  for (int i = 0; i < count && !s.Failed(); ++i) {
    SceneChunkStream one(in, what, rawChunks);
    if (f.perRecord) {
      if (!one.Open()) return;
      if (!keep) {
        one.Close();
        continue;
      }
      s.Stream(&one);
    }
    if (!keep) {  // raw records read past by their sizes
      const int nv = s.Int(), nf = s.Int();
      if (s.Failed() || !s.Fits(nv, 28) || !s.Fits(nf, 32, 24 + (long long)nv * 28)) return;
      s.Take(24 + (long long)nv * 28 + (long long)nf * 32);
      continue;
    }
    CObject3D* o = ReadRecord(s, f, olderPages);
    if (o && q->Displacement && !s.Reserve((long long)sizeof(CObject3D) + SceneRecordBytes(o->nVertices, o->nFaces))) {
      DeleteObject(o);  // its spare copy does not fit
      o = nullptr;
    }
    if (!o) return;
    StoreCopy(q, i, o, f);
    if (f.perRecord) {
      s.Stream(nullptr);
      if (!one.Close()) return;
    }
  }
  if (!f.raw && !f.perRecord) {
    s.Stream(nullptr);
    if (!s.Failed()) whole.Close();
  }
}

bool SceneForecastPrecalc(const QEL* q, SceneReader* in, long long* bytes) {
  const char* what = "world precalculation section";
  const SceneHeader& h = q->Header;
  if (h.PrecalcLayout == 0) return true;
  if (h.PackingForm > 4) return false;
  const Form f = FormOf(h);
  const Sizes z = SizesOf(f);
  const bool keep = !q->ImportFlag;
  const bool rawChunks = h.RawContainers != 0;
  const int width = f.countInt ? 4 : 2;
  // A kept copy, and its spare copy with the displacement setting on.
  const long long copies = q->Displacement ? 2 : 1;
  // The counts of a record starting at p, within the `left` bytes its reader
  // would have for it; false where the reader refuses them.
  auto record = [&](const unsigned char* p, long long left) {
    const long long nv = width == 4 ? (int)SceneLE32(p) : SceneLE16(p);
    const long long nf = width == 4 ? (int)SceneLE32(p + 4) : SceneLE16(p + 2);
    left -= 2 * width;
    if (nv < 0 || nf < 0 || nv * z.vertex > left || nf * z.face + z.head + nv * z.vertex > left) return false;
    if (keep) *bytes += copies * ((long long)sizeof(CObject3D) + SceneRecordBytes(nv, nf));
    return true;
  };
  unsigned char p[16];
  long long got = 0, unpacked = 0;
  if (f.raw || f.perRecord) {
    int count = 0;
    if (!in->ReadInt(&count, what) || count < 0 || count > SCENE_OBJECTS || (long long)count * 8 > in->Left())
      return false;
    for (int i = 0; i < count; ++i) {
      if (f.raw) {
        if (!in->Read(p, 8, what) || !record(p, in->Left() + 8)) return false;
        const long long nv = (int)SceneLE32(p), nf = (int)SceneLE32(p + 4);
        if (!in->Skip(z.head + nv * z.vertex + nf * z.face, what)) return false;
        continue;
      }
      if (!SceneChunkPeek(in, what, rawChunks, p, 2 * width, &got, &unpacked)) return false;
      if (keep && (got < 2 * width || !record(p, unpacked))) return false;
    }
    return true;
  }
  // One chunk: its record count, then the first record.
  const int countWidth = f.packing != 0 ? 2 : 4;
  if (!SceneChunkPeek(in, what, rawChunks, p, keep ? countWidth + 2 * width : 0, &got, &unpacked)) return false;
  if (!keep) return true;
  if (got < countWidth) return false;
  const long long count = countWidth == 2 ? SceneLE16(p) : (int)SceneLE32(p);
  if (count < 0 || count > SCENE_OBJECTS || count * 4 > unpacked - countWidth) return false;
  return count == 0 || (got == countWidth + 2 * width && record(p + countWidth, unpacked - countWidth));
}

void SceneDropPrecalc(QEL* q) {
  for (int i = 0; i < SCENE_OBJECTS; ++i) {
    DeleteObject(q->WorldParts[i]);
    DeleteObject(q->WorldPartsB[i]);
    q->WorldParts[i] = q->WorldPartsB[i] = nullptr;
  }
}
