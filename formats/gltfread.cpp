// glTF import: one object a skin (its bone tree built in gltfskin.cpp), the
// unskinned geometry as one object, and the images that materials name as
// textures and materials.
#include <math.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <algorithm>
#include <type_traits>

#include "formats/basic3d.h"
#include "formats/gltf.h"
#include "formats/importmedia.h"  // Required for: KeepImportMedia()
#include "foundation/debuglog.h"  // Required for: Logg()
#include "foundation/hostwindows.h"  // Required for: POK_INFO()
#include "foundation/hugepages.h"  // Required for: PopulateLargeBlock(), ReleasePages()
#include "foundation/matrix.h"
#include "foundation/quaternion.h"
#include "foundation/regularfile.h"  // Required for: OpenRegularFile()
#include "image/imagedata.h"
#include "image/png.h"
#include "mesh/object/object3d.h"
#include "mesh/topology/normals.h"  // Required for: PlainFaceNormal(), PlainVertexNormal()
#include "modelling/bones/bonetree.h"    // Required for: CTree, DeleteTree()
#include "modelling/bones/reducestrict.h"  // Required for: ReduceTreeStrict()
#include "modelling/bones/skinnodes.h"     // Required for: REC_NODES

GltfReadFileFunction GltfReadFileHook = nullptr;
bool GltfWriteWhiteTexture = true;

namespace {

using gltf::Accessor;
using gltf::Document;
using gltf::Primitive;

constexpr int kFixedKey = 666;
// Vertices and triangles of one object: primitives past them are left out.
constexpr long long kMaxVertices = 1LL << 23;
constexpr long long kMaxTriangles = 1LL << 24;

// The whole file (at most IMAGE_MAX_BYTES) read straight into out.
bool ReadDisk(const char* path, std::vector<unsigned char>* out) {
  long long length = 0;
  FILE* f = OpenRegularFile(path, &length);
  if (!f) return false;
  bool ok = length >= 0 && length <= IMAGE_MAX_BYTES;
  if (ok && length > 0) {
    out->reserve((size_t)length);
    PopulateLargeBlock(out->data(), (size_t)length);
    out->resize((size_t)length);
    ok = fread(out->data(), 1, (size_t)length, f) == (size_t)length;
  }
  fclose(f);
  if (!ok) out->clear();
  return ok;
}

bool ReadOutside(const std::string& path, std::vector<unsigned char>* out) {
  out->clear();
  return GltfReadFileHook ? GltfReadFileHook(path.c_str(), out) : ReadDisk(path.c_str(), out);
}

// Elements of an accessor: element i at data + i * stride; null when the buffer
// does not hold all of them or the accessor is not one of the file's.
const unsigned char* AccessorData(const Document& doc, const std::vector<unsigned char>& bin, int accessor,
                                  int elementSize, long long* stride, int* count) {
  if (accessor < 0 || accessor >= (int)doc.accessors.size()) return nullptr;
  const Accessor& a = doc.accessors[accessor];
  if (a.bufferView < 0 || a.bufferView >= (int)doc.bufferViews.size() || a.count <= 0 || a.byteOffset < 0)
    return nullptr;
  const gltf::BufferView& v = doc.bufferViews[a.bufferView];
  const long long s = v.byteStride >= elementSize && v.byteStride <= 255 ? v.byteStride : elementSize;
  const long long start = v.byteOffset + a.byteOffset;
  const long long size = (long long)bin.size();
  if (start < 0 || start > size) return nullptr;
  if ((long long)(a.count - 1) > (size - start - elementSize) / s || size - start < elementSize) return nullptr;
  *stride = s;
  *count = a.count;
  return bin.data() + start;
}

int ComponentSize(int type) {
  if (type == 5120 || type == 5121) return 1;
  if (type == 5122 || type == 5123) return 2;
  return 4;
}

// A component as a float: floats as read, normalised integers scaled.
float Component(const unsigned char* p, int type) {
  switch (type) {
    case 5126: {
      float f;
      memcpy(&f, p, 4);
      return f;
    }
    case 5120: return (float)(signed char)p[0] * (1.0f / 127.0f);
    case 5121: return (float)p[0] * (1.0f / 255.0f);
    case 5122: {
      short v;
      memcpy(&v, p, 2);
      return (float)v * (1.0f / 32767.0f);
    }
    case 5123: {
      unsigned short v;
      memcpy(&v, p, 2);
      return (float)v * (1.0f / 65535.0f);
    }
    default: return 0.0f;
  }
}

// An accessor's elements where they lie in the buffer: element i at
// p + i * stride, its components cs bytes apart; count 0 when unreadable.
struct View {
  const unsigned char* p = nullptr;
  long long stride = 0;
  int count = 0;
  int type = 0;  // component type
  int cs = 0;    // component size

  float Float(int i, int k) const { return Component(p + i * stride + k * cs, type); }
  unsigned Integer(int i, int k) const {
    const unsigned char* q = p + i * stride + k * cs;
    if (cs == 4) {
      unsigned v;
      memcpy(&v, q, 4);
      return v;
    }
    if (cs == 2) {
      unsigned short v;
      memcpy(&v, q, 2);
      return v;
    }
    return q[0];
  }
};

// Records of an object that are each written whole below: no clearing pass,
// the vertices' pages made in one call (the faces' as they are reached).
void UnclearedRecords(CObject3D* o, int nv, int nf) {
  static_assert(std::is_trivially_default_constructible<CVertex>::value &&
                    std::is_trivially_default_constructible<CFace>::value,
                "records left unwritten by new[]");
  o->Vertices = new CVertex[nv];
  o->Faces = new CFace[nf];
  PopulateLargeBlock(o->Vertices, sizeof(CVertex) * (size_t)nv);
  o->nVertices = nv;
  o->nFaces = nf;
  o->Status = 0;
}

// A record as a new zeroed array holds it.
template <class T>
inline void Blank(T& r) {
  static const T kBlank{};
  memcpy(static_cast<void*>(&r), &kBlank, sizeof(T));
}

struct Loader {
  Document doc;
  std::vector<unsigned char> bin;
  // What made the document not whole (its first fault), null while it is.
  const char* damage = nullptr;
  std::vector<CMatrix> world;
  std::vector<int> meshNode;  // last node showing each mesh, -1 none
  std::vector<CVector> pivots;  // per node, kept from one skin to the next

  // An accessor of n float components (normalised integers scaled), as
  // AccessorFloats reads it.
  View Floats(int accessor, int n) const {
    View v;
    if (accessor < 0 || accessor >= (int)doc.accessors.size()) return v;
    v.type = doc.accessors[accessor].componentType;
    v.cs = ComponentSize(v.type);
    v.p = AccessorData(doc, bin, accessor, v.cs * n, &v.stride, &v.count);
    if (!v.p) v.count = 0;
    return v;
  }

  // Triangle corner indices (32, 16 or 8 bits); count 0 when unreadable or of another type.
  View Indices(int accessor) const {
    View v;
    if (accessor < 0 || accessor >= (int)doc.accessors.size()) return v;
    v.type = doc.accessors[accessor].componentType;
    v.cs = v.type == 5125 ? 4 : v.type == 5123 ? 2 : v.type == 5121 ? 1 : 0;
    if (v.cs) v.p = AccessorData(doc, bin, accessor, v.cs, &v.stride, &v.count);
    if (!v.p) v.count = 0;
    return v;
  }

  // Four joint numbers a vertex (16 or 8 bits); count 0 when unreadable or of another type.
  View Joints(int accessor) const {
    View v;
    if (accessor < 0 || accessor >= (int)doc.accessors.size()) return v;
    v.type = doc.accessors[accessor].componentType;
    if (v.type != 5123 && v.type != 5121) return v;
    v.cs = v.type == 5123 ? 2 : 1;
    v.p = AccessorData(doc, bin, accessor, v.cs * 4, &v.stride, &v.count);
    if (!v.p) v.count = 0;
    return v;
  }

  CObject3D* Get(int skin, bool lastReader);
  void Release(long long from, long long to);
};

// Hands back the whole pages of the buffer within [from, to), read by nothing
// after this (they read as zeros).
void Loader::Release(long long from, long long to) {
  from = std::max(from, 0LL);
  to = std::min(to, (long long)bin.size());
  if (to > from) ReleasePages(bin.data() + from, (size_t)(to - from));
}

// The primitives of one skin (or the unskinned ones, skin -1) as one object,
// its records written once, straight from the buffer, the normals of the plain
// pass given as the faces are written (a face's corners are all vertices of
// its own primitive, written before it), the fixed object then centred on its
// first primitive. With lastReader (nothing reads the buffer after this call)
// the buffer is handed back as it is read: all but the corner indices once the
// vertices are written, then the indices as the faces are written, the faces'
// pages made as they are reached, so the records and the buffer are not all
// held at once.
CObject3D* Loader::Get(int skin, bool lastReader) {
  struct Part {
    const Primitive* p;
    View pos, uv, weights, joints, idx;
    int triangles;  // those whose corners are all vertices of the primitive
    int texture;
  };
  std::vector<Part> parts;
  long long nv = 0, nf = 0;
  const bool skinData = skin >= 0 && !doc.nodeOverflow;
  // A triangle whose corners are all vertices of the primitive.
  auto inside = [](const View& idx, int t, int n) {
    return idx.Integer(3 * t, 0) < (unsigned)n && idx.Integer(3 * t + 1, 0) < (unsigned)n &&
           idx.Integer(3 * t + 2, 0) < (unsigned)n;
  };
  for (const Primitive& p : doc.primitives) {
    if (p.skin != skin) continue;
    Part part;
    part.p = &p;
    part.pos = Floats(p.position, 3);
    if (part.pos.count <= 0) {
      if (p.position >= 0 && !damage) damage = "a primitive's positions lie outside its buffer";
      continue;
    }
    part.idx = Indices(p.indices);
    if (p.indices >= 0 && part.idx.count <= 0 && !damage) damage = "a primitive's corners lie outside its buffer";
    part.triangles = 0;
    for (int t = 0; t < part.idx.count / 3; t++) part.triangles += inside(part.idx, t, part.pos.count);
    if (part.triangles == 0) continue;
    if (nv + part.pos.count > kMaxVertices || nf + part.triangles > kMaxTriangles) break;
    part.uv = Floats(p.texcoord0, 2);
    if (p.texcoord0 >= 0 && part.uv.count <= 0 && !damage) damage = "a primitive's texture pairs lie outside its buffer";
    if (skinData) {
      part.joints = Joints(p.joints0);
      if (part.joints.count > 0) part.weights = Floats(p.weights0, 4);
      if (((p.joints0 >= 0 && part.joints.count <= 0) ||
           (p.weights0 >= 0 && part.joints.count > 0 && part.weights.count <= 0)) &&
          !damage)
        damage = "a primitive's skin lies outside its buffer";
    }
    nv += part.pos.count;
    nf += part.triangles;
    parts.push_back(part);
  }
  if (nv == 0 || nf == 0) return nullptr;

  const bool placed = doc.sceneMode || (skin < 0 && !doc.nodeOverflow);
  if (doc.sceneMode) {
    CMatrix id;
    id.Id();
    world = gltf::WorldMatrices(doc, id);
  } else if (placed) {
    CMatrix turn;
    turn.Id();
    turn.Rotation(-1.5707964f, 0, 0);
    world = gltf::WorldMatrices(doc, turn);
  }
  const std::vector<int> empty;
  const std::vector<int>& joints = skin >= 0 && skin < (int)doc.skins.size() ? doc.skins[skin].joints : empty;
  const int nNodes = (int)doc.nodes.size();

  CObject3D* obj = new CObject3D;
  UnclearedRecords(obj, (int)nv, (int)nf);
  snprintf(obj->Name, sizeof obj->Name, "%.32s", doc.title.c_str());
  int base = 0;
  CVector sum{0, 0, 0};
  for (size_t pi = 0; pi < parts.size(); pi++) {
    Part& part = parts[pi];
    const int n = part.pos.count;
    const int mesh = part.p->mesh;
    const int node = mesh >= 0 && mesh < (int)meshNode.size() ? meshNode[mesh] : -1;
    CMatrix m;
    m.Id();
    if (placed && node >= 0) m = world[node];
    int texture = -1;
    const int mat = part.p->material >= 0 ? part.p->material : (doc.materialImage.size() == 1 && doc.whiteImage >= 0 &&
                                                                 doc.materialImage[0] == doc.whiteImage ? 0 : -1);
    if (mat >= 0 && mat < (int)doc.materialImage.size() && doc.materialImage[mat] >= 0)
      texture = doc.images[doc.materialImage[mat]].id;
    part.texture = texture;
    const unsigned short rigid[4] = {(unsigned short)(node > 0 ? node : 0), 0, 0, 0};
    for (int i = 0; i < n; i++) {
      CVertex& v = obj->Vertices[base + i];
      Blank(v);
      v.Calc = CVector{part.pos.Float(i, 0), part.pos.Float(i, 1), part.pos.Float(i, 2)};
      v.Stok = placed ? v.Calc * m : v.Calc;
      if (pi == 0) sum = sum + v.Stok;
      if (i < part.uv.count) {
        v.Map.x = part.uv.Float(i, 0);
        v.Map.y = 1.0f - part.uv.Float(i, 1);
      }
      if (i < part.joints.count) {
        // A joint number outside the skin, or naming no node, gives node 0.
        unsigned short bones[4];
        for (int k = 0; k < 4; k++) {
          const int j = (int)part.joints.Integer(i, k);
          const int b = j < (int)joints.size() ? joints[j] : 0;
          bones[k] = (unsigned short)(b >= 0 && b < nNodes ? b : 0);
        }
        SetBoneIndices(v, bones);
        if (i < part.weights.count) {
          v.Diffuse.Init(part.weights.Float(i, 0), part.weights.Float(i, 1), part.weights.Float(i, 2),
                         part.weights.Float(i, 3));
        } else {
          v.Diffuse.Init(1, 0, 0, 0);
        }
      } else {
        SetBoneIndices(v, rigid);
        v.Diffuse.Init(1, 0, 0, 0);
      }
    }
    base += n;
  }

  // Each part's corner indices [lo, hi) in the buffer.
  auto lo = [this](const Part& part) { return (long long)(part.idx.p - bin.data()); };
  auto hi = [&lo](const Part& part) {
    return lo(part) + (long long)(part.idx.count - 1) * part.idx.stride + part.idx.cs;
  };
  if (lastReader) {
    std::vector<std::pair<long long, long long>> kept;
    for (const Part& part : parts) kept.push_back({lo(part), hi(part)});
    std::sort(kept.begin(), kept.end());
    long long from = 0;
    for (const auto& k : kept) {
      Release(from, k.first);
      from = std::max(from, k.second);
    }
    Release(from, (long long)bin.size());
  }
  // The faces' pages are made a run ahead of the writes, their corner indices
  // handed back a run behind.
  const int kRun = 1 << 16;
  int paged = 0;  // faces whose pages are made
  base = 0;
  int face = 0;
  for (size_t pi = 0; pi < parts.size(); pi++) {
    const Part& part = parts[pi];
    const int n = part.pos.count;
    const int texture = part.texture;
    // Where the indices read by a later part begin: this part's go back only below it.
    long long later = (long long)bin.size();
    for (size_t pj = pi + 1; pj < parts.size(); pj++)
      if (hi(parts[pj]) > lo(part)) later = std::min(later, lo(parts[pj]));
    // Where this part's handed-back indices end (each run's release starts there).
    long long released = lo(part);
    // The vertex normals sum their faces' normals in face order, from zero.
    for (int t = 0; t < part.idx.count / 3; t++) {
      if (!inside(part.idx, t, n)) continue;
      if (face == paged) {
        paged = nf - face < 2 * kRun ? (int)nf : face + kRun;
        PopulateLargeBlock(obj->Faces + face, sizeof(CFace) * (size_t)(paged - face));
        const long long upto = std::min(later, lo(part) + 3 * t * part.idx.stride);
        if (lastReader && upto > released) {
          Release(released, upto);
          released = upto;
        }
      }
      CFace& f = obj->Faces[face++];
      Blank(f);
      f.Init(base + (int)part.idx.Integer(3 * t, 0), base + (int)part.idx.Integer(3 * t + 1, 0),
             base + (int)part.idx.Integer(3 * t + 2, 0));
      CVertex* a = obj->Vertices + f.v0;
      CVertex* b = obj->Vertices + f.v1;
      CVertex* c = obj->Vertices + f.v2;
      f.v[0] = a;
      f.v[1] = b;
      f.v[2] = c;
      f.nT = (short)texture;
      if (PlainFaceNormal(a->Stok, b->Stok, c->Stok, f.Norm)) {
        a->Norm += f.Norm;
        b->Norm += f.Norm;
        c->Norm += f.Norm;
      }
    }
    for (int i = 0; i < n; i++) PlainVertexNormal(obj->Vertices[base + i].Norm);
    if (lastReader) Release(released, std::min(later, hi(part)));
    base += n;
  }
  if (skin < 0 && !doc.sceneMode) {
    const int first = parts[0].pos.count;
    const CVector centre{sum.x / first, sum.y / first, sum.z / first};
    for (int i = 0; i < obj->nVertices; i++) obj->Vertices[i].Stok = obj->Vertices[i].Stok - centre;
    obj->Coo = obj->Coo + centre;
  }
  return obj;
}

// The made-up white texture: a 16 x 16 white PNG kept in the import's private
// folder (never beside the file); "" when it is not made or cannot be kept.
std::string KeepWhite() {
  if (!GltfWriteWhiteTexture) return std::string();
  IMAGE_DATAS img = {};
  if (!ImageAllocate(&img, 16, 16, 4)) return std::string();
  memset(img.data, 255, 16 * 16 * 4);
  const int capacity = PngBlockCapacity(16, 16, 4);
  std::vector<char> png((size_t)(capacity > 0 ? capacity : 0));
  int length = 0;
  if (capacity > 0) COMPRESS_PNG_ALPHA(&img, 0, png.data(), capacity, &length);
  ImageFree(&img);
  return length > 0 ? KeepImportMedia("diffuse.png", png.data(), (size_t)length) : std::string();
}

void Textures(Document* doc, BASIC3D* model) {
  for (int i = 0; i < (int)doc->images.size(); i++) {
    gltf::Image& im = doc->images[i];
    if (im.id < 0) continue;
    im.id = i;
    BASIC3D_AddWhiteMaterial(model, i, im.path.c_str(), 0);
    BASIC3D_TEXTURE* t = model->textures[model->textures.Length - 1];
    t->pathMarker = 999;  // a full path
    if (i == doc->whiteImage) NameKeptMedia(t, KeepWhite());
  }
}

}  // namespace

namespace gltf {

CMatrix LocalMatrix(const Node& n) {
  CMatrix m;
  m.Id();
  m.Scaling(n.scale[0], n.scale[1], n.scale[2]);
  CQuaternion q;
  q.Init(n.rotation[0], n.rotation[1], n.rotation[2], n.rotation[3]);
  m.Mq(q);
  m.Translation(n.translation[0], n.translation[1], n.translation[2]);
  return m;
}

std::vector<CMatrix> WorldMatrices(const Document& doc, const CMatrix& parent) {
  const int n = (int)doc.nodes.size();
  std::vector<CMatrix> world(n, parent);
  std::vector<char> seen(n, 0), child(n, 0);
  for (const Node& node : doc.nodes)
    for (int c : node.children)
      if (c >= 0 && c < n) child[c] = 1;
  std::vector<std::pair<int, CMatrix>> stack;
  auto walk = [&](int root) {
    stack.assign(1, {root, parent});
    while (!stack.empty()) {
      const int i = stack.back().first;
      const CMatrix up = stack.back().second;
      stack.pop_back();
      if (i < 0 || i >= n || seen[i]) continue;
      seen[i] = 1;
      world[i] = LocalMatrix(doc.nodes[i]) * up;
      const std::vector<int>& ch = doc.nodes[i].children;
      for (size_t k = ch.size(); k-- > 0;) stack.push_back({ch[k], world[i]});
    }
  };
  if (n > 0) walk(0);
  for (int i = 1; i < n; i++)
    if (!child[i]) walk(i);
  for (int i = 0; i < n; i++)
    if (!seen[i]) walk(i);
  return world;
}

std::vector<float> AccessorFloats(const Document& doc, const std::vector<unsigned char>& bin, int accessor, int n,
                                  int* count) {
  *count = 0;
  if (accessor < 0 || accessor >= (int)doc.accessors.size()) return {};
  const int type = doc.accessors[accessor].componentType;
  const int cs = ComponentSize(type);
  long long stride;
  int c;
  const unsigned char* p = AccessorData(doc, bin, accessor, cs * n, &stride, &c);
  if (!p) return {};
  std::vector<float> out((size_t)c * n);
  for (int i = 0; i < c; i++)
    for (int k = 0; k < n; k++) out[(size_t)i * n + k] = Component(p + i * stride + k * cs, type);
  *count = c;
  return out;
}

}  // namespace gltf

namespace {

// True when the text is one whole JSON object: its braces and brackets close,
// its strings end, and nothing but blanks follows.
bool WholeObject(const char* t, size_t n) {
  size_t i = 0;
  auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
  while (i < n && blank(t[i])) ++i;
  if (i >= n || t[i] != '{') return false;
  std::vector<char> open;
  for (; i < n; ++i) {
    const char c = t[i];
    if (c == '"') {
      for (++i; i < n && t[i] != '"'; ++i)
        if (t[i] == '\\') ++i;
      if (i >= n) return false;
    } else if (c == '{' || c == '[') {
      open.push_back(c == '{' ? '}' : ']');
    } else if (c == '}' || c == ']') {
      if (open.empty() || open.back() != c) return false;
      open.pop_back();
      if (open.empty()) break;
    }
  }
  if (!open.empty() || i >= n) return false;
  for (++i; i < n; ++i)
    if (!blank(t[i])) return false;
  return true;
}

// A document refused as not whole: the reason goes to the log, status 1.
int Refused(const char* why) {
  char line[160];
  snprintf(line, sizeof line, "refused, the file is not whole: %s", why);
  Logg("gltf", line);
  return 1;
}

}  // namespace

int GLTF_LoadMemory(const char* text, size_t size, const char* folder, BASIC3D* model) {
  if (!text || !model || size > (size_t)0x7FFFFFFE) return 1;
  if (!WholeObject(text, size)) return Refused("its text ends before its last brace");
  std::string copy(text, size);  // zero-terminated
  Loader l;
  gltf::Parse(&l.doc, copy.c_str(), (int)size, folder);
  Document& doc = l.doc;

  if (!doc.binUri.empty()) {
    if (!ReadOutside(doc.folder.empty() ? doc.binUri : doc.folder + "/" + doc.binUri, &l.bin))
      return Refused("its buffer file cannot be read");
    if (doc.binLength > (long long)l.bin.size()) return Refused("its buffer file is shorter than it says");
  }
  Textures(&doc, model);

  // Each node shows every primitive of its mesh; the last node of a mesh places it.
  // A skin number naming no skin leaves the primitives unskinned.
  l.meshNode.assign(doc.nMeshes, -1);
  for (int i = 0; i < (int)doc.nodes.size(); i++) {
    const int mesh = doc.nodes[i].mesh;
    if (mesh < 0 || mesh >= doc.nMeshes) continue;
    l.meshNode[mesh] = i;
    if (doc.nodes[i].skin >= 0 && doc.nodes[i].skin < (int)doc.skins.size())
      for (Primitive& p : doc.primitives)
        if (p.mesh == mesh) p.skin = doc.nodes[i].skin;
  }
  if (doc.oversizedSkin) POK_INFO("Skins of this file contains skin with more than 128 nodes.");

  // Node 0's rotation turns every object.
  CVector rot{0, 0, 0};
  if (!doc.nodes.empty()) {
    CQuaternion q;
    q.Init(doc.nodes[0].rotation[0], doc.nodes[0].rotation[1], doc.nodes[0].rotation[2], doc.nodes[0].rotation[3]);
    q.GetEulersDeg(rot.x, rot.y, rot.z);
  }
  auto place = [&](int key, CObject3D* obj) {
    BASIC3D_Mesh* mesh = model->GetMeshByKey(key);
    if (mesh->object) DeleteObject(mesh->object);
    mesh->object = obj;
    mesh->flags = 1;
    mesh->parent = 0;
    mesh->meshNumber = key;
    mesh->position = CVector{0, 0, 0};
    mesh->rotation.SetEuler(0, 0, 0);
    mesh->scaling = CVector{1, 1, 1};
    obj->Rot = rot;
    return mesh;
  };

  l.pivots.assign(doc.nodes.size(), CVector{0, 0, 0});
  for (int s = 0; s < (int)doc.skins.size() && !doc.nodeOverflow; s++) {
    CObject3D* obj = l.Get(s, false);
    if (!obj) continue;
    obj->Coo = CVector{0, 0, 0};
    BASIC3D_Mesh* mesh = place(s, obj);
    if (doc.skins[s].skeleton >= 0) {
      snprintf(obj->Name, sizeof obj->Name, "SKIN(%s_%d)", doc.title.c_str(), s);
      CTree* tree = gltf::CreateTree(doc, l.bin, s, obj, &l.pivots);
      if (doc.sceneMode) {
        snprintf(obj->Name, sizeof obj->Name, "SCENE(%s_%d)", doc.title.c_str(), s);
        if (tree) tree->SceneMode = 1;
      } else {
        // Each vertex's (weight, bone) pairs, largest weight first.
        static const int order[6][2] = {{0, 1}, {0, 2}, {0, 3}, {1, 2}, {1, 3}, {2, 3}};
        for (int i = 0; i < obj->nVertices; i++) {
          CVertex& v = obj->Vertices[i];
          unsigned short bones[4];
          GetBoneIndices(v, bones);
          for (const auto& o : order)
            if (BoneWeight(v, o[0]) < BoneWeight(v, o[1])) {
              const float w = BoneWeight(v, o[0]);
              SetBoneWeight(v, o[0], BoneWeight(v, o[1]));
              SetBoneWeight(v, o[1], w);
              const unsigned short b = bones[o[0]];
              bones[o[0]] = bones[o[1]];
              bones[o[1]] = b;
            }
          SetBoneIndices(v, bones);
        }
      }
      if (tree && doc.oversizedSkin) {
        int entries = 0;
        tree->GetNbEntries(tree->Root, &entries);
        if (entries >= gltf::kReducedTree && ReduceTreeStrict(obj, tree->Root, gltf::kReducedTree) > 0) {
          tree->Root = REC_NODES[0];
          obj->Modified = 1;
        }
      }
      if (mesh->tree && mesh->tree != tree) {
        bool shared = false;
        for (CMapElement<int, BASIC3D_Mesh>* e = model->meshes.First; e; e = e->next)
          shared = shared || (&e->value != mesh && e->value.tree == mesh->tree);
        if (!shared) DeleteTree(mesh->tree);
      }
      mesh->tree = tree;
    }
    free(mesh->name);
    mesh->name = strdup(obj->Name);
  }

  CObject3D* obj = l.Get(-1, true);
  std::vector<unsigned char>().swap(l.bin);  // the last object made: the buffer is no longer needed
  if (obj) {
    BASIC3D_Mesh* mesh = place(kFixedKey, obj);
    snprintf(obj->Name, sizeof obj->Name, "FIXED");
    free(mesh->name);
    mesh->name = strdup(obj->Name);
  }
  return l.damage ? Refused(l.damage) : 0;
}

int GLTF_Load(const char* path, BASIC3D* model) {
  if (!path || !model) return 1;
  size_t size = 0;
  unsigned char* data = ReadWholeFile(path, &size);
  if (!data) return 1;
  std::string folder(path);
  const size_t slash = folder.find_last_of("/\\");
  folder = slash == std::string::npos || slash == 0 ? std::string() : folder.substr(0, slash);
  const int status = GLTF_LoadMemory((const char*)data, size, folder.c_str(), model);
  free(data);
  return status;
}
