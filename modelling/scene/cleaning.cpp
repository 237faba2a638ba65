// Repair of non-number coordinates: an object whose placement went bad has its
// vertex data cleaned too, and the faces that cannot stand are dropped.
#include "modelling/scene/cleaning.h"

#include <math.h>  // Required for: isnan()

#include <vector>

#include "mesh/object/object3d.h"

namespace {

// Zeroes the non-number components; true when there was one.
bool Clean(float& v) {
  if (!isnan(v)) return false;
  v = 0;
  return true;
}

bool Clean(CVector& v) {
  const bool x = Clean(v.x), y = Clean(v.y), z = Clean(v.z);
  return x || y || z;
}

bool Clean(CVector2& v) {
  const bool x = Clean(v.x), y = Clean(v.y);
  return x || y;
}

// Corners that make no triangle: out of the vertex array, repeated, or (for a
// face on a repaired vertex) no longer spanning an area.
bool Invalid(const CFace& f, const CObject3D& o, const std::vector<unsigned char>& repaired) {
  const int n = o.nVertices;
  if (f.v0 < 0 || f.v0 >= n || f.v1 < 0 || f.v1 >= n || f.v2 < 0 || f.v2 >= n) return true;
  if (f.v0 == f.v1 || f.v1 == f.v2 || f.v2 == f.v0) return true;
  if (!repaired[f.v0] && !repaired[f.v1] && !repaired[f.v2]) return false;
  const CVector a = o.Vertices[f.v0].Stok, b = o.Vertices[f.v1].Stok, c = o.Vertices[f.v2].Stok;
  const CVector u{b.x - a.x, b.y - a.y, b.z - a.z}, w{c.x - a.x, c.y - a.y, c.z - a.z};
  const float cx = u.y * w.z - u.z * w.y, cy = u.z * w.x - u.x * w.z, cz = u.x * w.y - u.y * w.x;
  return cx == 0 && cy == 0 && cz == 0;
}

void CleanVertexData(CObject3D& o) {
  if (o.nVertices < 0 || !o.Vertices) o.nVertices = 0;
  if (o.nFaces < 0 || !o.Faces) o.nFaces = 0;
  std::vector<unsigned char> repaired(o.nVertices > 0 ? o.nVertices : 1, 0);
  for (int i = 0; i < o.nVertices; i++) {
    CVertex& v = o.Vertices[i];
    repaired[i] = Clean(v.Stok);
    Clean(v.Stok0);
    Clean(v.Norm);
    Clean(v.Map);
  }
  for (int k = 0; k < o.nKeys && k < MAX_KEYS; k++) {
    if (!o.Keys[k]) continue;
    for (int i = 0; i < o.nVertices; i++) {
      Clean(o.Keys[k][i].Stok);
      Clean(o.Keys[k][i].Norm);
    }
  }
  int kept = 0;
  for (int f = 0; f < o.nFaces; f++) {
    CFace& face = o.Faces[f];
    if (Invalid(face, o, repaired)) continue;
    Clean(face.Norm);
    Clean(face.mp0);
    Clean(face.mp1);
    Clean(face.mp2);
    if (kept != f) o.Faces[kept] = face;
    kept++;
  }
  // Removed faces leave the neighbour fields pointing at moved faces.
  if (kept != o.nFaces) o.F012 = 0;
  o.nFaces = kept;
  o.Modified = 1;
}

}  // namespace

int CleanNaNCoo(CObject3D* obj) {
  if (!obj) return 0;
  const bool coo = Clean(obj->Coo), rot = Clean(obj->Rot);
  if (!coo && !rot) return 0;
  CleanVertexData(*obj);
  return 1;
}
