// COLLADA reader: a line and word scanner over the document's bytes; elements
// are known by the text they hold, values by their double quotes.
#include "formats/collada.h"

#include <ctype.h>
#include <math.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <charconv>
#include <string>
#include <system_error>
#include <unordered_map>
#include <vector>

#include "formats/basic3d.h"
#include "formats/xmlscan.h"
#include "foundation/text.h"
#include "image/imagedata.h"
#include "mesh/object/object3d.h"
#include "modelling/bones/bonetree.h"

char daeMaterials[128][64];
int nb_daeMaterials = 0;
char daeNamesGeo[512][64];
int nb_daeNamesGeo = 0;
char daeNamesBones[512][64];
int nb_daeNamesBones = 0;
int dae_flip = 0;

namespace {

constexpr int kLine = 1024;
constexpr size_t kMaxList = 16777216;
constexpr int kMaxMaterials = 128;
constexpr int kMaxNames = 512;
constexpr int kNodes = 256;
constexpr int kMaxDepth = 256;

char daeTMPNamesBones[kMaxNames][64];
int nb_daeTMPNamesBones = 0;
CMatrix daeM;

// Copies at most 63 characters of name into a table entry.
void CopyName(char* dst, const char* name) {
  size_t n = strlen(name);
  if (n > 63) n = 63;
  memcpy(dst, name, n);
  dst[n] = 0;
}

int FindName(const char (*table)[64], int count, const char* name) {
  for (int i = 0; i < count; i++)
    if (strcmp(table[i], name) == 0) return i;
  return -1;
}

// Appends when missing and room is left; the position, or -1.
int AddName(char (*table)[64], int* count, const char* name) {
  const int at = FindName(table, *count, name);
  if (at >= 0) return at;
  if (*count >= kMaxNames) return -1;
  CopyName(table[*count], name);
  return (*count)++;
}

int daeGetMat(const char* name) {
  char cut[64];
  CopyName(cut, name);
  const int at = FindName(daeMaterials, nb_daeMaterials, cut);
  if (at >= 0 || nb_daeMaterials >= kMaxMaterials) return at;
  memcpy(daeMaterials[nb_daeMaterials], cut, sizeof cut);
  return nb_daeMaterials++;
}

int daeGetGeo(const char* name) {
  char cut[64];
  CopyName(cut, name);
  return FindName(daeNamesGeo, nb_daeNamesGeo, cut);
}

int daeGetJoint(const char* name) {
  char cut[64];
  CopyName(cut, name);
  return FindName(daeNamesBones, nb_daeNamesBones, cut);
}

// Reads the bytes as a file would be: lines of at most 1023 characters (the
// line feed kept) and words of at most 1023 non-space characters.
struct DaeText {
  const char* p;
  const char* end;

  bool Line(char* out) {
    if (p >= end) return false;
    int n = 0;
    while (p < end && n < kLine - 1) {
      const char c = *p++;
      out[n++] = c;
      if (c == '\n') break;
    }
    out[n] = 0;
    return true;
  }

  bool Word(char* out) {
    while (p < end && isspace((unsigned char)*p)) p++;
    if (p >= end) return false;
    int n = 0;
    while (p < end && n < kLine - 1 && !isspace((unsigned char)*p)) out[n++] = *p++;
    out[n] = 0;
    return true;
  }
};

struct Image {
  std::string id, path;
};

struct Group {
  int material = 0;
  int V = -1, T = -1, P = -1, S = 0;
  int kind = 0;  // 0 none, 1 vertex, 2 texture, 3 ignored
};

struct Reader {
  DaeText in;
  BASIC3D* model;
  bool root = false;
  bool end = false;
  int meshCounter = 0;
  std::unordered_map<std::string, std::string> images;  // id to path
  std::vector<char> skinned;  // by mesh key
  std::string geometryName;
  std::vector<float> positions, coords;
  char word[kLine];
  char line[kLine];

  bool Word() {
    if (end || !in.Word(word)) {
      end = true;
      return false;
    }
    return true;
  }
  bool Line(char* out) {
    if (end || !in.Line(out)) {
      end = true;
      return false;
    }
    return true;
  }
  void SetSkinned(int key, char value) {
    if (key < 0) return;
    if ((size_t)key >= skinned.size()) skinned.resize(key + 1, 0);
    skinned[key] = value;
  }
  bool Skinned(int key) const { return key >= 0 && (size_t)key < skinned.size() && skinned[key]; }
};

// One value of a number list from text; false when none can be read. The fast
// parse reads what strtof and strtol read; signs, hex and ranges it refuses go to them.
bool Value(const char* s, float* out) {
  const char* end = s + strlen(s);
  float v;
  const std::from_chars_result got = std::from_chars(s, end, v);
  if (got.ec == std::errc() && !(got.ptr < end && (*got.ptr == 'x' || *got.ptr == 'X'))) {
    *out = v;
    return true;
  }
  char* e;
  v = strtof(s, &e);
  if (e == s) return false;
  *out = v;
  return true;
}
bool Value(const char* s, int* out) {
  const char* end = s + strlen(s);
  int v;
  const std::from_chars_result got = std::from_chars(s, end, v);
  if (got.ec == std::errc()) {
    *out = v;
    return true;
  }
  char* e;
  const long l = strtol(s, &e, 10);
  if (e == s) return false;
  *out = l > 2147483647L ? 2147483647 : l < -2147483647L ? -2147483647 : (int)l;
  return true;
}

// Reads a number list starting at the word in r.word that holds its opening tag;
// stops after the word that holds close. r.word then holds that last word.
template <class T>
void ReadList(Reader& r, const char* close, std::vector<T>* out) {
  out->clear();
  while (!strchr(r.word, '>'))
    if (!r.Word()) return;
  T v;
  const char* after = strchr(r.word, '>') + 1;
  if (Value(after, &v)) out->push_back(v);
  if (str_cmp_match(r.word, close)) return;
  for (;;) {
    // Fast path: a word that is one whole number is parsed in place.
    const char*& p = r.in.p;
    while (p < r.in.end && isspace((unsigned char)*p)) p++;
    if (p < r.in.end && (isdigit((unsigned char)*p) || *p == '-' || *p == '.')) {
      const std::from_chars_result got = std::from_chars(p, r.in.end, v);
      if (got.ec == std::errc() && got.ptr - p < kLine && (got.ptr == r.in.end || isspace((unsigned char)*got.ptr))) {
        if (out->size() < kMaxList) out->push_back(v);
        p = got.ptr;
        continue;
      }
    }
    if (!r.Word()) return;
    if (r.word[0] != '<' && Value(r.word, &v) && out->size() < kMaxList) out->push_back(v);
    if (str_cmp_match(r.word, close)) return;
  }
}

// Text between the first '>' and the next '<' of line.
std::string Inner(const char* line) {
  const char* a = strchr(line, '>');
  if (!a) return std::string();
  a++;
  const char* b = strchr(a, '<');
  return b ? std::string(a, b - a) : std::string(a);
}

void SurfaceReference(Reader& r) {
  char l[kLine];
  while (r.Line(l)) {
    if (str_cmp_match(l, "<init_from>")) {
      const std::string ref = Inner(l);
      const auto im = r.images.find(ref);
      if (im != r.images.end()) AddTextureDAE(r.model, im->second.c_str());
      return;
    }
    if (str_cmp_match(l, "</newparam>")) return;
  }
}

void ImageRecord(Reader& r, const char* first) {
  const char* q = str_guil(first);
  Image im;
  im.id = q ? q : "";
  char l[kLine];
  while (r.Line(l)) {
    if (str_cmp_match(l, "<init_from>")) {
      // Ids are unique in a sound document; a repeated one keeps its first path, so a
      // parameter adds one texture at most.
      r.images.emplace(im.id, Inner(l));
      return;
    }
    if (str_cmp_match(l, "</image>")) return;
  }
}

void GeometryNames(Reader& r, const char* l) {
  const char* name = str_valueeq(l, "name");
  r.geometryName = name ? name : "";
  const char* id = str_valueeq(l, "id");
  if (nb_daeNamesGeo < kMaxNames) CopyName(daeNamesGeo[nb_daeNamesGeo++], id ? id : "");
}

void Input(Group& g, const char* w) {
  if (str_cmp_match(w, "material")) {
    const char* q = str_guil(w);
    if (q) {
      const int m = daeGetMat(q);
      g.material = m < 0 ? 0 : m;
    }
  }
  if (str_cmp_match(w, "\"VERTEX\"")) {
    if (g.P != -1) g.V = g.P;
    else if (g.V == -1) g.kind = 1;
    g.P = -1;
  } else if (str_cmp_match(w, "\"TEXCOORD\"")) {
    if (g.P != -1) g.T = g.P, g.P = -1;
    else if (g.T == -1) g.kind = 2;
  }
  if (str_cmp_match(w, "\"NORMAL\"") || str_cmp_match(w, "\"COLOR\"")) {
    // An offset written before this semantic is its own, not the next input's.
    if (g.P != -1) g.P = -1;
    else g.kind = 3;
  }
  static const char* const kOffsets[3] = {"offset=\"0\"", "offset=\"1\"", "offset=\"2\""};
  for (int n = 0; n < 3; n++) {
    if (!str_cmp_match(w, kOffsets[n])) continue;
    if (g.kind == 0) g.P = n;
    else if (g.kind == 1) g.V = n;
    else if (g.kind == 2) g.T = n;
    g.S = n + 1;
    g.kind = 0;
    return;
  }
  if (str_cmp_match(w, "offset=\"3\"")) g.S = 4;
}

struct Corner {
  int v, t;
};

void BuildMesh(Reader& r, const Group& g, const std::vector<int>& idx, const std::vector<int>& polys, int form) {
  if (g.S <= 0 || g.V < 0) return;  // no vertex input: nothing to build
  const int nv = (int)(r.positions.size() / 3);
  const int nc = (int)(r.coords.size() / 2);
  const long long corners = (long long)idx.size() / g.S;
  auto corner = [&](long long c) {
    Corner k;
    // An offset past the stride can reach beyond the list.
    const size_t b = (size_t)c * g.S;
    k.v = b + g.V < idx.size() ? idx[b + g.V] : -1;
    k.t = g.T >= 0 && b + g.T < idx.size() ? idx[b + g.T] : -1;
    return k;
  };
  std::vector<Corner> tris;
  auto tri = [&](long long a, long long b, long long c) {
    if (tris.size() / 3 >= kMaxList) return;
    const Corner k[3] = {corner(a), corner(b), corner(c)};
    for (const Corner& x : k)
      if (x.v < 0 || x.v >= nv) return;
    tris.insert(tris.end(), k, k + 3);
  };
  if (form == 0) {  // polygon sizes given per <p> as a list of lists
    long long at = 0;
    for (int n : polys) {
      if (n == 3 && at + 3 <= corners) tri(at, at + 1, at + 2);
      if (n == 4 && at + 4 <= corners) tri(at, at + 1, at + 2), tri(at, at + 2, at + 3);
      at += n;
    }
  } else if (form == 1) {  // polylist
    long long at = 0;
    for (int n : polys) {
      const int take = n == 3 ? 3 : 4;
      if (at + take > corners) break;
      tri(at, at + 1, at + 2);
      if (take == 4) tri(at, at + 2, at + 3);
      at += take;
    }
  } else {
    for (long long c = 0; c + 3 <= (corners / 3) * 3; c += 3) tri(c, c + 1, c + 2);
  }
  const int nf = (int)(tris.size() / 3);
  CObject3D* o = new CObject3D;
  o->Init(nv, nf);
  for (int i = 0; i < nv; i++) {
    CVertex& v = o->Vertices[i];
    const float* p = &r.positions[3 * i];
    v.Stok.Init(p[0], -p[2], p[1]);
    if (g.T >= 0) {
      v.Map.x = i < nc ? r.coords[2 * i] : 0.0f;
      v.Map.y = i < nc ? r.coords[2 * i + 1] : 0.0f;
    }
  }
  for (int f = 0; f < nf; f++) {
    const Corner* k = &tris[3 * f];
    if (g.T >= 0)
      for (int c = 0; c < 3; c++) {
        const bool in = k[c].t >= 0 && k[c].t < nc;
        o->Vertices[k[c].v].Map.x = in ? r.coords[2 * k[c].t] : 0.0f;
        o->Vertices[k[c].v].Map.y = in ? r.coords[2 * k[c].t + 1] : 0.0f;
      }
    CFace& face = o->Faces[f];
    face.Init(k[0].v, k[2].v, k[1].v);
    face.nT = (short)g.material;
    face.nT2 = 0;
    face.ref = 0;
    face.tag = 0;
  }
  o->SetFaces();
  o->CalculateNormals(-1);
  for (int i = 0; i < nv; i++) {
    const float* p = &r.positions[3 * i];
    o->Vertices[i].Calc.Init(p[0], p[1], p[2]);
  }
  const int key = r.meshCounter;
  BASIC3D_Mesh* m = r.model->GetMeshByKey(key);
  delete m->object;
  free(m->name);
  m->object = o;
  o->Coo.Init(0, 0, 0);
  o->Rot.Init(0, 0, 0);
  m->name = strdup(r.geometryName.c_str());
  snprintf(o->Name, sizeof o->Name, "%s", r.geometryName.c_str());
  m->meshNumber = key;
  m->flags = 1;
  m->parent = -1;
  m->tree = nullptr;
  m->position.Init(0, 0, 0);
  m->rotation.Id();
  m->scaling.Init(1, 1, 1);
  r.SetSkinned(key, 0);
  r.meshCounter++;
}

// The word in r.word opens a primitive group; form 0 polygons, 1 polylist, 2 triangles.
void ReadGroup(Reader& r, int form) {
  static const char* const kClose[3] = {"</polygons>", "</polylist>", "</triangles>"};
  Group g;
  std::vector<int> idx, polys, one;
  if (form == 0) {
    if (!str_cmp_match(r.word, kClose[0])) {
      // Each <p> is one polygon: its corners are appended, its size noted.
      while (r.Word()) {
        if (str_cmp_match(r.word, "<p>")) {
          ReadList(r, "</p>", &one);
          const int n = g.S > 0 ? (int)(one.size() / g.S) : 0;
          if (g.S > 0 && (n == 3 || n == 4)) {
            idx.insert(idx.end(), one.begin(), one.begin() + (size_t)n * g.S);
            polys.push_back(n);
          }
        } else {
          Input(g, r.word);
        }
        if (str_cmp_match(r.word, kClose[0]) || str_cmp_match(r.word, "</mesh>")) break;
      }
    }
  } else {
    Input(g, r.word);
    bool closed = str_cmp_match(r.word, kClose[form]);
    while (!closed && r.Word()) {
      if (str_cmp_match(r.word, "<p>")) {
        ReadList(r, "</p>", &idx);
        break;
      }
      if (form == 1 && str_cmp_match(r.word, "<vcount>")) {
        ReadList(r, "</vcount>", &polys);
        continue;
      }
      Input(g, r.word);
      closed = str_cmp_match(r.word, kClose[form]) || str_cmp_match(r.word, "</mesh>");
    }
  }
  BuildMesh(r, g, idx, polys, form);
}

void ReadSource(Reader& r) {
  std::vector<float> list;
  bool have = false;
  char rest[kLine];
  while (!str_cmp_match(r.word, "</source>") && r.Word()) {
    if (str_cmp_match(r.word, "<float_array")) {
      ReadList(r, "</float_array>", &list);
      have = true;
    } else if (str_cmp_match(r.word, "<accessor") && have) {
      if (!r.Line(rest)) return;
      if (str_cmp_match(rest, "stride=\"3\"")) {
        if (r.positions.empty()) r.positions.swap(list);
      } else if (str_cmp_match(rest, "stride=\"2\"")) {
        r.coords.swap(list);
      }
      list.clear();
      have = false;
    }
  }
}

void ReadMesh(Reader& r) {
  r.positions.clear();
  r.coords.clear();
  while (r.Word() && !str_cmp_match(r.word, "</mesh>")) {
    int form = -1;
    if (str_cmp_match(r.word, "<polygons")) form = 0;
    else if (str_cmp_match(r.word, "<polylist")) form = 1;
    else if (str_cmp_match(r.word, "<triangles")) form = 2;
    if (form >= 0) {
      ReadGroup(r, form);
      if (str_cmp_match(r.word, "</mesh>")) return;
      while (r.Word() && !str_cmp_match(r.word, "</mesh>")) {
      }
      return;
    }
    if (str_cmp_match(r.word, "<source")) ReadSource(r);
  }
}

// 16 values from text, stored transposed.
bool Matrix16(const char* text, CMatrix* M) {
  float v[16];
  const char* s = text;
  for (int i = 0; i < 16; i++) {
    char* e;
    v[i] = strtof(s, &e);
    if (e == s) return false;
    s = e;
  }
  for (int row = 0; row < 4; row++)
    for (int col = 0; col < 4; col++) M->m[4 * col + row] = v[4 * row + col];
  return true;
}

void JointNames(Reader& r) {
  nb_daeTMPNamesBones = 0;
  auto push = [](const char* name) {
    if (nb_daeTMPNamesBones < kMaxNames) CopyName(daeTMPNamesBones[nb_daeTMPNamesBones++], name);
  };
  bool done = false;
  while (!strchr(r.word, '>'))
    if (!r.Word()) return;
  {
    std::string first = strchr(r.word, '>') + 1;
    const size_t lt = first.find('<');
    if (lt != std::string::npos) first.resize(lt);
    // Names that start on the next line leave nothing after the tag.
    if (!first.empty()) push(first.c_str());
    done = str_cmp_match(r.word, "</Name_array>");
  }
  while (!done && r.Word()) {
    if (str_cmp_match(r.word, "</Name_array>")) {
      char* lt = strchr(r.word, '<');
      *lt = 0;
      if (r.word[0]) push(r.word);
      done = true;
    } else {
      push(r.word);
    }
  }
  for (int i = 0; i < nb_daeTMPNamesBones; i++) AddName(daeNamesBones, &nb_daeNamesBones, daeTMPNamesBones[i]);
}

void AssignBones(CObject3D* o, const std::vector<float>& weights, const std::vector<int>& vcount,
                 const std::vector<int>& v) {
  if (!o) return;
  std::vector<int> bone(nb_daeTMPNamesBones);
  for (int j = 0; j < nb_daeTMPNamesBones; j++) bone[j] = daeGetJoint(daeTMPNamesBones[j]);
  size_t p = 0;
  int chosen = -1;
  for (int i = 0; i < o->nVertices && (size_t)i < vcount.size(); i++) {
    const int n = vcount[i];
    if (!weights.empty() && n > 0 && p < v.size()) {
      float best = 0.0f;
      for (int k = 0; k < n && p + 1 < v.size(); k++, p += 2) {
        const int w = v[p + 1];
        const float weight = w >= 0 && (size_t)w < weights.size() ? weights[w] : 0.0f;
        if (weight > best) best = weight, chosen = v[p];
      }
    }
    const int b = chosen >= 0 && chosen < nb_daeTMPNamesBones ? bone[chosen] : -1;
    const unsigned short slots[4] = {(unsigned short)b, 0, 0, 0};
    SetBoneIndices(o->Vertices[i], slots);
    for (int k = 0; k < 4; k++) SetBoneWeight(o->Vertices[i], k, k == 0 ? 1.0f : 0.0f);
  }
}

void ReadSkin(Reader& r, const char* first) {
  const char* src = str_valueeq(first, "source");
  const int g = src && src[0] ? daeGetGeo(src + 1) : -1;
  if (g < 0) return;  // the skin names no geometry read
  BASIC3D_Mesh* mesh = r.model->GetMeshByKey(g);
  r.SetSkinned(g, 1);
  if (str_cmp_match(first, "</skin>") || r.end) return;
  std::vector<float> weights, list;
  std::vector<int> vcount, v;
  char rest[kLine];
  while (r.Word() && !str_cmp_match(r.word, "</skin>")) {
    if (str_cmp_match(r.word, "<bind_shape_matrix")) {
      std::string text = strchr(r.word, '>') ? strchr(r.word, '>') + 1 : "";
      text += ' ';
      if (!r.Line(rest)) return;
      text += rest;
      const size_t lt = text.find('<');
      if (lt != std::string::npos) text.resize(lt);
      CMatrix M;
      if (Matrix16(text.c_str(), &M) && mesh->object) {
        CObject3D* o = mesh->object;
        for (int i = 0; i < o->nVertices; i++) {
          CVector& s = o->Vertices[i].Stok;
          s.Init(s.x + M.m[12], s.y - M.m[14], s.z + M.m[13]);
        }
      }
    } else if (str_cmp_match(r.word, "<vertex_weights")) {
      while (!str_cmp_match(r.word, "</vertex_weights>") && r.Word()) {
        if (str_cmp_match(r.word, "<vcount>")) ReadList(r, "</vcount>", &vcount);
        else if (str_cmp_match(r.word, "<v>")) ReadList(r, "</v>", &v);
      }
      AssignBones(mesh->object, weights, vcount, v);
      std::vector<float>().swap(weights);
      std::vector<int>().swap(vcount);
      std::vector<int>().swap(v);
    } else if (str_cmp_match(r.word, "<source") && !str_cmp_match(r.word, "</source>")) {
      bool have = false;
      while (r.Word() && !str_cmp_match(r.word, "</source>")) {
        if (str_cmp_match(r.word, "<Name_array")) {
          JointNames(r);
        } else if (str_cmp_match(r.word, "<float_array")) {
          ReadList(r, "</float_array>", &list);
          have = true;
          if (str_cmp_match(r.word, "</source>")) break;
        } else if (str_cmp_match(r.word, "<accessor") && have) {
          if (!r.Line(rest)) return;
          if (str_cmp_match(rest, "stride=\"1\"")) weights = list;
          std::vector<float>().swap(list);
          have = false;
        }
      }
    }
  }
}

// Scene state: the node table, made as joints are linked.
struct Scene {
  Reader* r;
  CNode* nodes[kNodes] = {};

  CNode* Node(int i) {
    if (i < 0 || i >= kNodes) return nullptr;
    if (!nodes[i]) nodes[i] = new CNode(nullptr, i);
    return nodes[i];
  }
  // Links joint c under joint p unless that would close a cycle.
  void Link(int p, int c) {
    CNode* parent = Node(p);
    CNode* child = Node(c);
    if (!parent || !child || c == 0 || parent == child || child->Prev == parent) return;
    int guard = 0;
    for (CNode* x = parent; x && guard < 1024; x = x->Prev, guard++)
      if (x == child) return;
    if (child->Prev && child->Prev != parent) child->Prev->Del(child);
    child->Prev = parent->Add(child) ? parent : nullptr;
  }
};

int LookupNode(const char* l, std::string* last) {
  const char* name = str_valueeq(l, "name");
  if (name) {
    *last = name;
    const int t = daeGetJoint(name);
    if (t >= 0) return t;
  }
  const char* id = str_valueeq(l, "id");
  if (id) {
    *last = id;
    return daeGetJoint(id);
  }
  return -1;
}

bool Floats(const char* l, float* out, int n) {
  const std::string s = Inner(l);
  const char* p = s.c_str();
  for (int i = 0; i < n; i++) {
    char* e;
    out[i] = strtof(p, &e);
    if (e == p) return false;
    p = e;
  }
  return true;
}

void recursDAENodes(Scene& sc, int depth, int k, CMatrix Wp);

// One node whose "<node" line is in `l` (k: its joint, or negative): its
// transform, then its children up to its closing tag.
void NodeBody(Scene& sc, int depth, int k, CMatrix Wp, char* l) {
  Reader& r = *sc.r;
  std::string last;
  CMatrix M, W;
  M.Id();
  float s[3] = {1, 1, 1}, t[3] = {0, 0, 0};
  if (!str_cmp_match(l, "<matrix")) {
    for (;;) {
      if (!r.Line(l)) return;
      // A node without a matrix or children ends here.
      if (str_cmp_match(l, "</node>")) return;
      if (str_cmp_match(l, "<node") || str_cmp_match(l, "<matrix")) break;
      float v[4];
      if (str_cmp_match(l, "<translate") && Floats(l, v, 3)) t[0] = v[0], t[1] = v[1], t[2] = v[2];
      if (str_cmp_match(l, "<scale") && Floats(l, v, 3)) s[0] = v[0], s[1] = v[1], s[2] = v[2];
      if (str_cmp_match(l, "<rotate") && Floats(l, v, 4) && fabsf(v[3]) > 75.0f) dae_flip = 1;
    }
  }
  if (str_cmp_match(l, "<matrix")) {
    const std::string text = Inner(l);
    if (!Matrix16(text.c_str(), &M)) M.Id();
    W = M * Wp;
    if (CNode* n = k >= 0 ? sc.Node(k) : nullptr) n->SetPivot(W.m[12], -W.m[14], W.m[13]);
  } else {
    M.Id();
    if (dae_flip) M.Scaling(1, -1, -1);
    else M.Scaling(-1, -1, 1);
    for (int i = 0; i < 3; i++)
      if (s[i] == 0.0f) s[i] = 1.0f;
    M.Translation(t[0] / s[0], t[1] / s[1], t[2] / s[2]);
    M = M * daeM;
    W = M * Wp;
  }
  if (!r.Line(l)) return;
  const int P = k >= 0 ? k : 0;
  for (;;) {
    if (str_cmp_match(l, "</node>")) return;
    if (str_cmp_match(l, "<node")) {
      int c = LookupNode(l, &last);
      if (c < 0 && k >= 0 && !last.empty()) c = AddName(daeNamesBones, &nb_daeNamesBones, last.c_str());
      if (c >= 0) {
        sc.Link(P, c);
        recursDAENodes(sc, depth + 1, c, W);
      } else {
        recursDAENodes(sc, depth + 1, -1, W);
      }
      if (r.end) return;
    }
    if (!r.Line(l)) return;
  }
}

void recursDAENodes(Scene& sc, int depth, int k, CMatrix Wp) {
  if (depth > kMaxDepth) return;
  Reader& r = *sc.r;
  char l[kLine];
  l[0] = 0;
  if (k < 0) {
    do {
      if (!r.Line(l)) return;
    } while (!str_cmp_match(l, "<node"));
    std::string last;
    const int t = LookupNode(l, &last);
    if (t >= 0) {
      sc.Link(0, t);
      k = t;
    }
  }
  NodeBody(sc, depth, k, Wp, l);
}

// Every top-level node of the visual scene, up to its closing tag: a joint
// hangs under the root, the joints under any other node too.
void SceneNodes(Scene& sc) {
  Reader& r = *sc.r;
  CMatrix id;
  id.Id();
  char l[kLine];
  while (r.Line(l) && !str_cmp_match(l, "</visual_scene>")) {
    if (!str_cmp_match(l, "<node")) continue;
    std::string last;
    const int t = LookupNode(l, &last);
    if (t >= 0) sc.Link(0, t);
    NodeBody(sc, 0, t, id, l);
  }
}

void Collect(CNode* n, CNode** seen, int depth) {
  if (!n || depth > kNodes + 1 || n->Id < 0 || n->Id >= kNodes || seen[n->Id]) return;
  seen[n->Id] = n;
  for (int i = 0; i < n->NbChilds; i++) Collect(n->Childs[i], seen, depth + 1);
}

void ReadScene(Reader& r) {
  BASIC3D* model = r.model;
  int nv = 0, nf = 0;
  for (int key = 0; key < r.meshCounter; key++) {
    if (!r.Skinned(key)) continue;
    const CObject3D* o = model->GetMeshByKey(key)->object;
    if (o) nv += o->nVertices, nf += o->nFaces;
  }
  CObject3D* all = new CObject3D;
  all->Init(nv, nf);
  int vb = 0, fb = 0, summed = 0;
  double sx = 0, sy = 0, sz = 0;
  for (int key = 0; key < r.meshCounter; key++) {
    if (!r.Skinned(key)) continue;
    const CObject3D* o = model->GetMeshByKey(key)->object;
    if (!o) continue;
    for (int i = 0; i < o->nVertices; i++) {
      all->Vertices[vb + i] = o->Vertices[i];
      if (vb == 0) {
        const CVector& w = o->Vertices[i].Calc;
        sx += w.x, sy += w.y, sz += w.z;
        summed++;
      }
    }
    for (int f = 0; f < o->nFaces; f++) {
      CFace& d = all->Faces[fb + f];
      d = o->Faces[f];
      d.Init(o->Faces[f].v0 + vb, o->Faces[f].v2 + vb, o->Faces[f].v1 + vb);
    }
    vb += o->nVertices;
    fb += o->nFaces;
  }
  all->SetFaces();
  all->CalculateNormals(-1);
  const int key = r.meshCounter;
  BASIC3D_Mesh* m = model->GetMeshByKey(key);
  delete m->object;
  free(m->name);
  m->object = all;
  all->Coo.Init(0, 0, 0);
  all->Rot.Init(0, 0, 0);
  m->name = strdup("TREE");
  snprintf(all->Name, sizeof all->Name, "TREE");
  m->meshNumber = key;
  m->flags = 1;
  m->parent = -1;
  m->position.Init(0, 0, 0);
  m->rotation.Id();
  m->scaling.Init(1, 1, 1);

  CTree* tree = new CTree;
  Scene sc;
  sc.r = &r;
  CNode* root = sc.Node(0);
  const float cx = summed ? (float)(sx / summed) : 0.0f;
  const float cy = summed ? (float)(sy / summed) : 0.0f;
  const float cz = summed ? (float)(sz / summed) : 0.0f;
  daeM.Id();
  daeM.Translation(-cx, cz, cy);
  root->SetPivot(cx, -cz, -cy);
  SceneNodes(sc);

  int tops = 0;
  CVector a{0, 0, 0};
  for (int i = 1; i < kNodes; i++)
    if (sc.nodes[i] && sc.nodes[i]->Prev == root) tops++, a = a + sc.nodes[i]->Pivot;
  if (tops >= 2) {
    a = a * (1.0f / tops);
    const CVector d = root->Pivot - a;
    for (int i = 1; i < kNodes; i++)
      if (sc.nodes[i]) sc.nodes[i]->Pivot = sc.nodes[i]->Pivot + d;
  }
  // Nodes never linked below the root are not part of the tree.
  CNode* seen[kNodes] = {};
  Collect(root, seen, 0);
  for (int i = 0; i < kNodes; i++)
    if (sc.nodes[i] && !seen[i]) delete sc.nodes[i];
  tree->Root = root;
  m->tree = tree;
  r.meshCounter++;
}

}  // namespace

void AddTextureDAE(BASIC3D* model, const char* path) {
  if (!model || !path) return;
  const char* name = path;
  for (const char* s = path; *s; s++)
    if (*s == '/' || *s == '\\') name = s;
  if (!*name) return;
  BASIC3D_AddWhiteMaterial(model, model->materials.Count(), name, 0);
}

int LOAD_DAE_Bytes(const unsigned char* data, size_t size, BASIC3D* model) {
  nb_daeMaterials = 0;
  nb_daeNamesGeo = 0;
  snprintf(daeNamesBones[0], 64, "ROOTIE");
  nb_daeNamesBones = 1;
  nb_daeTMPNamesBones = 0;
  dae_flip = 0;
  if (!model) return 0;
  Reader r;
  r.model = model;
  r.in.p = (const char*)data;
  r.in.end = data ? (const char*)data + size : r.in.p;
  bool sceneRead = false;
  char* l = r.line;
  while (!r.end && r.Line(l)) {
    if (str_cmp_match(l, "COLLADA")) r.root = true;
    if (str_cmp_match(l, "<newparam") && !str_cmp_match(l, "bump")) SurfaceReference(r);
    else if (str_cmp_match(l, "<image")) ImageRecord(r, l);
    else if (!r.root) continue;
    else if (str_cmp_match(l, "<geometry")) GeometryNames(r, l);
    else if (str_cmp_match(l, "<skin")) ReadSkin(r, l);
    else if (str_cmp_match(l, "<visual_scene")) {
      if (!sceneRead) ReadScene(r);
      sceneRead = true;
    } else if (str_cmp_match(l, "<mesh>") && !str_cmp_match(l, "</mesh>")) {
      ReadMesh(r);
    }
  }
  if (model->textures.Count() == 0)
    for (int m = 0; m < nb_daeMaterials; m++) BASIC3D_AddWhiteMaterial(model, m, "BLENDER", 0);
  return 0;
}

int LOAD_DAE(const char* path, BASIC3D* model) {
  size_t size = 0;
  unsigned char* data = path ? ReadWholeFile(path, &size) : nullptr;
  LOAD_DAE_Bytes(data, size, model);
  free(data);
  return 0;
}
