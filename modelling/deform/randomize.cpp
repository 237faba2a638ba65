// Random displacement along the normals, grouped by position keys.
#include "modelling/deform/randomize.h"

#include <stddef.h>  // Required for: size_t
#include <stdint.h>  // Required for: uint32_t

#include <vector>

#include "foundation/random.h"  // Required for: staticrandom()
#include "foundation/vector.h"  // Required for: SMALLF
#include "mesh/object/object3d.h"

namespace {

// Truncated toward zero; a value that is no number (only non-finite
// positions give one) goes to cell 0, so the key never overflows.
inline int Cell(float v) { return v > -1024.0f && v < 1024.0f ? (int)v : 0; }

inline int PositionKey(const CVector& p, float k) {
  const int qx = Cell(p.x * k + 256.0f), qy = Cell(p.y * k + 256.0f), qz = Cell(p.z * k + 256.0f);
  return (qy + qz * 512) * 512 + qx;
}

// The vertices of each key in index order, keys numbered by first appearance:
// members of key b are order[start[b] .. start[b] + live[b]).
struct KeyTable {
  std::vector<int> keyOf;  // per vertex: its key's number
  std::vector<int> start, live;
  std::vector<int> order;

  void Build(const CVertex* V, int n) {
    size_t cap = 16;
    while (cap < (size_t)n * 2) cap <<= 1;
    std::vector<int> slotKey(cap, -1), slotId(cap);
    keyOf.resize((size_t)n);
    live.clear();
    for (int i = 0; i < n; ++i) {
      const int key = V[i].tag2;
      size_t s = ((uint32_t)key * 2654435761u) & (cap - 1);
      while (slotKey[s] != -1 && slotKey[s] != key) s = (s + 1) & (cap - 1);
      if (slotKey[s] == -1) {
        slotKey[s] = key;
        slotId[s] = (int)live.size();
        live.push_back(0);
      }
      keyOf[(size_t)i] = slotId[s];
      ++live[(size_t)slotId[s]];
    }
    start.resize(live.size());
    int sum = 0;
    for (size_t b = 0; b < live.size(); ++b) start[b] = sum, sum += live[b];
    std::vector<int> fill(start);
    order.resize((size_t)n);
    for (int i = 0; i < n; ++i) order[(size_t)fill[(size_t)keyOf[(size_t)i]]++] = i;
  }
};

}  // namespace

void Randomize(CObject3D* obj, float strength) {
  if (!obj) return;
  const int n = obj->Vertices ? obj->nVertices : 0;
  CVertex* V = obj->Vertices;
  if (n > 0) {
    CVector mn = V[0].Stok, mx = V[0].Stok;
    float r2 = 0.0f;
    for (int i = 0; i < n; ++i) {
      GrowBox(&mn, &mx, V[i].Stok);
      const float d = V[i].Stok.Norme2();
      if (d > r2) r2 = d;
    }
    const float sx = mx.x - mn.x, sy = mx.y - mn.y, sz = mx.z - mn.z;
    float big = sx, small = sx;
    if (sy > big) big = sy;
    if (sz > big) big = sz;
    if (sy < small) small = sy;
    if (sz < small) small = sz;
    const float S = big + 2.0f * small;

    // Everything at the origin: a zero scale puts every vertex in one key.
    const float R = __builtin_sqrtf(r2);
    const float k = R > 0.0f ? 256.0f / R : 0.0f;
    for (int i = 0; i < n; ++i) {
      V[i].tag2 = PositionKey(V[i].Stok, k);
      V[i].tag = 0;
    }
    const float a = strength * 0.0000016666667f * S;

    KeyTable keys;
    keys.Build(V, n);
    int* order = keys.order.data();
    for (int j = 0; j < n; ++j) {
      const int r = staticrandom();
      const CVector D = V[j].Norm * ((float)(r % 10000) * a);
      const CVector P = V[j].Stok;
      // The key's unmoved members in index order; the moved ones leave the list.
      const int b = keys.keyOf[(size_t)j];
      const int first = keys.start[(size_t)b], end = first + keys.live[(size_t)b];
      int kept = first;
      for (int s = first; s < end; ++s) {
        const int l = order[s];
        CVertex& v = V[l];
        if ((v.Stok - P).Norme2() < SMALLF) {
          v.Stok += D;
          v.tag = 1;
        } else {
          order[kept++] = l;
        }
      }
      keys.live[(size_t)b] = kept - first;
    }
  }
  obj->CalculateNormals(-1);
}
