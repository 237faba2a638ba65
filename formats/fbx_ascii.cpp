// Text FBX: token and line helpers, the section readers for meshes, limbs,
// textures, clusters, connections and poses, and the line loop over a file.
// One path reads the 6.x layout (plain number lists) and the 2013 layout
// (starred arrays in braces).
#include "formats/fbx_ascii.h"

#include <limits.h>  // Required for: INT_MAX, INT_MIN
#include <stdlib.h>  // Required for: malloc, strtof, strtol, strtoll
#include <string.h>  // Required for: strstr, strchr, strcmp, strlen, memcpy

#include <algorithm>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "formats/basic3d.h"
#include "formats/fbx_document.h"
#include "foundation/text.h"
#include "mesh/object/object3d.h"
#include "render/api.h"

unsigned char version2013 = 0;
char fbx_str_sname[FBX_LINE];

namespace {

// Bytes the mesh objects of the read in progress may still take; -1: no limit.
// A mesh section of a few bytes gives a whole object (a unit cube at least),
// so a memory image pays for its objects with its size.
long long MeshBudget = -1;

}  // namespace

namespace {

bool Has(const char* s, const char* p) { return strstr(s, p) != nullptr; }
bool HasChar(const char* s, char c) { return strchr(s, c) != nullptr; }

int Braces(const char* s) {
  int d = 0;
  if (HasChar(s, '{')) ++d;
  if (HasChar(s, '}')) --d;
  return d;
}

void CopyText(char* out, size_t size, const char* text, size_t n) {
  if (n >= size) n = size - 1;
  memcpy(out, text, n);
  out[n] = 0;
}

void CopyText(char* out, size_t size, const char* text) { CopyText(out, size, text, strlen(text)); }

char* HeapText(const char* text) {
  const size_t n = strlen(text);
  char* copy = (char*)malloc(n + 1);
  if (copy) memcpy(copy, text, n + 1);
  return copy;
}

bool Delimiter(int c) { return c == '\t' || c == '\n' || c == '\r' || c == ' ' || c == ','; }

// The token from character c on, up to a delimiter, which is consumed.
void ReadToken(FILE* f, int c, char* token) {
  int n = 0;
  while (c != EOF && !Delimiter(c)) {
    if (n < FBX_TOKEN - 1) token[n++] = (char)c;
    c = getc(f);
  }
  token[n] = 0;
}

// A '*' opens a counted array: everything up to and including the next ':' goes.
int SkipArrayHead(FILE* f) {
  version2013 = 1;
  int c;
  while ((c = getc(f)) != EOF && c != ':') {
  }
  return c == EOF ? EOF : getc(f);
}

int NumberStart(FILE* f) {
  int c = getc(f);
  for (;;) {
    if (c == '*') {
      c = SkipArrayHead(f);
      continue;
    }
    if (c != EOF && (Delimiter(c) || c == ':' || c == 'a')) {
      c = getc(f);
      continue;
    }
    return c;
  }
}

bool Numeric(const char* t, bool fraction) {
  for (; *t; ++t)
    if ((*t >= '0' && *t <= '9') || *t == '-' || (fraction && *t == '.')) return true;
  return false;
}

int ToInt(const char* t) {
  const long v = strtol(t, nullptr, 10);
  return v > INT_MAX ? INT_MAX : v < INT_MIN ? INT_MIN : (int)v;
}

// Number lists: every numeric token is kept (up to the capacity); the stopping
// token stays in `token`. A 2013 array's closing brace is passed over.
void ReadFloats(FILE* f, char* token, std::vector<float>* out) {
  out->clear();
  while (float_get(f, token))
    if (out->size() < (size_t)FBX_MAX_NUMBERS) out->push_back(strtof(token, nullptr));
  if (version2013 && HasChar(token, '}')) FBXReadWord(f, token);
}

void ReadInts(FILE* f, char* token, std::vector<int>* out) {
  out->clear();
  while (int_get(f, token))
    if (out->size() < (size_t)FBX_MAX_NUMBERS) out->push_back(ToInt(token));
  if (version2013 && HasChar(token, '}')) FBXReadWord(f, token);
}

// The 2013 layout's object id: the run of digits that ends at the line's
// first comma. False when the text before that comma ends otherwise.
bool LineId(const char* line, const char** start, size_t* n) {
  const char* comma = strchr(line, ',');
  if (!comma || comma == line || comma[-1] < '0' || comma[-1] > '9') return false;
  const char* s = comma;
  while (s > line && s[-1] >= '0' && s[-1] <= '9') --s;
  *start = s;
  *n = (size_t)(comma - s);
  return true;
}

}  // namespace

char* FBXIdText(FBXModel& model) { return model.Name + FBX_NAME; }

bool FBXReadWord(FILE* f, char* word) {
  int c;
  do c = getc(f);
  while (c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f');
  int n = 0;
  while (c != EOF && c != ' ' && c != '\t' && c != '\n' && c != '\r' && c != '\v' && c != '\f') {
    if (n == FBX_TOKEN - 1) {
      ungetc(c, f);  // the rest is the next word
      break;
    }
    word[n++] = (char)c;
    c = getc(f);
  }
  if (c != EOF && n < FBX_TOKEN - 1) ungetc(c, f);
  word[n] = 0;
  return n > 0;
}

bool FBXReadLine(FILE* f, char* line) {
  if (!fgets(line, FBX_LINE, f)) {
    line[0] = 0;
    return false;
  }
  return true;
}

int float_get(FILE* f, char* token) {
  ReadToken(f, NumberStart(f), token);
  return Numeric(token, true) ? 1 : 0;
}

int int_get(FILE* f, char* token) {
  ReadToken(f, NumberStart(f), token);
  return Numeric(token, false) ? 1 : 0;
}

int float_get_AZ(FILE* f, char* token) {
  int c = getc(f);
  for (;;) {
    if (c == '*') {
      version2013 = 1;
      while ((c = getc(f)) != EOF && c != ':') {
      }
      if (c != EOF) c = getc(f);
      while (c == '\t' || c == ' ' || c == ',') c = getc(f);
      break;
    }
    if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '\t' || c == ' ' || c == ',') {
      c = getc(f);
      continue;
    }
    break;
  }
  ReadToken(f, c, token);
  return Numeric(token, true) ? 1 : 0;
}

CVector FBXExtractVector(const char* line) {
  CVector v{0, 0, 0};
  const char* commas[3] = {nullptr, nullptr, nullptr};
  for (const char* p = line; *p; ++p)
    if (*p == ',') {
      commas[0] = commas[1];
      commas[1] = commas[2];
      commas[2] = p;
    }
  if (!commas[0]) return v;
  sscanf(commas[0] + 1, "%f,%f,%f", &v.x, &v.y, &v.z);
  return v;
}

int FBXReadMatrix(FILE* f, CMatrix* m) {
  char token[FBX_TOKEN];
  for (int i = 0; i < 16; ++i) {
    if (!float_get(f, token)) return 0;
    m->m[i] = strtof(token, nullptr);
  }
  return 1;
}

void str_cleancnx(char* text) {
  char* d = text;
  for (const char* s = text; *s && *s != ','; ++s)
    if (*s != '\t' && *s != '\n' && *s != '\r' && *s != ' ' && *s != '"') *d++ = *s;
  *d = 0;
}

void str_cleancnx_cl(char* text) {
  char* d = text;
  for (const char* s = text; *s && *s != ','; ++s)
    if (*s != '\t' && *s != '\n' && *s != '\r' && *s != '"') *d++ = *s;
  *d = 0;
}

int str_cmp_match_ofs(const char* str, const char* text) {
  const int a = (int)strlen(str), b = (int)strlen(text);
  for (int i = 0; i <= a - b; ++i)
    if (str_strcmp_match(str + i, text)) return i + b;
  return -1;
}

char* str_return_guillemet(const char* text) {
  const char* open = strchr(text, '"');
  if (!open) return nullptr;
  const char* close = strchr(open + 1, '"');
  if (!close) return nullptr;
  CopyText(fbx_str_sname, sizeof fbx_str_sname, open + 1, (size_t)(close - open - 1));
  return fbx_str_sname;
}

char* getfilename(FILE* f) {
  fbx_str_sname[0] = 0;
  int c;
  while ((c = getc(f)) != EOF && c != '"' && c != '\n') {
  }
  if (c != '"') return fbx_str_sname;
  int n = 0;
  while ((c = getc(f)) != EOF && c != '"' && c != '\n')
    if (n < FBX_LINE - 1) fbx_str_sname[n++] = (char)c;
  fbx_str_sname[n] = 0;
  return fbx_str_sname;
}

// ---------------------------------------------------------------------------
// Meshes

namespace {

struct MeshTriangle {
  int c[3];   // control points
  int uv[3];  // texture coordinate indices, -1 none
  int polygon;
};

struct MeshState {
  std::vector<float> positions, uvs;
  std::vector<int> polygon;  // "PolygonVertexIndex" entries, released after "UVIndex"
  std::vector<MeshTriangle> triangles;
  std::vector<int> materials;
  int single = 0;
  bool byPolygonVertex = false;
  bool uvIndexRead = false;
};

// Calls fn(first entry, corner count, polygon number) for each polygon of the
// entries: a polygon ends with its first negative entry, or with the list.
template <class Fn>
void ForEachPolygon(const std::vector<int>& entries, Fn fn) {
  size_t start = 0;
  int number = 0;
  for (size_t i = 0; i < entries.size(); ++i)
    if (entries[i] < 0 || i + 1 == entries.size()) {
      fn(start, (int)(i + 1 - start), number++);
      start = i + 1;
    }
}

int Corner(int entry) { return entry < 0 ? ~entry : entry; }

void Triangulate(MeshState& s) {
  s.triangles.clear();
  ForEachPolygon(s.polygon, [&s](size_t first, int n, int number) {
    if (n < 3 || n > FBX_MAX_CORNERS) return;
    const int c0 = Corner(s.polygon[first]);
    for (int k = 1; k + 1 < n; ++k)
      s.triangles.push_back({{c0, Corner(s.polygon[first + k]), Corner(s.polygon[first + k + 1])}, {-1, -1, -1}, number});
  });
}

// Gives the triangles the texture coordinate indices of their corners, in the
// fan order of the triangulation; then the polygon entries go.
void ApplyUVIndex(MeshState& s, const std::vector<int>& index) {
  size_t t = 0;
  ForEachPolygon(s.polygon, [&](size_t first, int n, int) {
    if (n < 3 || n > FBX_MAX_CORNERS) return;
    auto uvAt = [&](size_t k) { return first + k < index.size() ? index[first + k] : -1; };
    for (int k = 1; k + 1 < n && t < s.triangles.size(); ++k, ++t) {
      s.triangles[t].uv[0] = uvAt(0);
      s.triangles[t].uv[1] = uvAt(k);
      s.triangles[t].uv[2] = uvAt(k + 1);
    }
  });
  s.polygon.clear();
  s.polygon.shrink_to_fit();
  s.uvIndexRead = true;
}

enum { LAYER_TEXTURE, LAYER_MATERIAL, LAYER_UV };

// One layer block, from its key on. Leaves in w the word after the block's
// closing brace.
void ReadLayer(FILE* f, int kind, int depth, char* w, MeshState& s) {
  while (FBXReadWord(f, w) && !HasChar(w, '{')) {
  }
  if (!w[0]) return;
  int local = depth + 1;
  if (kind == LAYER_UV) s.byPolygonVertex = false;
  std::vector<int> ints;
  FBXReadWord(f, w);
  while (w[0]) {
    if (kind != LAYER_UV && Has(w, "AllSame")) s.single = 1;
    if (kind == LAYER_TEXTURE && s.single && !strcmp(w, "TextureId:")) {
      ReadInts(f, w, &ints);  // the id is not used
      continue;
    }
    if (kind == LAYER_MATERIAL && !strcmp(w, "Materials:")) {
      ReadInts(f, w, &ints);
      if (s.single) {
        if (!ints.empty()) s.single = ints[0] >= INT_MAX ? INT_MAX : ints[0] + 1;
      } else {
        s.materials = std::move(ints);
        s.single = 0;
      }
      continue;
    }
    if (kind == LAYER_UV) {
      if (Has(w, "\"ByPolygonVertex\"")) s.byPolygonVertex = true;
      if (!strcmp(w, "UV:")) {
        ReadFloats(f, w, &s.uvs);
        continue;
      }
      if (!strcmp(w, "UVIndex:")) {
        ReadInts(f, w, &ints);
        ApplyUVIndex(s, ints);
        continue;
      }
    }
    local += Braces(w);
    if (local <= depth) {
      FBXReadWord(f, w);
      return;
    }
    FBXReadWord(f, w);
  }
}

int MaterialOf(const std::vector<int>& list, int at) {
  if (at < 0) at = 0;
  return list[std::min((size_t)at, list.size() - 1)];
}

// Control points with up to FBX_UV_SLOTS distinct coordinate indices each, as
// a chain per point in order of first use.
struct SlotTable {
  std::vector<int> head, count;
  std::vector<std::pair<int, int>> pool;  // coordinate index (-1: none), next

  explicit SlotTable(int points) : head(points, -1), count(points, 0) {}

  int Find(int point, int uv, bool inside) {
    if (!inside) {
      if (count[point] == 0) Append(point, -1);
      return 0;
    }
    int s = 0;
    for (int e = head[point]; e >= 0; e = pool[e].second, ++s)
      if (pool[e].first == uv) return s;
    if (count[point] >= FBX_UV_SLOTS) return 0;
    Append(point, uv);
    return count[point] - 1;
  }
  void Append(int point, int uv) {
    pool.push_back({uv, -1});
    const int e = (int)pool.size() - 1;
    if (head[point] < 0) {
      head[point] = e;
    } else {
      int last = head[point];
      while (pool[last].second >= 0) last = pool[last].second;
      pool[last].second = e;
    }
    ++count[point];
  }
};

CObject3D* BuildMesh(MeshState& s, const CVector& scaling) {
  CObject3D* obj = new CObject3D;
  const int points = (int)(s.positions.size() / 3);
  std::vector<int> kept;  // triangles whose corners are all points
  for (size_t t = 0; t < s.triangles.size(); ++t) {
    const MeshTriangle& tri = s.triangles[t];
    bool inside = true;
    for (int c : tri.c) inside = inside && c >= 0 && c < points;
    if (inside) kept.push_back((int)t);
  }
  if (points == 0 || kept.empty()) {
    obj->Cube(1, 1, 1);
  } else {
    CMatrix scale;
    scale.Id();
    scale.Scaling(scaling);
    std::vector<CVector> scaled((size_t)points);
    for (int p = 0; p < points; ++p) {
      const CVector v{s.positions[3 * p], s.positions[3 * p + 1], s.positions[3 * p + 2]};
      scaled[p] = v * scale;
    }
    const int pairs = (int)(s.uvs.size() / 2);
    const bool split = s.byPolygonVertex && pairs != points;
    if (split) {
      if (!s.uvIndexRead)
        for (size_t t = 0; t < s.triangles.size(); ++t)
          for (int k = 0; k < 3; ++k) s.triangles[t].uv[k] = t * 3 + k <= (size_t)INT_MAX ? (int)(t * 3 + k) : -1;
      SlotTable slots(points);
      std::vector<int> corner(kept.size() * 3);
      for (size_t i = 0; i < kept.size(); ++i) {
        const MeshTriangle& tri = s.triangles[kept[i]];
        for (int k = 0; k < 3; ++k) corner[3 * i + k] = slots.Find(tri.c[k], tri.uv[k], tri.uv[k] >= 0 && tri.uv[k] < pairs);
      }
      std::vector<int> first((size_t)points);
      int nv = 0;
      for (int p = 0; p < points; ++p) first[p] = nv, nv += slots.count[p];
      obj->Init(nv, (int)kept.size());
      for (int p = 0; p < points; ++p) {
        int v = first[p];
        for (int e = slots.head[p]; e >= 0; e = slots.pool[e].second, ++v) {
          CVertex& vx = obj->Vertices[v];
          vx.Stok = scaled[p];
          vx.tag2 = p;
          const int uv = slots.pool[e].first;
          vx.Map.x = uv >= 0 ? s.uvs[2 * uv] : 0.0f;
          vx.Map.y = uv >= 0 ? s.uvs[2 * uv + 1] : 0.0f;
        }
      }
      for (size_t i = 0; i < kept.size(); ++i) {
        const MeshTriangle& tri = s.triangles[kept[i]];
        CFace& face = obj->Faces[i];
        face.Init(first[tri.c[0]] + corner[3 * i], first[tri.c[1]] + corner[3 * i + 1], first[tri.c[2]] + corner[3 * i + 2]);
        if (s.materials.size() == 1)
          face.nT = (short)s.materials[0];
        else if (!s.materials.empty())
          face.nT = (short)MaterialOf(s.materials, tri.polygon);
        else
          face.nT = (short)(s.single - 1);
      }
    } else {
      obj->Init(points, (int)kept.size());
      for (int p = 0; p < points; ++p) {
        obj->Vertices[p].Stok = scaled[p];
        obj->Vertices[p].tag2 = p;
        obj->Vertices[p].Map.x = obj->Vertices[p].Map.y = 0.0f;
      }
      for (size_t i = 0; i < kept.size(); ++i) {
        const MeshTriangle& tri = s.triangles[kept[i]];
        CFace& face = obj->Faces[i];
        face.Init(tri.c[0], tri.c[1], tri.c[2]);
        face.nT = s.materials.empty() ? 0 : (short)MaterialOf(s.materials, kept[i]);
      }
    }
    obj->SetFaces();
    obj->CalculateNormals(-1);
  }
  const unsigned short none[4] = {0, 0, 0, 0};
  for (int v = 0; v < obj->nVertices; ++v) {
    CVertex& vx = obj->Vertices[v];
    vx.tag = 0;
    SetBoneIndices(vx, none);
    vx.Diffuse.Init(0, 0, 0, 0);
  }
  return obj;
}

}  // namespace

void FBXReadMesh(BASIC3D*, FILE* f, const char* line) {
  version2013 = 0;
  MeshState s;
  CVector translation{0, 0, 0}, rotation{0, 0, 0}, scaling{1, 1, 1};

  char name[FBX_NAME] = {0}, idText[FBX_NAME] = {0};
  if (str_return_guillemet(line)) CopyText(name, sizeof name, fbx_str_sname);
  if (const char* comma = strchr(line, ',')) {
    const char* start = comma;
    while (start > line && start[-1] != ' ' && start[-1] != '\t') --start;
    CopyText(idText, sizeof idText, start, (size_t)(comma - start));
  }

  char w[FBX_TOKEN];
  FBXReadWord(f, w);
  int depth = 1;
  while (depth > 0 && w[0]) {
    if (Has(w, "\"Lcl")) {
      char rest[FBX_LINE];
      FBXReadLine(f, rest);
      if (Has(rest, "Translation\"")) {
        translation = FBXExtractVector(rest);
      } else if (Has(rest, "Rotation\"")) {
        const CVector r = FBXExtractVector(rest);
        rotation = CVector{-r.x, -r.y, -r.z};
      } else if (Has(rest, "Scaling\"")) {
        scaling = FBXExtractVector(rest);
      }
      depth += Braces(rest);
      if (depth <= 0) break;
      FBXReadWord(f, w);
      continue;
    }
    depth += Braces(w);
    if (depth <= 0) break;  // the next line stays whole for the line loop
    if (!strcmp(w, "Vertices:")) {
      ReadFloats(f, w, &s.positions);
      continue;
    }
    if (!strcmp(w, "PolygonVertexIndex:")) {
      ReadInts(f, w, &s.polygon);
      Triangulate(s);
      continue;
    }
    if (!strcmp(w, "LayerElementTexture:") || !strcmp(w, "LayerElementMaterial:") || !strcmp(w, "LayerElementUV:")) {
      const int kind = w[12] == 'T' ? LAYER_TEXTURE : w[12] == 'M' ? LAYER_MATERIAL : LAYER_UV;
      ReadLayer(f, kind, depth, w, s);
      continue;
    }
    FBXReadWord(f, w);
  }

  if (MeshBudget >= 0) {
    // What the object and its model will take, counted before they are made.
    const long long points = (long long)(s.positions.size() / 3), triangles = (long long)s.triangles.size();
    const bool cube = points == 0 || triangles == 0;
    const long long vertices = cube ? 8 : s.byPolygonVertex ? 3 * triangles : points;
    const long long cost = (long long)(sizeof(CObject3D) + sizeof(FBXModel)) + vertices * (long long)sizeof(CVertex) +
                           (cube ? 12 : triangles) * (long long)sizeof(CFace);
    if (cost > MeshBudget) {
      if (MeshBudget > 0) LIB3DLog("FBX: mesh objects out of proportion to the file, the rest ignored");
      MeshBudget = 0;
      return;
    }
    MeshBudget -= cost;
  }
  CObject3D* obj = BuildMesh(s, scaling);
  FBXBinary* doc = FBX;
  if (!doc || doc->nModels >= FBX_MAX_MODELS || doc->nGeometries >= FBX_MAX_GEOMETRIES) {
    if (doc) FBXCapacityLog(doc->nModels >= FBX_MAX_MODELS ? "models" : "geometries", FBX_MAX_MODELS);
    DeleteObject(obj);
    return;
  }
  CObject3D** slot = doc->Geometries.At(doc->nGeometries);
  FBXModel& m = doc->Models(doc->nModels);
  CopyText(m.Name, FBX_NAME, name);
  CopyText(FBXIdText(m), FBX_NAME, idText);
  m.MeshIndex = doc->nGeometries;
  m.Translation = translation;
  m.Rotation = rotation;
  m.Scaling = scaling;
  m.Id = 0;
  doc->CountModel();
  *slot = obj;
  ++doc->nGeometries;
}

// ---------------------------------------------------------------------------
// Limbs, textures, clusters

void FBXReadLimb(BASIC3D*, FILE* f, const char* line) {
  const char* comma = strchr(line, ',');
  if (!comma) return;
  CVector translation{0, 0, 0}, rotation{0, 0, 0}, scaling{1, 1, 1};
  // The 2013 object id; in the 6.x layout, the model's place in the document.
  long long id = -1;
  char name[FBX_NAME] = {0}, title[FBX_NAME] = {0};
  const char* digits;
  size_t n;
  if (str_return_guillemet(line)) {
    const char* quoted = fbx_str_sname;
    CopyText(name, sizeof name, quoted);
    CopyText(title, sizeof title, strncmp(quoted, "Model::", 7) ? quoted : quoted + 7);
  }
  if (LineId(line, &digits, &n)) {
    CopyText(name, sizeof name, digits, n);
    id = strtoll(name, nullptr, 10);
  }

  char l[FBX_LINE];
  do {
    if (!FBXReadLine(f, l)) return;
  } while (!HasChar(l, '{'));
  do {
    if (!FBXReadLine(f, l)) return;
    if (Has(l, "\"Lcl Translation\"")) {
      translation = FBXExtractVector(l);
    } else if (Has(l, "\"Lcl Rotation\"")) {
      const CVector r = FBXExtractVector(l);
      rotation = CVector{-r.x, -r.y, -r.z};
    } else if (Has(l, "\"Lcl Scaling\"")) {
      scaling = FBXExtractVector(l);
    }
  } while (!HasChar(l, '}'));

  char w[FBX_TOKEN];
  int count = 0;
  for (;;) {
    if (!FBXReadWord(f, w)) return;
    if (HasChar(w, '}') && count <= 0) break;
    for (const char* p = w; *p; ++p) count += *p == '{' ? 1 : *p == '}' ? -1 : 0;
  }

  FBXBinary* doc = FBX;
  if (!doc || !doc->CountModel()) return;
  FBXModel& m = doc->Models(doc->nModels - 1);
  if (id < 0) id = doc->nModels - 1;
  CopyText(m.Name, FBX_NAME, name);
  CopyText(m.Title, FBX_NAME, title);
  FBXIdText(m)[0] = 0;
  m.MeshIndex = -1;
  m.Translation = translation;
  m.Rotation = rotation;
  m.Scaling = scaling;
  m.Id = id;
}

void FBXReadTexture(BASIC3D* model, FILE* f, const char* line) {
  char name[FBX_NAME] = {0};
  if (const char* colon = strchr(line, ':')) {
    const char* end = strchr(colon + 1, ',');
    const size_t n = end ? (size_t)(end - colon - 1) : strlen(colon + 1);
    CopyText(name, sizeof name, colon + 1, n);
    str_clean(name);
  }
  char l[FBX_LINE];
  do {
    if (!FBXReadLine(f, l)) return;
  } while (!HasChar(l, '{'));
  do {
    if (!FBXReadLine(f, l)) return;
  } while (!HasChar(l, '}'));

  char w[FBX_TOKEN];
  std::vector<char> fileName;
  bool named = false;
  while (FBXReadWord(f, w) && !HasChar(w, '}'))
    if (str_strcmp_match(w, "FileName:")) {
      const char* text = getfilename(f);
      fileName.assign(text, text + strlen(text) + 1);
      named = true;
    }
  if (!named || !model) return;

  const int n = model->materials.Count();
  BASIC3D_AddWhiteMaterial(model, n, fileName.data(), 0);
  model->textures.Last->data.nameBuf = HeapText(name);
  model->materials.Current = nullptr;
}

int FBXReadCluster(BASIC3D*, FILE* f, const char* line) {
  FBXBinary* doc = FBX;
  FBXCluster scratch;
  FBXCluster* c = &scratch;
  if (doc) {
    c = doc->Clusters.InsertLast();
    c->Index = doc->Clusters.Count() - 1;
  }
  // A 2013 cluster goes by its id, as its limb's connection names it.
  const char* digits;
  size_t n;
  if (LineId(line, &digits, &n)) {
    CopyText(c->Name, sizeof c->Name, digits, n);
    c->Id = strtoll(c->Name, nullptr, 10);
  } else if (str_return_guillemet(line)) {
    CopyText(c->Name, sizeof c->Name, fbx_str_sname);
  }

  char w[FBX_TOKEN];
  std::vector<int>& indexes = c->TextIndexes;
  std::vector<float>& weights = c->TextWeights;
  do {
    if (!FBXReadWord(f, w)) return 0;
  } while (strcmp(w, "Indexes:"));
  ReadInts(f, w, &indexes);
  while (strcmp(w, "Weights:"))
    if (!FBXReadWord(f, w)) return 0;
  ReadFloats(f, w, &weights);

  while (strcmp(w, "Transform:"))
    if (!FBXReadWord(f, w)) return 0;
  if (!FBXReadMatrix(f, &c->Transform)) FBXReadWord(f, w);
  while (strcmp(w, "TransformLink:"))
    if (!FBXReadWord(f, w)) return 0;
  if (!FBXReadMatrix(f, &c->TransformLink)) FBXReadWord(f, w);

  c->nWeights = indexes.size() > (size_t)INT_MAX ? INT_MAX : (int)indexes.size();
  while (FBXReadWord(f, w) && !HasChar(w, '}')) {
  }
  return 0;
}

// ---------------------------------------------------------------------------
// Connections and poses

namespace {

// A connection field: the quoted text when the rest of the line holds a quote,
// else the text up to its comma without blanks.
void ConnectionField(const char* rest, char* out, size_t size) {
  if (HasChar(rest, '"') && str_return_guillemet(rest)) {
    CopyText(out, size, fbx_str_sname);
  } else {
    const char* end = strchr(rest, ',');
    CopyText(out, size, rest, end ? (size_t)(end - rest) : strlen(rest));
    str_clean(out);
  }
  str_cleancnx_cl(out);
}

void FieldUpToComma(const char* rest, char* out, size_t size) {
  const char* end = strchr(rest, ',');
  CopyText(out, size, rest, end ? (size_t)(end - rest) : strlen(rest));
  str_clean(out);
}

}  // namespace

void FBXReadConnections(BASIC3D* model, FILE* f, const char*) {
  char l[FBX_LINE];
  if (!FBXReadLine(f, l) || HasChar(l, '}')) return;
  do {
    if (HasChar(l, '}')) break;
    if (!Has(l, "C:") && !Has(l, "Connect:")) continue;
    const char* second = strchr(l, ',');
    second = second ? second + 1 : l + strlen(l);
    const char* third = strchr(second, ',');
    third = third ? third + 1 : second + strlen(second);
    char child[FBX_LINE], parent[FBX_LINE];
    if (Has(l, "DiffuseColor")) {
      FieldUpToComma(second, child, sizeof child);
      FieldUpToComma(third, parent, sizeof parent);
      if (model)
        for (CElement<BASIC3D_TEXTURE>* e = model->textures.First; e; e = e->next) {
          BASIC3D_TEXTURE& t = e->data;
          if (!t.nameBuf || strcmp(t.nameBuf, child)) continue;
          t.linked = 1;
          char* renamed = HeapText(parent);
          if (renamed) {
            free(t.nameBuf);
            t.nameBuf = renamed;
          }
        }
    } else {
      ConnectionField(second, child, sizeof child);
      ConnectionField(third, parent, sizeof parent);
    }
    if (!FBX) continue;
    FBXConnection* c = FBX->Connections.InsertLast();
    CopyText(c->Child, sizeof c->Child, child);
    CopyText(c->Parent, sizeof c->Parent, parent);
    FBX->Connections.CachedIndex = -1;
    FBX->Connections.CachedElement = nullptr;
  } while (FBXReadLine(f, l));
}

void FBXReadPose(BASIC3D*, FILE* f, const char*) {
  CMatrix matrix;
  matrix.Id();
  FBXModel* target = nullptr;
  char w[FBX_TOKEN];
  if (!FBXReadWord(f, w)) return;
  while (w[0]) {
    const bool closing = HasChar(w, '}');
    if (HasChar(w, '{')) {
      while (FBXReadWord(f, w) && !HasChar(w, '}')) {
        if (str_strcmp_match(w, "Node:")) {
          if (!FBXReadWord(f, w)) break;
          const char* quote = strchr(w, '"');
          const char* name = "VOID";
          if (quote) name = str_return_guillemet(w) ? fbx_str_sname : quote + 1;
          const int k = FBX ? FBX->GetLimb(name) : -1;
          target = k >= 0 ? &FBX->Models(k) : nullptr;
        } else if (!strcmp(w, "Matrix:")) {
          FBXReadMatrix(f, &matrix);
          if (version2013) FBXReadWord(f, w);
          if (target) target->LimbPose = matrix;
        }
      }
    }
    if (!FBXReadWord(f, w) || closing) break;
  }
}

// ---------------------------------------------------------------------------
// The line loop

namespace {

// A 2013 "Model:" line of type "Mesh" (a numeric id before its first comma):
// its geometry is a "Geometry:" block of its own, tied to it by a connection.
bool LinkedMeshModel(const char* line) {
  const char* key = strstr(line, "Model:");
  const char* comma = strchr(line, ',');
  if (!key || !comma || comma < key) return false;
  const char* p = key + 6;
  while (p < comma && (*p == ' ' || *p == '\t')) ++p;
  if (p == comma) return false;
  for (; p < comma; ++p)
    if (*p < '0' || *p > '9') return false;
  return true;
}

// The placement a 2013 mesh model gives its geometry, for each vector it sets.
struct ModelPlacement {
  std::string id;
  std::string name;  // the model's name, its "Model::" left out
  CVector v[3];  // translation, rotation (negated), scaling
  bool set[3] = {false, false, false};
};

ModelPlacement ReadModelPlacement(FILE* f, const char* line) {
  ModelPlacement p;
  const char* digits;
  size_t n;
  if (LineId(line, &digits, &n)) p.id.assign(digits, n);
  if (const char* open = strchr(line, '"')) {
    const char* close = strchr(open + 1, '"');
    std::string quoted(open + 1, close ? (size_t)(close - open - 1) : strlen(open + 1));
    if (quoted.compare(0, 7, "Model::") == 0) quoted.erase(0, 7);
    p.name = quoted;
  }
  char l[FBX_LINE];
  int depth = HasChar(line, '{') ? 1 : 0;
  while (depth > 0 && FBXReadLine(f, l)) {
    int k = Has(l, "\"Lcl Translation\"") ? 0 : Has(l, "\"Lcl Rotation\"") ? 1 : Has(l, "\"Lcl Scaling\"") ? 2 : -1;
    if (k >= 0) {
      p.v[k] = FBXExtractVector(l);
      if (k == 1) p.v[k] = CVector{-p.v[k].x, -p.v[k].y, -p.v[k].z};
      p.set[k] = true;
    }
    depth += Braces(l);
  }
  return p;
}

// Each geometry takes the placement of the mesh model it is connected to.
void PlaceGeometries(const std::vector<ModelPlacement>& placements) {
  FBXBinary* doc = FBX;
  if (!doc || placements.empty()) return;
  std::unordered_map<std::string, const ModelPlacement*> byId;
  for (const ModelPlacement& p : placements)
    if (!p.id.empty()) byId.emplace(p.id, &p);
  std::unordered_map<std::string, int> geometry;
  for (int k = 0; k < doc->nModels; ++k)
    if (doc->Models(k).MeshIndex >= 0) geometry.emplace(FBXIdText(doc->Models(k)), k);
  for (CElement<FBXConnection>* e = doc->Connections.First; e; e = e->next) {
    auto p = byId.find(e->data.Parent);
    if (p == byId.end()) continue;
    auto g = geometry.find(e->data.Child);
    if (g == geometry.end()) continue;
    FBXModel& m = doc->Models(g->second);
    // The mesh takes the model's name, not its geometry's (often empty).
    if (!p->second->name.empty()) snprintf(m.Name, FBX_NAME, "%s", p->second->name.c_str());
    if (p->second->set[0]) m.Translation = p->second->v[0];
    if (p->second->set[1]) m.Rotation = p->second->v[1];
    if (p->second->set[2]) m.Scaling = p->second->v[2];
  }
}

// The up axis of the global settings: the last number of its property line.
void ReadUpAxis(const char* line) {
  FBXBinary* doc = FBX;
  const char* comma = strrchr(line, ',');
  if (!doc || !comma) return;
  const int v = atoi(comma + 1);
  if (Has(line, "\"UpAxisSign\""))
    doc->UpAxisSign = v < 0 ? -1 : 1;
  else if (Has(line, "\"UpAxis\"") && v >= 0 && v <= 2)
    doc->UpAxis = v;
}

// The geometry a cluster's skin belongs to, through the links: cluster, skin,
// then the geometry (2013: by its id) or the mesh model holding it (6.x: by
// its name); -1 when the links name none.
int ClusterGeometry(const FBXCluster& c, const std::unordered_map<std::string, std::vector<std::string>>& parents,
                    const std::unordered_map<std::string, int>& geometryOf) {
  std::vector<std::string> level{c.Name};
  for (int hop = 0; hop < 2; ++hop) {
    std::vector<std::string> next;
    for (const std::string& child : level) {
      auto up = parents.find(child);
      if (up == parents.end()) continue;
      for (const std::string& p : up->second) {
        auto g = geometryOf.find(p);
        if (g != geometryOf.end()) return g->second;
        next.push_back(p);
      }
    }
    level.swap(next);
  }
  return -1;
}

// Each cluster's weights laid on the vertices of its geometry (the first one
// when no link names it), up to four bones a vertex.
void LayTextClusters() {
  FBXBinary* doc = FBX;
  if (!doc || doc->Clusters.Count() == 0) return;
  std::unordered_map<std::string, std::vector<std::string>> parents;
  for (CElement<FBXConnection>* e = doc->Connections.First; e; e = e->next)
    if (e->data.Child[0] && e->data.Parent[0]) parents[e->data.Child].push_back(e->data.Parent);
  std::unordered_map<std::string, int> geometryOf;
  for (int k = 0; k < doc->nModels; ++k) {
    FBXModel& m = doc->Models(k);
    if (m.MeshIndex < 0) continue;
    if (FBXIdText(m)[0]) geometryOf.emplace(FBXIdText(m), m.MeshIndex);
    if (m.Name[0]) geometryOf.emplace(m.Name, m.MeshIndex);
  }
  // Per geometry, its vertices sorted by control point, so each index finds
  // its vertices at once.
  std::unordered_map<int, std::vector<std::pair<int, int>>> byPoint;
  for (CElement<FBXCluster>* e = doc->Clusters.First; e; e = e->next) {
    FBXCluster& c = e->data;
    c.Geometry = ClusterGeometry(c, parents, geometryOf);
    const int g = c.Geometry >= 0 ? c.Geometry : 0;
    CObject3D* obj = doc->Geometries[g];
    if (!obj || !obj->Vertices) continue;
    auto made = byPoint.find(g);
    if (made == byPoint.end()) {
      std::vector<std::pair<int, int>> points((size_t)obj->nVertices);
      for (int v = 0; v < obj->nVertices; ++v) points[v] = {obj->Vertices[v].tag2, v};
      std::sort(points.begin(), points.end());
      made = byPoint.emplace(g, std::move(points)).first;
    }
    const std::vector<std::pair<int, int>>& points = made->second;
    const size_t pairs = std::min(c.TextIndexes.size(), c.TextWeights.size());
    for (size_t i = 0; i < pairs; ++i) {
      auto it = std::lower_bound(points.begin(), points.end(), std::make_pair(c.TextIndexes[i], INT_MIN));
      for (; it != points.end() && it->first == c.TextIndexes[i]; ++it) {
        CVertex& vx = obj->Vertices[it->second];
        if (vx.tag < 0 || vx.tag > 3) continue;
        SetBoneIndex(vx, vx.tag, (unsigned short)c.Index);
        SetBoneWeight(vx, vx.tag, c.TextWeights[i]);
        ++vx.tag;
      }
    }
    std::vector<int>().swap(c.TextIndexes);
    std::vector<float>().swap(c.TextWeights);
  }
}

}  // namespace

void FBXReadTextSections(BASIC3D* model, FILE* f, bool* sawCluster) {
  char line[FBX_LINE];
  int state = 0;
  std::vector<ModelPlacement> placements;
  while (FBXReadLine(f, line)) {
    if (Has(line, "Objects:")) state = 1;
    if (Has(line, "Relations:")) state = 2;
    if (state == 0 && Has(line, "P:") && Has(line, "\"UpAxis")) ReadUpAxis(line);
    if (Has(line, "Connections:")) FBXReadConnections(model, f, line);
    if (state == 1) {
      if (Has(line, "\"Mesh\"")) {
        if (LinkedMeshModel(line))
          placements.push_back(ReadModelPlacement(f, line));
        else
          FBXReadMesh(model, f, line);
      }
      if (Has(line, "Model:")) {
        if (Has(line, "\"LimbNode\"")) FBXReadLimb(model, f, line);
        if (Has(line, "\"Limb\"")) FBXReadLimb(model, f, line);
        if (Has(line, "\"Root\"")) FBXReadLimb(model, f, line);
      }
      if (Has(line, "Texture:")) FBXReadTexture(model, f, line);
      if (Has(line, "Deformer:") && Has(line, "\"Cluster\"")) {
        FBXReadCluster(model, f, line);
        if (sawCluster) *sawCluster = true;
      }
    }
    if (Has(line, "Pose:")) FBXReadPose(model, f, line);
    if (Has(line, "Takes:")) FBXReadTakes(model, f, line);
  }
  PlaceGeometries(placements);
  LayTextClusters();
}

bool FBXReadTextMemory(BASIC3D* model, const void* data, size_t size, bool* sawCluster) {
  if (size == 0) return true;
  FILE* f = fmemopen(const_cast<void*>(data), size, "r");
  if (!f) return false;
  const long long before = MeshBudget;
  MeshBudget = (long long)FBX_MESH_BYTES_PER_BYTE * (long long)size + FBX_MESH_BYTES_BASE;
  FBXReadTextSections(model, f, sawCluster);
  MeshBudget = before;
  fclose(f);
  return true;
}
