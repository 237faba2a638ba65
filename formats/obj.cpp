#include "formats/obj.h"

#include <ctype.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

#include <limits.h>

#include <string>
#include <vector>

#include "formats/basic3d.h"
#include "formats/import.h"
#include "formats/importmedia.h"  // Required for: KeepImportMedia()
#include "foundation/globals.h"
#include "foundation/hostwindows.h"
#include "image/imagedata.h"
#include "image/png.h"
#include "mesh/object/object3d.h"

std::vector<OBJ_MTL> mtls;
int n_mtls = 0;
std::vector<int> OBJ_nVert, OBJ_nVertMap, OBJ_nFace;
char OBJ_str[1024] = {0};

namespace {

constexpr int kToken = 1024;
constexpr float kSmall = 1e-5f;

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f' || c == 0; }

// Blank-separated words of a text in memory; CR, LF and CR LF all end lines.
struct Tokens {
  const char* p;
  const char* end;
  char tok[kToken];

  Tokens(const unsigned char* data, size_t size) : p((const char*)data), end((const char*)data + size) {
    tok[0] = 0;
  }
  bool Next() {
    while (p < end && IsBlank(*p)) p++;
    if (p >= end) {
      tok[0] = 0;
      return false;
    }
    int n = 0;
    while (p < end && !IsBlank(*p)) {
      if (n < kToken - 1) tok[n++] = *p;
      p++;
    }
    tok[n] = 0;
    return true;
  }
  // The rest of the line (without its end), cut to capacity - 1.
  void Rest(char* out, int capacity) {
    int n = 0;
    while (p < end && *p != '\r' && *p != '\n') {
      if (n < capacity - 1) out[n++] = *p;
      p++;
    }
    out[n] = 0;
  }
  void SkipLine() {
    while (p < end && *p != '\r' && *p != '\n') p++;
  }
  float Float() { return Next() ? strtof(tok, nullptr) : 0.0f; }
};

bool StartsCorner(const char* t) { return t[0] == '-' || (t[0] >= '0' && t[0] <= '9'); }

// Reads ints and '/' literals as pattern gives them ('d' an int); the number of ints read.
int ScanInts(const char* s, const char* pattern, int* out) {
  int n = 0;
  for (const char* q = pattern; *q; q++) {
    if (*q == '/') {
      if (*s != '/') return n;
      s++;
      continue;
    }
    char* e = nullptr;
    const long v = strtol(s, &e, 10);
    if (e == s || (*s != '-' && *s != '+' && !isdigit((unsigned char)*s))) return n;
    out[n++] = v > INT_MAX ? INT_MAX : (v < INT_MIN ? INT_MIN : (int)v);
    s = e;
  }
  return n;
}

bool FileExists(const std::string& path) {
  struct stat st;
  return stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

std::string DirectoryOf(const char* path) {
  const char* cut = nullptr;
  for (const char* q = path; *q; q++)
    if (*q == '/' || *q == '\\') cut = q;
  if (!cut) return ".";
  if (cut == path) return "/";
  return std::string(path, cut - path);
}

std::string Join(const std::string& dir, const char* name) { return dir + "/" + name; }

void CopyCut(char* dst, const char* src, size_t capacity) {
  size_t n = strlen(src);
  if (n > capacity - 1) n = capacity - 1;
  memcpy(dst, src, n);
  dst[n] = 0;
}

struct Corner {
  int v, t;
};

struct Tri {
  int v[3];
  int t[3];
  int material;
};

struct Block {
  std::vector<CVector> pos;
  std::vector<CVector2> map;
  std::vector<Tri> tris;
  std::string name;
  bool sawFace = false;
};

// Builds the mesh of block n, adds it under number *added; false for a corner outside the block.
bool FinishBlock(Block& b, int n, int vertexBase, int mapBase, bool libraryLess, const CVector& place,
                 BASIC3D* model, int* added) {
  const int nv = (int)b.pos.size(), nt = (int)b.map.size(), nf = (int)b.tris.size();
  OBJ_nVert.push_back(nv);
  OBJ_nVertMap.push_back(nt);
  OBJ_nFace.push_back(nf);
  if (nv < 1 || nf < 1) return true;
  for (Tri& t : b.tris)
    for (int k = 0; k < 3; k++) {
      const long long v = t.v[k];
      const long long r = v > 0 ? v - 1 - vertexBase : v + nv;
      if (v == 0 || r < 0 || r >= nv) {
        POK_INFO("Error on .obj file.");
        return false;
      }
      t.v[k] = (int)r;
      const long long u = t.t[k];
      const long long s = u > 0 ? u - 1 - mapBase : u + nt;
      t.t[k] = (u == 0 || s < 0 || s >= nt) ? -1 : (int)s;
    }

  // Split vertices used with different texture coordinates.
  std::vector<CVector> outPos(b.pos);
  std::vector<CVector2> outMap(nv, CVector2{0, 0});
  std::vector<int> uses(nv, 0);
  std::vector<int> corner((size_t)nf * 3);
  for (int f = 0; f < nf; f++) {
    const Tri& t = b.tris[f];
    for (int k = 0; k < 3; k++) {
      int v = t.v[k];
      const CVector2 uv = t.t[k] >= 0 ? b.map[t.t[k]] : CVector2{0, 0};
      if (uses[v] > 0) {
        const float dx = outMap[v].x - uv.x, dy = outMap[v].y - uv.y;
        if (dx * dx + dy * dy > kSmall) {
          outPos.push_back(outPos[v]);
          outMap.push_back(uv);
          uses.push_back(0);
          v = (int)outPos.size() - 1;
        }
      }
      outMap[v] = uv;
      uses[v]++;
      corner[(size_t)f * 3 + k] = v;
    }
  }

  CObject3D* obj = new CObject3D;
  obj->Init((int)outPos.size(), nf);
  for (size_t i = 0; i < outPos.size(); i++) {
    obj->Vertices[i].Stok = outPos[i];
    obj->Vertices[i].Map = outMap[i];
    obj->Vertices[i].tag = 0;
  }
  for (int f = 0; f < nf; f++) {
    CFace& face = obj->Faces[f];
    face.Init(corner[(size_t)f * 3], corner[(size_t)f * 3 + 1], corner[(size_t)f * 3 + 2]);
    const int m = b.tris[f].material;
    face.nT = (short)(libraryLess ? ~m : m);
    face.nT2 = 0;
    face.tag = 0;
  }
  obj->SetFaces();
  obj->CalculateNormals(-1);

  CMatrix m;
  m.Id();
  if (TRANSLATE_OBJ) {
    m.m[12] = place.x;
    m.m[13] = place.y;
    m.m[14] = place.z;
  }
  char name[kToken + 16];
  if (b.name.empty())
    snprintf(name, sizeof name, "OBJECT%d", n);
  else
    snprintf(name, sizeof name, "%s", b.name.c_str());
  namecheck(name);
  ADD2BASIC3D(model, (*added)++, name, obj, m);
  DeleteObject(obj);
  return true;
}

// The name that an "o" token gives block n.
std::string ObjectName(const char* token, int n) {
  std::string s(token);
  const size_t dot = s.find('.');
  if (dot != std::string::npos) s.resize(dot);
  if (s.size() > 64) s.resize(64);
  char buf[96];
  if (s.size() <= 1)
    snprintf(buf, sizeof buf, "OBJECT%d", n);
  else
    snprintf(buf, sizeof buf, "%s%d", s.c_str(), n);
  return buf;
}

// A colour channel of 0..1 as a byte, truncated; out-of-range values clamped.
unsigned char Channel(float v) {
  const float x = v * 255.0f;
  if (!(x > 0.0f)) return 0;
  return x >= 255.0f ? 255 : (unsigned char)(int)x;
}

void AddMaterials(BASIC3D* model, const char* directory) {
  for (int i = 0; i < n_mtls; i++) {
    OBJ_MTL& r = mtls[i];
    if (!r.texture[0]) continue;
    std::string file, kept;
    if (!strcmp(r.texture, "DIFFUSE")) {
      // The colour swatch is kept in the import's private folder, never beside the model.
      char base[32];
      snprintf(base, sizeof base, "diffuse%d.png", i);
      file = base;
      IMAGE_DATAS img = {};
      if (ImageAllocate(&img, 32, 32, 4)) {
        const unsigned char c[4] = {Channel(r.r), Channel(r.g), Channel(r.b), 255};
        for (int p = 0; p < 32 * 32; p++) memcpy(img.data + p * 4, c, 4);
        const int capacity = PngBlockCapacity(32, 32, 3);
        std::vector<char> png((size_t)(capacity > 0 ? capacity : 0));
        int length = 0;
        if (capacity > 0) COMPRESS_PNG(&img, 0, png.data(), capacity, &length);
        ImageFree(&img);
        if (length > 0) kept = KeepImportMedia(base, png.data(), (size_t)length);
      }
    } else {
      for (char* q = r.texture; *q; q++)
        if (*q == '\\') *q = '/';
      if (directory && FileExists(Join(directory, r.texture))) {
        file = r.texture;
      } else {
        const char* last = strrchr(r.texture, '/');
        file = last ? last + 1 : r.texture;
      }
    }
    CopyCut(r.texture, file.c_str(), sizeof r.texture);

    BASIC3D_AddWhiteMaterial(model, i, file.c_str(), 0);
    if (!kept.empty()) NameKeptMedia(model->textures[model->textures.Length - 1], kept);
  }
}

// Name that the next "mtllib" line gives, or false at the end of the text.
bool NextLibrary(Tokens& t, std::string* name) {
  while (t.Next()) {
    if (t.tok[0] == '#') {
      t.SkipLine();
      continue;
    }
    if (strcmp(t.tok, "mtllib") != 0) continue;
    char line[1025];
    t.Rest(line, sizeof line);
    const char* q = line;
    while (*q == ' ' || *q == '\t') q++;
    name->clear();
    for (; *q; q++) {
      const unsigned char c = (unsigned char)*q;
      if (!(isalnum(c) || c == ' ' || c == '-' || c == '.' || c == '/' || c == '\\' || c == '_')) break;
      name->push_back((char)c);
    }
    while (!name->empty() && name->back() == ' ') name->pop_back();
    return true;
  }
  return false;
}

int LoadText(const unsigned char* data, size_t size, BASIC3D* model, bool libraryLess) {
  OBJ_nVert.clear();
  OBJ_nVertMap.clear();
  OBJ_nFace.clear();
  Tokens t(data, size);
  CVector place;
  place.Init(0, 0, 0);
  int blockNumber = 0, added = 0, vertexBase = 0, mapBase = 0, groups = 0;
  int material = libraryLess ? 0 : -1;
  bool inBlock = false;
  Block b;
  std::string pendingName;
  bool pushed = true;
  while (pushed ? t.Next() : true) {
    pushed = true;
    const char* k = t.tok;
    if (k[0] == '#') {
      char line[kToken];
      t.Rest(line, sizeof line);
      const char* at = strstr(line, "position");
      if (!inBlock && at) {
        float x = 0, y = 0, z = 0;
        if (sscanf(at, "position %f,%f,%f", &x, &y, &z) == 3) place.Init(x, y, z);
      }
    } else if (!strcmp(k, "v")) {
      if (inBlock && b.sawFace) {
        if (!FinishBlock(b, blockNumber, vertexBase, mapBase, libraryLess, place, model, &added)) return 0;
        vertexBase += (int)b.pos.size();
        mapBase += (int)b.map.size();
        blockNumber++;
        b = Block();
        b.name = pendingName.empty() ? std::string() : ObjectName(pendingName.c_str(), blockNumber);
        pendingName.clear();
      }
      inBlock = true;
      CVector p;
      p.x = t.Float();
      p.y = t.Float();
      p.z = t.Float();
      b.pos.push_back(p);
    } else if (!strcmp(k, "vt")) {
      CVector2 uv;
      uv.x = t.Float();
      uv.y = t.Float();
      if (libraryLess) uv.y = 1.0f - uv.y;
      if (inBlock) b.map.push_back(uv);
    } else if (!strcmp(k, "f")) {
      Corner c[4];
      for (int i = 0; i < 3; i++) {
        t.Next();
        OBJ_GetFace(t.tok, &c[i].v, &c[i].t);
      }
      const bool more = t.Next();
      const bool quad = more && StartsCorner(t.tok);
      if (quad) OBJ_GetFace(t.tok, &c[3].v, &c[3].t);
      if (!quad) pushed = !more ? true : false;
      if (inBlock) {
        b.sawFace = true;
        b.tris.push_back(Tri{{c[0].v, c[2].v, c[1].v}, {c[0].t, c[2].t, c[1].t}, material});
        if (quad) b.tris.push_back(Tri{{c[0].v, c[3].v, c[2].v}, {c[0].t, c[3].t, c[2].t}, material});
      }
      if (!more) break;
    } else if (!strcmp(k, "usemtl")) {
      t.Next();
      material = libraryLess ? groups++ : getMTL(t.tok);
    } else if (!strcmp(k, "o")) {
      t.Next();
      if (inBlock && b.sawFace)
        pendingName = t.tok;
      else
        b.name = ObjectName(t.tok, blockNumber);
    }
  }
  if (inBlock && !FinishBlock(b, blockNumber, vertexBase, mapBase, libraryLess, place, model, &added)) return 0;
  return 1;
}

// Reads the library named by the text; true when one was found.
bool FindLibrary(const unsigned char* data, size_t size, const char* directory, const unsigned char* mtl,
                 size_t mtlSize) {
  mtls.clear();
  n_mtls = 0;
  Tokens t(data, size);
  std::string name;
  while (NextLibrary(t, &name)) {
    if (mtl) {
      MTL_LoadBytes(mtl, mtlSize);
      return true;
    }
    if (!directory) continue;
    const std::string path = Join(directory, name.c_str());
    if (FileExists(path)) {
      MTL_Load(path.c_str());
      return true;
    }
  }
  return false;
}

void WriteGroup(std::string& out, const std::vector<CVector>& p, const std::vector<CVector2>& uv, int* written) {
  char line[160];
  for (const CVector& v : p) {
    snprintf(line, sizeof line, "v %f %f %f\n", v.x, v.y, v.z);
    out += line;
  }
  for (const CVector2& m : uv) {
    snprintf(line, sizeof line, "vt %f %f\n", m.x, m.y);
    out += line;
  }
  for (size_t f = 0; f < p.size() / 3; f++) {
    const int a = *written + 1;
    snprintf(line, sizeof line, "f %d/%d %d/%d %d/%d\n", a, a, a + 1, a + 1, a + 2, a + 2);
    out += line;
    *written += 3;
  }
}

}  // namespace

bool doubleslash(const char* text) { return strstr(text, "//") != nullptr; }

int nbslash(const char* text) {
  int n = 0;
  for (; *text; text++) n += *text == '/';
  return n;
}

int nbslashdouble(const char* text) {
  int n = 0;
  for (; text[0] && text[1]; text++) n += text[0] == '/' && text[1] == '/';
  return n;
}

void namecheck(char* text) {
  int w = 0;
  for (int r = 0; r < 64 && text[r]; r++) {
    const unsigned char c = (unsigned char)text[r];
    if (isalnum(c) || c == '-' || c == '_') text[w++] = (char)c;
  }
  text[w] = 0;
}

void OBJ_GetFace(const char* token, int* vertex, int* texture) {
  int n[3] = {0, 0, 0};
  if (doubleslash(token)) {
    if (nbslashdouble(token) == 2) {
      ScanInts(token, "d//d//d", n);
    } else {
      ScanInts(token, "d//d", n);
      n[1] = 0;  // vertex//normal
    }
  } else {
    const int s = nbslash(token);
    ScanInts(token, s == 2 ? "d/d/d" : (s == 1 ? "d/d" : "d"), n);
  }
  *vertex = n[0];
  *texture = n[1];
}

int getMTL(const char* name) {
  for (int i = 0; i < n_mtls; i++)
    if (!strcmp(mtls[i].name, name)) return i;
  return -1;
}

void MTL_LoadBytes(const unsigned char* data, size_t size) {
  mtls.clear();
  Tokens t(data, size);
  while (t.Next()) {
    if (t.tok[0] == '#') {
      t.SkipLine();
    } else if (!strcmp(t.tok, "newmtl")) {
      OBJ_MTL r = {};
      r.index = (int)mtls.size();
      t.Next();
      CopyCut(r.name, t.tok, sizeof r.name);
      mtls.push_back(r);
    } else if (!strcmp(t.tok, "map_Kd")) {
      t.Next();
      if (!mtls.empty()) CopyCut(mtls.back().texture, t.tok, sizeof mtls.back().texture);
    } else if (!strcmp(t.tok, "Kd")) {
      const float r = t.Float(), g = t.Float(), b = t.Float();
      if (!mtls.empty()) {
        mtls.back().r = r, mtls.back().g = g, mtls.back().b = b;
        strcpy(mtls.back().texture, "DIFFUSE");
      }
    }
  }
  n_mtls = (int)mtls.size();
}

void MTL_Load(const char* path) {
  size_t size = 0;
  unsigned char* data = ReadWholeFile(path, &size);
  mtls.clear();
  n_mtls = 0;
  if (!data) return;
  MTL_LoadBytes(data, size);
  free(data);
}

int OBJ_ConformBytes(const unsigned char* data, size_t size) {
  Tokens t(data, size);
  int count = 0;
  bool inBlock = false, sawFace = false, pushed = true;
  while (pushed ? t.Next() : true) {
    pushed = true;
    if (t.tok[0] == '#') {
      t.SkipLine();
    } else if (!strcmp(t.tok, "v")) {
      if (inBlock && sawFace) {
        count = 0;
        sawFace = false;
      }
      inBlock = true;
      count++;
    } else if (!strcmp(t.tok, "f")) {
      if (inBlock && !sawFace && count == 1) return 0;
      sawFace = inBlock;
      t.Next();
      t.Next();
      t.Next();
      const bool more = t.Next();
      if (!more) break;
      if (!StartsCorner(t.tok)) pushed = false;
    }
  }
  return inBlock && count == 1 && !sawFace ? 0 : 1;
}

int OBJ_Conform(const char* path) {
  size_t size = 0;
  unsigned char* data = ReadWholeFile(path, &size);
  if (!data) return 1;
  const int r = OBJ_ConformBytes(data, size);
  free(data);
  return r;
}

std::string OBJ_ConvertBytes(const unsigned char* data, size_t size) {
  std::vector<CVector> all;
  std::vector<CVector2> allMap;
  {
    Tokens t(data, size);
    while (t.Next()) {
      if (t.tok[0] == '#' || !strcmp(t.tok, "g") || !strcmp(t.tok, "o")) {
        t.SkipLine();
      } else if (!strcmp(t.tok, "v")) {
        CVector p;
        p.x = t.Float();
        p.y = t.Float();
        p.z = t.Float();
        all.push_back(p);
      } else if (!strcmp(t.tok, "vt")) {
        CVector2 m;
        m.x = t.Float();
        m.y = t.Float();
        allMap.push_back(m);
      }
    }
  }
  std::string out;
  std::vector<CVector> gp;
  std::vector<CVector2> gm;
  int written = 0, group = 0, seenV = 0, seenT = 0;
  Tokens t(data, size);
  bool pushed = true;
  auto resolve = [](int k, int seen, int count) -> long long {
    const long long r = k > 0 ? (long long)k - 1 : (long long)k + seen;
    return (k == 0 || r < 0 || r >= count) ? -1 : r;
  };
  while (pushed ? t.Next() : true) {
    pushed = true;
    const char* k = t.tok;
    if (k[0] == '#' || !strcmp(k, "g") || !strcmp(k, "o")) {
      t.SkipLine();
    } else if (!strcmp(k, "v")) {
      seenV++;
    } else if (!strcmp(k, "vt")) {
      seenT++;
    } else if (!strcmp(k, "f")) {
      Corner c[4];
      for (int i = 0; i < 3; i++) {
        t.Next();
        OBJ_GetFace(t.tok, &c[i].v, &c[i].t);
      }
      const bool more = t.Next();
      const bool quad = more && StartsCorner(t.tok);
      if (quad) OBJ_GetFace(t.tok, &c[3].v, &c[3].t);
      else if (more) pushed = false;
      long long vi[4], ti[4];
      bool ok = true;
      for (int i = 0; i < (quad ? 4 : 3); i++) {
        vi[i] = resolve(c[i].v, seenV, (int)all.size());
        ti[i] = resolve(c[i].t, seenT, (int)allMap.size());
        ok = ok && vi[i] >= 0;
      }
      if (ok) {
        const int order[2][3] = {{0, 1, 2}, {0, 2, 3}};
        for (int q = 0; q < (quad ? 2 : 1); q++)
          for (int i : order[q]) {
            gp.push_back(all[vi[i]]);
            gm.push_back(ti[i] >= 0 ? allMap[ti[i]] : CVector2{0, 0});
          }
      }
      if (!more) break;
    } else if (!strncmp(k, "usemtl", 6)) {
      WriteGroup(out, gp, gm, &written);
      gp.clear();
      gm.clear();
      char line[kToken + 32];
      snprintf(line, sizeof line, "o obj%d\n%s ", ++group, k);
      out += line;
      t.Next();
      out += t.tok;
      out += "\n";
    }
  }
  WriteGroup(out, gp, gm, &written);
  return out;
}

const char* OBJ_Convert(const char* path) {
  size_t size = 0;
  unsigned char* data = ReadWholeFile(path, &size);
  if (!data) return nullptr;
  const std::string text = OBJ_ConvertBytes(data, size);
  free(data);
  if (!InitTemporaryDirectory()) return nullptr;
  const char* base = path;
  for (const char* q = path; *q; q++)
    if (*q == '/' || *q == '\\') base = q + 1;
  char name[1024];
  if (snprintf(name, sizeof name, "%s%s.txt", TEMPORARY_DIRECTORY_FOR_FILES_SLEEP_PACK, base) >= (int)sizeof name)
    return nullptr;
  CFileReplace out;
  if (!out.Begin(name)) return nullptr;
  if (fwrite(text.data(), 1, text.size(), out.File()) != text.size() || !out.Commit()) return nullptr;
  CopyCut(OBJ_str, name, sizeof OBJ_str);
  return OBJ_str;
}

int OBJ_LoadBytes(const unsigned char* data, size_t size, BASIC3D* model, const char* directory,
                  const unsigned char* mtl, size_t mtlSize) {
  if (!model) return 0;
  const bool library = FindLibrary(data, size, directory, mtl, mtlSize);
  if (library) AddMaterials(model, directory);
  if (OBJ_ConformBytes(data, size)) return LoadText(data, size, model, !library);
  const std::string copy = OBJ_ConvertBytes(data, size);
  return LoadText((const unsigned char*)copy.data(), copy.size(), model, !library);
}

int OBJ_Load(const char* path, BASIC3D* model) {
  size_t size = 0;
  unsigned char* data = path ? ReadWholeFile(path, &size) : nullptr;
  if (!data || !model) {
    free(data);
    POK_INFO("Error: File invalid.");
    return 0;
  }
  const std::string dir = DirectoryOf(path);
  const bool library = FindLibrary(data, size, dir.c_str(), nullptr, 0);
  if (library) AddMaterials(model, dir.c_str());
  int result = 0;
  if (OBJ_ConformBytes(data, size)) {
    result = LoadText(data, size, model, !library);
  } else {
    const char* copy = OBJ_Convert(path);
    size_t copySize = 0;
    unsigned char* text = copy ? ReadWholeFile(copy, &copySize) : nullptr;
    if (copy) remove(copy);
    if (text) {
      result = LoadText(text, copySize, model, !library);
      free(text);
    } else {
      POK_INFO("Error: File invalid.");
    }
  }
  free(data);
  return result;
}
