// A textured scan of separately captured patches: flat square patches that all
// map the whole of one texture, a red disc on white, so that each shows the
// same colour edge.
#pragma once

#include <vector>

#include "foundation/vector.h"
#include "mesh/object/object3d.h"

// The disc texture: side x side RGBA texels, red (255, 0, 0) within side / 4 of
// the middle, white elsewhere, every alpha 255.
inline std::vector<unsigned char> DiscTexture(int side) {
  std::vector<unsigned char> rgba((size_t)side * side * 4, 255);
  const float c = 0.5f * (float)side, r = 0.25f * (float)side;
  for (int y = 0; y < side; ++y)
    for (int x = 0; x < side; ++x) {
      const float dx = (float)x + 0.5f - c, dy = (float)y + 0.5f - c;
      if (dx * dx + dy * dy > r * r) continue;
      unsigned char* p = &rgba[((size_t)y * side + x) * 4];
      p[1] = p[2] = 0;
    }
  return rgba;
}

// The patches as one object: patch k is a square of side 2 in a plane of
// constant z, centred on centres[k], made of n x n quads of its own vertices,
// mapped from (0, 0) at its (-1, -1) corner to (1, 1), its faces on slot 0.
// Before them, `fillers` lone triangles far away whose three corners share
// one mapping point (groups without a texture crop).
inline void ColourPatches(CObject3D& o, const std::vector<CVector>& centres, int n, int fillers = 0) {
  const int nv = (n + 1) * (n + 1), nf = 2 * n * n;
  o.Init(3 * fillers + nv * (int)centres.size(), fillers + nf * (int)centres.size());
  int v = 0, f = 0;
  for (int k = 0; k < fillers; ++k) {
    for (int c = 0; c < 3; ++c) {
      o.Vertices[v + c].Stok.Init(100.0f + 3.0f * (float)k + (float)(c == 1), 50.0f + (float)(c == 2), 0);
      o.Vertices[v + c].Map.Init(0.5f, 0.5f);
    }
    o.Faces[f].Init(v, v + 1, v + 2);
    o.Faces[f++].nT = 0;
    v += 3;
  }
  for (const CVector& centre : centres) {
    const int first = v;
    for (int j = 0; j <= n; ++j)
      for (int i = 0; i <= n; ++i) {
        const float s = (float)i / (float)n, t = (float)j / (float)n;
        CVertex& x = o.Vertices[v++];
        x.Stok.Init(centre.x - 1 + 2 * s, centre.y - 1 + 2 * t, centre.z);
        x.Map.Init(s, t);
      }
    for (int j = 0; j < n; ++j)
      for (int i = 0; i < n; ++i) {
        const int a = first + j * (n + 1) + i, b = a + 1, c = a + n + 1, d = c + 1;
        o.Faces[f].Init(a, b, d);
        o.Faces[f++].nT = 0;
        o.Faces[f].Init(a, d, c);
        o.Faces[f++].nT = 0;
      }
  }
  o.SetFaces();
  o.CalculateNormals(-1);
}
