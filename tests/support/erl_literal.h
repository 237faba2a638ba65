// The ERL writer as first written: every ray tests every face of the scene (the
// square pre-test, then the segment test), an exchange sort and the cleaning
// walk. Its bytes are what the bucketed writer must produce.
#pragma once

#include <math.h>
#include <string.h>

#include <vector>

#include "mesh/object/object3d.h"
#include "mesh/volumes/scene/erl.h"
#include "scene/qel.h"

inline std::vector<unsigned char> ErlLiteralFile(int n) {
  std::vector<CObject3D*> objs;
  std::vector<int> reversed;
  for (int i = 0; i < Scene.nbWorld; ++i) objs.push_back(Scene.World[i]), reversed.push_back(Scene.World[i]->Status == 0);
  for (int i = 0; i < Scene.nbAdded; ++i) objs.push_back(Scene.Added[i]), reversed.push_back(1);
  for (CObject3D* o : objs) o->Calculate(), o->SetFaces();
  CVector mn = {100000, 100000, 100000}, mx = {-100000, -100000, -100000};
  for (CObject3D* o : objs) {
    for (int i = 0; i < o->nVertices; ++i) {
      const CVector& p = o->Vertices[i].Calc;
      if (p.x < mn.x) mn.x = p.x;
      if (p.y < mn.y) mn.y = p.y;
      if (p.z < mn.z) mn.z = p.z;
      if (p.x > mx.x) mx.x = p.x;
      if (p.y > mx.y) mx.y = p.y;
      if (p.z > mx.z) mx.z = p.z;
    }
    ERLPrecalc(o);
  }
  const CVector margin = (mx - mn) * 0.1f;
  mn -= margin;
  mx += margin;

  std::vector<unsigned char> out(13 + 4 + 24);
  memcpy(out.data(), "ERLv1.2(c)RQT", 13);
  memcpy(out.data() + 13, &n, 4);
  const float corners[6] = {mn.x, mn.y, mn.z, mx.x, mx.y, mx.z};
  memcpy(out.data() + 17, corners, 24);
  auto put = [&](int v) {
    out.push_back((unsigned char)(v & 255));
    out.push_back((unsigned char)(v >> 8 & 255));
  };
  struct Hit {
    float z, nz;
    int colour;
  };
  for (int x = 0; x < n; ++x)
    for (int y = 0; y < n; ++y) {
      const float X = mn.x + (mx.x - mn.x) * (float)x / (float)(n - 1);
      const float Y = mn.y + (mx.y - mn.y) * (float)y / (float)(n - 1);
      CVector a = {X, Y, mn.z}, b = {X, Y, mx.z};
      std::vector<Hit> h;
      for (size_t k = 0; k < objs.size(); ++k)
        for (int f = 0; f < objs[k]->nFaces; ++f) {
          if (!ERLClosieFace(objs[k], f, a)) continue;
          if (!objs[k]->IntersectFace(a, b, &objs[k]->Faces[f])) continue;
          const CVector p = objs[k]->HitPoint;
          h.push_back({p.z, reversed[k] ? -objs[k]->HitNormal.z : objs[k]->HitNormal.z, FaceColor(objs[k], f, p)});
        }
      for (size_t i = 0; i < h.size(); ++i)
        for (size_t j = 0; j + 1 < h.size() - i; ++j)
          if (h[j].z > h[j + 1].z) {
            const Hit t = h[j];
            h[j] = h[j + 1];
            h[j + 1] = t;
          }
      for (size_t i = 0; i + 1 < h.size();) {
        if (h[i].nz > 0 && h[i + 1].nz > 0)
          h.erase(h.begin() + (long)i + 1);
        else if (h[i].nz < 0 && h[i + 1].nz < 0)
          h.erase(h.begin() + (long)i);
        else
          ++i;
      }
      put((int)h.size());
      for (const Hit& c : h) {
        put((int)((c.z - mn.z) * (float)(n - 1) / (mx.z - mn.z)));
        put(c.colour);
      }
    }
  return out;
}
