// glTF 2.0 export: the buffer of every group's positions, mapping, bone slots
// and indices, then bind matrices and keys, and the JSON text laid out line by
// line with every buffer view over the whole buffer.
#include "formats/gltfwrite.h"

#include <errno.h>
#include <math.h>
#include <stdarg.h>
#include <stdio.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <string>
#include <unordered_set>
#include <vector>

#include "foundation/debuglog.h"  // Required for: Logg
#include "foundation/globals.h"   // Required for: KEYFRAMER_KEYNUM
#include "foundation/matrix.h"
#include "foundation/quaternion.h"
#include "image/imagedata.h"  // Required for: CFileReplace, IMAGE_DATAS
#include "image/png.h"        // Required for: QUICKSAVE_PNG
#include "mesh/object/object3d.h"
#include "modelling/bones/bonetree.h"
#include "render/textureslot.h"  // Required for: TextureSlot
#include "scene/qel.h"           // Required for: Scene, QEL::UnpackTexture

int NodesIdGLTF[GLTF_MAX_BONES];
int invNodesIdGLTF[4096];
int nNodesIdGLTF = 0;

namespace {

enum { kIdTable = 4096 };

// Parent bone number of each numbered bone, -1 for the first.
std::vector<int> gltf_parent;
std::vector<CNode*> gltf_bones;

void Line(std::string& out, int tabs, const char* format, ...) __attribute__((format(printf, 3, 4)));
void Line(std::string& out, int tabs, const char* format, ...) {
  char text[512];
  va_list args;
  va_start(args, format);
  const int n = vsnprintf(text, sizeof text, format, args);
  va_end(args);
  out.append((size_t)tabs, '\t');
  if (n > 0) out.append(text, (size_t)n < sizeof text ? (size_t)n : sizeof text - 1);
  out += '\n';
}

// A finite value for the text: nan and inf would not be JSON.
double Num(float v) { return isfinite(v) ? (double)v : 0.0; }

// Records joined by "," after their closing line, the last one bare.
void Join(std::string& out, const std::vector<std::string>& items) {
  for (size_t i = 0; i < items.size(); ++i) {
    out += items[i];
    if (i + 1 < items.size()) {
      out.insert(out.size() - 1, ",");
    }
  }
}

std::string Escaped(const std::string& s) {
  std::string out;
  for (unsigned char c : s) {
    if (c == '"' || c == '\\') {
      out += '\\';
      out += (char)c;
    } else if (c < 0x20) {
      char u[8];
      snprintf(u, sizeof u, "\\u%04x", c);
      out += u;
    } else {
      out += (char)c;
    }
  }
  return out;
}

template <typename T>
void Put(std::vector<unsigned char>& bin, T v) {
  unsigned char b[sizeof(T)];
  memcpy(b, &v, sizeof b);
  bin.insert(bin.end(), b, b + sizeof b);
}

struct Group {
  int slot;                   // texture slot, -1 for the faces without one
  int image;                  // image, texture and material number, -1 for none
  std::vector<int> faces;     // object faces
  std::vector<int> vertices;  // object vertices, ascending
  long long offset;           // first byte in the buffer
};

// Output folder and title from the path; false when the path has no name.
bool Names(const char* path, std::string& folder, std::string& title) {
  const std::string p = path;
  size_t cut = std::string::npos;
  for (size_t i = p.size(); i-- > 0;)
    if (p[i] == '/' || p[i] == '\\') {
      cut = i;
      break;
    }
  std::string dir, name;
  if (cut == std::string::npos) {
    dir = ".";
    name = p;
  } else {
    dir = p.substr(0, cut);
    name = p.substr(cut + 1);
  }
  for (size_t i = name.size(); i-- > 1;)
    if (name[i] == '.') {
      name.resize(i);
      break;
    }
  if (name.empty() || name == "." || name == "..") return false;
  folder = dir + "/" + name;
  title = name;
  return true;
}

bool MakeFolder(const std::string& name) {
  if (mkdir(name.c_str(), 0700) == 0) return true;
  struct stat st;
  return errno == EEXIST && stat(name.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// The file written whole under its temporary name, not yet in place.
bool WriteReady(CFileReplace* out, const std::string& name, const void* data, size_t size) {
  RemoveStaleTemporaries(name.c_str());
  if (!out->Begin(name.c_str())) return false;
  if (size && fwrite(data, 1, size, out->File()) != size) {
    out->Abort();
    return false;
  }
  return out->Prepare();
}

// The buffer and the document replace the old pair together: both are written
// whole first, then the buffer goes in and the document last, so that no new
// document names a buffer that is not there. Should the document not go in,
// the old buffer (kept aside under a temporary name) goes back.
bool WritePair(const std::string& folder, const std::vector<unsigned char>& bin, const std::string& json) {
  CFileReplace buffer, document;
  if (!WriteReady(&buffer, folder + "/scene.bin", bin.data(), bin.size()) ||
      !WriteReady(&document, folder + "/scene.gltf", json.data(), json.size()))
    return false;
  const std::string target = buffer.Target();
  char kept[64];
  snprintf(kept, sizeof kept, ".~part.%d.kept", (int)getpid());
  const std::string aside = target + kept;
  unlink(aside.c_str());
  const bool hadOld = link(target.c_str(), aside.c_str()) == 0;
  if (!buffer.Publish()) {
    if (hadOld) unlink(aside.c_str());
    return false;
  }
  if (!document.Publish()) {
    if (hadOld)
      rename(aside.c_str(), target.c_str());
    else
      unlink(target.c_str());
    return false;
  }
  if (hadOld) unlink(aside.c_str());
  return true;
}

// The slot's pixels, decoded from its stored copy when they are not in memory.
const TextureSlot* SlotPixels(int slot) {
  TextureSlot& t = Scene.Textures[slot];
  const bool stream = (t.Packed && t.PackedSize > 0) || (t.PackedJ2K && t.PackedJ2KSize > 0);
  if (t.Present && !t.Pixels && stream) Scene.UnpackTexture(slot);
  if (!t.Present || !t.Pixels || t.Width <= 0 || t.Height <= 0) return nullptr;
  return &t;
}

void Rotation(std::string& out, const CQuaternion& q) {
  Line(out, 3, "\"rotation\": [");
  Line(out, 3, "%f,", Num(q.x));
  Line(out, 3, "%f,", Num(q.y));
  Line(out, 3, "%f,", Num(q.z));
  Line(out, 3, "%f", Num(q.s));
  Line(out, 3, "]");
}

void Accessor(std::vector<std::string>& list, int view, long long offset, int type, long long count,
              const char* kind) {
  std::string r;
  Line(r, 2, "{");
  Line(r, 3, "\"bufferView\": %d,", view);
  Line(r, 3, "\"byteOffset\": %lld,", offset);
  Line(r, 3, "\"componentType\": %d,", type);
  Line(r, 3, "\"count\": %lld,", count);
  Line(r, 3, "\"type\": \"%s\"", kind);
  Line(r, 2, "}");
  list.push_back(r);
}

}  // namespace

void recursNodeGLTFC(CNode* start) {
  nNodesIdGLTF = 0;
  gltf_parent.clear();
  gltf_bones.clear();
  for (int& e : invNodesIdGLTF) e = -1;
  if (!start) return;
  std::unordered_set<CNode*> seen;
  std::vector<std::pair<CNode*, int>> stack{{start, -1}};
  while (!stack.empty() && nNodesIdGLTF <= GLTF_MAX_BONES) {
    CNode* n = stack.back().first;
    const int parent = stack.back().second;
    stack.pop_back();
    if (!seen.insert(n).second) continue;
    const int k = nNodesIdGLTF++;
    if (k >= GLTF_MAX_BONES) break;
    NodesIdGLTF[k] = n->Id;
    if (n->Id >= 0 && n->Id < kIdTable && invNodesIdGLTF[n->Id] < 0) invNodesIdGLTF[n->Id] = k;
    gltf_parent.push_back(parent);
    gltf_bones.push_back(n);
    const int nc = std::min(std::max(n->NbChilds, 0), (int)NODE_CHILD_SLOTS);
    for (int c = nc; c-- > 0;)
      if (n->Childs[c] && !seen.count(n->Childs[c])) stack.push_back({n->Childs[c], k});
  }
}

bool WriteGLTF(const char* path, CObject3D* object, CTree* tree) {
  std::string folder, title;
  if (!path || !object || !Names(path, folder, title)) {
    Logg("gltf", "no object or no file name to export");
    return false;
  }
  const int nv = object->Vertices ? std::max(object->nVertices, 0) : 0;
  const int nf = object->Faces ? std::max(object->nFaces, 0) : 0;

  // Groups: used slots ascending, then the faces without a slot.
  std::vector<Group> groups;
  {
    std::vector<std::vector<int>> bySlot(SCENE_SLOTS + 1);
    for (int f = 0; f < nf; ++f) {
      const CFace& F = object->Faces[f];
      if (F.v0 < 0 || F.v0 >= nv || F.v1 < 0 || F.v1 >= nv || F.v2 < 0 || F.v2 >= nv) continue;
      const int s = (F.nT >= 0 && F.nT < SCENE_SLOTS) ? F.nT : (int)SCENE_SLOTS;
      bySlot[s].push_back(f);
    }
    std::vector<int> stamp((size_t)nv, -1);
    for (int s = 0; s <= SCENE_SLOTS; ++s) {
      if (bySlot[s].empty()) continue;
      Group g;
      g.slot = s < SCENE_SLOTS ? s : -1;
      g.image = -1;
      g.offset = 0;
      g.faces.swap(bySlot[s]);
      const int id = (int)groups.size();
      for (int f : g.faces) {
        const CFace& F = object->Faces[f];
        for (int v : {F.v0, F.v1, F.v2})
          if (stamp[v] != id) stamp[v] = id, g.vertices.push_back(v);
      }
      std::sort(g.vertices.begin(), g.vertices.end());
      groups.push_back(std::move(g));
    }
  }
  if (groups.empty()) {
    Logg("gltf", "the object has no face to export");
    return false;
  }
  const int G = (int)groups.size();

  // Bones.
  int N = 0;
  if (tree && tree->Root) {
    recursNodeGLTFC(tree->Root);
    N = nNodesIdGLTF;
    if (N > GLTF_MAX_BONES) {
      Logg("gltf", "the tree has more than 1024 bones: exported without skin");
      N = 0;
    }
  }
  const bool skin = N > 0;
  const int K = skin ? std::min(std::max(KEYFRAMER_KEYNUM, 0), (int)GLTF_MAX_KEYS) : 0;

  // Buffer.
  std::vector<unsigned char> bin;
  std::vector<int> local((size_t)nv, 0);
  for (Group& g : groups) {
    g.offset = (long long)bin.size();
    for (size_t i = 0; i < g.vertices.size(); ++i) local[g.vertices[i]] = (int)i;
    for (int v : g.vertices) {
      const CVector& p = object->Vertices[v].Stok;
      Put(bin, p.x), Put(bin, p.y), Put(bin, p.z);
    }
    for (int v : g.vertices) {
      const CVertex& V = object->Vertices[v];
      Put(bin, V.Map.x), Put(bin, 1.0f - V.Map.y);
    }
    if (skin) {
      const int fallback = invNodesIdGLTF[0] >= 0 ? invNodesIdGLTF[0] : 0;
      for (int v : g.vertices) {
        unsigned short b[4];
        GetBoneIndices(object->Vertices[v], b);
        for (unsigned short id : b) {
          const int k = id < kIdTable && invNodesIdGLTF[id] >= 0 ? invNodesIdGLTF[id] : fallback;
          Put(bin, (unsigned short)k);
        }
      }
      for (int v : g.vertices)
        for (int w = 0; w < 4; ++w) Put(bin, BoneWeight(object->Vertices[v], w));
    }
    for (int f : g.faces) {
      const CFace& F = object->Faces[f];
      Put(bin, (unsigned int)local[F.v0]), Put(bin, (unsigned int)local[F.v1]), Put(bin, (unsigned int)local[F.v2]);
    }
  }
  const long long bindOffset = (long long)bin.size();
  long long timesOffset = 0;
  std::vector<long long> keyOffsets;
  if (skin) {
    for (int k = 0; k < N; ++k) {
      CMatrix m;
      m.Id();
      const CVector& p = gltf_bones[k]->Pivot;
      m.m[12] = -p.x, m.m[13] = -p.y, m.m[14] = -p.z;
      for (float e : m.m) Put(bin, e);
    }
    if (K >= 1) {
      timesOffset = (long long)bin.size();
      for (int k = 0; k <= K; ++k) Put(bin, (float)(k * 0.1));
      for (int b = 0; b < N; ++b) {
        const CNode* n = gltf_bones[b];
        const CVector parent = gltf_parent[b] >= 0 ? gltf_bones[gltf_parent[b]]->Pivot : CVector{0, 0, 0};
        keyOffsets.push_back((long long)bin.size());
        for (int k = 0; k <= K; ++k) {
          const CVector& t = n->KeyTranslate[k];
          Put(bin, n->Pivot.x + t.x - parent.x), Put(bin, n->Pivot.y + t.y - parent.y);
          Put(bin, n->Pivot.z + t.z - parent.z);
        }
        keyOffsets.push_back((long long)bin.size());
        for (int k = 0; k <= K; ++k) {
          CMatrix m;
          m.Id();
          m.RotationDegre(n->KeyEuler[k]);
          m.Mq(n->KeyQuaternion[k]);
          CQuaternion q;
          q.From(m);
          Put(bin, q.x), Put(bin, q.y), Put(bin, q.z), Put(bin, q.s);
        }
        keyOffsets.push_back((long long)bin.size());
        for (int k = 0; k <= K; ++k) Put(bin, 1.0f), Put(bin, 1.0f), Put(bin, 1.0f);
      }
    }
  }
  if ((long long)bin.size() > INT_MAX) {
    Logg("gltf", "the buffer passes 2 GB: nothing written");
    return false;
  }
  const long long size = (long long)bin.size();

  // Images first: a group whose pixels are missing keeps no material.
  std::vector<int> slots;
  for (Group& g : groups)
    if (g.slot >= 0 && SlotPixels(g.slot)) {
      g.image = (int)slots.size();
      slots.push_back(g.slot);
    }

  // Text.
  std::vector<std::string> sections;
  {
    std::vector<std::string> acc;
    for (int gi = 0; gi < G; ++gi) {
      const Group& g = groups[gi];
      const long long n = (long long)g.vertices.size();
      float lo[3], hi[3];
      for (int c = 0; c < 3; ++c) lo[c] = hi[c] = (&object->Vertices[g.vertices[0]].Stok.x)[c];
      for (int v : g.vertices)
        for (int c = 0; c < 3; ++c) {
          const float x = (&object->Vertices[v].Stok.x)[c];
          lo[c] = std::min(lo[c], x), hi[c] = std::max(hi[c], x);
        }
      std::string r;
      Line(r, 2, "{");
      Line(r, 3, "\"bufferView\": 0,");
      Line(r, 3, "\"byteOffset\": %lld,", g.offset);
      Line(r, 3, "\"componentType\": 5126,");
      Line(r, 3, "\"count\": %lld,", n);
      Line(r, 3, "\"min\": [ %5.16f, %5.16f, %5.16f ],", Num(lo[0]), Num(lo[1]), Num(lo[2]));
      Line(r, 3, "\"max\": [ %5.16f, %5.16f, %5.16f ],", Num(hi[0]), Num(hi[1]), Num(hi[2]));
      Line(r, 3, "\"type\": \"VEC3\"");
      Line(r, 2, "}");
      acc.push_back(r);
      Accessor(acc, 1, g.offset + 12 * n, 5126, n, "VEC2");
      if (skin) {
        Accessor(acc, 3, g.offset + 20 * n, 5123, n, "VEC4");
        Accessor(acc, 4, g.offset + 28 * n, 5126, n, "VEC4");
      }
      Accessor(acc, 2, g.offset + (skin ? 44 : 20) * n, 5125, 3 * (long long)g.faces.size(), "SCALAR");
    }
    if (skin) {
      Accessor(acc, 5, bindOffset, 5126, N, "MAT4");
      if (K >= 1) {
        std::string r;
        Line(r, 2, "{");
        Line(r, 3, "\"bufferView\": 6,");
        Line(r, 3, "\"byteOffset\": %lld,", timesOffset);
        Line(r, 3, "\"componentType\": 5126,");
        Line(r, 3, "\"count\": %d,", K + 1);
        Line(r, 3, "\"min\": [ 0.0 ],");
        Line(r, 3, "\"max\": [ %f ],", K * 0.1);
        Line(r, 3, "\"type\": \"SCALAR\"");
        Line(r, 2, "}");
        acc.push_back(r);
        for (int b = 0; b < N; ++b) {
          Accessor(acc, 7, keyOffsets[3 * b], 5126, K + 1, "VEC3");
          Accessor(acc, 8, keyOffsets[3 * b + 1], 5126, K + 1, "VEC4");
          Accessor(acc, 9, keyOffsets[3 * b + 2], 5126, K + 1, "VEC3");
        }
      }
    }
    std::string s = "\t\"accessors\": [\n";
    Join(s, acc);
    s += "\t]\n";
    sections.push_back(s);
  }
  {
    std::string s;
    Line(s, 1, "\"asset\": {");
    Line(s, 2, "\"extras\": {");
    Line(s, 2, "\"author\": \"Velmora Software 2019\",");
    Line(s, 2, "\"license\": \"CC-BY-4.0 (https://creativecommons.org/licenses/by/4.0/)\",");
    s += "\t\t\"title\": \"" + Escaped(title) + "\"\n";
    Line(s, 2, "},");
    Line(s, 2, "\"generator\": \"Velmora Software 2019\",");
    Line(s, 2, "\"version\": \"2.0\"");
    Line(s, 1, "}");
    sections.push_back(s);
  }
  {
    std::vector<std::string> views;
    const int targets[10] = {34962, 34962, 34963, 34962, 34962, 0, 0, 0, 0, 0};
    for (int v = 0; v < (skin ? 10 : 6); ++v) {
      std::string r;
      Line(r, 2, "{");
      Line(r, 3, "\"buffer\": 0,");
      Line(r, 3, "\"byteLength\": %lld,", size);
      Line(r, 3, "\"byteOffset\": 0,");
      if (targets[v]) {
        Line(r, 3, "\"name\": \"floatBufferViews\",");
        Line(r, 3, "\"target\": %d", targets[v]);
      } else {
        Line(r, 3, "\"name\": \"floatBufferViews\"");
      }
      Line(r, 2, "}");
      views.push_back(r);
    }
    std::string s = "\t\"bufferViews\": [\n";
    Join(s, views);
    s += "\t]\n";
    sections.push_back(s);
  }
  {
    std::string s;
    Line(s, 1, "\"buffers\": [");
    Line(s, 2, "{");
    Line(s, 3, "\"byteLength\": %lld,", size);
    Line(s, 3, "\"uri\": \"scene.bin\"");
    Line(s, 2, "}");
    Line(s, 1, "]");
    sections.push_back(s);
  }
  if (!slots.empty()) {
    std::vector<std::string> images, materials;
    for (int j = 0; j < (int)slots.size(); ++j) {
      std::string r;
      Line(r, 2, "{");
      Line(r, 3, "\"uri\": \"textures/diffuse%d.png\"", j);
      Line(r, 2, "}");
      images.push_back(r);
      std::string m;
      Line(m, 2, "{");
      Line(m, 3, "\"doubleSided\": false,");
      Line(m, 3, "\"name\": \"None\",");
      Line(m, 4, "\"pbrMetallicRoughness\": {");
      Line(m, 5, "\"baseColorTexture\": {");
      Line(m, 6, "\"index\": %d,", j);
      Line(m, 6, "\"texCoord\": 0");
      Line(m, 4, "}");
      Line(m, 3, "}");
      Line(m, 2, "}");
      materials.push_back(m);
    }
    std::string s = "\t\"images\": [\n";
    Join(s, images);
    s += "\t]\n";
    sections.push_back(s);
    s = "\t\"materials\": [\n";
    Join(s, materials);
    s += "\t]\n";
    sections.push_back(s);
  }
  {
    std::vector<std::string> meshes;
    const int per = skin ? 5 : 3;
    for (int j = 0; j < G; ++j) {
      std::string r;
      Line(r, 2, "{");
      Line(r, 2, "\"name\": \"topo%d\",", j);
      Line(r, 2, "\"primitives\": [");
      Line(r, 2, "{");
      Line(r, 3, "\"attributes\": {");
      Line(r, 3, "\"POSITION\": %d,", per * j);
      if (skin) {
        Line(r, 3, "\"JOINTS_0\": %d,", per * j + 2);
        Line(r, 3, "\"WEIGHTS_0\": %d,", per * j + 3);
      }
      Line(r, 3, "\"TEXCOORD_0\": %d", per * j + 1);
      Line(r, 3, "},");
      if (groups[j].image >= 0) {
        Line(r, 3, "\"indices\": %d,", per * j + per - 1);
        Line(r, 3, "\"material\": %d", groups[j].image);
      } else {
        Line(r, 3, "\"indices\": %d", per * j + per - 1);
      }
      Line(r, 2, "}");
      Line(r, 2, "]");
      Line(r, 2, "}");
      meshes.push_back(r);
    }
    std::string s = "\t\"meshes\": [\n";
    Join(s, meshes);
    s += "\t]\n";
    sections.push_back(s);
  }
  {
    CQuaternion back, placed;
    back.SetEuler(-object->Rot.x, -object->Rot.y, -object->Rot.z);
    placed.SetEuler(object->Rot.x, object->Rot.y, object->Rot.z);
    std::vector<std::string> nodes;
    std::vector<std::string> children;
    std::string r;
    Line(r, 2, "{");
    Line(r, 3, "\"children\":[");
    std::vector<int> rootChildren;
    if (skin) {
      rootChildren.push_back(1);
      for (int g = 0; g < G; ++g) rootChildren.push_back(N + 1 + 2 * g);
    } else {
      for (int g = 0; g < G; ++g) rootChildren.push_back(g + 1);
    }
    for (size_t i = 0; i < rootChildren.size(); ++i)
      Line(r, 4, i + 1 < rootChildren.size() ? "%d," : "%d", rootChildren[i]);
    Line(r, 2, "],");
    Line(r, 3, "\"name\": \"root\",");
    // The root also turns the scene's y-down frame back up: a half turn about x
    // after the object's own turn (glTF's y is up).
    CQuaternion up;
    up.Init(-back.x, back.s, -back.z, back.y);
    Rotation(r, up);
    Line(r, 2, "}");
    nodes.push_back(r);
    if (skin) {
      std::vector<std::vector<int>> kids((size_t)N);
      for (int b = 1; b < N; ++b) kids[gltf_parent[b]].push_back(b);
      for (int b = 0; b < N; ++b) {
        const CNode* n = gltf_bones[b];
        CVector t = n->Pivot;
        if (gltf_parent[b] >= 0) {
          const CVector& p = gltf_bones[gltf_parent[b]]->Pivot;
          t.x -= p.x, t.y -= p.y, t.z -= p.z;
        }
        std::string s;
        Line(s, 2, "{");
        if (!kids[b].empty()) {
          std::string list = "\t\t\t\"children\": [ ";
          for (size_t i = 0; i < kids[b].size(); ++i)
            list += std::to_string(kids[b][i] + 1) + (i + 1 < kids[b].size() ? ", " : " ");
          s += list + "],\n";
        }
        Line(s, 3, "\"name\": \"bone%d\",", b);
        Line(s, 3, "\"translation\": [");
        Line(s, 3, "%3.3f,", Num(t.x));
        Line(s, 3, "%3.3f,", Num(t.y));
        Line(s, 3, "%3.3f", Num(t.z));
        Line(s, 3, "],");
        Line(s, 3, "\"rotation\": [");
        Line(s, 3, "0,");
        Line(s, 3, "0,");
        Line(s, 3, "0,");
        Line(s, 3, "1");
        Line(s, 3, "],");
        Line(s, 3, "\"scale\": [");
        Line(s, 3, "1,");
        Line(s, 3, "1,");
        Line(s, 3, "1");
        Line(s, 3, "]");
        Line(s, 2, "}");
        nodes.push_back(s);
      }
      for (int g = 0; g < G; ++g) {
        std::string h;
        Line(h, 2, "{");
        Line(h, 3, "\"children\": [ %d ],", N + 2 + 2 * g);
        Line(h, 3, "\"name\": \"topo%d\",", g);
        Rotation(h, placed);
        Line(h, 2, "}");
        nodes.push_back(h);
        std::string m;
        Line(m, 2, "{");
        Line(m, 3, "\"mesh\": %d,", g);
        Line(m, 3, "\"skin\": 0,");
        Line(m, 3, "\"name\": \"topo%d\"", g);
        Line(m, 2, "}");
        nodes.push_back(m);
      }
    } else {
      for (int g = 0; g < G; ++g) {
        std::string m;
        Line(m, 2, "{");
        Line(m, 3, "\"mesh\": %d,", g);
        Line(m, 3, "\"name\": \"topo%d\"", g);
        Line(m, 2, "}");
        nodes.push_back(m);
      }
    }
    std::string s = "\t\"nodes\": [\n";
    Join(s, nodes);
    s += "\t]\n";
    sections.push_back(s);
  }
  if (skin) {
    std::string s;
    Line(s, 1, "\"skins\": [");
    Line(s, 2, "{");
    Line(s, 2, "\"inverseBindMatrices\": %d,", 5 * G);
    Line(s, 2, "\"joints\": [");
    for (int b = 0; b < N; ++b) Line(s, 4, b + 1 < N ? "%d," : "%d", b + 1);
    Line(s, 2, "],");
    Line(s, 3, "\"skeleton\": 1");
    Line(s, 2, "}");
    Line(s, 1, "]");
    sections.push_back(s);
    if (K >= 1) {
      static const char* const paths[3] = {"translation", "rotation", "scale"};
      std::vector<std::string> channels, samplers;
      for (int b = 0; b < N; ++b)
        for (int c = 0; c < 3; ++c) {
          std::string r;
          Line(r, 3, "{");
          Line(r, 3, "\"sampler\": %d,", 3 * b + c);
          Line(r, 3, "\"target\": {");
          Line(r, 4, "\"node\": %d,", b + 1);
          Line(r, 4, "\"path\": \"%s\"", paths[c]);
          Line(r, 4, "}");
          Line(r, 3, "}");
          channels.push_back(r);
          std::string m;
          Line(m, 3, "{");
          Line(m, 3, "\"input\": %d,", 5 * G + 1);
          Line(m, 3, "\"interpolation\": \"LINEAR\",");
          Line(m, 3, "\"output\": %d", 5 * G + 2 + 3 * b + c);
          Line(m, 3, "}");
          samplers.push_back(m);
        }
      std::string a;
      Line(a, 1, "\"animations\": [");
      Line(a, 2, "{");
      Line(a, 2, "\"channels\": [");
      Join(a, channels);
      Line(a, 2, "],");
      Line(a, 2, "\"name\": \"Anim\",");
      Line(a, 2, "\"samplers\": [");
      Join(a, samplers);
      Line(a, 3, "]");
      Line(a, 2, "}");
      Line(a, 1, "]");
      sections.push_back(a);
    }
  }
  sections.push_back("\t\"scene\": 0\n");
  {
    std::string s;
    Line(s, 1, "\"scenes\": [");
    Line(s, 2, "{");
    Line(s, 3, "\"name\": \"Scene\",");
    Line(s, 3, "\"nodes\": [ 0 ]");
    Line(s, 2, "}");
    Line(s, 1, "]");
    sections.push_back(s);
  }
  if (!slots.empty()) {
    std::string s;
    Line(s, 1, "\"samplers\": [");
    Line(s, 1, "{");
    Line(s, 2, "\"magFilter\": 9729,");
    Line(s, 2, "\"minFilter\": 9987,");
    Line(s, 2, "\"wrapS\": 10497,");
    Line(s, 2, "\"wrapT\": 10497");
    Line(s, 1, "}");
    Line(s, 1, "]");
    sections.push_back(s);
    std::vector<std::string> textures;
    for (int j = 0; j < (int)slots.size(); ++j) {
      std::string r;
      Line(r, 2, "{");
      Line(r, 3, "\"sampler\": 0,");
      Line(r, 3, "\"source\": %d", j);
      Line(r, 2, "}");
      textures.push_back(r);
    }
    s = "\t\"textures\": [\n";
    Join(s, textures);
    s += "\t]\n";
    sections.push_back(s);
  }
  std::string json = "{\n";
  Join(json, sections);
  json += "}\n";

  // Files.
  if (!MakeFolder(folder) || !MakeFolder(folder + "/textures")) {
    Logg("gltf", "could not create the output folder");
    return false;
  }
  if (!WritePair(folder, bin, json)) {
    Logg("gltf", "could not write the scene files");
    return false;
  }
  bool ok = true;
  for (int j = 0; j < (int)slots.size(); ++j) {
    const TextureSlot& t = Scene.Textures[slots[j]];
    IMAGE_DATAS image = {};
    image.data = t.Pixels;
    image.width = t.Width;
    image.height = t.Height;
    const std::string name = folder + "/textures/diffuse" + std::to_string(j) + ".png";
    struct stat before;
    const bool had = stat(name.c_str(), &before) == 0;
    QUICKSAVE_PNG(name.c_str(), &image, 2);
    struct stat after;
    if (stat(name.c_str(), &after) != 0 ||
        (had && after.st_mtim.tv_sec == before.st_mtim.tv_sec && after.st_mtim.tv_nsec == before.st_mtim.tv_nsec &&
         after.st_ino == before.st_ino)) {
      Logg("gltf", "could not write a texture");
      ok = false;
    }
  }
  return ok;
}

void SaveGLTF(const char* path, CObject3D* object, CTree* tree) { WriteGLTF(path, object, tree); }
