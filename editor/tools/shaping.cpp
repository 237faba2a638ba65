// The shaping path: the default circle, its drawing with the point markers,
// the point under the mouse, the tagging rectangle, its mean segment length
// and its copy in a scene tab's record.
#include "editor/tools/shaping.h"

#include <math.h>    // Required for: cos(), sin(), fabsf()
#include <string.h>  // Required for: memcpy()

#include "editor/selection/shapes.h"   // Required for: WhiteRectangle()
#include "editor/state/modes.h"      // Required for: SELECTSHAPE, TOGGLE_SELECTSHAPE
#include "editor/text/editinput.h"   // Required for: xMouse, yMouse
#include "editor/viewport/project.h"  // Required for: ProjectView()
#include "render/api.h"

namespace {

const int kFlat = 1023;
const int kCirclePoints = 37;
const float kCircleRadius = 8;
const float kMarker = 0.1f;  // half diagonal of a point's diamond
const float kReach = 10;     // pixels from the mouse to a point

void Diamond(const CVector& p, float r, float g, float b) {
  const CVector dx = {kMarker, 0, 0}, dy = {0, kMarker, 0};
  Render.Line(p - dx, p - dy, r, g, b);
  Render.Line(p + dx, p - dy, r, g, b);
  Render.Line(p + dx, p + dy, r, g, b);
  Render.Line(p - dx, p + dy, r, g, b);
}

// Window pixels of a world point through the current view, projection and viewport.
void Pixel(const CVector& p, float* x, float* y) {
  const ScreenPoint s = ProjectView(p);
  *x = s.x;
  *y = s.y;
}

}  // namespace

void InitShaping() {
  SHAPING.Free();
  for (int k = 0; k < kCirclePoints; ++k) {
    const double a = 10.0 * k * M_PI / 180.0;
    SHAPING.Add(CVector{(float)(kCircleRadius * cos(a)), 0, (float)(kCircleRadius * sin(a))});
  }
  ResetShapping();
}

bool IfShaping() {
  bool found = false;
  for (CElement<CVector>* e = SHAPING.First; e; e = e->next) {
    float x, y;
    Pixel(e->data, &x, &y);
    if (fabsf(x - (float)xMouse) < kReach && fabsf(y - (float)yMouse) < kReach) {
      PointerShaping = e->data;
      found = true;
    }
  }
  return found;
}

void DrawShapingShape(bool) {
  Render.SetParams(1, 1);
  Render.SetParams(11, 4);
  Render.SetParams(6, 0);
  Render.SetTexture(kFlat);
  const bool selected = SELECTSHAPE >= 1;
  int i = 0;
  for (CElement<CVector>* e = SHAPING.First; e && e->next; e = e->next, ++i) {
    const CVector& p = e->data;
    Render.Line(p, e->next->data, 0, selected ? 1.0f : 0.0f, 1);
    if (i == 0)
      Diamond(p, 1, 0, 0);
    else
      Diamond(p, 0, 0, 1);
    if (TOGGLE_SELECTSHAPE && ShapingTag(i) == 1) Diamond(p, 1, 0, 0);
  }
  Render.SetParams(11, 0);
}

void SelectVerticesShaping(int x1, int y1, int x2, int y2) {
  Render.SetParams(1, 0);
  Render.SetTexture(kFlat);
  Render.SetParams(6, 1);
  Render.Quad((float)x1, (float)y1, (float)(x2 - x1), (float)(y2 - y1), 0, 0, 0, 0, 0.5f, 0.5f, 0.5f, 0.5f);
  Render.SetParams(6, 0);
  const float ax = (float)x1, ay = (float)y1, bx = (float)x2, by = (float)y2;
  WhiteRectangle(ax, ay, bx, by);

  const float xmin = ax < bx ? ax : bx, xmax = ax < bx ? bx : ax;
  const float ymin = ay < by ? ay : by, ymax = ay < by ? by : ay;
  const int n = SHAPING.Count();
  if ((int)tags_shaping.size() < n) tags_shaping.resize((size_t)n, 0);
  size_t i = 0;
  for (CElement<CVector>* e = SHAPING.First; e; e = e->next, ++i) {
    float x, y;
    Pixel(e->data, &x, &y);
    tags_shaping[i] = xmin < x && x < xmax && ymin < y && y < ymax ? 1 : 0;
  }
}

float SizeShaping() {
  const int n = SHAPING.Count();
  if (n < 2) return 0;
  float sum = 0;
  for (CElement<CVector>* e = SHAPING.First; e && e->next; e = e->next) sum += (e->next->data - e->data).Norme();
  return sum / (float)(n - 1);
}

// ---- The copy in a scene tab's record ----
// Layout: the point count, SHAPING_POINTS points, SHAPING_POINTS tags, PointerShaping.

namespace {

const long kCountBytes = (long)sizeof(int);
const long kPointsBytes = (long)sizeof(CVector) * SHAPING_POINTS;
const long kTagsBytes = (long)sizeof(int) * SHAPING_POINTS;

}  // namespace

long ShapingTabBytes() { return kCountBytes + kPointsBytes + kTagsBytes + (long)sizeof(CVector); }

void SaveShapingTab(void* block) {
  unsigned char* b = static_cast<unsigned char*>(block);
  memset(b, 0, (size_t)ShapingTabBytes());
  int count = 0;
  for (CElement<CVector>* e = SHAPING.First; e && count < SHAPING_POINTS; e = e->next, ++count)
    memcpy(b + kCountBytes + (long)sizeof(CVector) * count, &e->data, sizeof(CVector));
  memcpy(b, &count, sizeof count);
  unsigned char* tags = b + kCountBytes + kPointsBytes;
  for (int i = 0; i < SHAPING_POINTS; ++i) {
    const int t = ShapingTag(i);
    memcpy(tags + (long)sizeof(int) * i, &t, sizeof t);
  }
  memcpy(tags + kTagsBytes, &PointerShaping, sizeof(CVector));
}

void LoadShapingTab(const void* block, int flag) {
  if (!flag) {
    InitShaping();
    PointerShaping = CVector{0, 0, 0};
    return;
  }
  const unsigned char* b = static_cast<const unsigned char*>(block);
  int count;
  memcpy(&count, b, sizeof count);
  if (count < 0) count = 0;
  if (count > SHAPING_POINTS) count = SHAPING_POINTS;
  SHAPING.Free();
  for (int k = 0; k < count; ++k) {
    CVector p;
    memcpy(&p, b + kCountBytes + (long)sizeof(CVector) * k, sizeof p);
    SHAPING.Add(p);
  }
  const unsigned char* tags = b + kCountBytes + kPointsBytes;
  tags_shaping.assign(SHAPING_POINTS, 0);
  for (int i = 0; i < SHAPING_POINTS; ++i) memcpy(&tags_shaping[(size_t)i], tags + (long)sizeof(int) * i, sizeof(int));
  memcpy(&PointerShaping, tags + kTagsBytes, sizeof(CVector));
}
