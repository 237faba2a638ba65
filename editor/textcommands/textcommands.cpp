// The stretch of the selected vertices along an axis.
#include "editor/textcommands/textcommands.h"

#include <math.h>  // Required for: isfinite()

#include <vector>

#include "editor/text/editinput.h"                    // Required for: TabKeys
#include "editor/textcommands/selectiontransforms.h"  // Required for: CalculateAxisVertexCloud(), TaggedMean()
#include "foundation/hostwindows.h"                   // Required for: POK_INFO
#include "mesh/object/object3d.h"

namespace {

const int kShift = 329;

// p moved along the axis about c: its component along the axis grows by `grow`.
CVector Stretched(const CVector& p, const CVector& c, const CVector& axis, float grow) {
  return p + axis * ((p - c).dot(axis) * grow);
}

}  // namespace

void script_ScaleVertices(CObject3D* object, CVector axis, float amount) {
  if (!object || object->nVertices <= 0 || !object->Vertices) return;
  CVertex* v = object->Vertices;
  const float r = object->CalculateRadius();
  object->Radius = r;
  CalculateAxisVertexCloud(object);
  int n = 0;
  const CVector c = TaggedMean(object, &n);
  if (n > 0) {
    if (!isfinite(c.x) || !isfinite(c.y) || !isfinite(c.z)) {
      POK_INFO("Nan found in vertices, can not proceed. Clean the mesh.");
      return;
    }
    // R is 0 only when every vertex sits at the origin: nothing to stretch.
    if (r > 0) {
      const float grow = (amount + r) / r - 1;
      for (int i = 0; i < object->nVertices; i++)
        if (v[i].tag) v[i].Stok = Stretched(v[i].Stok, c, axis, grow);
      // The morph keys follow: only the current one while Shift is held.
      const int keys = KeyCount(object);
      const bool current = TabKeys[kShift] != 0;
      for (int k = 0; k < keys; ++k) {
        CShortVertex* key = object->Keys[k];
        if (!key || (current && k != object->CurrentKey)) continue;
        for (int i = 0; i < object->nVertices; i++)
          if (v[i].tag) key[i].Stok = Stretched(key[i].Stok, c, axis, grow);
      }
    }
  }
  // The normal pass uses the vertex tags as its marks: the selection is kept.
  std::vector<int> tags((size_t)object->nVertices);
  for (int i = 0; i < object->nVertices; i++) tags[(size_t)i] = v[i].tag;
  object->CalculateNormals(-1);
  for (int i = 0; i < object->nVertices; i++) object->Vertices[i].tag = tags[(size_t)i];
  object->Modified = 1;
}
