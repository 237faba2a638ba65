// Blender reader, the whole read: the structure and the extraction steps in
// order, the mesh walk that triangulates polygons (or legacy faces) with their
// mapping and skin weights, the object walk that places each mesh, the merge of
// skinned meshes and the parent links between the records.
#include <stdlib.h>  // Required for: free()
#include <string.h>  // Required for: memcpy(), strcmp()

#include <set>
#include <utility>  // Required for: std::pair, std::move

#include "formats/blend.h"
#include "foundation/debuglog.h"
#include "image/imagedata.h"  // Required for: ReadWholeFile(), CFileReplace

namespace {

bool IsType(const char* a, const char* b) { return strcmp(a, b) == 0; }

// The float at byte off of one stored structure of size bytes, 0 outside it or
// outside the block.
float RawFloat(const BLENDER& r, const unsigned char* element, int size, int off) {
  if (off + 4 > size) return 0.0f;
  const unsigned char* p = element + off;
  if (p < r.current.data || p + 4 > r.current.data + r.current.length) return 0.0f;
  const uint32_t u = r.cnv(p);
  float f;
  memcpy(&f, &u, 4);
  return f;
}

// Inserts a weight into the four slots kept in falling order.
void InsertWeight(BLENDSkin& s, int group, float weight) {
  int at = -1;
  for (int k = 0; k < 4; ++k)
    if (weight > s.weights[k]) {
      at = k;
      break;
    }
  if (at < 0) return;
  for (int k = 3; k > at; --k) s.groups[k] = s.groups[k - 1], s.weights[k] = s.weights[k - 1];
  s.groups[at] = group;
  s.weights[at] = weight;
}

}  // namespace

// State of the mesh walk; its arrays grow with the mesh being read.
struct BlendMeshWalk {
  BLENDER& r;
  int meshSeen = -1;
  uint64_t pendingMesh = 0, pendingMaterial = 0;
  int hasWeights = 0, faceTextures = 0;
  std::vector<CVector> source;
  std::vector<BLENDSkin> sourceSkin;
  std::vector<uint64_t> weightAddress;
  std::set<std::pair<uint64_t, int>> weightIndex;  // (address, vertex) of weightAddress
  std::vector<int> loopVertex;
  std::vector<CVector2> loopUV;
  std::vector<int> polygonTexture;
  std::vector<CVector> cornerPos;
  std::vector<CVector2> cornerUV;
  std::vector<BLENDSkin> cornerSkin;
  std::vector<BLENDFace> triangles;
  struct Legacy {
    int corners[4];
    int triangles[2];
  };
  std::vector<Legacy> legacy;

  explicit BlendMeshWalk(BLENDER& reader) : r(reader) {}

  int Corner(const CVector& p, const CVector2& uv, const BLENDSkin& s) {
    cornerPos.push_back(p);
    cornerUV.push_back(uv);
    cornerSkin.push_back(s);
    return (int)cornerPos.size() - 1;
  }
  BLENDSkin SkinOf(int v) const { return v < (int)sourceSkin.size() ? sourceSkin[v] : BLENDSkin{}; }
  void Begin();
  void Flush();
  void Block(const char* type, int s);
  int WeightVertex(uint64_t address);
};

void BlendMeshWalk::Begin() {
  hasWeights = faceTextures = 0;
  source.clear();
  sourceSkin.clear();
  weightAddress.clear();
  weightIndex.clear();
  loopVertex.clear();
  loopUV.clear();
  polygonTexture.clear();
  cornerPos.clear();
  cornerUV.clear();
  cornerSkin.clear();
  triangles.clear();
  legacy.clear();
}

// The last vertex among those read whose weight address is this one, or -1.
int BlendMeshWalk::WeightVertex(uint64_t address) {
  const int sourceCount = (int)source.size();
  auto it = weightIndex.lower_bound(std::make_pair(address, sourceCount));
  if (it == weightIndex.begin()) return -1;
  --it;
  return it->first == address ? it->second : -1;
}

void BlendMeshWalk::Flush() {
  if (meshSeen < 0 || cornerPos.empty() || triangles.empty()) return;
  if (r.meshCount >= BLEND_MESHES) {
    Logg("blend", "more than 2048 meshes: later meshes dropped");
    return;
  }
  r.meshRecords.emplace_back();
  BLENDMesh& m = r.meshRecords.back();
  m.meshAddress = pendingMesh;
  m.armature = hasWeights ? r.armature.get() : nullptr;
  m.faceCount = (int)triangles.size();
  m.vertexCount = (int)cornerPos.size();
  m.sourceVertexCount = (int)source.size();
  // The walk's arrays are started again by the next mesh.
  m.positions = std::move(cornerPos);
  m.uvs = std::move(cornerUV);
  m.skin = std::move(cornerSkin);
  m.faces = std::move(triangles);
  const int link = r.getNumLink(pendingMaterial);
  // Without its material list in the links the mesh takes the first material.
  const int material = link >= 0 ? r.getMat(r.links[link].next) : 0;
  const int texture = material < (int)r.materialTextures.size() ? r.materialTextures[material] : material;
  for (BLENDFace& f : m.faces)
    if (!faceTextures || f.texture < 0) f.texture = texture;
  ++r.meshCount;
}

void BlendMeshWalk::Block(const char* type, int s) {
  const BLENDCHUNCK& c = r.current;
  const int size = r.structs[s].size;
  // Raw blocks hold one structure; the others were checked to hold count of them.
  const int count = c.sdnaIndex == 0 || size <= 0 ? 0 : c.count;
  if (IsType(type, "MLoopUV")) {
    if ((int)loopUV.size() < count) loopUV.resize(count, CVector2{0, 0});
    for (int k = 0; k < count; ++k) {
      const unsigned char* e = c.data + (size_t)k * size;
      loopUV[k].x = RawFloat(r, e, size, 0);
      loopUV[k].y = RawFloat(r, e, size, 4);
    }
  } else if (IsType(type, "MDeformVert")) {
    const int known = (int)weightAddress.size();
    if (known < count) weightAddress.resize(count, 0);
    for (int k = 0; k < count; ++k) {
      if (k < known) weightIndex.erase(std::make_pair(weightAddress[k], k));
      weightAddress[k] = r.ulValue(s, c.data + (size_t)k * size, "*dw");
      if (weightAddress[k]) weightIndex.emplace(weightAddress[k], k);
    }
    hasWeights = 1;
  } else if (IsType(type, "MDeformWeight")) {
    const int v = WeightVertex(c.oldAddress);
    if (v < 0) return;
    BLENDSkin& skin = sourceSkin[v];
    skin = BLENDSkin{};
    for (int k = 0; k < count; ++k) {
      const unsigned char* e = c.data + (size_t)k * size;
      InsertWeight(skin, r.Value(s, e, "def_nr"), r.fValue(s, e, "weight"));
    }
  } else if (IsType(type, "MLoop")) {
    if ((int)loopVertex.size() < count) loopVertex.resize(count, -1);
    for (int k = 0; k < count; ++k) {
      const unsigned char* e = c.data + (size_t)k * size;
      loopVertex[k] = size >= 4 ? (int)r.cnv(e) : -1;
    }
  } else if (IsType(type, "MPoly")) {
    const int loops = (int)loopVertex.size(), vertices = (int)source.size();
    for (int k = 0; k < count; ++k) {
      const unsigned char* e = c.data + (size_t)k * size;
      const int start = r.Value(s, e, "loopstart"), n = r.Value(s, e, "totloop");
      if (n != 3 && n != 4) continue;
      // A polygon naming a loop or vertex not read is skipped.
      if (start < 0 || start > loops - n) continue;
      bool sound = true;
      for (int l = start; l < start + n; ++l)
        if (loopVertex[l] < 0 || loopVertex[l] >= vertices) sound = false;
      if (!sound) continue;
      const int t = k < (int)polygonTexture.size() ? polygonTexture[k] : -1;
      int first = -1;
      for (int l = start; l < start + n; ++l) {
        const int v = loopVertex[l];
        const int corner = Corner(source[v], l < (int)loopUV.size() ? loopUV[l] : CVector2{0, 0}, SkinOf(v));
        if (first < 0) first = corner;
      }
      triangles.push_back(BLENDFace{first, first + 1, first + 2, t});
      if (n == 4) triangles.push_back(BLENDFace{first, first + 2, first + 3, t});
    }
  } else if (IsType(type, "MTexPoly")) {
    if ((int)polygonTexture.size() < count) polygonTexture.resize(count, -1);
    int lastImage = -1;
    for (int k = 0; k < count; ++k) {
      const unsigned char* e = c.data + (size_t)k * size;
      const uint64_t page = r.ulValue(s, e, "*tpage");
      if (page) {
        polygonTexture[k] = r.getImage(page);
        lastImage = polygonTexture[k];
        faceTextures = 1;
      } else {
        polygonTexture[k] = r.charValue(s, e, "mode") == 33 ? -666 : -1;
      }
    }
    for (int k = 0; k < count; ++k)
      if (polygonTexture[k] == -666) polygonTexture[k] = lastImage;
  } else if (IsType(type, "Mesh")) {
    Flush();
    pendingMesh = c.oldAddress;
    pendingMaterial = r.ulValue(s, c.data, "**mat");
    ++meshSeen;
    Begin();
  } else if (IsType(type, "MVert")) {
    for (int k = 0; k < count; ++k) {
      source.push_back(r.VectorValue(s, c.data + (size_t)k * size, "co[3]"));
      sourceSkin.push_back(BLENDSkin{});
    }
  } else if (IsType(type, "MTFace")) {
    if (faceTextures) return;
    for (int k = 0; k < count && k < (int)legacy.size(); ++k) {
      const unsigned char* e = c.data + (size_t)k * size;
      const Legacy& f = legacy[k];
      for (int q = 0; q < 4; ++q) {
        if (f.corners[q] < 0 || (q == 3 && f.corners[3] == 0)) continue;
        cornerUV[f.corners[q]] = CVector2{RawFloat(r, e, size, 8 * q), RawFloat(r, e, size, 8 * q + 4)};
      }
      const uint64_t page = r.ulValue(s, e, "*tpage");
      const int texture = page ? r.getImage(page) : -1;
      for (int t : f.triangles)
        if (t >= 0) triangles[t].texture = texture;
    }
    faceTextures = 1;
  } else if (IsType(type, "MFace")) {
    const int vertices = (int)source.size();
    for (int k = 0; k < count; ++k) {
      const unsigned char* e = c.data + (size_t)k * size;
      const int v[4] = {r.Value(s, e, "v1"), r.Value(s, e, "v2"), r.Value(s, e, "v3"), r.Value(s, e, "v4")};
      Legacy f = {{-1, -1, -1, -1}, {-1, -1}};
      // A face naming a vertex not read is skipped.
      bool sound = v[3] == 0 || (v[3] > 0 && v[3] < vertices);
      for (int q = 0; q < 3; ++q)
        if (v[q] < 0 || v[q] >= vertices) sound = false;
      if (sound) {
        const int n = v[3] != 0 ? 4 : 3;
        for (int q = 0; q < n; ++q) f.corners[q] = Corner(source[v[q]], CVector2{0, 0}, SkinOf(v[q]));
        if (n == 3) f.corners[3] = 0;
        const int first = f.corners[0];
        f.triangles[0] = (int)triangles.size();
        triangles.push_back(BLENDFace{first, first + 1, first + 2, -1});
        if (n == 4) {
          f.triangles[1] = (int)triangles.size();
          triangles.push_back(BLENDFace{first, first + 2, first + 3, -1});
        }
      }
      legacy.push_back(f);
    }
  }
}

void BLENDER::MeshWalk() {
  BlendMeshWalk w(*this);
  for (int i = 0; i < chunkCount - 1; ++i) {
    current = chunks[i];
    int s;
    const char* type = BlockType(current, &s);
    if (s >= 0) w.Block(type, s);
  }
  w.Flush();
}

void BLENDER::ObjectWalk() {
  std::vector<int> groups;
  int r = 0;
  bool meshLocationSet = false;
  auto applyGroups = [&]() {
    if (groups.empty()) return;
    if (r >= 0 && r < meshCount && meshRecords[r].armature) {
      const int g = (int)groups.size();
      for (BLENDSkin& s : meshRecords[r].skin)
        for (int& x : s.groups) x = x >= 0 && x < g ? groups[x] : groups[0];
    }
    groups.clear();
  };
  for (int i = 0; i < chunkCount - 1; ++i) {
    current = chunks[i];
    int s;
    const char* type = BlockType(current, &s);
    const unsigned char* d = current.data;
    if (IsType(type, "bDeformGroup")) {
      if (!armature) continue;
      if ((int)groups.size() >= BLEND_GROUPS) {
        TableFull(7, "deform groups");  // the table number of the deform groups
        continue;
      }
      const char* name = strValue(s, d, "name");
      bool digits = true;
      for (const char* c = name; *c; ++c)
        if (*c < '0' || *c > '9') digits = false;
      int b = -1;
      if (digits) {
        long long v = 0;
        for (const char* c = name; *c && v <= 0x7FFFFFFF; ++c) v = v * 10 + (*c - '0');
        b = v > 0x7FFFFFFF ? 0x7FFFFFFF : (int)v;
      } else {
        for (int k = 0; k < armature->boneCount; ++k)
          if (strcmp(armature->bones[k].name, name) == 0) {
            b = k;
            break;
          }
      }
      groups.push_back(b);
    } else if (IsType(type, "Object")) {
      const int objectType = shortValue(s, d, "type");
      applyGroups();
      if (armature && current.oldAddress == armature->objectAddress) {
        armature->offset = VectorValue(s, d, "loc[3]");
        armature->rotation = VectorValue(s, d, "rot[3]");
        armature->scale = VectorValue(s, d, "size[3]");
      }
      if (objectType != 1) continue;
      const uint64_t data = ulValue(s, d, "*data");
      r = -1;
      for (int k = 0; k < meshCount; ++k)
        if (meshRecords[k].meshAddress == data) r = k;
      if (r < 0) continue;
      BLENDMesh& m = meshRecords[r];
      m.objectAddress = current.oldAddress;
      m.parentAddress = ulValue(s, d, "*parent");
      m.parentInverse = Matrix(s, d, "parentinv[4][4]");
      m.location = VectorValue(s, d, "loc[3]");
      m.rotation = EulersValue(s, d, "rot[3]");
      m.scale = VectorValue(s, d, "size[3]");
      if (m.armature && !meshLocationSet) {
        m.armature->meshLocation = m.location;
        meshLocationSet = true;
      }
    }
  }
  applyGroups();
}

void BLENDER::MergeSkinned() {
  int skinned = 0;
  for (int i = 0; i < meshCount; ++i)
    if (meshRecords[i].armature) ++skinned;
  if (skinned < 2) return;
  if (meshCount >= BLEND_MESHES) {
    // Without room for the merged mesh only the first skinned mesh keeps the armature.
    Logg("blend", "no room for the merged skinned mesh");
    bool first = true;
    for (int i = 0; i < meshCount; ++i)
      if (meshRecords[i].armature) {
        if (!first) meshRecords[i].armature = nullptr;
        first = false;
      }
    return;
  }
  BLENDMesh merged;
  for (int i = 0; i < meshCount; ++i) {
    BLENDMesh& m = meshRecords[i];
    if (!m.armature) continue;
    const int base = (int)merged.positions.size();
    for (const CVector& p : m.positions)
      merged.positions.push_back(CVector{p.x + m.location.x, p.y + m.location.y, p.z + m.location.z});
    merged.uvs.insert(merged.uvs.end(), m.uvs.begin(), m.uvs.end());
    merged.skin.insert(merged.skin.end(), m.skin.begin(), m.skin.end());
    for (const BLENDFace& f : m.faces) merged.faces.push_back(BLENDFace{f.a + base, f.b + base, f.c + base, f.texture});
    merged.sourceVertexCount += m.sourceVertexCount;
    merged.armature = m.armature;
    m.armature = nullptr;
  }
  merged.vertexCount = (int)merged.positions.size();
  merged.faceCount = (int)merged.faces.size();
  meshRecords.push_back(std::move(merged));
  ++meshCount;
}

void BLENDER::ResolveParents() {
  for (int i = 0; i < meshCount; ++i) {
    BLENDMesh& m = meshRecords[i];
    m.parent = -1;
    if (!m.parentAddress) continue;
    for (int k = 0; k < meshCount; ++k)
      if (meshRecords[k].objectAddress == m.parentAddress) m.parent = k;
  }
  // A parent link that closes a loop is cut where the loop is found.
  for (int i = 0; i < meshCount; ++i) {
    int p = meshRecords[i].parent, steps = 0;
    while (p >= 0 && p != i && steps <= meshCount) p = meshRecords[p].parent, ++steps;
    if (p == i || steps > meshCount) meshRecords[i].parent = -1;
  }
}

bool BLENDER::Read(const char* path) {
  Free();
  size_t size = 0;
  unsigned char* data = ReadWholeFile(path, &size);
  if (!data) return false;
  ownedFile.assign(data, data + size);
  free(data);
  return ReadMemory(ownedFile.data(), ownedFile.size(), path);
}

bool BLENDER::ReadMemory(const unsigned char* data, size_t size, const char* path) {
  std::vector<unsigned char> keep;
  keep.swap(ownedFile);
  Free();
  ownedFile.swap(keep);
  for (bool& full : reportFull) full = false;
  if (!path) path = "";
  textureNames.assign(BLEND_TEXTURE_NAMES, std::string());
  keptPictures.assign(BLEND_TEXTURE_NAMES, std::string());
  armatureBlocks = groupsSeen = 0;
  if (!Structure(data, size)) {
    Free();
    return false;
  }
  meshCount = 0;

  MaterialTextureField();
  LinkWalk();
  report = std::string("Blender file : ") + path + "\n";
  ImageWalk();
  for (size_t at = 0; at < report.size();) {
    size_t end = report.find('\n', at);
    if (end == std::string::npos) end = report.size();
    Logg("blend", report.substr(at, end - at).c_str());
    at = end + 1;
  }
  MaterialWalk();
  MeshWalk();
  for (BLENDMesh& m : meshRecords) {
    m.location.Init(0, 0, 0);
    m.rotation.Init(0, 0, 0);
    m.scale.Init(1, 1, 1);
  }
  if (materialCount == 0) materialCount = 1;
  TrimLeadingBones();
  ObjectWalk();
  if (armature) armature->calcptrs();
  MergeSkinned();
  ResolveParents();
  return true;
}
