// Region selection: projection of mesh points, the facing filter, the inside
// tests of the rectangle, the ellipse and the lasso (by scan lines), and the
// combining rules of the vertex selection.
#include "editor/selection/shapes.h"

#include <math.h>  // Required for: sqrtf(), isfinite()

#include <algorithm>  // Required for: std::sort

#include "editor/state/extra_modes.h"     // Required for: FILTER_CULLING
#include "editor/state/hooks_viewport.h"  // Required for: AltDOFrameThroughHook
#include "editor/state/view.h"            // Required for: LASTQ, CenterSelected
#include "editor/text/editinput.h"        // Required for: RENDERY
#include "editor/viewport/heightfilter.h"  // Required for: AllDrawnButFiltered()
#include "editor/viewport/project.h"      // Required for: ProjectView
#include "foundation/globals.h"           // Required for: Camera, Target
#include "mesh/object/object3d.h"
#include "render/api.h"
#include "scene/qel.h"
#include "scene/savestate.h"  // Required for: TOGGLE_ADDED
#include "scene/selection.h"  // Required for: WorldObjectSelected

namespace {

const int kSelectionTable = (int)(sizeof WorldObjectSelected / sizeof WorldObjectSelected[0]);
const float kLassoStep = 4.0f;
const float kNearestStart = 100000.0f;

int Count(int n) { return n < 0 ? 0 : n > SCENE_OBJECTS ? SCENE_OBJECTS : n; }

int LassoCount() { return nLASSO < 0 ? 0 : nLASSO > LASSO_POINTS ? LASSO_POINTS : nLASSO; }

bool VertexIndex(const CObject3D* o, int v) { return v >= 0 && v < o->nVertices; }

bool FaceCorners(const CObject3D* o, const CFace& f) {
  return VertexIndex(o, f.v0) && VertexIndex(o, f.v1) && VertexIndex(o, f.v2);
}

CObject3D* Slot(int kindAdded, int index) {
  if (kindAdded) return index >= 0 && index < Count(Scene.nbAdded) ? Scene.Added[index] : nullptr;
  return index >= 0 && index < Count(Scene.nbWorld) ? Scene.World[index] : nullptr;
}

// World positions for this frame: the bone pose of a world object with a tree.
void Prepare(CObject3D* o, int index) {
  if (!TOGGLE_ADDED && Scene.WorldTrees[index])
    AltDOFrameThroughHook(index);
  else
    o->Calculate();
}

// Tests the centre of each face and its three centre-to-corner midpoints.
template <typename Test>
void TagFaces(CObject3D* o, float sign, Test inside) {
  for (int i = 0; i < o->nFaces; ++i) o->Faces[i].tag = 0;
  for (int i = 0; i < o->nFaces; ++i) {
    CFace& f = o->Faces[i];
    if (!FaceCorners(o, f)) continue;
    if (FILTER_CULLING && !ShapeFaceFacing(o, i, sign)) continue;
    const CVector& a = o->Vertices[f.v0].Calc;
    const CVector& b = o->Vertices[f.v1].Calc;
    const CVector& c = o->Vertices[f.v2].Calc;
    const CVector centre = (a + b + c) / 3.0f;
    const CVector points[4] = {centre, (centre + a) / 2.0f, (centre + b) / 2.0f, (centre + c) / 2.0f};
    for (const CVector& p : points) {
      float sx, sy;
      ShapeProject(p, &sx, &sy);
      if (inside(sx, sy)) {
        f.tag = 1;
        break;
      }
    }
  }
}

template <typename Test>
void TagVertices(Test inside) {
  int index;
  CObject3D* o = ShapeCurrentObject(&index);
  if (!o) return;
  const unsigned char* visible = ShapeVisibility(o, ShapeFacingSign(index, false));
  for (int i = 0; i < o->nVertices; ++i) {
    CVertex& v = o->Vertices[i];
    float sx, sy;
    ShapeProject(v.Calc, &sx, &sy);
    v.tag = ShapeCombinedTag(v.tag, v.flags, inside(sx, sy), visible[i]);
  }
  o->Modified = 1;
}

template <typename Test>
void SelectFaces(int x1, int y1, int x2, int y2, Test inside) {
  int index;
  CObject3D* o = ShapeCurrentObject(&index);
  if (!o) return;
  CenterSelected[0] = (float)(x1 + x2) / 2.0f;
  CenterSelected[1] = (float)(y1 + y2) / 2.0f;
  TagFaces(o, ShapeFacingSign(index, true), inside);
}

}  // namespace

void AppendFaceLassoPoint(int x, int y) {
  const int n = LassoCount();
  nLASSO = n;
  if (n >= LASSO_POINTS) return;
  if (n >= 1) {
    const float dx = (float)x - (float)LASSO[n - 1][0], dy = (float)y - (float)LASSO[n - 1][1];
    if (!(sqrtf(dx * dx + dy * dy) > kLassoStep)) return;
  }
  LASSO[n][0] = x;
  LASSO[n][1] = y;
  nLASSO = n + 1;
}

ShapeBox::ShapeBox(int x1, int y1, int x2, int y2) {
  xmin = (float)(x1 < x2 ? x1 : x2);
  xmax = (float)(x1 < x2 ? x2 : x1);
  ymin = (float)(y1 < y2 ? y1 : y2);
  ymax = (float)(y1 < y2 ? y2 : y1);
}

bool ShapeBox::InRectangle(float sx, float sy) const { return xmin < sx && sx < xmax && ymin < sy && sy < ymax; }

bool ShapeBox::InEllipse(float sx, float sy) const {
  const float rx = (xmax - xmin) / 2.0f, ry = (ymax - ymin) / 2.0f;
  if (!(rx > 0) || !(ry > 0)) return false;
  const float dx = sx - (xmin + xmax) / 2.0f, dy = (sy - (ymin + ymax) / 2.0f) * rx / ry;
  return sqrtf(dx * dx + dy * dy) < rx;
}

int ScanLasso(int y, int* out) {
  const int n = LassoCount();
  int count = 0;
  for (int i = 0; i < n; ++i) {
    const int j = (i + 1) % n;
    long long xa = LASSO[i][0], ya = LASSO[i][1], xb = LASSO[j][0], yb = LASSO[j][1];
    if (yb < ya) std::swap(xa, xb), std::swap(ya, yb);
    if (!(ya <= y && y < yb)) continue;  // horizontal edges never cross
    out[count++] = (int)(xa + (xb - xa) * (y - ya) / (yb - ya));
  }
  std::sort(out, out + count);
  return count;
}

LassoRows::LassoRows() {
  const int n = LassoCount();
  if (n == 0) return;
  int lo = LASSO[0][1], hi = LASSO[0][1];
  for (int i = 1; i < n; ++i) {
    lo = std::min(lo, LASSO[i][1]);
    hi = std::max(hi, LASSO[i][1]);
  }
  top_ = lo;
  span_ = (long long)hi - lo;  // the bottom row has no crossing
  rows_ = (int)std::min(span_, (long long)kCachedRows);
  start_.assign((size_t)rows_, -1);
  count_.assign((size_t)rows_, 0);
}

const int* LassoRows::Row(int y, int* count) {
  *count = 0;
  const long long r = (long long)y - top_;
  if (r < 0 || r >= span_) return nullptr;
  if (r >= rows_) {  // far rows of an outline taller than the cache
    scratch_.resize(LASSO_POINTS);
    *count = ScanLasso(y, scratch_.data());
    return scratch_.data();
  }
  if (start_[(size_t)r] < 0) {
    const size_t at = crossings_.size();
    crossings_.resize(at + LASSO_POINTS);
    const int n = ScanLasso(y, crossings_.data() + at);
    crossings_.resize(at + (size_t)n);
    start_[(size_t)r] = (int)at;
    count_[(size_t)r] = n;
  }
  *count = count_[(size_t)r];
  return crossings_.data() + start_[(size_t)r];
}

bool LassoRows::Inside(float sx, float sy) {
  if (!isfinite(sx) || !(sy > -2147483648.0f && sy < 2147483647.0f)) return false;
  int n;
  const int* c = Row((int)sy, &n);
  for (int k = 0; k + 1 < n; k += 2)
    if ((float)c[k] < sx && sx < (float)c[k + 1]) return true;
  return false;
}

void ShapeProject(const CVector& p, float* sx, float* sy) {
  const ScreenPoint s = ProjectView(p);
  *sx = s.x;
  *sy = s.y;
}

CObject3D* ShapeCurrentObject(int* index) {
  *index = Scene.Focus;
  CObject3D* o = Slot(TOGGLE_ADDED, Scene.Focus);
  if (!o || o->nVertices < 0 || o->nFaces < 0) return nullptr;
  Prepare(o, Scene.Focus);
  return o;
}

float ShapeFacingSign(int index, bool faceShape) {
  if (TOGGLE_ADDED) return 1.0f;
  if (faceShape && index >= 0 && index < SCENE_OBJECTS && Scene.WorldTrees[index]) return -1.0f;
  const CObject3D* o = Slot(0, index);
  return o && o->Status > 0 ? -1.0f : 1.0f;
}

bool ShapeFaceFacing(const CObject3D* o, int face, float sign) {
  CVector d = Target - Camera;
  d.Normalise();
  return o->Faces[face].NormCalc.dot(d) * sign < 0;
}

const unsigned char* ShapeVisibility(CObject3D* o, float sign) {
  static std::vector<unsigned char> visible;
  visible.assign((size_t)o->nVertices, FILTER_CULLING ? 0 : 1);
  if (!FILTER_CULLING) return visible.data();
  for (int i = 0; i < o->nFaces; ++i) {
    const CFace& f = o->Faces[i];
    if (!FaceCorners(o, f) || !ShapeFaceFacing(o, i, sign)) continue;
    visible[(size_t)f.v0] = visible[(size_t)f.v1] = visible[(size_t)f.v2] = 1;
  }
  return visible.data();
}

int ShapeCombinedTag(int tag, short savedTag, bool inside, int visible) {
  switch (LASTQ) {
    case 2:
      return inside || savedTag != 0 ? visible : 0;
    case 1:
      return savedTag != 0 && inside ? visible : 0;
    case 666:
      if (savedTag == 0) return tag;
      return inside && visible != 0 ? 0 : savedTag;
    default:
      return inside ? visible : 0;
  }
}

void SelectVertices(int x1, int y1, int x2, int y2) {
  const ShapeBox box(x1, y1, x2, y2);
  TagVertices([&](float sx, float sy) { return box.InRectangle(sx, sy); });
}

void SelectVerticesCircle(int x1, int y1, int x2, int y2) {
  const ShapeBox box(x1, y1, x2, y2);
  TagVertices([&](float sx, float sy) { return box.InEllipse(sx, sy); });
}

void SelectVerticesSelectingFaces(int x1, int y1, int x2, int y2) {
  const ShapeBox box(x1, y1, x2, y2);
  SelectFaces(x1, y1, x2, y2, [&](float sx, float sy) { return box.InRectangle(sx, sy); });
}

void SelectVerticesSelectingFacesCircle(int x1, int y1, int x2, int y2) {
  const ShapeBox box(x1, y1, x2, y2);
  SelectFaces(x1, y1, x2, y2, [&](float sx, float sy) { return box.InEllipse(sx, sy); });
}

void SelectVerticesSelectingFacesLasso(int, int, int x, int y) {
  AppendFaceLassoPoint(x, y);
  LassoRows rows;
  DrawLassoRegion(rows, 0.5f, 0.5f, 0.5f, 0.5f);
  Render.SetParams(1, 1);
  int index;
  CObject3D* o = ShapeCurrentObject(&index);
  if (!o) return;
  const int n = LassoCount();
  double mx = 0, my = 0;
  for (int i = 0; i < n; ++i) mx += LASSO[i][0], my += LASSO[i][1];
  CenterSelected[0] = (float)(mx / n);
  CenterSelected[1] = (float)(my / n);
  TagFaces(o, ShapeFacingSign(index, true), [&](float sx, float sy) { return rows.Inside(sx, sy); });
}

bool SelectVertices2(int x1, int y1, int x2, int y2) {
  const ShapeBox box(x1, y1, x2, y2);
  const float cx = (box.xmin + box.xmax) / 2.0f, cy = (box.ymin + box.ymax) / 2.0f;
  float best = kNearestStart;
  bool result = false;
  const int indices[2] = {Scene.Focus, Scene.FocusOld};
  for (int k = 0; k < 2; ++k) {
    CObject3D* o = Slot(TOGGLE_ADDED, indices[k]);
    if (!o || o->nVertices < 0) continue;
    Prepare(o, indices[k]);
    for (int i = 0; i < o->nVertices; ++i) {
      CVertex& v = o->Vertices[i];
      float sx, sy;
      ShapeProject(v.Calc, &sx, &sy);
      if (!box.InRectangle(sx, sy)) {
        v.tag = 0;
        continue;
      }
      const float d2 = (sx - cx) * (sx - cx) + (sy - cy) * (sy - cy);
      if (d2 < best) {
        v.tag = 1;
        result = true;
        best = d2;
      }
    }
  }
  return result;
}

void SelectObjects(int x1, int y1, int x2, int y2) {
  AllDrawnButFiltered();
  const ShapeBox box(x1, y1, x2, y2);
  auto inside = [&](const CVector& p) {
    float sx, sy;
    ShapeProject(p, &sx, &sy);
    return box.InRectangle(sx, sy);
  };
  const int n = std::min(Count(TOGGLE_ADDED ? Scene.nbAdded : Scene.nbWorld), kSelectionTable);
  for (int i = 0; i < n; ++i) {
    CObject3D* o = Slot(TOGGLE_ADDED, i);
    if (!o || !o->Drawn) continue;
    o->Calculate();
    bool hit = false;
    for (int v = 0; v < o->nVertices && !hit; ++v) hit = inside(o->Vertices[v].Calc);
    for (int f = 0; f < o->nFaces && !hit; ++f) {
      const CFace& face = o->Faces[f];
      if (!FaceCorners(o, face)) continue;
      const CVector& a = o->Vertices[face.v0].Calc;
      const CVector& b = o->Vertices[face.v1].Calc;
      const CVector& c = o->Vertices[face.v2].Calc;
      hit = inside((a + b + c) / 3.0f) || inside((a * 2.0f + b + c) / 4.0f) || inside((a + b * 2.0f + c) / 4.0f) ||
            inside((a + b + c * 2.0f) / 4.0f);
    }
    if (!hit) continue;
    WorldObjectSelected[i] = WorldObjectSelected[i] ? 0 : 1;
    o->Modified = 1;
  }
}

void WhiteRectangle(float x0, float y0, float x1, float y1) {
  Render.Line(x0, y0, x1, y0, 1, 1, 1);
  Render.Line(x1, y0, x1, y1, 1, 1, 1);
  Render.Line(x0, y1, x1, y1, 1, 1, 1);
  Render.Line(x0, y0, x0, y1, 1, 1, 1);
}

void DrawLassoRegion(LassoRows& rows, float r, float g, float b, float a, float lr, float lg, float lb) {
  Render.SetParams(1, 0);
  Render.SetTexture(1023);
  Render.SetParams(6, 1);
  const int height = RENDERY < 0 ? 0 : RENDERY;
  for (int y = 0; y < height; ++y) {
    int count;
    const int* c = rows.Row(y, &count);
    for (int k = 0; k + 1 < count; k += 2)
      if (c[k] < c[k + 1]) Render.Quad((float)c[k], (float)y, (float)(c[k + 1] - c[k]), 1, 0, 0, 1, 1, r, g, b, a);
  }
  Render.SetParams(6, 0);
  const int n = LassoCount();
  for (int i = 0; i < n; ++i) {
    const int j = (i + 1) % n;
    Render.Line((float)LASSO[i][0], (float)LASSO[i][1], (float)LASSO[j][0], (float)LASSO[j][1], lr, lg, lb);
  }
  // Blending on and off once more sends the pending lines.
  Render.SetParams(6, 1);
  Render.SetParams(6, 0);
}
