// The stretch of the selected vertices along an axis.
#include "editor/textcommands/textcommands.h"

#include <math.h>  // Required for: isfinite()

#include "foundation/hostwindows.h"  // Required for: POK_INFO
#include "mesh/object/object3d.h"

void script_ScaleVertices(CObject3D* object, CVector axis, float amount) {
  if (!object || object->nVertices <= 0 || !object->Vertices) return;
  CVertex* v = object->Vertices;
  const float r = object->CalculateRadius();
  object->Radius = r;
  CVector c;
  c.Init(0, 0, 0);
  int n = 0;
  for (int i = 0; i < object->nVertices; i++)
    if (v[i].tag) {
      c = c + v[i].Stok;
      n++;
    }
  if (n > 0) {
    c = c / (float)n;
    if (!isfinite(c.x) || !isfinite(c.y) || !isfinite(c.z)) {
      POK_INFO("Nan found in vertices, can not proceed. Clean the mesh.");
      return;
    }
    // R is 0 only when every vertex sits at the origin: nothing to stretch.
    if (r > 0) {
      const float grow = (amount + r) / r - 1;
      for (int i = 0; i < object->nVertices; i++)
        if (v[i].tag) v[i].Stok = v[i].Stok + axis * ((v[i].Stok - c).dot(axis) * grow);
    }
  }
  object->CalculateNormals(-1);
  object->Modified = 1;
}
