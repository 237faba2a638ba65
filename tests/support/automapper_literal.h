// The automatic box-like mapping written step by step: for each of the 2,048
// directions every vertex and face normal of every object is transformed, and
// each face that beats its best score writes its three vertices. The tests
// compare the fast mapper with it bit for bit.
#pragma once

#include <math.h>

#include "foundation/matrix.h"
#include "mesh/object/object3d.h"

// mode 0: every face, |s| > 0.7 scored |s|; mode 1: the selected faces,
// s < -0.7 scored -s. The preparation (selection, tags, scores) is the
// caller's, as each scene form does its own.
inline void AutoMapLiteral(CObject3D* const* objects, int count, float scale, int mode) {
  for (int i = -16; i <= 15; ++i)
    for (int j = 0; j <= 63; ++j) {
      const float a = (float)(2 * i) * 0.049087387f, b = (float)(2 * j) * 0.049087387f;
      const CVector V{sinf(b) * cosf(a), sinf(a), cosf(b) * cosf(a)};
      CMatrix view;
      view.View(V, -V, 0.0f);
      view.m[12] = view.m[13] = view.m[14] = 0.0f;
      CVector D = -V;
      D.Normalise();
      for (int o = 0; o < count; ++o) {
        CObject3D* obj = objects[o];
        CMatrix rot;
        rot.Id();
        rot.RotationDegre(obj->Rot.x, obj->Rot.y, obj->Rot.z);
        const CMatrix m = rot * view;
        for (int k = 0; k < obj->nVertices; ++k) obj->Vertices[k].Calc = obj->Vertices[k].Stok * m;
        for (int k = 0; k < obj->nFaces; ++k) obj->Faces[k].NormCalc = obj->Faces[k].Norm * rot;
        for (int k = 0; k < obj->nFaces; ++k) {
          CFace& f = obj->Faces[k];
          if (mode == 1 && f.tag2 == 0) continue;
          const float s = D.dot(f.NormCalc);
          float score;
          if (mode == 0) {
            if (!(f_abs(s) > 0.7f)) continue;
            score = f_abs(s);
          } else {
            if (!(s < -0.7f)) continue;
            score = -s;
          }
          if (!(score > f.coef)) continue;
          f.coef = score;
          const int corners[3] = {f.v0, f.v1, f.v2};
          for (int c : corners) {
            CVertex& v = obj->Vertices[c];
            v.Map.Init(v.Calc.x * scale, v.Calc.y * scale);
          }
        }
      }
    }
  Init_WorldUp(0.0f, -1.0f, 0.0f);
}
