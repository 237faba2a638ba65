// The lasso, ellipse and rectangle drawn over the 3D view during a selection
// drag, the live tags they give with their markers, and the close-selection
// brush that tags or weight-paints the vertices around the face under the mouse.
#include "editor/selection/shapesdraw.h"

#include <math.h>    // Required for: cosf(), sinf(), sqrtf(), fabsf()
#include <string.h>  // Required for: memcpy()

#include <utility>  // Required for: std::swap
#include <vector>   // Required for: std::vector

#include "editor/selection/picking.h"      // Required for: GetFaceObjectMouse()
#include "editor/selection/selectmodes.h"  // Required for: getAxeSelected()
#include "editor/selection/shapes.h"       // Required for: ShapeBox, LassoRows, ShapeCombinedTag ...
#include "editor/state/extra_input.h"      // Required for: SELECTION_MAPPEREDIT
#include "editor/state/extra_overlays.h"   // Required for: DONT_DRAW_REGION_SELECT, SELECTION_FACES_QUADSELECT ...
#include "editor/state/extra_viewport.h"   // Required for: Pointer, FACE
#include "editor/state/extra_vprims.h"     // Required for: SELECTED_TEMP_NODE
#include "editor/state/view.h"             // Required for: LASTQ
#include "editor/text/editinput.h"         // Required for: TabKeys, Bouton, xMouse, yMouse, RENDERX, RENDERY
#include "editor/viewport/guides.h"        // Required for: ClearMappingPOB()
#include "editor/viewport/project.h"       // Required for: ViewScreenPoint(), PulledDepthView()
#include "foundation/globals.h"            // Required for: Camera, Target
#include "foundation/vector.h"             // Required for: SMALLF
#include "mesh/object/object3d.h"
#include "render/api.h"
#include "scene/qel.h"

float RADIUS_SELECT = 0.5f;

namespace {

const int kFlat = 1023;
const int kBrushTexture = 1026;
const int kEllipseSegments = 48;
const int kRingSegments = 32;
const float kPi = 3.14159265358979f;
const float kLassoRowStep = 4.0f;
const float kRadiusStep = 0.01f;
const float kRadiusMin = 0.1f, kRadiusMax = 32.0f;

enum Shape { LASSO_SHAPE, ROUND_SHAPE };

bool Key(int k) { return k >= 0 && k < EDIT_KEYS && TabKeys[k] != 0; }

int LassoCount() { return nLASSO < 0 ? 0 : nLASSO > LASSO_POINTS ? LASSO_POINTS : nLASSO; }

void Marker(float sx, float sy, float r, float g, float b) {
  Render.SetTexture(kFlat);
  Render.Quad(sx - 2.5f, sy - 2.5f, 5, 5, 0, 0, 1, 1, r, g, b);
}

// Tags the current object's vertices by the shape's inside test and marks them.
template <typename Test>
void TagLive(Shape shape, Test inside) {
  int index;
  CObject3D* o = SELECTION_FACES_QUADSELECT ? nullptr : ShapeCurrentObject(&index);
  if (!o) {
    Render.SetParams(1, 1);
    return;
  }
  const unsigned char* visible = ShapeVisibility(o, ShapeFacingSign(index, true));
  const bool quiet = DONT_DRAW_REGION_SELECT != 0;
  for (int i = 0; i < o->nVertices && !SELECTION_MAPPEREDIT; ++i) {
    CVertex& v = o->Vertices[i];
    float sx, sy;
    ShapeProject(v.Calc, &sx, &sy);
    const bool in = inside(sx, sy);
    const bool seen = in && visible[i] != 0;
    v.tag = ShapeCombinedTag(v.tag, v.flags, in, visible[i]);
    switch (LASTQ) {
      case 1:
        if (v.flags != 0) Marker(sx, sy, 1, 0, 1);
        if (seen) Marker(sx, sy, 1, 1, 1);
        break;
      case 2:
        if (v.tag) Marker(sx, sy, v.flags != 0 ? 0.0f : 1.0f, v.flags != 0 ? 0.0f : 1.0f, 1);
        break;
      case 666:
        if (quiet) break;
        if (shape == LASSO_SHAPE ? seen && v.flags != 0 : v.tag != 0) Marker(sx, sy, 1, 1, 1);
        break;
      default:
        if (!quiet && seen) Marker(sx, sy, 1, 1, 1);
        break;
    }
  }
  o->Modified = 1;
  Render.SetParams(1, 1);
}

void WhiteLine(float x1, float y1, float x2, float y2) { Render.Line(x1, y1, x2, y2, 1, 1, 1); }

// Point k of the ellipse's polygon, truncated to pixels.
void EllipsePoint(const ShapeBox& box, int k, int* x, int* y) {
  const float cx = (box.xmin + box.xmax) / 2, cy = (box.ymin + box.ymax) / 2;
  const float rx = (box.xmax - box.xmin) / 2, ry = (box.ymax - box.ymin) / 2;
  const float a = (float)k * 2 * kPi / kEllipseSegments;
  *x = (int)(cx + rx * cosf(a));
  *y = (int)(cy + ry * sinf(a));
}

std::vector<unsigned char> brushVisible;
std::vector<float> brushScreen;

float Clamp(float x, float lo, float hi) { return x < lo ? lo : x > hi ? hi : x; }

bool CornersValid(const CObject3D* o, const CFace& f) {
  return f.v0 >= 0 && f.v0 < o->nVertices && f.v1 >= 0 && f.v1 < o->nVertices && f.v2 >= 0 && f.v2 < o->nVertices;
}

}  // namespace

void DrawSelectedVerticesLasso(int, int, int x, int y) {
  const int n = LassoCount();
  nLASSO = n;
  if (n < LASSO_POINTS && (n < 1 || fabsf((float)y - (float)LASSO[n - 1][1]) > kLassoRowStep)) {
    LASSO[n][0] = x;
    LASSO[n][1] = y;
    nLASSO = n + 1;
  }
  LassoRows rows;
  Render.SetParams(1, 0);
  Render.SetTexture(kFlat);
  Render.SetParams(6, 1);
  if (!DONT_DRAW_REGION_SELECT) {
    for (int r = 0; r < RENDERY; ++r) {
      int count;
      const int* c = rows.Row(r, &count);
      for (int k = 0; k + 1 < count; k += 2)
        if (c[k] < c[k + 1])
          Render.Quad((float)c[k], (float)r, (float)(c[k + 1] - c[k]), 1.5f, 0, 0, 0, 0, 0.5f, 0.5f, 0.5f, 0.5f);
    }
    Render.SetParams(6, 0);
    const int m = LassoCount();
    for (int i = 0; i < m; ++i) {
      const int j = (i + 1) % m;
      WhiteLine((float)LASSO[i][0], (float)LASSO[i][1], (float)LASSO[j][0], (float)LASSO[j][1]);
    }
    Render.SetParams(6, 1);
  }
  Render.SetParams(6, 0);
  TagLive(LASSO_SHAPE, [&](float sx, float sy) { return rows.Inside(sx, sy); });
}

void DrawSelectedVerticesCircle(int x1, int y1, int x2, int y2) {
  const ShapeBox box(x1, y1, x2, y2);
  Render.SetParams(1, 0);
  Render.SetTexture(kFlat);
  if (!DONT_DRAW_REGION_SELECT) {
    const int rows = RENDERY < 0 ? 0 : RENDERY;
    const int width = RENDERX < 0 ? 0 : RENDERX;
    std::vector<int> lo((size_t)rows, width), hi((size_t)rows, 0);
    for (int k = 0; k < kEllipseSegments; ++k) {
      int xa, ya, xb, yb;
      EllipsePoint(box, k, &xa, &ya);
      EllipsePoint(box, k + 1, &xb, &yb);
      if (ya < yb) std::swap(xa, xb), std::swap(ya, yb);
      for (int j = 0; j < ya - yb; ++j) {
        const int row = yb + j;
        if (row < 0 || row >= rows) continue;
        const int x = (int)Clamp((float)(int)((float)xb + (float)j * (float)(xa - xb) / (float)(ya - yb)), 0,
                                 (float)width);
        if (x < lo[(size_t)row]) lo[(size_t)row] = x;
        if (x > hi[(size_t)row]) hi[(size_t)row] = x;
      }
    }
    Render.SetParams(6, 1);
    for (int r = 0; r < rows; ++r)
      if (lo[(size_t)r] < hi[(size_t)r])
        Render.Quad((float)lo[(size_t)r], (float)r, (float)(hi[(size_t)r] - lo[(size_t)r]), 1, 0, 0, 0, 0, 0.5f, 0.5f,
                    0.5f, 0.5f);
    Render.SetParams(6, 0);
    for (int j = 1; j <= kEllipseSegments; ++j) {
      int xa, ya, xb, yb;
      EllipsePoint(box, j - 1, &xa, &ya);
      EllipsePoint(box, j, &xb, &yb);
      WhiteLine((float)xa, (float)ya, (float)xb, (float)yb);
    }
  }
  TagLive(ROUND_SHAPE, [&](float sx, float sy) { return box.InEllipse(sx, sy); });
}

void DrawSelectedVerticesQuad(int x1, int y1, int x2, int y2) {
  const ShapeBox box(x1, y1, x2, y2);
  if (!DONT_DRAW_REGION_SELECT) {
    Render.SetParams(1, 0);
    Render.SetTexture(kFlat);
    Render.SetParams(6, 1);
    Render.Quad(box.xmin, box.ymin, box.xmax - box.xmin, box.ymax - box.ymin, 0, 0, 0, 0, 0.5f, 0.5f, 0.5f, 0.5f);
    Render.SetParams(6, 0);
    const float ax = (float)x1, ay = (float)y1, bx = (float)x2, by = (float)y2;
    WhiteLine(ax, ay, bx, ay);
    WhiteLine(bx, ay, bx, by);
    WhiteLine(ax, by, bx, by);
    WhiteLine(ax, ay, ax, by);
  }
  TagLive(ROUND_SHAPE, [&](float sx, float sy) { return box.InRectangle(sx, sy); });
}

unsigned char* BrushVisible() { return brushVisible.data(); }
int BrushVisibleCount() { return (int)brushVisible.size(); }

const float* BrushScreenPosition(int vertex) {
  if (vertex < 0 || (size_t)vertex * 3 + 2 >= brushScreen.size()) return nullptr;
  return &brushScreen[(size_t)vertex * 3];
}

float VertexWeight(const CVertex& v, int k) { return k == 0 ? v.Diffuse.r : v.Diffuse.g; }

int VertexBone(const CVertex& v, int k) {
  short words[4];
  memcpy(words, &v.Map2, sizeof words);
  return words[k & 3];
}

void SetVertexBone(CVertex& v, int k, int bone) {
  short words[4];
  memcpy(words, &v.Map2, sizeof words);
  words[k & 3] = (short)bone;
  memcpy(&v.Map2, words, sizeof words);
}

void BrushPaintWeights(CVertex& v, float sx, float sy, float mx, float my, float size) {
  if (VertexBone(v, 0) == SELECTED_TEMP_NODE) {
    if (v.Diffuse.g < SMALLF) SetVertexBone(v, 1, 0);
    return;
  }
  const float d = sqrtf((sx - mx) * (sx - mx) + (sy - my) * (sy - my));
  const float e = size > 0 ? Clamp(d / size, 0, 1) : 1.0f;
  const float w = 1 - e * e * e;
  float w1 = v.Diffuse.r - w, w2 = v.Diffuse.g + w;
  SetVertexBone(v, 1, SELECTED_TEMP_NODE);
  if (w1 < 0) w1 = 0;
  if (w2 > 1) w2 = 1;
  if (w2 > w1) {
    std::swap(w1, w2);
    const int b1 = VertexBone(v, 0), b2 = VertexBone(v, 1);
    SetVertexBone(v, 0, b2);
    SetVertexBone(v, 1, b1);
  }
  v.Diffuse.r = w1;
  v.Diffuse.g = w2;
}

void TagCloseToCloseFacesVertexSelect(CObject3D* o, int start, float radius, float sign) {
  brushVisible.assign(o && o->nVertices > 0 ? (size_t)o->nVertices : 0, 0);
  if (!o) return;
  for (int i = 0; i < o->nFaces; ++i) o->Faces[i].tag = 0;
  if (start < 0 || start >= o->nFaces || !CornersValid(o, o->Faces[start])) return;
  CFace& s = o->Faces[start];
  s.tag = 1;
  const CVector c = (o->Vertices[s.v0].Stok + o->Vertices[s.v1].Stok + o->Vertices[s.v2].Stok) / 3.0f;
  const float r2 = radius * radius;
  auto near = [&](int v) {
    const CVector d = o->Vertices[v].Stok - c;
    return d.dot(d) < r2;
  };
  auto mark = [&](const CFace& f) {
    for (int v : {f.v0, f.v1, f.v2})
      if (near(v)) brushVisible[(size_t)v] = 1;
  };
  mark(s);
  const bool axis = Key('q') || Key('Q');
  CVector a{0, 0, 0};
  if (axis)
    a = getAxeSelected(o);
  else
    ClearMappingPOB();
  CVector view = Target - Camera;
  view.Normalise();
  const bool facing = Key('w') || Key('W'), any = Key('x') || Key('X');
  const float flat = axis ? 0.99f : 0.9985f;
  // A face is looked at again only when one of the faces it borders becomes
  // tagged: the tagged set only grows, so this ends where repeated passes would.
  const int nf = o->nFaces;
  std::vector<std::vector<int>> bordering((size_t)nf);
  for (int i = 0; i < nf; ++i)
    for (int m : {o->Faces[i].f01, o->Faces[i].f12, o->Faces[i].f20})
      if (m >= 0 && m < nf) bordering[(size_t)m].push_back(i);
  std::vector<int> work;
  std::vector<unsigned char> queued((size_t)nf, 1);
  for (int i = nf - 1; i >= 0; --i) work.push_back(i);
  while (!work.empty()) {
    const int i = work.back();
    work.pop_back();
    queued[(size_t)i] = 0;
    CFace& f = o->Faces[i];
    if (f.tag != 0 || !CornersValid(o, f)) continue;
    if (!near(f.v0) && !near(f.v1) && !near(f.v2)) continue;
    if (facing && f.NormCalc.dot(view) * sign > 0) continue;
    if (axis && fabsf(f.NormCalc.dot(a)) < 0.5f) continue;
    const int across[3] = {f.f01, f.f12, f.f20};
    const int opposite[3] = {f.v2, f.v0, f.v1};
    bool bent = false, smooth = false;
    for (int e = 0; e < 3; ++e) {
      const int m = across[e];
      if (m < 0 || m >= nf || o->Faces[m].tag != 1 || !CornersValid(o, o->Faces[m])) continue;
      const CFace& g = o->Faces[m];
      f.tag = 1;
      const CVector pq = o->Vertices[opposite[e]].Calc - o->Vertices[g.v0].Calc;
      if ((g.NormCalc * sign).dot(pq) < -SMALLF) bent = true;
      if (g.NormCalc.dot(f.NormCalc) > flat) smooth = true;
    }
    if (f.tag != 1) continue;
    if (!(any || bent || smooth)) {
      f.tag = 0;
      continue;
    }
    mark(f);
    for (int k : bordering[(size_t)i])
      if (!queued[(size_t)k] && o->Faces[k].tag == 0) {
        queued[(size_t)k] = 1;
        work.push_back(k);
      }
  }
  if (!axis) return;
  std::vector<unsigned char> touched((size_t)o->nFaces, 0);
  for (int i = 0; i < o->nFaces; ++i) {
    const CFace& f = o->Faces[i];
    touched[(size_t)i] = CornersValid(o, f) && (brushVisible[(size_t)f.v0] || brushVisible[(size_t)f.v1] ||
                                                brushVisible[(size_t)f.v2]);
  }
  for (int i = 0; i < o->nFaces; ++i)
    if (touched[(size_t)i]) {
      const CFace& f = o->Faces[i];
      brushVisible[(size_t)f.v0] = brushVisible[(size_t)f.v1] = brushVisible[(size_t)f.v2] = 1;
    }
}

void DrawSelectClose() {
  if (Key('=')) RADIUS_SELECT += kRadiusStep;
  if (Key('-')) RADIUS_SELECT -= kRadiusStep;
  RADIUS_SELECT = Clamp(RADIUS_SELECT, kRadiusMin, kRadiusMax);
  const int picked = GetFaceObjectMouse();
  int index;
  if (picked < 0 || picked != Scene.Focus) return;
  CObject3D* o = ShapeCurrentObject(&index);
  if (!o) return;
  float px, py;
  ShapeProject(Pointer, &px, &py);
  Render.SetParams(4, 1);
  Render.SetParams(4, 5);
  Render.SetParams(1, 0);
  Render.SetParams(6, 1);
  Render.SetParams(21, 264);
  Render.SetParams(21, 257);
  Render.SetParams(21, 128);
  Render.SetTexture(kBrushTexture);
  const float distance = (Pointer - Camera).Norme();
  const float size = distance > SMALLF ? Render.focal * 2 * RADIUS_SELECT / distance : 0.0f;
  const float g = Key('w') || Key('W') ? 0.0f : 1.0f;
  Render.Quad(px - size, py - size, 2 * size, 2 * size, 0, 0, 1, 1, 1, g, 0, 0.5f);
  Render.SetParams(21, 265);
  Render.SetParams(6, 0);
  Render.SetParams(1, 1);

  TagCloseToCloseFacesVertexSelect(o, FACE, RADIUS_SELECT, ShapeFacingSign(index, false));
  if (Scene.VertexTagsMode)
    for (int i = 0; i < o->nFaces; ++i) {
      const CFace& f = o->Faces[i];
      if (f.tag && CornersValid(o, f)) brushVisible[(size_t)f.v0] = brushVisible[(size_t)f.v1] = brushVisible[(size_t)f.v2] = 1;
    }

  Render.SetTexture(kFlat);
  Render.SetParams(4, 5);
  brushScreen.assign((size_t)o->nVertices * 3, 0.0f);
  const float side = (float)Render.GetHeight() / 180.0f;
  for (int i = 0; i < o->nVertices; ++i) {
    if (!brushVisible[(size_t)i]) continue;
    const CVector& p = o->Vertices[i].Calc;
    float sx, sy;
    if (!ViewScreenPoint(p, &sx, &sy)) continue;
    brushScreen[(size_t)i * 3] = sx;
    brushScreen[(size_t)i * 3 + 1] = sy;
    Render.QuadZ(PulledDepthView(p, 0.1f), 0, sx - side / 2, sy - side / 2, side, side, 0, 0, 1, 1, 1, 1, 1);
  }

  if (Bouton[0] != 1) return;
  const bool clear = Key('c') || Key('C');
  for (int i = 0; i < o->nVertices; ++i) {
    if (!brushVisible[(size_t)i]) continue;
    CVertex& v = o->Vertices[i];
    if (!TOGGLE_PAINTWEIGHTS) {
      v.tag = clear ? 0 : 1;
      continue;
    }
    BrushPaintWeights(v, brushScreen[(size_t)i * 3], brushScreen[(size_t)i * 3 + 1], (float)xMouse, (float)yMouse,
                      size);
  }
  o->Modified = 1;
  Bouton[0] = 0;
}
