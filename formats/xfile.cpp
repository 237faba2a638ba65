// DirectX .x text reader.
#include "formats/xfile.h"

#include <limits.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <vector>

#include "formats/basic3d.h"
#include "foundation/debuglog.h"  // Required for: Logg()
#include "foundation/hostwindows.h"
#include "foundation/matrix.h"
#include "image/imagedata.h"
#include "mesh/object/object3d.h"
#include "script/rsscript.h"
#include "script/virtualtextfile.h"

bool OpenModelText(VirtualTextFile* file, const unsigned char* data, size_t size) {
  file->kind = VTF_EMPTY;
  file->text = nullptr;
  file->size = file->position = file->mark = file->mark_lines = file->lines = 0;
  if (!data && size) return false;
  size_t lf = 1;
  for (size_t i = 0; i < size; i++)
    if (data[i] == '\n') lf++;
  const size_t out = size + lf + 2;  // each LF gains a CR; the added CR LF and the zero
  if (out >= size_t(INT_MAX)) return false;
  char* text = static_cast<char*>(malloc(out));
  if (!text) return false;
  size_t n = 0;
  for (size_t i = 0; i < size; i++) {
    const char c = char(data[i]);
    if (c == '\r') continue;
    if (c == '\n') text[n++] = '\r';
    text[n++] = c;
  }
  text[n++] = '\r';
  text[n++] = '\n';
  text[n] = 0;
  file->kind = VTF_MEMORY;
  file->text = text;
  file->size = int(n);
  return true;
}

namespace {

enum { X_LEVELS = 32, X_NAME = 512, X_LINE = 1024 };

struct XReader {
  VirtualTextFile F;
  BASIC3D* model = nullptr;
  char names[X_LEVELS][X_NAME];
  CMatrix matrices[X_LEVELS];
  int depth = 0;
  int meshes = 0;
  int materials = 0;
  // What made the file not whole (its first fault), null while it is.
  const char* damage = nullptr;

  void Damaged(const char* why) {
    if (!damage) damage = why;
  }

  ~XReader() { F.Free(); }

  bool End() const { return F.position >= F.size; }

  // Next token into tok (upcased copy in up); false at the end of the text.
  bool Token(char* tok, char* up) {
    tok[0] = 0;
    F.Scan("%s", tok, X_LINE);
    if (!tok[0]) return false;
    strcpy(up, tok);
    RSScript::rs_str_clean(up);
    RSScript::rs_str_upcase(up);
    return true;
  }

  void Line(char* line) {
    line[0] = 0;
    F.GetS(line, X_LINE);
  }

  // Skips tokens up to and including one that holds c; false at the end.
  bool SkipTokensTo(char c) {
    char tok[X_LINE], up[X_LINE];
    while (Token(tok, up))
      if (strchr(tok, c)) return true;
    return false;
  }

  // Reads lines up to one holding c (the rest of the current line first).
  bool SkipLinesTo(char c, char* line) {
    while (!End()) {
      Line(line);
      if (strchr(line, c)) return true;
    }
    return false;
  }

  // Moves past the next character c before limit; false when there is none.
  bool SkipCharTo(char c, int limit) {
    while (F.position < limit && F.text[F.position] != c) F.position++;
    if (F.position >= limit) return false;
    F.position++;
    return true;
  }

  // Position just past the '}' closing the block whose '{' came before the
  // current position; the end of the text, with closed false, when the block
  // never closes.
  int BlockEnd(bool* closed) const {
    int level = 1;
    *closed = true;
    for (int i = F.position; i < F.size; i++) {
      const char c = F.text[i];
      if (c == '"') {
        i++;
        while (i < F.size && F.text[i] != '"' && F.text[i] != '\r') i++;
      } else if (c == '{') {
        level++;
      } else if (c == '}') {
        if (--level == 0) return i + 1;
      }
    }
    *closed = false;
    return F.size;
  }

  // Finds a token equal (any letter case) to word before limit, leaving the
  // position after it.
  bool FindToken(const char* word, int limit) {
    char tok[X_LINE], up[X_LINE];
    while (F.position < limit) {
      if (!Token(tok, up)) return false;
      if (F.position > limit) return false;
      if (!strcmp(up, word)) return true;
    }
    return false;
  }

  void SkipSeparators(int limit) {
    while (F.position < limit) {
      const char c = F.text[F.position];
      if (c != ' ' && c != '\t' && c != '\r' && c != '\n' && c != ';' && c != ',') break;
      F.position++;
    }
  }

  bool Float(float* v, int limit) {
    SkipSeparators(limit);
    if (F.position >= limit) return false;
    char* end = nullptr;
    const float f = strtof(F.text + F.position, &end);
    if (end == F.text + F.position || end > F.text + limit) return false;
    F.position = int(end - F.text);
    *v = f;
    return true;
  }

  bool Int(long long* v, int limit) {
    SkipSeparators(limit);
    if (F.position >= limit) return false;
    char* end = nullptr;
    const long long n = strtoll(F.text + F.position, &end, 10);
    if (end == F.text + F.position || end > F.text + limit) return false;
    F.position = int(end - F.text);
    *v = n;
    return true;
  }

  // A count that the bytes up to limit can hold at minBytes each; -1 otherwise.
  int Count(int limit, int minBytes) {
    long long n = 0;
    if (!Int(&n, limit) || n < 0) return -1;
    if (n > (limit - F.position) / minBytes + 1) return -1;
    return int(n);
  }

  // The enclosing frames' transforms, the innermost applied first (a frame's
  // transform places its children in its parent's space).
  CMatrix Placement() const {
    CMatrix m;
    m.Id();
    const int levels = depth < X_LEVELS ? depth : X_LEVELS;
    for (int i = 0; i < levels; i++) m = matrices[i] * m;
    return m;
  }

  void Level(const char* name) {
    if (depth < X_LEVELS) {
      snprintf(names[depth], X_NAME, "%.*s", X_NAME - 1, name);
      matrices[depth].Id();
    }
    depth++;
  }

  void ReadTransform();
  void ReadMesh();
  bool Run(const unsigned char* data, size_t size);
};

void XReader::ReadTransform() {
  if (!SkipTokensTo('{')) return;
  // The 16 numbers up to ";;", whatever blanks and line ends lie between them.
  char text[X_LINE];
  int n = 0;
  while (F.position < F.size && n < X_LINE - 1) {
    const char c = F.text[F.position++];
    if (c == '}') {
      F.position--;
      break;
    }
    if (c == ' ' || c == '\t' || c == '\r' || c == '\n') continue;
    text[n++] = c;
    if (n >= 2 && text[n - 1] == ';' && text[n - 2] == ';') break;
  }
  text[n] = 0;
  CMatrix m;
  float* e = m.m;
  if (sscanf(text, "%f,%f,%f,%f,%f,%f,%f,%f,%f,%f,%f,%f,%f,%f,%f,%f;;", e, e + 1, e + 2, e + 3, e + 4, e + 5,
             e + 6, e + 7, e + 8, e + 9, e + 10, e + 11, e + 12, e + 13, e + 14, e + 15) == 16 &&
      depth >= 1 && depth <= X_LEVELS)
    matrices[depth - 1] = m;
  // The block's own brace closes it here, not a frame level.
  SkipTokensTo('}');
}

void XReader::ReadMesh() {
  char tok[X_LINE], up[X_LINE], line[X_LINE];
  char name[X_LINE];
  const int start = F.position;
  if (!Token(tok, up)) return;
  if (!strchr(tok, '{')) {
    snprintf(name, sizeof name, "%s", tok);
    if (!SkipLinesTo('{', line)) return;
  } else {
    strcpy(name, "OBJ");
    // Back to just after the brace, then to the end of its line.
    F.position = start;
    SkipCharTo('{', F.size);
    Line(line);
  }
  bool closed;
  const int end = BlockEnd(&closed);
  if (!closed) {
    Damaged("a mesh block runs past the end of the file");
    F.position = end;
    return;
  }

  const int nv = Count(end, 6);
  if (nv < 0) {
    Damaged("a vertex count the mesh block cannot hold");
    F.position = end;
    return;
  }
  std::vector<float> pos(size_t(nv) * 3);
  for (int i = 0; i < nv * 3; i++)
    if (!Float(&pos[size_t(i)], end)) {
      Damaged("fewer vertices than the mesh counts");
      F.position = end;
      return;
    }
  const int afterVertices = F.position;

  std::vector<float> uv;
  if (FindToken("MESHTEXTURECOORDS", end) && SkipCharTo('{', end)) {
    const int nt = Count(end, 4);
    if (nt >= 0) {
      uv.resize(size_t(nt) * 2);
      int i = 0;
      while (i < nt * 2 && Float(&uv[size_t(i)], end)) i++;
      uv.resize(size_t(i / 2) * 2);
    }
  }
  F.position = afterVertices;

  // Face lines: each gives 1 or 2 triangles, or none. Clockwise seen from the
  // front in the file's left-handed frame, they turn counter-clockwise in the
  // right-handed one, as OBJ faces do.
  const int nf = Count(end, 7);
  if (nf < 0) {
    Damaged("a face count the mesh block cannot hold");
    F.position = end;
    return;
  }
  CObject3D obj;
  obj.Init(nv, nf * 2);
  for (int i = 0; i < nv; i++) obj.Vertices[i].Stok.Init(pos[size_t(i) * 3], pos[size_t(i) * 3 + 1], pos[size_t(i) * 3 + 2]);
  for (int i = 0; i < nv && size_t(i) * 2 + 1 < uv.size(); i++) {
    obj.Vertices[i].Map.x = uv[size_t(i) * 2];
    obj.Vertices[i].Map.y = uv[size_t(i) * 2 + 1];
  }
  std::vector<int> first(size_t(nf), -1), made(size_t(nf), 0);
  int faces = 0;
  for (int k = 0; k < nf; k++) {
    long long corners = 0;
    if (!Int(&corners, end) || corners < 0 || corners > (end - F.position)) {
      Damaged("fewer faces than the mesh counts");
      break;
    }
    long long c[4] = {0, 0, 0, 0};
    bool ok = true, inside = true;
    for (long long j = 0; j < corners; j++) {
      long long v = 0;
      if (!Int(&v, end)) {
        ok = false;
        break;
      }
      if (j < 4) c[j] = v;
      if (v < 0 || v >= nv) inside = false;
    }
    if (!ok) {
      Damaged("a face with fewer corners than it counts");
      break;
    }
    if (!inside || (corners != 3 && corners != 4)) continue;
    first[size_t(k)] = faces;
    CFace* f = &obj.Faces[faces++];
    f->Init(int(c[0]), int(c[1]), int(c[2]));
    made[size_t(k)] = 1;
    if (corners == 4) {
      f = &obj.Faces[faces++];
      f->Init(int(c[0]), int(c[2]), int(c[3]));
      made[size_t(k)] = 2;
    }
  }
  obj.nFaces = faces;

  if (FindToken("MESHMATERIALLIST", end) && SkipCharTo('{', end)) {
    long long count = 0, listed = 0;
    if (Int(&count, end) && Int(&listed, end) && count >= 0 && listed >= 0) {
      const long long n = listed < nf ? listed : nf;
      for (long long k = 0; k < n; k++) {
        long long index = 0;
        if (!Int(&index, end)) break;
        const long long t = index + materials;
        if (t < SHRT_MIN || t > SHRT_MAX) continue;
        for (int j = 0; j < made[size_t(k)]; j++) obj.Faces[first[size_t(k)] + j].nT = short(t);
      }
      for (long long m = 0; m < count; m++) {
        if (!FindToken("TEXTUREFILENAME", end)) break;
        if (!SkipLinesTo('"', line)) break;
        RSScript::rs_str_clean(line);
        char* a = strchr(line, '"');
        char* b = a ? strchr(a + 1, '"') : nullptr;
        if (!b) break;
        *b = 0;
        ADD2BASIC3DMATERIAL(model, materials, a + 1);
        materials++;
      }
    }
  }
  // The mesh's own block, sub-blocks included, is read: go past its brace.
  F.position = end;

  if (strlen(name) <= 2) strcpy(name, "OBJECT");
  char full[OBJECT_NAME_SIZE];
  char num[16];
  const int digits = snprintf(num, sizeof num, "_%d", meshes);
  snprintf(full, sizeof full, "%.*s%s", int(sizeof full) - 1 - digits, name, num);
  snprintf(obj.Name, sizeof obj.Name, "%s", full);
  // The file is left-handed with y up: its z negated gives the right-handed
  // frame the other readers give.
  if (BASIC3D_Mesh* mesh = ADD2BASIC3D(model, meshes, full, &obj, Placement()))
    for (int i = 0; i < mesh->object->nVertices; i++)
      mesh->object->Vertices[i].Stok.z = -mesh->object->Vertices[i].Stok.z;
  obj.Free();
  meshes++;
}

bool XReader::Run(const unsigned char* data, size_t size) {
  if (!OpenModelText(&F, data, size)) return false;
  char tok[X_LINE], up[X_LINE], line[X_LINE];
  for (int i = 0; i < X_LEVELS; i++) {
    strcpy(names[i], "NONE");
    matrices[i].Id();
  }
  if (!Token(tok, up) || strcmp(tok, "xof")) return false;
  Token(tok, up);
  while (Token(tok, up)) {
    if (!strcmp(up, "TEMPLATE")) {
      SkipLinesTo('}', line);
    } else if (strchr(tok, '}')) {
      if (depth > 0) depth--;
    } else if (!strcmp(up, "FRAMETRANSFORMMATRIX")) {
      ReadTransform();
    } else if (!strcmp(up, "FRAME")) {
      char name[X_LINE], nameUp[X_LINE];
      if (!Token(name, nameUp)) break;
      if (!strchr(name, '{') && !SkipTokensTo('{')) break;
      Level(nameUp);
    } else if (!strcmp(up, "MESH")) {
      ReadMesh();
    } else if (strchr(tok, '{')) {
      Level("NONE");
    }
  }
  if (depth > 0) Damaged("the file ends inside a frame");
  return !damage;
}

}  // namespace

bool X_Load(const unsigned char* data, size_t size, BASIC3D* model) {
  if (!model) return false;
  const size_t head = size < 12 ? size : 12;
  for (size_t i = 0; i + 3 <= head; i++)
    if (!memcmp(data + i, "bin", 3)) {
      POK_INFO("Binary format of .X files not supported.");
      return false;
    }
  XReader* reader = new XReader;
  reader->model = model;
  const bool ok = reader->Run(data, size);
  if (reader->damage) {
    char line[160];
    snprintf(line, sizeof line, "refused, the file is not whole: %s", reader->damage);
    Logg("x", line);
  }
  delete reader;
  return ok;
}

bool X_Load(const char* path, BASIC3D* model) {
  size_t size = 0;
  unsigned char* data = ReadWholeFile(path, &size);
  if (!data) {
    POK_INFO("Error: File invalid.");
    return false;
  }
  const bool ok = X_Load(data, size, model);
  free(data);
  return ok;
}
