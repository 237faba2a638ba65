// .3d model files: the plain, compact and chunked layouts read into the
// interchange model, and the chunked layout written from it.
#include "formats/model3d.h"

#include <math.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "formats/basic3d.h"
#include "foundation/datacontainer.h"
#include "foundation/hostwindows.h"
#include "image/imagedata.h"
#include "mesh/object/object3d.h"

namespace {

const int kTextMax = 2047;
// Distinct key frames kept per mesh: the key map is searched linearly.
const int kKeyNodesMax = 16384;

long long Left(const CDataReader& r) {
  if (r.overrun || r.byteCount <= 0 || r.cursor >= (unsigned)r.byteCount) return 0;
  return (long long)r.byteCount - r.cursor;
}

bool Fits(const CDataReader& r, long long count, long long unit) {
  return count >= 0 && unit >= 0 && count * unit <= Left(r);
}

void Skip(CDataReader& r, long long n) {
  if (n > Left(r)) {
    r.overrun = 1;
    r.cursor = r.byteCount > 0 ? (unsigned)r.byteCount : 0;
  } else {
    r.cursor += (unsigned)n;
  }
}

// A zero-ended text from the reader, cut to kTextMax characters, in a malloc copy.
char* ReadText(CDataReader& r) {
  char* s = r.readString();
  size_t n = strlen(s);
  if (n > (size_t)kTextMax) n = kTextMax;
  char* c = static_cast<char*>(malloc(n + 1));
  memcpy(c, s, n);
  c[n] = 0;
  delete[] s;
  return c;
}

CQuaternion ReadRotation(CDataReader& r) {
  CQuaternion q = r.readQuaternion();
  const float n = q.Norme();
  if (!(n > 1e-20f) || !isfinite(n)) {
    q.Id();
  } else {
    q.s /= n, q.x /= n, q.y /= n, q.z /= n;
  }
  return q;
}

char* CopyName(const char* s) {
  const size_t n = strlen(s);
  char* c = static_cast<char*>(malloc(n + 1));
  memcpy(c, s, n + 1);
  return c;
}

// Drops faces whose corners are not vertices of the object.
void DropBadFaces(CObject3D* o) {
  int kept = 0;
  for (int i = 0; i < o->nFaces; ++i) {
    const CFace& f = o->Faces[i];
    if (f.v0 < 0 || f.v1 < 0 || f.v2 < 0 || f.v0 >= o->nVertices || f.v1 >= o->nVertices || f.v2 >= o->nVertices)
      continue;
    if (kept != i) o->Faces[kept] = f;
    ++kept;
  }
  o->nFaces = kept;
}

void FreshMesh(BASIC3D* model, CObject3D* o) {
  BASIC3D_Mesh* m = model->GetMeshByKey(0);
  free(m->name);
  m->name = CopyName(o->Name);
  if (m->object) DeleteObject(m->object);
  m->object = o;
  m->flags = 1;
  m->firstFrame = m->lastFrame = 0;
  m->position.Init(0, 0, 0);
  m->position2.Init(0, 0, 0);
  m->rotation.Id();
  m->rotation2.Id();
  m->scaling.Init(1, 1, 1);
  m->scaling2.Init(1, 1, 1);
}

void Finish(CObject3D* o) {
  DropBadFaces(o);
  o->SetFaces();
  o->CalculateNormals(-1);
  naming(o->Name, o->nKeys > 0 ? "MORPH" : "OBJECT");
}

bool LoadPlain(BASIC3D* model, const unsigned char* data, size_t size) {
  CDataReader r;
  r.setRaw();
  if (size > 0x7FFFFFFF || !r.get(data, (int)size)) return false;
  Skip(r, 10);
  const int nv = r.readInt(), nf = r.readInt();
  if (r.overrun || nv < 0 || nf < 0 || (long long)nv * 20 + (long long)nf * 12 > Left(r)) return false;
  CObject3D* o = new CObject3D;
  o->Init(nv, nf);
  for (int i = 0; i < nv; ++i) {
    CVertex& v = o->Vertices[i];
    v.Stok = r.readVector();
    v.Map = r.readMap();
    v.Diffuse.Init(1, 1, 1, 1);
  }
  for (int i = 0; i < nf; ++i) {
    CFace& f = o->Faces[i];
    f.v0 = r.readInt(), f.v1 = r.readInt(), f.v2 = r.readInt();
    f.tag = 0, f.nT = 0, f.nT2 = 0, f.ref = 0, f.nL = 0;
  }
  Finish(o);
  FreshMesh(model, o);
  return true;
}

bool LoadCompact(BASIC3D* model, const unsigned char* data, size_t size) {
  if (size < 8) return false;
  const int nv = data[4] | data[5] << 8, nf = data[6] | data[7] << 8;
  const size_t after = 8 + (size_t)nv * 16 + (size_t)nf * 16;
  if (after > size) return false;
  int frames = nv > 0 ? (int)((size - after) / ((size_t)nv * 16)) : 0;
  if (frames > MAX_KEYS) frames = MAX_KEYS;
  CObject3D* o = new CObject3D;
  o->Init(nv, nf);
  auto s16 = [](const unsigned char* p) { return (short)(p[0] | p[1] << 8); };
  auto u16 = [](const unsigned char* p) { return (int)(p[0] | p[1] << 8); };
  const unsigned char* p = data + 8;
  for (int i = 0; i < nv; ++i, p += 16) {
    CVertex& v = o->Vertices[i];
    v.Stok.Init(s16(p) / 256.0f, -s16(p + 2) / 256.0f, s16(p + 4) / 256.0f);
    v.Map.x = p[12] / 255.0f;
    v.Map.y = p[13] / 255.0f;
    v.Diffuse.Init(1, 1, 1, 1);
  }
  for (int i = 0; i < nf; ++i, p += 16) {
    CFace& f = o->Faces[i];
    f.v0 = u16(p + 2), f.v1 = u16(p + 4), f.v2 = u16(p + 6);
    f.tag = 0, f.nT = 0, f.nT2 = 0, f.ref = 0, f.nL = 0;
  }
  for (int k = 0; k < frames; ++k) {
    CShortVertex* key = new CShortVertex[nv]();
    for (int i = 0; i < nv; ++i, p += 16) key[i].Stok.Init(s16(p) / 256.0f, -s16(p + 2) / 256.0f, s16(p + 4) / 256.0f);
    o->Keys[k] = key;
  }
  o->nKeys = frames;
  Finish(o);
  FreshMesh(model, o);
  return true;
}

// Replaces the object's key frames with frames x vertices positions from the
// reader (packed in 10-bit numbers over the box when box is set).
void ReadVertexFrames(CObject3D* o, CDataReader& r, int frames, int vertices, const CVector* box) {
  DropKeys(o);
  for (int k = 0; k < frames; ++k) {
    CShortVertex* key = new CShortVertex[vertices > 0 ? vertices : 1]();
    for (int i = 0; i < vertices; ++i) {
      if (box) {
        const unsigned w = r.readUInt();
        const float n[3] = {(float)((w >> 20) & 1023), (float)((w >> 10) & 1023), (float)(w & 1023)};
        key[i].Stok.Init(box[0].x + n[0] * (box[1].x - box[0].x) / 1023.0f,
                         box[0].y + n[1] * (box[1].y - box[0].y) / 1023.0f,
                         box[0].z + n[2] * (box[1].z - box[0].z) / 1023.0f);
      } else {
        key[i].Stok = r.readVector();
      }
    }
    o->Keys[k] = key;
  }
  o->nKeys = frames;
  o->CurrentKey = 0;
}

void SetKeyText(CObject3D* o, CDataReader& r, int length) {
  free(o->AnimString);
  o->AnimString = static_cast<char*>(calloc((size_t)length + 1, 1));
  r.readData(o->AnimString, length);
}

// One chunk stream; false when a chunk is damaged (reading stops there).
bool ReadStream(BASIC3D* model, CDataReader& r) {
  while (Left(r) >= 4) {
    char tag[4];
    r.readData(tag, 4);
    if (!memcmp(tag, "ENDF", 4)) return true;
    if (!memcmp(tag, "HDR_", 4)) {
      Skip(r, 24);
    } else if (!memcmp(tag, "INFO", 4)) {
      for (int& v : model->info) v = r.readInt();
    } else if (!memcmp(tag, "MAT_", 4)) {
      if (Left(r) < (long long)sizeof(BASIC3D_MATERIAL)) return false;
      BASIC3D_MATERIAL m;
      r.readData(&m, sizeof m);
      model->materials.Add(m);
    } else if (!memcmp(tag, "TEX_", 4) || !memcmp(tag, "TE2_", 4)) {
      const bool second = tag[2] == '2';
      BASIC3D_TEXTURE t;
      t.Init();
      t.id = r.readInt();
      t.fileName = ReadText(r);
      t.option1 = t.option2 = 8;
      if (second) {
        t.option1 = r.readInt();
        t.option2 = r.readInt();
        for (float& u : t.uvParams) u = r.readFloat();
        for (float& u : t.uvMatrix.m) u = r.readFloat();
      }
      if (r.overrun) {
        free(t.fileName);
        return false;
      }
      model->textures.Add(t);
    } else if (!memcmp(tag, "MESH", 4)) {
      const int flags = r.readInt(), key = r.readInt();
      if (r.overrun) return false;
      BASIC3D_Mesh* mesh = model->GetMeshByKey(key);
      mesh->flags = flags;
      mesh->firstFrame = model->info[0];
      mesh->lastFrame = model->info[1];
      mesh->Affect(&r);
      if (flags & 8) continue;
      const int nv = r.readInt(), nf = r.readInt();
      if (r.overrun) return false;
      if (nv < 0) continue;
      if (nf < 0 || (long long)nv * 20 + (long long)nf * 20 > Left(r)) return false;
      CObject3D* o = new CObject3D;
      o->Init(nv, nf);
      o->Coo = mesh->position;
      ConvertMatrixToEulers(mesh->rotation.Transform(), o);
      for (int i = 0; i < nv; ++i) {
        CVertex& v = o->Vertices[i];
        v.Stok = r.readVector();
        v.Map = r.readMap();
        v.Diffuse.Init(1, 1, 1, 1);
      }
      for (int i = 0; i < nf; ++i) {
        CFace& f = o->Faces[i];
        f.v0 = r.readInt(), f.v1 = r.readInt(), f.v2 = r.readInt();
        f.tag = r.readInt();
        f.nT = (short)r.readInt();
      }
      bool sound = true;
      if (flags & 4) {
        const int present = r.readInt();
        if (present >= 0) {
          if (!Fits(r, nv, 4)) {
            sound = false;
          } else {
            o->Skin = new CSkinVertex[nv > 0 ? nv : 1]();
            for (int i = 0; i < nv && sound; ++i) {
              const int c = r.readInt();
              if (c < 0 || c > SKIN_INFLUENCES || !Fits(r, c, 24)) {
                sound = false;
                break;
              }
              CSkinVertex& s = o->Skin[i];
              s.count = (unsigned short)c;
              for (int k = 0; k < c; ++k) s.offsets[k] = r.readVector();
              for (int k = 0; k < c; ++k) {
                s.bones[k] = (unsigned short)r.readInt();
                s.values[k] = (unsigned short)r.readInt();
                s.weights[k] = r.readFloat();
              }
            }
            if (sound) {
              const int m = r.readInt();
              if (m >= 0) {
                if (!Fits(r, m, 8)) sound = false;
                else Skip(r, (long long)m * 8);
              }
            }
          }
        }
      }
      if (!sound || r.overrun) {
        DeleteObject(o);
        return false;
      }
      DropBadFaces(o);
      o->SetFaces();
      if (model->smoothing) o->CalculateNormalsSmoothingGroups2();
      else o->CalculateNormalsSmoothingGroups();
      for (int i = 0; i < o->nFaces; ++i) o->Faces[i].tag = 0, o->Faces[i].ref = 0;
      o->nKeys = 0;
      if (mesh->object) DeleteObject(mesh->object);
      mesh->object = o;
    } else if (!memcmp(tag, "CAM_", 4) || !memcmp(tag, "LIGH", 4)) {
      const bool camera = tag[0] == 'C';
      const int flags = r.readInt();
      int key;
      if (camera) {
        r.readInt();
        r.readFloat();
      }
      key = r.readInt();
      if (r.overrun) return false;
      BASIC3D_Mesh* mesh = model->GetMeshByKey(key);
      mesh->flags = flags;
      mesh->Affect(&r);
      if (camera) Skip(r, 12);
      else Skip(r, (flags & 64 ? 4 : 0) + 20);
    } else if (!memcmp(tag, "ANI2", 4) || !memcmp(tag, "ANI3", 4)) {
      const bool packed = tag[3] == '2';
      const int key = r.readInt(), frames = r.readInt();
      r.readInt();
      const int flags = r.readInt();
      if (r.overrun) return false;
      if (!(flags & 64)) continue;
      const int length = r.readInt(), vertices = r.readInt();
      if (r.overrun || frames < 0 || frames > MAX_KEYS || length < 0 || vertices < 0 || !Fits(r, length, 1))
        return false;
      const long long body = (packed ? 24 : 0) + (long long)frames * vertices * (packed ? 4 : 12);
      if ((long long)length + body > Left(r)) return false;
      BASIC3D_Mesh* mesh = model->meshes.Find(key);
      if (!mesh || !mesh->object || mesh->object->nVertices != vertices) {
        Skip(r, length + body);
        continue;
      }
      CObject3D* o = mesh->object;
      SetKeyText(o, r, length);
      CVector box[2];
      if (packed) box[0] = r.readVector(), box[1] = r.readVector();
      ReadVertexFrames(o, r, frames, vertices, packed ? box : nullptr);
      mesh->animInfo = length;
      mesh->animFrames = frames;
    } else if (!memcmp(tag, "ANIM", 4)) {
      const int key = r.readInt(), count = r.readInt();
      r.readInt();
      const int flags = r.readInt();
      if (r.overrun || count < 0) return false;
      if (flags & 64) {
        const int info = r.readInt(), vertices = r.readInt();
        if (r.overrun || count > MAX_KEYS || vertices < 0 || !Fits(r, (long long)count * vertices, 12)) return false;
        BASIC3D_Mesh* mesh = model->meshes.Find(key);
        if (!mesh || !mesh->object || mesh->object->nVertices != vertices) {
          Skip(r, (long long)count * vertices * 12);
          continue;
        }
        ReadVertexFrames(mesh->object, r, count, vertices, nullptr);
        mesh->animInfo = info;
        mesh->animFrames = count;
        continue;
      }
      const int unit = flags & 1 ? 20 : flags & 2 ? 16 : 32;
      if (!Fits(r, count, unit)) return false;
      BASIC3D_Mesh* mesh = model->GetMeshByKey(key);
      mesh->animInfo = model->info[2];
      for (int k = 0; k < count; ++k) {
        const int frame = r.readInt();
        CVector p;
        CQuaternion q;
        if (flags & 1) {
          q = ReadRotation(r);
        } else if (flags & 2) {
          p = r.readVector();
        } else {
          p = r.readVector();
          q = ReadRotation(r);
        }
        BASIC3D_KEY* node = mesh->keys.Find(frame);
        if (!node) {
          if (mesh->keys.Count() >= kKeyNodesMax) continue;
          node = &mesh->keys[frame];
        }
        const bool rot = !(flags & 2) || (flags & 1), pos = !(flags & 1);
        if (rot) {
          if (!node->rotation) node->rotation = new CQuaternion;
          *node->rotation = q;
        } else if (!node->rotation) {
          node->rotation = new CQuaternion;
          node->rotation->Id();
        }
        if (pos) {
          if (!node->position) node->position = new CVector;
          *node->position = p;
        } else if (!node->position) {
          node->position = new CVector;
          node->position->Init(0, 0, 0);
        }
      }
    }
    if (r.overrun) return false;
  }
  return !r.overrun;
}

bool LoadChunked(BASIC3D* model, const unsigned char* data, size_t size) {
  if (size < 37 || memcmp(data + 3, "3Dv1.1", 6) != 0) return false;
  if (size > 0x7FFFFFFF) return false;
  CDataReader first, second;
  const int used = first.getLZ(data + 37, (int)(size - 37));
  if (used < 0) return false;
  const size_t at = 37 + (size_t)used;
  if (second.getLZ(data + at, (int)(size - at)) < 0) second.clean();
  const long long total = (long long)first.getSize() + (second.getSize() > 0 ? second.getSize() : 0);
  if (total > 0x7FFFFFFF) return false;
  CDataReader stream;
  stream.setRaw();
  if (second.getSize() > 0) {
    std::vector<char> joined((size_t)total);
    if (first.getSize() > 0) memcpy(joined.data(), first.getData(), first.getSize());
    memcpy(joined.data() + (first.getSize() > 0 ? first.getSize() : 0), second.getData(), second.getSize());
    first.clean();
    second.clean();
    stream.get(joined.data(), (int)total);
  } else {
    // One chunk: read it in place.
    stream.bytes = first.bytes;
    stream.byteCount = first.byteCount;
    first.bytes = nullptr;
    first.byteCount = 0;
  }
  return ReadStream(model, stream);
}

unsigned char* ReadFile(const char* path, size_t* size) {
  unsigned char* data = ReadWholeFile(path, size);
  if (!data) POK_INFO("Error: File invalid.");
  return data;
}

void PutU32(std::vector<unsigned char>& out, unsigned v) {
  for (int i = 0; i < 4; ++i) out.push_back((unsigned char)(v >> (8 * i)));
}

// Truncated number of 0 ... 1023 for x on an axis from lo to hi; 0 on a flat axis.
unsigned PackAxis(float x, float lo, float hi) {
  const float extent = hi - lo;
  if (!(extent > 0.0f)) return 0;
  const float n = (x - lo) * 1023.0f / extent;
  if (!(n > 0.0f)) return 0;
  if (n >= 1023.0f) return 1023;
  return (unsigned)n;
}

}  // namespace

void BASIC3D_Mesh::Affect(CDataReader* r) {
  free(name);
  name = ReadText(*r);
  parent = r->readInt();
  position = r->readVector();
  rotation = ReadRotation(*r);
  scaling = r->readVector();
  position2 = r->readVector();
  rotation2 = ReadRotation(*r);
  scaling2 = r->readVector();
}

bool BASIC3D_LoadMemory(BASIC3D* model, const void* data, size_t size) {
  if (!model || !data) return false;
  const unsigned char* p = static_cast<const unsigned char*>(data);
  if (size >= 6 && !memcmp(p, "3Dv1.0", 6)) return LoadPlain(model, p, size);
  if (size >= 2 && p[0] == 'B' && p[1] == '!') return LoadCompact(model, p, size);
  return LoadChunked(model, p, size);
}

void BASIC3D::Load(const char* path) {
  size_t size = 0;
  unsigned char* data = ReadFile(path, &size);
  if (!data) return;
  BASIC3D_LoadMemory(this, data, size);
  free(data);
}

void BASIC3D::LoadBASIC3D(const char* path) {
  size_t size = 0;
  unsigned char* data = ReadFile(path, &size);
  if (!data) return;
  LoadChunked(this, data, size);
  free(data);
}

bool BASIC3D_SaveMemory(BASIC3D* model, int options, std::vector<unsigned char>* out) {
  if (!model || !out) return false;
  CDataContainer c;
  if (!(options & 4)) {
    for (CMapElement<int, BASIC3D_Mesh>* e = model->meshes.First; e; e = e->next) {
      BASIC3D_Mesh& m = e->value;
      CObject3D* o = m.object;
      c.storeData("MESH", 4);
      c.storeInt(m.flags);
      c.storeInt(e->key);
      c.storeString(m.name ? m.name : "");
      c.storeInt(m.parent);
      c.storeVector(m.position);
      c.store(m.rotation.x, m.rotation.y, m.rotation.z, m.rotation.s);
      c.storeVector(m.scaling);
      c.storeVector(m.position2);
      c.store(m.rotation2.x, m.rotation2.y, m.rotation2.z, m.rotation2.s);
      c.storeVector(m.scaling2);
      // The reader takes no geometry after flags 8 and a skin block after flags 4.
      if (m.flags & 8) continue;
      if (!o) {
        c.storeInt(-1);
        c.storeInt(0);
      } else {
        c.storeInt(o->nVertices);
        c.storeInt(o->nFaces);
        for (int i = 0; i < o->nVertices; ++i) {
          c.storeVector(o->Vertices[i].Stok);
          c.storeMap(o->Vertices[i].Map);
        }
        for (int i = 0; i < o->nFaces; ++i) {
          const CFace& f = o->Faces[i];
          c.storeInt(f.v0);
          c.storeInt(f.v1);
          c.storeInt(f.v2);
          c.storeInt(0);
          c.storeInt((int)f.nT);
        }
      }
      if (m.flags & 4) c.storeInt(-1);
    }
  }
  if (!(options & 2)) {
    for (CMapElement<int, BASIC3D_Mesh>* e = model->meshes.First; e; e = e->next) {
      CObject3D* o = e->value.object;
      const int frames = o ? KeyCount(o) : 0;
      if (frames < 1) continue;
      const int nv = o->nVertices;
      const int length = anim_stringlen(o);
      c.storeData("ANI2", 4);
      c.storeInt(e->key);
      c.storeInt(frames);
      c.storeInt(0);
      c.storeInt(64);
      c.storeInt(length);
      c.storeInt(nv);
      if (length > 0) c.storeData(o->AnimString, length);
      CVector lo, hi;
      lo.Init(100000, 100000, 100000);
      hi.Init(-100000, -100000, -100000);
      for (int k = 0; k < frames; ++k) {
        const CShortVertex* key = o->Keys[k];
        for (int i = 0; key && i < nv; ++i) {
          const CVector& p = key[i].Stok;
          lo.x = fminf(lo.x, p.x), lo.y = fminf(lo.y, p.y), lo.z = fminf(lo.z, p.z);
          hi.x = fmaxf(hi.x, p.x), hi.y = fmaxf(hi.y, p.y), hi.z = fmaxf(hi.z, p.z);
        }
      }
      const CVector d = {(hi.x - lo.x) * 0.005f, (hi.y - lo.y) * 0.005f, (hi.z - lo.z) * 0.005f};
      lo.Init(lo.x - d.x, lo.y - d.y, lo.z - d.z);
      hi.Init(hi.x + d.x, hi.y + d.y, hi.z + d.z);
      c.storeVector(lo);
      c.storeVector(hi);
      for (int k = 0; k < frames; ++k) {
        const CShortVertex* key = o->Keys[k];
        for (int i = 0; i < nv; ++i) {
          if (!key) {
            c.storeUInt(0);
            continue;
          }
          const CVector& p = key[i].Stok;
          c.storeUInt(PackAxis(p.x, lo.x, hi.x) << 20 | PackAxis(p.y, lo.y, hi.y) << 10 | PackAxis(p.z, lo.z, hi.z));
        }
      }
    }
  }
  if (!(options & 4)) {
    for (CElement<BASIC3D_TEXTURE>* e = model->textures.First; e; e = e->next) {
      c.storeData("TEX_", 4);
      c.storeInt(e->data.id);
      c.storeString(e->data.fileName ? e->data.fileName : "");
    }
    for (CElement<BASIC3D_MATERIAL>* e = model->materials.First; e; e = e->next) {
      c.storeData("MAT_", 4);
      c.store(&e->data, (int)sizeof(BASIC3D_MATERIAL));
    }
  }
  c.setNormal();
  if (options & 1) c.compressFast();
  else c.compress();
  const unsigned packedLength = c.getLZLength();
  if (packedLength == 0xFFFFFFFFu) return false;
  const char* packed = c.getLZData();
  out->clear();
  out->reserve(37 + 16 + (size_t)packedLength);
  const char head[] = "XXX3Dv1.1HDR_";
  out->insert(out->end(), head, head + 13);
  PutU32(*out, (unsigned)model->meshes.Count());
  PutU32(*out, 0);
  PutU32(*out, 0);
  PutU32(*out, 0);
  PutU32(*out, (unsigned)model->materials.Count());
  PutU32(*out, (unsigned)model->textures.Count());
  PutU32(*out, packedLength);
  PutU32(*out, c.getLength());
  if (packedLength) out->insert(out->end(), packed, packed + packedLength);
  PutU32(*out, 0);
  PutU32(*out, 0);
  return true;
}

void BASIC3D::Save(const char* path, int options) {
  std::vector<unsigned char> bytes;
  if (!BASIC3D_SaveMemory(this, options, &bytes)) {
    POK_INFO("Error: File not written.");
    return;
  }
  CFileReplace file;
  if (!file.Begin(path) || fwrite(bytes.data(), 1, bytes.size(), file.File()) != bytes.size() || !file.Commit()) {
    file.Abort();
    POK_INFO("Error: File not written.");
  }
}
