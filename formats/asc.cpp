// 3D Studio ASCII scene listing reader.
#include "formats/asc.h"

#include <limits.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <vector>

#include "formats/basic3d.h"
#include "formats/xfile.h"
#include "foundation/debuglog.h"  // Required for: Logg()
#include "foundation/hostwindows.h"
#include "foundation/matrix.h"
#include "image/imagedata.h"
#include "mesh/object/object3d.h"
#include "script/virtualtextfile.h"

namespace {

enum { ASC_LINE = 1024 };

// The count written at text (blanks first): -1 when there is none or it
// passes what an int holds.
long long Number(const char* text) {
  char* end = nullptr;
  const long long n = strtoll(text, &end, 10);
  if (end == text || n < 0 || n > INT_MAX) return -1;
  return n;
}

struct AscReader {
  VirtualTextFile F;
  BASIC3D* model = nullptr;
  CObject3D* obj = nullptr;
  std::vector<unsigned char> given;  // faces set by a face line
  char name[ASC_LINE] = {0};
  int meshes = 0;
  int totalLines = 0;
  // What made the file not whole (its first fault), null while it is.
  const char* damage = nullptr;

  void Damaged(const char* why) {
    if (!damage) damage = why;
  }

  // A mesh that still waits for faces when the next one begins, or the file
  // ends, was cut short.
  void Unfinished() {
    if (obj && obj->nFaces > 0) Damaged("a mesh ends before its last face");
    Drop();
  }

  ~AscReader() {
    Drop();
    F.Free();
  }

  void Drop() {
    if (!obj) return;
    obj->Free();
    delete obj;
    obj = nullptr;
  }

  // Faces of the mesh that a line gave, in their order; then the mesh joins the model.
  void Finish() {
    int n = 0;
    for (int i = 0; i < obj->nFaces; i++)
      if (given[size_t(i)]) obj->Faces[n++] = obj->Faces[i];
    obj->nFaces = n;
    CMatrix id;
    id.Id();
    ADD2BASIC3D(model, meshes, name, obj, id);
    meshes++;
    Drop();
  }

  void Handle(const char* line) {
    const char* at;
    if (strstr(line, "Named object")) {
      const char* a = strchr(line, '"');
      const char* b = a ? strchr(a + 1, '"') : nullptr;
      if (b) snprintf(name, sizeof name, "%.*s", int(b - a - 1), a + 1);
      else name[0] = 0;
      Unfinished();
    } else if ((at = strstr(line, "Tri-mesh,"))) {
      Unfinished();
      long long nv = -1, nf = -1;
      const char* v = strstr(at, "Vertices:");
      const char* f = strstr(at, "Faces:");
      if (v) nv = Number(v + 9);
      if (f) nf = Number(f + 6);
      // Every vertex and face needs a line of its own, of at least six bytes.
      long long left = totalLines - F.lines;
      if (left > (F.size - F.position) / 6) left = (F.size - F.position) / 6;
      if (nv < 0 || nf < 0 || nv + nf > left) {
        Damaged("a mesh counts more vertices and faces than the file holds");
        return;
      }
      obj = new CObject3D;
      obj->Init(nv, nf);
      given.assign(size_t(nf), 0);
    } else if ((at = strstr(line, "Vertex")) && !strstr(line, "Vertex list")) {
      int n = -1;
      sscanf(at, "Vertex %d: X:%f Y:%f Z:%f U:%f V:%f", &n, &x, &y, &z, &u, &v);
      if (!obj || n < 0 || n >= obj->nVertices) return;
      obj->Vertices[n].Stok.Init(x, y, z);
      obj->Vertices[n].Map.x = u;
      obj->Vertices[n].Map.y = v;
    } else if ((at = strstr(line, "Face")) && !strstr(line, "Face list")) {
      int n = -1, a = -1, b = -1, c = -1, ab = 0, bc = 0, ca = 0;
      if (sscanf(at, "Face %d: A:%d B:%d C:%d AB:%d BC:%d CA:%d", &n, &a, &b, &c, &ab, &bc, &ca) < 4) return;
      if (!obj || n < 0 || n >= obj->nFaces) return;
      const int nv = obj->nVertices;
      const bool inside = a >= 0 && a < nv && b >= 0 && b < nv && c >= 0 && c < nv;
      if (inside) {
        obj->Faces[n].Init(a, c, b);
        given[size_t(n)] = 1;
      }
      if (n + 1 == obj->nFaces) Finish();
    }
  }

  float x = 0, y = 0, z = 0, u = 0, v = 0;
};

}  // namespace

bool ASC_Load(const unsigned char* data, size_t size, BASIC3D* model) {
  if (!model) return false;
  AscReader reader;
  reader.model = model;
  if (!OpenModelText(&reader.F, data, size)) return false;
  for (int i = 0; i < reader.F.size; i++)
    if (reader.F.text[i] == '\r') reader.totalLines++;
  char line[ASC_LINE];
  while (reader.F.position < reader.F.size) {
    line[0] = 0;
    reader.F.GetS(line, ASC_LINE);
    reader.Handle(line);
  }
  reader.Unfinished();
  if (reader.damage) {
    char text[160];
    snprintf(text, sizeof text, "refused, the file is not whole: %s", reader.damage);
    Logg("asc", text);
    return false;
  }
  return true;
}

bool ASC_Load(const char* path, BASIC3D* model) {
  size_t size = 0;
  unsigned char* data = ReadWholeFile(path, &size);
  if (!data) {
    POK_INFO("Error: File invalid.");
    return false;
  }
  const bool ok = ASC_Load(data, size, model);
  free(data);
  return ok;
}
