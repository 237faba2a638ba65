// Random piece alteration: every connected piece moved or stretched along a
// direction by its own step from the reproducible random table.
#include "modelling/groups/alter.h"

#include <math.h>    // Required for: isfinite()
#include <stddef.h>  // Required for: size_t
#include <stdio.h>   // Required for: sscanf()
#include <string.h>  // Required for: strcmp()

#include <vector>

#include "foundation/matrix.h"
#include "foundation/random.h"  // Required for: staticrandom()
#include "mesh/object/object3d.h"
#include "modelling/objecttags.h"  // Required for: TagCloseToClose()

namespace {

bool Finite(const CVector& v) { return isfinite(v.x) && isfinite(v.y) && isfinite(v.z); }

bool Usable(const CObject3D* o) {
  return o && o->nVertices >= 0 && o->nFaces >= 0 && (o->nVertices == 0 || o->Vertices) &&
         (o->nFaces == 0 || o->Faces) && AllFaceCornersValid(*o);
}

// The pieces in the face tags (1 .. n - 1) by coincident-vertex adjacency;
// returns n.
int NumberPieces(CObject3D* obj) {
  obj->SetF012Near();
  for (int i = 0; i < obj->nFaces; ++i) obj->Faces[i].tag = 0;
  int p = 1;
  for (int i = 0; i < obj->nFaces; ++i) {
    if (obj->Faces[i].tag != 0) continue;
    TagCloseToClose(obj, i, p);
    ++p;
  }
  return p;
}

// One piece's change of a position.
struct Change {
  bool stretch;
  CVector shift;  // move
  CMatrix M;      // stretch, row vectors
  CVector Apply(const CVector& p) const { return stretch ? p * M : p + shift; }
};

// Moves or stretches every piece; the direction is already checked.
void Alter(CObject3D* obj, float amount, const CVector& direction, bool stretch) {
  CMatrix O, Oi;
  if (stretch) {
    O.Id();
    O.Orientation_z(CVector{0, 0, 0}, direction);
    Oi.Inverse4x4(O);
  }
  const int n = NumberPieces(obj);
  const int nf = obj->nFaces, nv = obj->nVertices;
  // Faces by piece, in face order within a piece.
  std::vector<int> start((size_t)n + 1, 0), order((size_t)nf);
  for (int i = 0; i < nf; ++i) ++start[(size_t)obj->Faces[i].tag + 1];
  for (int k = 1; k <= n; ++k) start[(size_t)k] += start[(size_t)k - 1];
  {
    std::vector<int> fill(start.begin(), start.end() - 1);
    for (int i = 0; i < nf; ++i) order[(size_t)fill[(size_t)obj->Faces[i].tag]++] = i;
  }
  // The piece that last marked each vertex: a vertex shared by two pieces
  // (touching at a corner only) takes both changes, once each.
  std::vector<int> mark((size_t)nv, 0);
  const int keys = KeyCount(obj);
  for (int k = 1; k < n; ++k) {
    const int r = staticrandom();
    const float step = (float)(r % 20 - 10) * amount;
    Change c;
    c.stretch = stretch;
    c.shift = direction * step;
    if (stretch) {
      CMatrix S;
      S.Id();
      S.Scaling(1.0f, 1.0f, 1.0f + step);
      c.M = Oi * S * O;
    }
    for (int s = start[(size_t)k]; s < start[(size_t)k + 1]; ++s) {
      const CFace& f = obj->Faces[order[(size_t)s]];
      for (const int v : {f.v0, f.v1, f.v2}) {
        if (mark[(size_t)v] == k) continue;
        mark[(size_t)v] = k;
        CVertex& x = obj->Vertices[v];
        x.Stok = c.Apply(x.Stok);
        for (int j = 0; j < keys; ++j)
          if (obj->Keys[j]) obj->Keys[j][v].Stok = c.Apply(obj->Keys[j][v].Stok);
      }
    }
  }
  if (n > 1)
    for (int v = 0; v < nv; ++v) obj->Vertices[v].tag = mark[(size_t)v] == n - 1 ? 1 : 0;
  obj->Modified = 1;
}

}  // namespace

bool AlterWorldObject(CObject3D* obj, float amount, CVector direction) {
  if (!Usable(obj) || !isfinite(amount) || !Finite(direction)) return false;
  Alter(obj, amount, direction, false);
  return true;
}

bool AlterScaleWorldObject(CObject3D* obj, float amount, CVector direction) {
  if (!Usable(obj) || !isfinite(amount) || !Finite(direction)) return false;
  const float length = direction.Norme();
  if (!(length > 0.0f) || !isfinite(length)) return false;
  Alter(obj, amount, direction, true);
  return true;
}

bool AlterByWords(CObject3D* obj, const char* directionWord, const char* amountWord) {
  if (!Usable(obj)) return false;
  const char* d = directionWord ? directionWord : "";
  const char* a = amountWord ? amountWord : "";
  CVector direction{0, 0, 0};
  bool stretch = false, axis = true;
  if (!strcmp(d, "X"))
    direction.Init(1, 0, 0);
  else if (!strcmp(d, "Y"))
    direction.Init(0, 1, 0);
  else if (!strcmp(d, "Z"))
    direction.Init(0, 0, 1);
  else if (!strcmp(d, "SCALEX"))
    direction.Init(1, 0, 0), stretch = true;
  else if (!strcmp(d, "SCALEY"))
    direction.Init(0, 1, 0), stretch = true;
  else if (!strcmp(d, "SCALEZ"))
    direction.Init(0, 0, 1), stretch = true;
  else
    axis = false, stretch = !strcmp(d, "SCALE");
  if (!axis) {
    for (int i = 0; i < obj->nFaces; ++i) direction += obj->Faces[i].Norm;
    direction.Normalise();
  }

  // e: the smallest extent of the box; an object without vertices has none.
  float e = 0.0f;
  if (obj->nVertices > 0) {
    CVector mn, mx;
    Box(obj, mn, mx);
    e = mx.x - mn.x;
    if (mx.y - mn.y < e) e = mx.y - mn.y;
    if (mx.z - mn.z < e) e = mx.z - mn.z;
  }
  const float scale = stretch ? 1.0f : e;
  float amount = 0.0f;
  if (!strcmp(a, "OBJECT")) {
    amount = 0.025f * scale;
  } else if (!strcmp(a, "DIV")) {
    amount = 0.01f * scale;
  } else if (!strcmp(a, "MUL")) {
    amount = 0.05f * scale;
  } else {
    float v = 0.0f;
    if (sscanf(a, "%f", &v) == 1 && isfinite(v)) amount = v;
  }
  return stretch ? AlterScaleWorldObject(obj, amount, direction) : AlterWorldObject(obj, amount, direction);
}
