// 3D Studio ASCII export: per mesh a named tri-mesh with its vertex list
// (local positions and texture coordinates) and face list.
#include <stdarg.h>
#include <stdio.h>

#include <string>

#include "foundation/debuglog.h"  // Required for: Logg
#include "formats/basic3d.h"
#include "formats/writers.h"
#include "image/imagedata.h"  // Required for: CFileReplace
#include "mesh/object/object3d.h"

char BASIC3D_temp_str[32];

void spaces_number(int n) {
  if (n >= 0 && n < 10) snprintf(BASIC3D_temp_str, sizeof BASIC3D_temp_str, "   %d", n);
  else if (n >= 0 && n < 100) snprintf(BASIC3D_temp_str, sizeof BASIC3D_temp_str, "  %d", n);
  else if (n >= 0 && n < 1000) snprintf(BASIC3D_temp_str, sizeof BASIC3D_temp_str, " %d", n);
  else snprintf(BASIC3D_temp_str, sizeof BASIC3D_temp_str, "%d", n);
}

namespace {

void Append(std::string& out, const char* format, ...) __attribute__((format(printf, 2, 3)));
void Append(std::string& out, const char* format, ...) {
  char line[1024];
  va_list args;
  va_start(args, format);
  const int n = vsnprintf(line, sizeof line, format, args);
  va_end(args);
  if (n > 0) out.append(line, (size_t)n < sizeof line ? (size_t)n : sizeof line - 1);
}

}  // namespace

void BASIC3D::SaveASC(const char* path) {
  std::string out;
  for (CMapElement<int, BASIC3D_Mesh>* e = meshes.First; e; e = e->next) {
    const CObject3D* o = e->value.object;
    if (o == nullptr) continue;
    Append(out, "Named object: %c%.900s%c\n", '"', e->value.name ? e->value.name : "", '"');
    Append(out, "Tri-mesh, Vertices: %d     Faces: %d\n", o->nVertices, o->nFaces);
    out += "Vertex list\n";
    for (int i = 0; i < o->nVertices; ++i) {
      const CVertex& v = o->Vertices[i];
      spaces_number(i);
      Append(out, "Vertex %s:\t X:%6.6f\t Y:%6.6f\t Z:%6.6f\t U:%6.6f\t V:%6.6f\t\n", BASIC3D_temp_str, v.Stok.x,
             v.Stok.y, v.Stok.z, v.Map.x, v.Map.y);
    }
    out += "Face list\n";
    for (int i = 0; i < o->nFaces; ++i) {
      const CFace& f = o->Faces[i];
      spaces_number(i);
      Append(out, "Face %s:\t A:%d\t B:%d\t C:%d\t AB:1\t BC:1\t CA:1\n", BASIC3D_temp_str, f.v0, f.v1, f.v2);
    }
    out += "\n\n";
  }

  CFileReplace file;
  if (!file.Begin(path)) {
    Logg("asc", "could not create the file");
    return;
  }
  if (fwrite(out.data(), 1, out.size(), file.File()) != out.size() || !file.Commit()) {
    file.Abort();
    Logg("asc", "could not write the file");
  }
}
