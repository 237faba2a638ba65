// PCB files: one zlib stream after its unpacked and packed lengths; the body
// holds tagged chunks of records, every count checked against the bytes left
// before anything is made of it.
#include "formats/pcb.h"

#include <stdint.h>
#include <stdlib.h>
#include <string.h>

#include <algorithm>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include <zlib.h>

#include "formats/basic3d.h"
#include "foundation/inflate.h"
#include "foundation/text.h"
#include "image/imagedata.h"
#include "mesh/object/object3d.h"
#include "modelling/bones/bonetree.h"

namespace {

constexpr int kTagBytes = 9;
constexpr int kIdBytes = 24;
constexpr int kMaxKeys = NODE_KEYS;
// Vertices and faces that copies of shared topologies may hold beyond the body's share.
constexpr uint64_t kCopyElements = 1 << 16;
// Least bytes of the records whose counts the file gives.
constexpr uint64_t kVertexBytes = 20, kFaceBytes = 28 + 3 * 36, kBoneBytes = kIdBytes + 64;
constexpr uint64_t kPosKeyBytes = 60, kRotKeyBytes = 40, kScaleKeyBytes = 76;

// The unpacked body: little-endian reads that fail (and stay failed) past its end.
struct Body {
  const unsigned char* p;
  uint64_t n;
  uint64_t at = 0;
  bool bad = false;

  uint64_t Left() const { return at < n ? n - at : 0; }
  bool Need(uint64_t k) {
    if (bad || k > Left()) bad = true;
    return !bad;
  }
  // Room for count records of at least unit bytes each.
  bool Fits(int64_t count, uint64_t unit) {
    if (count < 0 || (uint64_t)count > Left() / unit) bad = true;
    return !bad;
  }
  void Skip(uint64_t k) {
    if (Need(k)) at += k;
  }
  uint32_t U32() {
    if (!Need(4)) return 0;
    uint32_t v = (uint32_t)p[at] | (uint32_t)p[at + 1] << 8 | (uint32_t)p[at + 2] << 16 | (uint32_t)p[at + 3] << 24;
    at += 4;
    return v;
  }
  int Int() { return (int)U32(); }
  float Float() {
    uint32_t u = U32();
    float f;
    memcpy(&f, &u, 4);
    return f;
  }
  CVector Vector() {
    CVector v;
    v.x = Float(), v.y = Float(), v.z = Float();
    return v;
  }
  int Char() {
    if (!Need(1)) return 0;
    return p[at++];
  }
  // A zero-ended string, cut to PCB_STRING_BYTES - 1 bytes.
  std::string String() {
    if (bad) return std::string();
    const void* z = memchr(p + at, 0, (size_t)Left());
    if (!z) {
      bad = true;
      return std::string();
    }
    const uint64_t len = (uint64_t)((const unsigned char*)z - (p + at));
    std::string s((const char*)p + at, (size_t)(len < PCB_STRING_BYTES - 1 ? len : PCB_STRING_BYTES - 1));
    at += len + 1;
    return s;
  }
  // The fifth of six words.
  int Id() {
    if (!Need(kIdBytes)) return 0;
    at += 16;
    const int id = Int();
    at += 4;
    return id;
  }
  void NoteTracks() {
    const int tracks = Int();
    if (!Fits(tracks, 4)) return;
    for (int t = 0; t < tracks && !bad; ++t) {
      const int keys = Int();
      if (!Fits(keys, 5)) return;
      for (int k = 0; k < keys && !bad; ++k) {
        Int();
        String();
      }
    }
  }
  // The last place of the tag from the cursor on; the cursor goes past it, or
  // to 8 when there is none.
  bool Find(const char* tag) {
    if (n >= 10 && at + 10 <= n) {
      // A match at q ends at q + 9 <= n - 1.
      const unsigned char* end = p + n - 1;
      const unsigned char* last = nullptr;
      for (const unsigned char* from = p + at;;) {
        const void* hit = memmem(from, (size_t)(end - from), tag, kTagBytes);
        if (!hit) break;
        last = (const unsigned char*)hit;
        from = last + 1;
      }
      if (last) {
        at = (uint64_t)(last - p) + kTagBytes;
        return true;
      }
    }
    at = 8;
    return false;
  }
};

struct ObjectDeleter {
  void operator()(CObject3D* o) const { DeleteObject(o); }
};

struct Topology {
  int id;
  CObject3D* object;
};

void SetName(char* dst, const std::string& s) {
  const size_t n = s.size() < OBJECT_NAME_SIZE - 1 ? s.size() : OBJECT_NAME_SIZE - 1;
  memcpy(dst, s.data(), n);
  dst[n] = 0;
}

char* CopyString(const std::string& s) {
  char* c = (char*)malloc(s.size() + 1);
  memcpy(c, s.c_str(), s.size() + 1);
  return c;
}

void ReadTextures(Body& b, BASIC3D* model, int count) {
  BASIC3D_TEXTURE* t = model->textures.InsertLast();
  t->Init();
  for (int h = 0; h < count && !b.bad; ++h) {
    const std::string name = b.String();
    const int id = b.Id();
    b.NoteTracks();
    const uint32_t w = b.U32(), ht = b.U32();
    b.Skip(8);
    float m[12];
    for (float& v : m) v = b.Float();
    if (b.Char()) {
      const uint64_t pixels = (uint64_t)w * ht;
      if (pixels > b.Left() / 4) {
        b.bad = true;
        break;
      }
      b.Skip(4 * pixels);
    }
    if (b.bad) break;
    t = model->textures.InsertLast();
    t->Init();
    t->id = id;
    t->option1 = (int)w, t->option2 = (int)ht;
    for (int r = 0; r < 3; ++r)
      for (int c = 0; c < 3; ++c) t->uvMatrix.m[4 * r + c] = m[3 * r + c];
    t->fileName = CopyString(name);
    if (strcmp(getExt(t->fileName), "PNG") != 0) setExt(t->fileName, "PNG");
  }
}

void ReadMaterials(Body& b, BASIC3D* model, int count) {
  for (int h = 0; h < count && !b.bad; ++h) {
    b.String();
    BASIC3D_MATERIAL mat;
    memset(&mat, 0, sizeof mat);
    mat.id = b.Id();
    b.NoteTracks();
    int maps[12];
    for (int& id : maps) id = b.Id();
    b.Skip(12 + 48 + 48);
    CVector colours[4];
    for (CVector& c : colours) c = b.Vector();
    b.Skip(4 + 6 + 4 + 36 + 8 + 1 + 4 + 12);
    const int words = b.Int(), bytes = b.Int();
    if (!b.Fits(words, 4)) break;
    b.Skip(4ull * (uint32_t)words);
    if (!b.Fits(bytes, 1)) break;
    b.Skip((uint32_t)bytes);
    if (b.bad) break;
    mat.texture = maps[1], mat.texture2 = maps[2], mat.materialValue = maps[8];
    const CVector* c3[3] = {&colours[0], &colours[1], &colours[2]};
    float* out[3] = {mat.ambient, mat.diffuse, mat.specular};
    for (int k = 0; k < 3; ++k) out[k][0] = c3[k]->x, out[k][1] = c3[k]->y, out[k][2] = c3[k]->z;
    model->materials.Add(mat);
  }
}

// One topology record; null when the body ends inside it.
CObject3D* ReadTopology(Body& b, BASIC3D* model, int* id, databones* skin, bool* skinned) {
  const std::string name = b.String();
  *id = b.Id();
  *skinned = b.Char() != 0;
  const int nv = b.Int(), nf = b.Int(), nbones = b.Int();
  const uint32_t channels = b.U32();
  if (!b.Fits(channels, 4)) return nullptr;
  b.Skip(4ull * channels);
  if (!b.Fits(nv, kVertexBytes)) return nullptr;
  // The faces' least size bounds their count before the arrays are made.
  if (nf < 0 || (uint64_t)nf > (b.Left() - kVertexBytes * (uint64_t)nv) / kFaceBytes) {
    b.bad = true;
    return nullptr;
  }
  std::unique_ptr<CObject3D, ObjectDeleter> o(new CObject3D);
  o->Init(nv, nf);
  SetName(o->Name, name);
  for (int i = 0; i < nv && !b.bad; ++i) {
    CVertex& v = o->Vertices[i];
    v.Stok = b.Vector();
    unsigned short slots[4] = {0, 0, 0, 0};
    const uint32_t nw = b.U32();
    if (nw >= 1 && nw <= 15) {
      b.Skip(4ull * nw);
      const uint32_t nbid = b.U32();
      if (nbid >= 1 && nbid <= 15) {
        slots[0] = (unsigned short)b.Int();
        b.Skip(4ull * (nbid - 1));
      }
    } else {
      b.U32();
    }
    SetBoneIndices(v, slots);
    v.SetDiffuse(1, 0, 0, 0);
  }
  if (!b.Fits(nf, kFaceBytes)) return nullptr;
  int used = 0;
  CVector2 last[3] = {};
  for (int f = 0; f < nf && !b.bad; ++f) {
    const int mat = b.Id();
    const int group = b.Int();
    uint32_t corner[3];
    CVector2 uv[3];
    for (int c = 0; c < 3; ++c) {
      corner[c] = b.U32();
      b.Skip(12 + 16);
      const uint32_t nt = b.U32();
      if (nt >= 1 && nt <= 15) {
        last[c].x = b.Float(), last[c].y = b.Float();
        b.Skip(8ull * (nt - 1));
      }
      uv[c] = last[c];
    }
    if (corner[0] >= (uint32_t)nv || corner[1] >= (uint32_t)nv || corner[2] >= (uint32_t)nv) continue;
    CFace& face = o->Faces[used++];
    face.Init((int)corner[0], (int)corner[1], (int)corner[2]);
    face.tag = group;
    face.nT = (short)(mat & 0xFFFF);
    // The face's material names a texture whose matrix moves the coordinates.
    int texture = -1;
    bool named = false;
    for (BASIC3D_MATERIAL* m = model->materials.GetFirst(); m; m = model->materials.GetNext())
      if (m->id == mat) texture = m->texture, named = true;
    if (named) {
      for (BASIC3D_TEXTURE* t = model->textures.GetFirst(); t; t = model->textures.GetNext()) {
        if (t->id != texture) continue;
        const float* T = t->uvMatrix.m;
        for (CVector2& q : uv) {
          const float u = q.x, v = q.y;
          q.x = T[0] * u + T[4] * v;
          q.y = T[1] * u + T[5] * v;
        }
      }
    }
    CVector2* mp[3] = {&face.mp0, &face.mp1, &face.mp2};
    for (int c = 0; c < 3; ++c) mp[c]->x = uv[c].x, mp[c]->y = 1.0f - uv[c].y;
  }
  if (!b.Fits(nbones, kBoneBytes)) return nullptr;
  if (*skinned) {
    skin->Count = nbones;
    skin->Ids.assign(nbones, 0);
    skin->Merged.assign(nbones, 0);
    skin->Mats.resize(nbones);
    for (CMatrix& m : skin->Mats) m.Id();
  }
  for (int k = 0; k < nbones && !b.bad; ++k) {
    const int bone = b.Id();
    float m[16];
    for (float& v : m) v = b.Float();
    if (*skinned) {
      skin->Ids[k] = bone;
      memcpy(skin->Mats[k].m, m, sizeof m);
    }
  }
  if (b.bad) return nullptr;

  CObject3D* obj = o.release();
  obj->nFaces = used;
  obj->Status = 0;
  obj->SetFaces();
  for (int f = 0; f < obj->nFaces; ++f) {
    CFace& face = obj->Faces[f];
    obj->Vertices[face.v0].Map = face.mp0;
    obj->Vertices[face.v1].Map = face.mp1;
    obj->Vertices[face.v2].Map = face.mp2;
  }
  obj->CalculateNormals(-1);
  if (!*skinned) obj->InverseOrientation();
  return obj;
}

struct Read {
  std::vector<Topology> topologies;
  std::vector<std::unique_ptr<databones>> skins;

  ~Read() {
    for (Topology& t : topologies) DeleteObject(t.object);
  }
  Topology* FindTopology(int id) {
    for (Topology& t : topologies)
      if (t.id == id) return &t;
    return nullptr;
  }
  databones* FindSkin(int id) {
    for (auto& s : skins)
      if (s->TopoId == id) return s.get();
    return nullptr;
  }
};

void ReadTopologies(Body& b, BASIC3D* model, int count, Read& read) {
  for (int h = 0; h < count && !b.bad; ++h) {
    databones skin;
    int id = 0;
    bool skinned = false;
    CObject3D* obj = ReadTopology(b, model, &id, &skin, &skinned);
    if (!obj) break;
    if (Topology* t = read.FindTopology(id)) {
      DeleteObject(t->object);
      t->object = obj;
    } else {
      read.topologies.push_back(Topology{id, obj});
    }
    if (skinned) {
      databones* s = read.FindSkin(id);
      if (!s) {
        read.skins.emplace_back(new databones);
        s = read.skins.back().get();
      }
      *s = std::move(skin);
      s->TopoId = id;
    }
  }
}

struct MeshNode {
  std::string name;
  int id, father, topo;
  CVector pos, ang, scale;
  float P[16];
};

void ReadMeshes(Body& b, BASIC3D* model, int count, Read& read) {
  std::vector<MeshNode> nodes;
  for (int h = 0; h < count && !b.bad; ++h) {
    MeshNode n;
    n.name = b.String();
    n.id = b.Id(), n.father = b.Id();
    b.Id();
    b.Skip(2);
    n.pos = b.Vector(), n.ang = b.Vector(), n.scale = b.Vector();
    for (float& v : n.P) v = b.Float();
    b.NoteTracks();
    b.Skip(3);
    n.topo = b.Id();
    if (b.bad) break;
    if (read.FindTopology(n.topo)) nodes.push_back(std::move(n));
  }
  std::unordered_map<int, int> uses;
  for (const MeshNode& n : nodes) ++uses[n.topo];
  // Copies stay in proportion to the body: a few nodes can't each copy a large
  // topology that the packed file holds once.
  uint64_t copies = std::max<uint64_t>(kCopyElements, b.n / 4);
  for (const MeshNode& n : nodes) {
    Topology* t = read.FindTopology(n.topo);
    if (uses[n.topo] > 1) {
      const uint64_t cost = (uint64_t)t->object->nVertices + (uint64_t)t->object->nFaces;
      if (cost > copies) {
        --uses[n.topo];
        b.bad = true;
        continue;
      }
      copies -= cost;
    }
    // Each node gets its own copy of the topology's object; the last one takes it.
    CObject3D* obj;
    if (--uses[n.topo] == 0) {
      obj = t->object;
      t->object = nullptr;
    } else {
      obj = t->object->Duplicate2();
    }
    const float* P = n.P;
    for (int i = 0; i < obj->nVertices; ++i) {
      CVector& s = obj->Vertices[i].Stok;
      const float x = s.x * P[0] + s.y * P[4] + s.z * P[8] + P[12];
      const float y = s.x * P[1] + s.y * P[5] + s.z * P[9] + P[13];
      const float z = s.x * P[2] + s.y * P[6] + s.z * P[10] + P[14];
      s.x = x, s.y = z, s.z = -y;
    }
    obj->Coo.Init(0, 0, 0);
    obj->Rot.Init(0, 0, 0);
    BASIC3D_Mesh* mesh = model->meshes.Find(n.id);
    if (mesh) {
      if (mesh->object) DeleteObject(mesh->object);
      free(mesh->name);
    } else {
      mesh = model->meshes.Add(n.id);
    }
    mesh->object = obj;
    mesh->parent = n.father;
    mesh->meshNumber = n.topo;
    mesh->flags = 1;
    mesh->position.Init(n.pos.x, n.pos.z, -n.pos.y);
    mesh->rotation.SetEuler(n.ang.x, n.ang.y, n.ang.z);
    mesh->scaling = n.scale;
    mesh->name = CopyString(n.name);
  }
}

void ReadTracks(Body& b, BASIC3D* model, int count, Read& read) {
  for (int h = 0; h < count && !b.bad; ++h) {
    const std::string name = b.String();
    b.Id();
    const int owner = b.Id();
    b.Skip(12);
    const int np = b.Int(), nr = b.Int(), ns = b.Int();
    if (!b.Fits(np, kPosKeyBytes) || !b.Fits(nr, kRotKeyBytes) || !b.Fits(ns, kScaleKeyBytes)) break;
    if ((uint64_t)np * kPosKeyBytes + (uint64_t)nr * kRotKeyBytes + (uint64_t)ns * kScaleKeyBytes > b.Left()) {
      b.bad = true;
      break;
    }
    BASIC3D_Mesh* mesh = model->GetMesh(name.c_str());
    const int n = (mesh && np > 0 && np == nr) ? (np < kMaxKeys ? np : kMaxKeys) : 0;
    std::vector<CVector> positions((size_t)n);
    std::vector<CQuaternion> rotations((size_t)n);
    for (int i = 0; i < np; ++i) {
      b.Int();
      const CVector v = b.Vector();
      b.Skip(20 + 24);
      if (i < n) positions[i].Init(v.x, v.z, -v.y);
    }
    for (int i = 0; i < nr; ++i) {
      b.Int();
      CQuaternion q;
      q.s = b.Float(), q.x = b.Float(), q.y = b.Float(), q.z = b.Float();
      b.Skip(20);
      if (i < n) rotations[i] = q;
    }
    b.Skip((uint64_t)ns * kScaleKeyBytes);
    if (b.bad || n == 0) continue;
    mesh->keys.Free();
    for (int i = 0; i < n; ++i) {
      BASIC3D_KEY* k = mesh->keys.Add(i);
      k->rotation = new CQuaternion(rotations[i]);
      k->position = new CVector(positions[i]);
    }
    for (CMapElement<int, BASIC3D_Mesh>* e = model->meshes.First; e; e = e->next) {
      CTree* tree = e->value.tree;
      databones* skin = read.FindSkin(e->value.meshNumber);
      if (!tree || !skin) continue;
      CNode* table[TREE_MAX_IDS];
      const int entries = tree->Bones(table);
      for (int p = 0; p < entries && p < (int)skin->NodeBones.size(); ++p) {
        if (!table[p] || skin->NodeBones[p] != owner) continue;
        for (int i = 0; i < n; ++i) {
          table[p]->KeyQuaternion[i] = rotations[i];
          table[p]->KeyEuler[i].Init(0, 0, 0);
        }
      }
    }
  }
}

int ReadBody(Body& b, BASIC3D* model) {
  if (b.n < 10) return 0;
  b.at = 0;
  if (!b.Find("MAINCHUNK")) return 0;
  int words[16];
  for (int& w : words) w = b.Int();
  if (b.bad) return 2;
  const int nTex = words[4], nMat = words[5], nTop = words[6], nPrs = words[7], nMsh = words[15];
  Read read;
  if (b.Find("TEXMCHUNK")) ReadTextures(b, model, nTex);
  if (!b.bad && b.Find("MATLCHUNK") && nMat > 0) ReadMaterials(b, model, nMat);
  if (!b.bad && b.Find("TOPOCHUNK") && nTop > 0) ReadTopologies(b, model, nTop, read);
  if (!b.bad && b.Find("MESHCHUNK") && nMsh > 0) ReadMeshes(b, model, nMsh, read);
  // Trees are built once every node is known, so the merging sees all parents.
  // A mesh whose tree an earlier read left keeps it.
  for (CMapElement<int, BASIC3D_Mesh>* e = model->meshes.First; e; e = e->next) {
    BASIC3D_Mesh& m = e->value;
    if (m.tree || !m.object || !read.FindTopology(m.meshNumber)) continue;
    if (databones* skin = read.FindSkin(m.meshNumber)) {
      m.tree = BuildTree(skin, model, m.object);
      // The tree built last for a skin names its nodes' bones for the tracks.
    }
  }
  const bool damaged = b.bad;
  b.bad = false;
  b.at = 0;
  if (b.Find("APRSCHUNK") && nPrs > 0) ReadTracks(b, model, nPrs, read);
  return (damaged || b.bad) ? 2 : 0;
}

void Put(std::vector<unsigned char>& out, const void* p, size_t n) {
  const unsigned char* c = (const unsigned char*)p;
  out.insert(out.end(), c, c + n);
}
void PutU32(std::vector<unsigned char>& out, uint32_t v) {
  const unsigned char b[4] = {(unsigned char)v, (unsigned char)(v >> 8), (unsigned char)(v >> 16),
                              (unsigned char)(v >> 24)};
  Put(out, b, 4);
}
void PutFloat(std::vector<unsigned char>& out, float f) {
  uint32_t u;
  memcpy(&u, &f, 4);
  PutU32(out, u);
}
void PutId(std::vector<unsigned char>& out, int id) {
  for (int k = 0; k < 6; ++k) PutU32(out, k == 4 ? (uint32_t)id : 0xFFFFFFFFu);
}
void PutChar(std::vector<unsigned char>& out, unsigned char c) { out.push_back(c); }

}  // namespace

int LoadPCBMemory(const void* data, size_t size, BASIC3D* model) {
  if (!data || !model || size < 8) return 1;
  const unsigned char* c = (const unsigned char*)data;
  const uint32_t unpacked = (uint32_t)c[0] | (uint32_t)c[1] << 8 | (uint32_t)c[2] << 16 | (uint32_t)c[3] << 24;
  const uint32_t packed = (uint32_t)c[4] | (uint32_t)c[5] << 8 | (uint32_t)c[6] << 16 | (uint32_t)c[7] << 24;
  if (packed > size - 8) return 1;
  std::unique_ptr<unsigned char[]> body(DecompressData(c + 8, packed, unpacked));
  if (!body) return 1;
  Body b{body.get(), unpacked};
  return ReadBody(b, model);
}

int LOAD_PCB(const char* path, BASIC3D* model) {
  size_t size = 0;
  unsigned char* data = ReadWholeFile(path, &size);
  if (!data) return 1;
  const int r = LoadPCBMemory(data, size, model);
  free(data);
  return r;
}

bool SavePCB(const char* path, BASIC3D* model) {
  if (!path || !model) return false;
  const int count = model->meshes.Count();
  std::vector<BASIC3D_Mesh*> meshes((size_t)count);
  for (int e = 0; e < count; ++e) {
    meshes[e] = model->meshes.Find(e);
    if (!meshes[e] || !meshes[e]->object) return false;
  }
  std::vector<unsigned char> out;
  Put(out, "MAINCHUNK", kTagBytes);
  for (int k = 0; k < 16; ++k) PutU32(out, (k == 6 || k == 15) ? (uint32_t)count : 0);
  Put(out, "TOPOCHUNK", kTagBytes);
  for (int e = 0; e < count; ++e) {
    const BASIC3D_Mesh* m = meshes[e];
    const CObject3D* o = m->object;
    Put(out, o->Name, strnlen(o->Name, OBJECT_NAME_SIZE - 1));
    PutChar(out, 0);
    PutId(out, e);
    PutChar(out, 0);
    PutU32(out, (uint32_t)o->nVertices);
    PutU32(out, (uint32_t)o->nFaces);
    PutU32(out, 0);
    PutU32(out, 0);
    for (int i = 0; i < o->nVertices; ++i) {
      const CVector& s = o->Vertices[i].Stok;
      PutFloat(out, s.x + m->position.x);
      PutFloat(out, s.z + m->position.z);
      PutFloat(out, -(s.y + m->position.y));
      PutU32(out, 0);
      PutU32(out, 0);
    }
    for (int f = 0; f < o->nFaces; ++f) {
      const CFace& face = o->Faces[f];
      PutId(out, 0);
      PutU32(out, 0);
      for (int v : {face.v0, face.v2, face.v1}) {
        PutU32(out, (uint32_t)v);
        for (int k = 0; k < 3; ++k) PutFloat(out, 0);
        for (int k = 0; k < 4; ++k) PutFloat(out, 1);
        PutU32(out, 1);
        const bool in = v >= 0 && v < o->nVertices;
        PutFloat(out, in ? o->Vertices[v].Map.x : 0.0f);
        PutFloat(out, in ? o->Vertices[v].Map.y : 0.0f);
      }
    }
  }
  Put(out, "MESHCHUNK", kTagBytes);
  for (int j = 0; j < count; ++j) {
    const CObject3D* o = meshes[j]->object;
    Put(out, o->Name, strnlen(o->Name, OBJECT_NAME_SIZE - 1));
    PutChar(out, 0);
    PutId(out, j);
    PutId(out, 0);
    PutId(out, 0);
    PutChar(out, 0);
    PutChar(out, 0);
    const float place[9] = {0, 0, 0, 0, 0, 0, 1, 1, 1};
    for (float v : place) PutFloat(out, v);
    for (int k = 0; k < 16; ++k) PutFloat(out, k % 5 == 0 ? 1.0f : 0.0f);
    PutU32(out, 0);
    for (int k = 0; k < 3; ++k) PutChar(out, 0);
    PutId(out, j);
  }
  if (out.size() > 0xFFFFFFFFull) return false;
  uLongf packed = compressBound((uLong)out.size());
  std::vector<unsigned char> z(packed);
  if (compress(z.data(), &packed, out.data(), (uLong)out.size()) != Z_OK || packed > 0xFFFFFFFFull) return false;
  std::vector<unsigned char> head;
  PutU32(head, (uint32_t)out.size());
  PutU32(head, (uint32_t)packed);
  CFileReplace file;
  if (!file.Begin(path)) return false;
  if (fwrite(head.data(), 1, head.size(), file.File()) != head.size() ||
      fwrite(z.data(), 1, packed, file.File()) != packed)
    return false;
  return file.Commit();
}

void SAVE_PCB(const char* path, BASIC3D* model) { SavePCB(path, model); }
