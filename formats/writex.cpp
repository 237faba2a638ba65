// DirectX text export: a root frame, then per mesh a frame placed by the
// object's rotation and position holding its mesh, normals, texture
// coordinates and a list of neutral materials.
#include <stdarg.h>
#include <stdio.h>

#include <string>

#include "foundation/debuglog.h"  // Required for: Logg
#include "formats/basic3d.h"
#include "image/imagedata.h"  // Required for: CFileReplace
#include "mesh/object/object3d.h"

namespace {

void Append(std::string& out, const char* format, ...) __attribute__((format(printf, 2, 3)));
void Append(std::string& out, const char* format, ...) {
  char line[2048];
  va_list args;
  va_start(args, format);
  const int n = vsnprintf(line, sizeof line, format, args);
  va_end(args);
  if (n > 0) out.append(line, (size_t)n < sizeof line ? (size_t)n : sizeof line - 1);
}

// Ends a list item with ";," or, for the last one, ";;".
const char* Sep(int i, int n) { return i + 1 < n ? ";," : ";;"; }

void WriteMesh(std::string& out, const BASIC3D_Mesh& mesh) {
  const CObject3D* o = mesh.object;
  const char lf = '\n';
  CMatrix m;
  m.Id();
  m.RotationDegre(o->Rot);
  m.Translation(o->Coo);

  std::string frame = mesh.name ? mesh.name : "";
  if (frame.size() > 900) frame.resize(900);
  for (char& c : frame)
    if (c == ' ') c = '_';

  Append(out, "%c\tFrame %s {%c%c\t\tFrameTransformMatrix {%c", lf, frame.c_str(), lf, lf, lf);
  const float* a = m.m;
  Append(out,
         "\t\t%3.3f,%3.3f,%3.3f,%3.3f,%3.3f,%3.3f,%3.3f,%3.3f,%3.3f,%3.3f,%3.3f,%3.3f,%3.3f,%3.3f,%3.3f,%3.3f;;%c",
         a[0], a[1], a[2], a[3], a[4], a[5], a[6], a[7], a[8], a[9], a[10], a[11], a[12], a[13], a[14], a[15], lf);
  Append(out, "\t\t}%c%c", lf, lf);

  const int nv = o->nVertices, nf = o->nFaces;
  Append(out, "\t\tMesh {%c\t\t\t%d;%c", lf, nv, lf);
  for (int i = 0; i < nv; ++i) {
    const CVector& p = o->Vertices[i].Stok;
    Append(out, "\t\t\t%3.3f;%3.3f;%3.3f%s%c", p.x, p.y, p.z, Sep(i, nv), lf);
  }
  Append(out, "\t\t\t%d;%c", nf, lf);
  for (int i = 0; i < nf; ++i) {
    const CFace& f = o->Faces[i];
    Append(out, "\t\t\t%d;%d,%d,%d%s%c", 3, f.v0, f.v1, f.v2, Sep(i, nf), lf);
  }
  out += lf;

  Append(out, "\t\t\tMeshNormals {%c\t\t\t\t%d;%c", lf, nv, lf);
  for (int i = 0; i < nv; ++i) {
    const CVector& n = o->Vertices[i].Norm;
    Append(out, "\t\t\t\t%3.3f;%3.3f;%3.3f%s%c", -n.x, -n.y, -n.z, Sep(i, nv), lf);
  }
  Append(out, "\t\t\t\t%d;%c", nf, lf);
  for (int i = 0; i < nf; ++i) {
    const CFace& f = o->Faces[i];
    Append(out, "\t\t\t\t%d;%d,%d,%d%s%c", 3, f.v0, f.v1, f.v2, Sep(i, nf), lf);
  }
  Append(out, "\t\t\t}%c%c", lf, lf);

  Append(out, "\t\t\tMeshTextureCoords {%c\t\t\t\t%d;%c", lf, nv, lf);
  for (int i = 0; i < nv; ++i) {
    const CVector2& t = o->Vertices[i].Map;
    Append(out, "\t\t\t\t%3.3f;%3.3f%s%c", t.x, t.y, Sep(i, nv), lf);
  }
  Append(out, "\t\t\t}%c%c", lf, lf);

  int M = 0;
  for (int i = 0; i < nf; ++i)
    if (o->Faces[i].nT > M) M = o->Faces[i].nT;
  Append(out, "\t\t\tMeshMaterialList {%c\t\t\t\t%d;%c\t\t\t\t%d;%c", lf, M + 1, lf, nf, lf);
  for (int i = 0; i < nf; ++i) Append(out, "\t\t\t\t%d%c%c", o->Faces[i].nT, i + 1 < nf ? ',' : ';', lf);
  for (int k = 0; k <= M; ++k) {
    Append(out, "%c\t\t\t\tMaterial {%c", lf, lf);
    Append(out, "\t\t\t\t1.000;1.000;1.000;1.000;;%c\t\t\t\t0.000;%c", lf, lf);
    Append(out, "\t\t\t\t1.000;1.000;1.000;;%c\t\t\t\t0.000;0.000;0.000;;%c\t\t\t\t}%c", lf, lf, lf);
  }
  Append(out, "%c\t\t\t}%c\t\t}%c\t}%c", lf, lf, lf, lf);
}

}  // namespace

void BASIC3D::SaveX(const char* path) {
  CFileReplace file;
  if (!file.Begin(path)) {
    Logg("x", "could not create the file");
    return;
  }
  const char lf = '\n';
  std::string out;
  Append(out, "xof 0303txt 0032%c%cFrame SCENE_ROOT {%c%c\tFrameTransformMatrix {%c", lf, lf, lf, lf, lf);
  Append(out, "\t1.000,0.000,0.000,0.000,0.000,1.000,0.000,0.000,0.000,0.000,1.000,0.000,0.000,0.000,0.000,1.000;;%c",
         lf);
  Append(out, "\t}%c%c", lf, lf);
  for (CMapElement<int, BASIC3D_Mesh>* e = meshes.First; e; e = e->next)
    if (e->value.object) WriteMesh(out, e->value);
  Append(out, "}%c", lf);

  // Every written object is left turned over, as the file's faces read.
  for (CMapElement<int, BASIC3D_Mesh>* e = meshes.First; e; e = e->next)
    if (e->value.object) e->value.object->InverseOrientation();

  if (fwrite(out.data(), 1, out.size(), file.File()) != out.size() || !file.Commit()) {
    file.Abort();
    Logg("x", "could not write the file");
  }
}
