// Post-processing of marching-squares meshes: the relief from the smoothed
// image, the random turns of the pieces and the piece flood.
#include "modelling/generate/marching.h"

#include <limits.h>  // Required for: INT_MAX
#include <stdint.h>  // Required for: int64_t
#include <stdlib.h>  // Required for: rand()
#include <string.h>  // Required for: memcpy()

#include <vector>  // Required for: std::vector

#include "foundation/matrix.h"
#include "mesh/object/object3d.h"

namespace {

enum { kRadius = 5 };

inline bool FaceIndex(const CObject3D* obj, int f) { return f >= 0 && f < obj->nFaces; }

// Column or row of mapping t on an axis of n pixels: (int)(t (n - 1)), kept
// inside the image (a value that is not a number reads 0).
inline int Pixel(float t, int n) {
  const float p = t * (float)(n - 1);
  if (!(p > 0.0f)) return 0;
  if (p >= (float)(n - 1)) return n - 1;
  return (int)p;
}

void Relief(CObject3D* obj, const char* image, int w, int h) {
  const size_t n = (size_t)w * (size_t)h;
  std::vector<char> grey(n);
  for (size_t i = 0; i < n; ++i) grey[i] = image[4 * i];
  const int passes = (int)((float)(w > h ? w : h) * 0.08203125f);
  for (int p = 0; p < passes; ++p) DiscreteSmooth(grey.data(), w, h);
  for (int i = 0; i < obj->nVertices; ++i) {
    CVertex& v = obj->Vertices[i];
    const unsigned char g = (unsigned char)grey[(size_t)Pixel(v.Map.y, h) * (size_t)w + (size_t)Pixel(v.Map.x, w)];
    v.Stok.y += (float)g * 0.003921569f;
  }
}

// Pieces numbered 1, 2, 3 ... in the face tags, coincident vertices as one;
// returns the number of pieces.
int NumberPieces(CObject3D* obj) {
  obj->SetF012Near();
  for (int i = 0; i < obj->nFaces; ++i) obj->Faces[i].tag = 0;
  int p = 1;
  for (int i = 0; i < obj->nFaces; ++i) {
    if (obj->Faces[i].tag != 0) continue;
    TagCloseToCloseFacesX(obj, i, p);
    ++p;
  }
  return p - 1;
}

// Every piece, in order, turned by its own matrix: about its centre by
// (rand() % 360, 0, rand() % 360) degrees, or (vertical) about the origin by
// (0, 0, rand() % 360). A vertex takes the number of the last piece using it,
// and is turned with every piece that uses it.
void TurnPieces(CObject3D* obj, int pieces, bool vertical) {
  CVertex* V = obj->Vertices;
  for (int i = 0; i < obj->nVertices; ++i) V[i].tag = 0;
  // The faces of each piece, in index order.
  std::vector<int> first((size_t)pieces + 2, 0), faces((size_t)obj->nFaces);
  for (int i = 0; i < obj->nFaces; ++i) ++first[(size_t)obj->Faces[i].tag + 1];
  for (int k = 1; k <= pieces + 1; ++k) first[(size_t)k] += first[(size_t)k - 1];
  {
    std::vector<int> at(first.begin(), first.end() - 1);
    for (int i = 0; i < obj->nFaces; ++i) faces[(size_t)at[(size_t)obj->Faces[i].tag]++] = i;
  }
  std::vector<int> members;
  for (int k = 1; k <= pieces; ++k) {
    members.clear();
    for (int j = first[(size_t)k]; j < first[(size_t)k + 1]; ++j) {
      const CFace& f = obj->Faces[faces[(size_t)j]];
      for (int c : {f.v0, f.v1, f.v2}) {
        if (V[c].tag == k) continue;
        V[c].tag = k;
        members.push_back(c);
      }
    }
    CMatrix M;
    M.Id();
    if (vertical) {
      M.RotationDegre(0.0f, 0.0f, (float)(rand() % 360));
    } else {
      double sx = 0, sy = 0, sz = 0;
      for (int c : members) sx += V[c].Stok.x, sy += V[c].Stok.y, sz += V[c].Stok.z;
      const double m = members.empty() ? 1.0 : (double)members.size();
      const CVector centre{(float)(sx / m), (float)(sy / m), (float)(sz / m)};
      const float a = (float)(rand() % 360);
      const float b = (float)(rand() % 360);
      M.Translation(-1.0f * centre);
      M.RotationDegre(a, 0.0f, b);
      M.Translation(centre);
    }
    for (int c : members) V[c].Stok = V[c].Stok * M;
  }
}

}  // namespace

void DiscreteSmooth(char* grey, int w, int h) {
  if (!grey || w <= 0 || h <= 0 || (int64_t)w * h > INT_MAX) return;
  // Sums over the rectangle (0, 0) .. (x - 1, y - 1), then one window per pixel.
  const size_t W = (size_t)w + 1;
  std::vector<int64_t> sat(W * ((size_t)h + 1), 0);
  for (int y = 0; y < h; ++y) {
    int64_t row = 0;
    for (int x = 0; x < w; ++x) {
      row += (unsigned char)grey[(size_t)y * w + x];
      sat[(size_t)(y + 1) * W + (size_t)(x + 1)] = sat[(size_t)y * W + (size_t)(x + 1)] + row;
    }
  }
  std::vector<char> out((size_t)w * (size_t)h);
  for (int y = 0; y < h; ++y) {
    const int y0 = y - kRadius < 0 ? 0 : y - kRadius, y1 = y + kRadius + 1 > h ? h : y + kRadius + 1;
    for (int x = 0; x < w; ++x) {
      const int x0 = x - kRadius < 0 ? 0 : x - kRadius, x1 = x + kRadius + 1 > w ? w : x + kRadius + 1;
      const int64_t s = sat[(size_t)y1 * W + x1] - sat[(size_t)y0 * W + x1] - sat[(size_t)y1 * W + x0] +
                        sat[(size_t)y0 * W + x0];
      const int64_t count = (int64_t)(x1 - x0) * (y1 - y0);
      out[(size_t)y * w + x] = (char)(unsigned char)(s / count);
    }
  }
  memcpy(grey, out.data(), out.size());
}

void TagCloseToCloseFacesX(CObject3D* obj, int face, int tag) {
  if (!obj || !obj->Faces || !FaceIndex(obj, face)) return;
  obj->Faces[face].tag = tag;
  if (tag == 0) return;  // nothing would tell reached faces from open ones
  std::vector<int> work(1, face);
  while (!work.empty()) {
    const CFace& f = obj->Faces[work.back()];
    work.pop_back();
    for (int n : {f.f01, f.f12, f.f20}) {
      if (!FaceIndex(obj, n) || obj->Faces[n].tag != 0) continue;
      obj->Faces[n].tag = tag;
      work.push_back(n);
    }
  }
}

void TagCloseToCloseFacesA(CObject3D* obj, int face, int tag) {
  if (!obj || !obj->Faces || !FaceIndex(obj, face)) return;
  obj->Faces[face].tag = tag;
  if (tag == 0) return;
  for (bool added = true; added;) {
    added = false;
    for (int i = 0; i < obj->nFaces; ++i) {
      const CFace& f = obj->Faces[i];
      if (f.tag != tag) continue;
      for (int n : {f.f01, f.f12, f.f20}) {
        if (!FaceIndex(obj, n) || obj->Faces[n].tag != 0) continue;
        obj->Faces[n].tag = tag;
        added = true;
      }
    }
  }
}

void PostProcessMarching(CObject3D* obj, char* image, int w, int h, int type) {
  if (!obj || obj->nVertices < 0 || (obj->nVertices > 0 && !obj->Vertices) || !AllFaceCornersValid(*obj)) return;
  if (type == 1) {
    if (!image || w <= 0 || h <= 0 || (int64_t)w * h > INT_MAX / 4) return;
    Relief(obj, image, w, h);
  } else {
    const int pieces = NumberPieces(obj);
    if (type == 2 || type == 3) TurnPieces(obj, pieces, type == 3);
  }
  obj->CalculateNormals(-1);
  obj->Modified = 1;
}
