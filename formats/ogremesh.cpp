// OGRE binary mesh reader: chunks read over a bounded cursor; each mesh chunk
// becomes one BASIC3D_Mesh gathering the triangles of all its submeshes.
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <string>
#include <vector>

#include "formats/basic3d.h"
#include "formats/ogre.h"
#include "formats/ogrecursor.h"
#include "image/imagedata.h"  // Required for: ReadWholeFile
#include "mesh/object/object3d.h"

namespace {

const int kMaxVertices = 100000;
const int kMaxFaces = 100000;

struct OgreVert {
  float pos[3] = {0, 0, 0};
  float uv[2] = {0, 0};
  unsigned short bone[4] = {0, 0, 0, 0};
  float weight[4] = {0, 0, 0, 0};
  int influences = 0;
};

struct OgreTri {
  int a, b, c, tag;
};

struct OgreMeshWork {
  std::vector<OgreVert> verts;
  std::vector<OgreTri> faces;
  std::string skeleton;
  bool hasLink = false;
  bool bad = false;
};

// A chunk header at the cursor: id and end; false (mesh damaged) when the length
// is under 6 or runs past limit.
bool OgreChunkHeader(OgreCursor& r, size_t limit, unsigned* id, size_t* end) {
  if (!r.Has(6) || r.pos + 6 > limit) return false;
  *id = r.U16();
  uint32_t len = r.U32();
  if (len < 6 || len > limit - (r.pos - 6)) return false;
  *end = r.pos - 6 + len;
  return true;
}

// One geometry block (cursor just past its header) appended to the mesh.
void ReadGeometry(OgreCursor& r, size_t end, OgreMeshWork& w) {
  const size_t base = w.verts.size();
  size_t posIndex = base, texIndex = base;
  uint32_t n = r.U32();
  // Each vertex needs at least 4 bytes of some buffer in this block.
  if (r.bad || n > (end - r.pos) / 4 || base + n > (size_t)kMaxVertices) {
    w.bad = true;
    return;
  }
  w.verts.resize(base + n);
  int posSource = -1, texSource = -1, posFloat = 0, texFloat = 0;
  int bind = -1, vsize = 0;
  while (r.pos < end && !w.bad) {
    const size_t at = r.pos;
    unsigned id;
    size_t cend;
    if (!OgreChunkHeader(r, end, &id, &cend)) {
      w.bad = true;
      break;
    }
    if (id == 0x5100) continue;
    if (id == 0x5110) {
      unsigned source = r.U16(), type = r.U16(), semantic = r.U16(), offset = r.U16();
      (void)type;
      if (r.pos > cend) w.bad = true;
      if (semantic == 1) posSource = source, posFloat = (offset / 4) & 0x3FFF;
      if (semantic == 7) texSource = source, texFloat = (offset / 4) & 0x3FFF;
      r.pos = cend;
    } else if (id == 0x5200) {
      bind = r.U16();
      vsize = r.U16();
      if (r.pos > cend) w.bad = true;
    } else if (id == 0x5210) {
      if (vsize < 4 || (size_t)vsize * n > cend - r.pos) {
        w.bad = true;
        break;
      }
      const int floats = vsize / 4 > 16 ? 16 : vsize / 4;
      for (uint32_t k = 0; k < n; ++k) {
        float f[16] = {0};
        const size_t start = r.pos;
        for (int i = 0; i < floats; ++i) f[i] = r.F32();
        r.pos = start + vsize;
        if (bind == posSource && posIndex < w.verts.size()) {
          OgreVert& v = w.verts[posIndex++];
          for (int i = 0; i < 3; ++i) v.pos[i] = posFloat + i < 16 ? f[posFloat + i] : 0.0f;
        }
        if (bind == texSource && texIndex < w.verts.size()) {
          OgreVert& v = w.verts[texIndex++];
          for (int i = 0; i < 2; ++i) v.uv[i] = texFloat + i < 16 ? f[texFloat + i] : 0.0f;
        }
      }
      r.pos = cend;
    } else {
      r.pos = at;
      break;
    }
  }
  if (r.bad) w.bad = true;
  w.verts.resize(posIndex);
}

// One submesh (cursor just past its header); its own geometry follows in place.
void ReadSubMesh(OgreCursor& r, size_t end, OgreMeshWork& w, int s) {
  const int V = (int)w.verts.size();
  r.Text(end);
  unsigned shared = r.U8();
  uint32_t count = r.U32();
  unsigned wide = r.U8();
  const size_t bytes = wide ? 4 : 2;
  if (r.bad || r.pos > end || count > (end - r.pos) / bytes || w.faces.size() + count / 3 > (size_t)kMaxFaces) {
    w.bad = true;
    return;
  }
  for (uint32_t k = 0; k + 3 <= count; k += 3) {
    long long a = wide ? r.U32() : r.U16(), b = wide ? r.U32() : r.U16(), c = wide ? r.U32() : r.U16();
    // Out-of-range corners are caught when the mesh is kept or dropped.
    auto at = [V](long long i) { return i + V > 0x7FFFFFFF ? -1 : (int)(i + V); };
    w.faces.push_back(OgreTri{at(a), at(c), at(b), s});
  }
  r.pos += (count % 3) * bytes;
  if (!shared && r.Has(6) && r.pos + 6 <= end) {
    const size_t at = r.pos;
    unsigned id;
    size_t cend;
    if (OgreChunkHeader(r, end, &id, &cend) && id == 0x5000) ReadGeometry(r, cend, w);
    else r.pos = at;
  }
}

bool OgreKeepMesh(const OgreMeshWork& w) {
  if (w.bad || w.verts.empty() || w.faces.empty()) return false;
  const int nv = (int)w.verts.size();
  for (const OgreTri& t : w.faces)
    if (t.a < 0 || t.b < 0 || t.c < 0 || t.a >= nv || t.b >= nv || t.c >= nv) return false;
  return true;
}

CObject3D* OgreBuildObject(const OgreMeshWork& w) {
  CObject3D* obj = new CObject3D;
  obj->Init((int)w.verts.size(), (int)w.faces.size());
  for (int i = 0; i < obj->nVertices; ++i) {
    const OgreVert& s = w.verts[i];
    CVertex& v = obj->Vertices[i];
    v.Stok.Init(s.pos[0], s.pos[1], s.pos[2]);
    v.Map.x = s.uv[0];
    v.Map.y = s.uv[1];
    SetBoneIndices(v, s.bone);
    for (int k = 0; k < 4; ++k) SetBoneWeight(v, k, s.weight[k]);
    v.tag = s.influences;
  }
  for (int f = 0; f < obj->nFaces; ++f) {
    const OgreTri& t = w.faces[f];
    obj->Faces[f].Init(t.a, t.b, t.c);
    obj->Faces[f].tag = t.tag;
  }
  obj->SetFaces();
  obj->Coo.Init(0, 0, 0);
  obj->Rot.Init(0, 0, 0);
  return obj;
}

void OgreRemoveMesh(BASIC3D* model, int key) {
  CMap<int, BASIC3D_Mesh>& map = model->meshes;
  for (CMapElement<int, BASIC3D_Mesh>* e = map.First; e; e = e->next) {
    if (e->key != key) continue;
    if (e->prev) e->prev->next = e->next;
    else map.First = e->next;
    if (e->next) e->next->prev = e->prev;
    else map.Last = e->prev;
    if (map.Current == e) map.Current = nullptr;
    --map.Length;
    delete e;
    return;
  }
}

// One mesh chunk (cursor past its header and the animated byte).
void OgreReadMesh(OgreCursor& r, size_t end, OgreMeshWork& w) {
  int submesh = 0;
  size_t base = 0;
  while (r.pos < end && !w.bad) {
    const size_t at = r.pos;
    unsigned id;
    size_t cend;
    if (!OgreChunkHeader(r, end, &id, &cend)) {
      w.bad = true;
      break;
    }
    switch (id) {
      case 0x3000:
        r.pos = at;
        return;
      case 0x4000:
        base = w.verts.size();
        ReadSubMesh(r, cend, w, submesh++);
        break;
      case 0x4100: {
        uint32_t vertex = r.U32();
        unsigned bone = r.U16();
        float weight = cend - at == 16 ? r.F32() : 1.0f;
        if (r.pos > cend) {
          w.bad = true;
          break;
        }
        const size_t index = base + vertex;
        if (vertex < w.verts.size() && index < w.verts.size() && w.verts[index].influences < 4) {
          OgreVert& v = w.verts[index];
          v.bone[v.influences] = bone & 0xFF;
          v.weight[v.influences] = weight;
          ++v.influences;
        }
        r.pos = cend;
        break;
      }
      case 0x5000:
        ReadGeometry(r, cend, w);
        break;
      case 0x6000:
        w.skeleton = r.Text(cend);
        w.hasLink = !r.bad;
        r.pos = cend;
        break;
      default:
        r.pos = cend;
        break;
    }
  }
  if (r.bad) w.bad = true;
}

unsigned char* OgreReadDisk(const char* path, size_t* size) { return ReadWholeFile(path, size); }

}  // namespace

OgreFileHook OgreSecondFile = OgreReadDisk;

void SetOgreFileHook(OgreFileHook hook) { OgreSecondFile = hook ? hook : OgreReadDisk; }

const char* HEXA(int value) {
  static char buf[16];
  snprintf(buf, sizeof buf, "%08X", (unsigned)value);
  return buf;
}

int LOAD_OGRE_Memory(const void* data, size_t size, const char* folder, BASIC3D* model) {
  if (!model || (!data && size)) return 1;
  OgreCursor r{(const unsigned char*)data, size};
  int result = 0, counter = 0;
  bool dropped = false;
  while (r.pos < size) {
    unsigned id = r.U16();
    if (r.bad) return 1;
    if (id == 0x1000) {
      r.Text(size);
      if (r.bad) return 1;
      continue;
    }
    uint32_t len = r.U32();
    const size_t start = r.pos - 6;
    if (r.bad || len < 6 || len > size - start) return 1;
    const size_t end = start + len;
    if (id != 0x3000) {
      r.pos = end;  // outside a mesh: skipped whole
      continue;
    }
    OgreMeshWork w;
    const bool animated = r.U8() != 0;
    OgreReadMesh(r, end, w);
    // A nested mesh chunk is read next; after damage the rest of the chunk is skipped.
    const size_t next = !w.bad && r.pos < end ? r.pos : end;
    const int key = counter++;
    BASIC3D_Mesh* mesh = model->GetMeshByKey(key);
    if (mesh->object) {
      DeleteObject(mesh->object);
      mesh->object = nullptr;
    }
    if (dropped || !OgreKeepMesh(w)) {
      OgreRemoveMesh(model, key);
      dropped = true;
      result = 1;
      r.pos = next;
      continue;
    }
    char name[32];
    snprintf(name, sizeof name, animated ? "SKELETONMESH%d" : "MESH%d", key);
    free(mesh->name);
    mesh->name = strdup(name);
    mesh->meshNumber = key;
    mesh->flags = 1;
    mesh->parent = -1;
    mesh->position.Init(0, 0, 0);
    mesh->rotation.Id();
    mesh->scaling.Init(1, 1, 1);
    mesh->object = OgreBuildObject(w);
    mesh->tree = nullptr;
    if (animated && w.hasLink && !w.skeleton.empty()) {
      std::string dir = folder ? folder : "";
      std::vector<char> d(dir.begin(), dir.end()), s(w.skeleton.begin(), w.skeleton.end());
      d.push_back(0);
      s.push_back(0);
      mesh->tree = LOAD_SKELETON_OGRE(d.data(), s.data(), mesh);
    }
    r.pos = next;
  }
  return result;
}

int LOAD_OGRE(const char* path, BASIC3D* model) {
  if (!path || !model) return 1;
  size_t size = 0;
  unsigned char* data = ReadWholeFile(path, &size);
  if (!data) return 1;
  std::string folder(path);
  const size_t cut = folder.find_last_of("/\\");
  folder = cut == std::string::npos ? std::string() : folder.substr(0, cut + 1);
  const int result = LOAD_OGRE_Memory(data, size, folder.c_str(), model);
  free(data);
  return result;
}
