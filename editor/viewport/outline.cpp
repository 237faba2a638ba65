// The hovered object's outline: a row table from the scan-converted faces and
// its left and right borders drawn as dashed lines.
#include "editor/viewport/outline.h"

#include <math.h>

#include <algorithm>
#include <vector>

#include "editor/state/extra_vframe.h"  // Required for: KT
#include "editor/text/editinput.h"      // Required for: RENDERX, RENDERY
#include "editor/viewport/project.h"    // Required for: ProjectView
#include "mesh/object/object3d.h"       // Required for: CObject3D
#include "render/api.h"                 // Required for: Render

namespace {

// Objects are outlined while their projected radius stays below the width / KRCT.
const int KRCT = 2;

// Truncation that stays defined for NaN and huge values (projections of
// points near the eye plane).
int Trunc(float v) {
  if (!(v == v)) return 0;
  if (v > 1e9f) return 1000000000;
  if (v < -1e9f) return -1000000000;
  return (int)v;
}

struct RowVertex {
  int x;
  int row;
  float depth;
};

RowVertex Project(const CVertex& v, int h) {
  const ScreenPoint s = ProjectView(v.Calc);
  return RowVertex{Trunc(s.x), Trunc(s.y / h), s.depth};
}

void ScanEdge(const RowVertex& a, const RowVertex& b, int* left, int* right) {
  int steps = b.row - a.row;
  if (steps < 0) steps = -steps;
  if (steps > OUTLINE_ROWS || steps < 0) steps = OUTLINE_ROWS;
  const float dr = (float)b.row - (float)a.row, dx = (float)b.x - (float)a.x;
  for (int s = 0; s < steps; ++s) {
    // Product first: whole rows stay whole.
    const int row = Trunc((float)a.row + dr * (float)s / (float)steps);
    if (row < 0 || row >= OUTLINE_ROWS) continue;
    const int x = Trunc((float)a.x + dx * (float)s / (float)steps);
    left[row] = std::min(left[row], x);
    right[row] = std::max(right[row], x);
  }
}

bool SmallEnough(CObject3D* o) {
  const float z = ProjectView(o->Coo).depth;
  const float r = o->Radius;
  if (!(z > 0.2f * r) || !(z > 0)) return false;
  return Render.focal * r / z < (float)(RENDERX / KRCT);
}

void Outline(CObject3D* o, bool calculate) {
  if (!o || RENDERX <= 0) return;
  if (!SmallEnough(o)) return;
  if (calculate) o->Calculate();
  static_assert(OUTLINE_ROWS == 4096, "row table");
  int left[OUTLINE_ROWS], right[OUTLINE_ROWS];
  const int h = OutlineRowHeight(Render.GetWidth());
  const int e = OutlineRows(o, left, right);
  const int n = std::min(e, (int)OUTLINE_ROWS);
  if (h <= 0 || n < 2) return;
  for (int k = 0; k <= n - 2; ++k) {
    left[k] = std::max(left[k], 0);
    right[k] = std::min(right[k], RENDERX);
  }
  int t = -1, c = -1;
  for (int k = 0; k <= n - 2; ++k) {
    if (left[k] >= right[k]) continue;
    PLine((float)left[k], (float)(k * h), (float)left[k + 1], (float)((k + 1) * h), 1, 0.5f, 0);
    PLine((float)right[k], (float)(k * h), (float)right[k + 1], (float)((k + 1) * h), 1, 0.5f, 0);
    if (t < 0) t = k;
    c = k + 1;
  }
  if (t < 0) return;
  for (int row : {t, c}) {
    if (left[row] > 0 && right[row] < RENDERX)
      PLine((float)left[row], (float)(row * h), (float)right[row], (float)(row * h), 1, 0.5f, 0);
  }
}

}  // namespace

int OutlineRowHeight(int renderWidth) { return Trunc((float)renderWidth * 0.003125f); }

int OutlineRows(CObject3D* o, int* left, int* right) {
  std::fill(left, left + OUTLINE_ROWS, RENDERX);
  std::fill(right, right + OUTLINE_ROWS, 0);
  const int h = OutlineRowHeight(Render.GetWidth());
  if (!o || h <= 0 || o->nVertices <= 0 || !o->Vertices) return -1;
  std::vector<RowVertex> pix(o->nVertices);
  int e = -1000000000;
  for (int i = 0; i < o->nVertices; ++i) {
    pix[i] = Project(o->Vertices[i], h);
    e = std::max(e, pix[i].row);
  }
  for (int f = 0; f < o->nFaces && o->Faces; ++f) {
    const CFace& face = o->Faces[f];
    const int v[3] = {face.v0, face.v1, face.v2};
    bool front = true;
    for (int j : v) front = front && j >= 0 && j < o->nVertices && pix[j].depth > 0;
    if (!front) continue;
    ScanEdge(pix[v[0]], pix[v[1]], left, right);
    ScanEdge(pix[v[1]], pix[v[2]], left, right);
    ScanEdge(pix[v[2]], pix[v[0]], left, right);
  }
  return e;
}

void DrawCircle(CObject3D* object) { Outline(object, true); }

void DrawCircleTree(CObject3D* object, int) { Outline(object, false); }

void linic(CObject3D* o, int a, int b, int* left, int* right) {
  const int h = OutlineRowHeight(Render.GetWidth());
  if (!o || !left || !right || h <= 0 || !o->Vertices) return;
  if (a < 0 || b < 0 || a >= o->nVertices || b >= o->nVertices) return;
  ScanEdge(Project(o->Vertices[a], h), Project(o->Vertices[b], h), left, right);
}

void PLine(float x1, float y1, float x2, float y2, float r, float g, float b) {
  if ((x1 < 0 && x2 < 0) || (y1 < 0 && y2 < 0)) return;
  if ((x1 > RENDERX && x2 > RENDERX) || (y1 > RENDERY && y2 > RENDERY)) return;
  const float dx = x2 - x1, dy = y2 - y1;
  const float sq = dx * dx + dy * dy;
  const float len = sq < 1.17549435e-38f ? 0.0f : sqrtf(sq);
  const float piece = (float)Render.GetWidth() * 0.0015625f;
  if (!(piece > 0)) return;
  const int N = Trunc(len / piece);
  if (N <= 0) return;
  const float a = 1.0f / (float)N;
  for (int i = 0; i < N; i += 2) {
    const float s0 = ((float)i + KT) * a, s1 = ((float)i + 1 + KT) * a;
    Render.Line(x1 + s0 * dx, y1 + s0 * dy, x1 + s1 * dx, y1 + s1 * dy, r, g, b);
  }
}
