// Fuzzes the booleans and the trees around them. Inputs of eight bytes or more
// hold two object blocks (a 16-bit length, the first block, the second); a
// shorter input picks two primitives and their offset. Objects of more than 300
// faces are skipped. Each pair goes through Boolean in both modes and
// orientations (each part then through the step after a boolean), Boolean2Parts,
// tagBoolean and NumberOfPlanes, the volume tree
// with inside queries, the three face-tree builds with a sphere and a frustum
// query each, and a collision mesh update.
#include <stdint.h>
#include <string.h>

#include "foundation/datacontainer.h"
#include "mesh/booleans/boolean.h"
#include "mesh/booleans/orthobsp.h"
#include "mesh/booleans/volumebsp.h"
#include "mesh/collision/collisionmesh.h"
#include "mesh/object/object3d.h"

namespace {

bool ReadBlock(const uint8_t* data, size_t size, CObject3D* o) {
  CDataReader r;
  r.get(data, int(size));
  return o->read(&r) == 1 && o->nFaces <= 300 && o->nVertices <= 1000 && AllFaceCornersValid(*o);
}

void Primitive(uint8_t pick, CObject3D* o) {
  switch (pick % 4) {
    case 0: o->Cube2(1, 1, 1); break;
    case 1: o->Sphere(0.7f, 4 + pick / 4 % 8); break;
    case 2: o->Tore(0.8f, 0.3f, 4 + pick / 4 % 8); break;
    default: o->Cylindre(1.2f, 0.5f, 3 + pick / 4 % 10); break;
  }
}

void Release(CObject3D* o) {
  if (o) DeleteObject(o);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  CObject3D a, b;
  if (size >= 8) {
    const size_t first = size_t(data[0]) | size_t(data[1]) << 8;
    if (first > size - 2) return 0;
    if (!ReadBlock(data + 2, first, &a) || !ReadBlock(data + 2 + first, size - 2 - first, &b)) {
      a.Free();
      b.Free();
      return 0;
    }
  } else {
    Primitive(size > 0 ? data[0] : 0, &a);
    Primitive(size > 1 ? data[1] : 1, &b);
    b.Coo = CVector{size > 2 ? float(data[2] % 16) * 0.1f - 0.8f : 0.3f, size > 3 ? float(data[3] % 8) * 0.05f : 0.1f,
                    0.05f};
    b.Rot = CVector{0, size > 4 ? float(data[4]) : 0.0f, 0};
  }
  a.CalculateNormals(-1);
  b.CalculateNormals(-1);

  CBSPVolumic bsp;
  for (int mode : {1, 2})
    for (float orientation : {1.0f, -1.0f}) {
      CObject3D* part = Boolean(&bsp, &a, &b, mode, orientation, orientation);
      if (part) Release(OptimizeBooleanPart(part));
      Release(part);
      CObject3D *kept = nullptr, *other = nullptr;
      Boolean2Parts(&bsp, &a, &b, mode, orientation, -orientation, &kept, &other);
      Release(kept);
      Release(other);
    }
  tagBoolean(&bsp, &a, &b, 1.0f);
  NumberOfPlanes(&bsp, &a, &b, 2, 1.0f, 1.0f);
  bsp.Build(&b, 1.0f, 1.0f);
  for (const CVector& p : {CVector{0, 0, 0}, CVector{0.3f, -0.2f, 0.1f}, CVector{5, 5, 5}}) bsp.Inside(p);
  bsp.Free();
  bsp.FreeWorking();

  CMatrix id;
  id.Id();
  const CVector frustum[5] = {{0, 3, 0}, {-2, -2, -2}, {2, -2, -2}, {-2, -2, 2}, {2, -2, 2}};
  CBSPOrtho tree;
  for (int build = 0; build < 3; ++build) {
    if (build == 0) tree.Build(8, &a);
    if (build == 1) tree.BuildWithFigures(6, &a);
    if (build == 2) {
      for (int f = 0; f < a.nFaces; ++f) a.Faces[f].tag = f % 3;
      tree.BuildWithFigures2(0, &a);
    }
    tree.GetFaceList(CVector{0.1f, 0.2f, 0}, 0.5f, id, build);
    tree.FrustumGetFaceList(frustum, id);
    tree.FrustumGetGroupList(frustum, id);
  }
  CCollisionMesh mesh;
  mesh.Init(&a, 0.5f, 0.5f, 6);
  mesh.Actualise(0);
  mesh.Tree.Free();
  a.Free();
  b.Free();
  return 0;
}
