// Small overlays over the 3D view: the measure line, the spray cursor, the bend
// and taper hints, the vertex hover, the selection-shape labels, the debug
// warning and the last-action hint. Each tests its own condition, so the frame
// calls it at its step.
#include "editor/frame/overlays.h"

#include <math.h>
#include <stdarg.h>  // Required for: va_list
#include <stdio.h>
#include <string.h>

#include "editor/core/undo/undo.h"        // Required for: Undo, nb_Undo
#include "editor/core/undo/undolabels.h"  // Required for: string_undo()
#include "editor/viewport/boneframe.h"   // Required for: CalculateWorldObject()
#include "editor/selection/handlers.h"
#include "editor/state/capture.h"  // Required for: SAVE_ANIM_DIRECTX_RENDERING
#include "editor/state/extra_overlays.h"
#include "editor/state/interface.h"  // Required for: TABCOMMAND
#include "editor/state/messages.h"   // Required for: WhereIsItTheMouse()
#include "editor/state/modes.h"
#include "editor/state/view.h"      // Required for: MeasureA, MeasureB, ToggleMeasure, SelX, SelY
#include "editor/tabs/animpaths.h"  // Required for: SelectVerticesPaths()
#include "editor/text/editinput.h"
#include "editor/text/shaderhost.h"   // Required for: edscript
#include "editor/toolkit/fonte.h"     // Required for: Rfont, Rfont2
#include "editor/tools/shaping.h"     // Required for: SelectVerticesShaping()
#include "editor/viewport/points.h"  // Required for: Point2x()
#include "foundation/globals.h"       // Required for: ANIM
#include "mesh/object/object3d.h"
#include "modelling/select/exterior.h"  // Required for: BoxCalc()
#include "platform/duzod/input.h"   // Required for: KEY_LEFT_SHIFT, KEY_LEFT_CONTROL
#include "render/api.h"
#include "scene/bonetools.h"  // Required for: GetBoneIndices()
#include "scene/qel.h"
#include "scene/savestate.h"  // Required for: TOGGLE_ADDED

namespace {

enum { DEPTH = 1, CULLING = 4, BLENDING = 6, ALPHA_TEST = 21 };
enum { KEY_SPACE = 32, TEXTURE_WHITE = 1023, TEXTURE_SPRAY = 1026, RING_SEGMENTS = 32 };

struct Colour {
  float r, g, b;
};

// A world point through the view, projection and viewport matrices, each
// followed by the division by w; x and y are view pixels.
CVector ToScreen(const CVector& p) {
  CVector4 v;
  v.Init(p);
  for (const CMatrix* m : {&Render.view, &Render.proj, &Render.screen}) {
    v = v * *m;
    if (v.w != 0) {
      const float k = 1 / v.w;
      v.x *= k, v.y *= k, v.z *= k, v.w = 1;
    }
  }
  return CVector{v.x, v.y, v.z};
}

Colour ThemeColour() {
  switch (params_icons_family) {
    case 1: return {0.4f, 0.8f, 0.0f};
    case 2: return {0.8f, 0.4f, 0.8f};
    default: return params_icons_family >= 3 ? Colour{0.5f, 0.5f, 0.5f} : Colour{1.0f, 0.4f, 0.0f};
  }
}

void Segment(const CVector& a, const CVector& b, float ax, float ay, float bx, float by, const Colour& c) {
  Render.Line(a.x + ax, a.y + ay, b.x + bx, b.y + by, c.r, c.g, c.b);
}

// The current object of the active table, null when the index names none.
CObject3D* CurrentObject() {
  const int i = Scene.Focus;
  if (TOGGLE_ADDED) return i >= 0 && i < Scene.nbAdded && i < SCENE_OBJECTS ? Scene.Added[i] : nullptr;
  return i >= 0 && i < Scene.nbWorld && i < SCENE_OBJECTS ? Scene.World[i] : nullptr;
}

void TaperRing(const CObject3D* o, const CVector& lo, const CVector& hi) {
  const int axis = abs(GEOMETRY_TAPING);
  if (axis < 1 || axis > 3) return;
  const CVector c = o->Coo;
  const float r = o->Radius;
  const float level = GEOMETRY_TAPING >= 1 ? (&lo.x)[axis - 1] : (&hi.x)[axis - 1];
  auto at = [&](int k) {
    const float a = (float)k * 2.0f * (float)M_PI / RING_SEGMENTS;
    const float u = r * cosf(a), v = r * sinf(a);
    if (axis == 1) return CVector{level, c.y + u, c.z + v};
    if (axis == 2) return CVector{c.x + u, level, c.z + v};
    return CVector{c.x + u, c.y + v, level};
  };
  for (int k = 0; k < RING_SEGMENTS; ++k) Render.Line(at(k), at(k + 1), 1.0f, 0.0f, 0.0f);
}

void Triangle(float x0, float y0, float x1, float y1, float x2, float y2, const Colour& c, float a) {
  Render.TriMC(x0, y0, x1, y1, x2, y2, 0, 0, 0, 0, 0, 0, c.r, c.g, c.b, a);
}

enum Shape { SHAPE_NONE, SHAPE_LASSO, SHAPE_CIRCLE, SHAPE_QUAD };

// The first held key picks the shape.
Shape HeldShape() {
  if (TabKeys[KEY_LEFT_SHIFT]) return SHAPE_LASSO;
  if (TabKeys[KEY_LEFT_CONTROL]) return SHAPE_CIRCLE;
  if (TabKeys[KEY_SPACE]) return SHAPE_QUAD;
  return SHAPE_NONE;
}

void ApplyShape(Shape shape) {
  const bool adding = TabKeys['d'] || TabKeys['D'];
  const char* label = nullptr;
  switch (shape) {
    case SHAPE_LASSO:
      DrawSelectedVerticesLasso(SelX, SelY, xMouse, yMouse);
      label = adding ? "Add Selection Lasso" : "Selection Lasso";
      break;
    case SHAPE_CIRCLE:
      DrawSelectedVerticesCircle(SelX, SelY, xMouse, yMouse);
      label = adding ? "Add Selection Circle" : "Selection Circle";
      break;
    case SHAPE_QUAD:
      DrawSelectedVerticesQuad(SelX, SelY, xMouse, yMouse);
      label = adding ? "Add Selection Quad" : "Selection Quad";
      break;
    case SHAPE_NONE: return;
  }
  Render.SetParams(BLENDING, 1);
  Rfont.AffString2(5, (float)(RENDERY - 25), label, 1, 1, 1, 0.3f);
}

// Appends to the hover text, cut at its size.
void AppendFly(const char* format, ...) __attribute__((format(printf, 1, 2)));
void AppendFly(const char* format, ...) {
  const size_t used = strnlen(str_flyvertices, sizeof str_flyvertices - 1);
  va_list args;
  va_start(args, format);
  vsnprintf(str_flyvertices + used, sizeof str_flyvertices - used, format, args);
  va_end(args);
}

}  // namespace

void DrawMeasureLine() {
  if (!TabKeys['b'] && !TabKeys['B']) {
    ToggleMeasure = 0;
    return;
  }
  if (ToggleMeasure != 2) return;
  const CVector A = ToScreen(MeasureA), B = ToScreen(MeasureB);
  const Colour theme = ThemeColour(), black = {0, 0, 0};
  // A black shadow two pixels down and right, then the line three pixels thick.
  Segment(A, B, 3, 2, 1, 2, black);
  Segment(A, B, 3, 2, 1, 2, black);
  Segment(A, B, 2, 1, 2, 1, black);
  Segment(A, B, 2, 3, 2, 3, black);
  Segment(A, B, 2, 2, 2, 2, black);
  Segment(A, B, 1, 0, -1, 0, theme);
  Segment(A, B, 1, 0, -1, 0, theme);
  Segment(A, B, 0, -1, 0, -1, theme);
  Segment(A, B, 0, 1, 0, 1, theme);
  Segment(A, B, 0, 0, 0, 0, theme);
  char text[64];
  snprintf(text, sizeof text, "%3.3f", (MeasureB - MeasureA).Norme());
  Render.SetParams(CULLING, 5);
  Render.SetParams(BLENDING, 1);
  Rfont.AffString2(A.x, A.y, text, theme.r, theme.g, theme.b, 0.45f);
}

void DrawSprayCursor() {
  if (!SPRAY_MANIA || MOVING_SUBWINDOWS) return;
  Render.SetParams(CULLING, 1);
  Render.SetParams(CULLING, 5);
  Render.SetParams(DEPTH, 0);
  Render.SetParams(BLENDING, 18);
  Render.SetParams(ALPHA_TEST, 264);
  Render.SetParams(ALPHA_TEST, 128);
  Render.SetTexture(TEXTURE_SPRAY);
  if (MAINTAIN_SPRAY_MANIA_X >= 0)
    Render.Quad((float)(MAINTAIN_SPRAY_MANIA_X - 24), (float)(MAINTAIN_SPRAY_MANIA_Y - 24), 48, 48, 0, 0, 1, 1, 1, 0, 0,
                0.5f);
  Render.Quad((float)(xMouse - 16), (float)(yMouse - 16), 32, 32, 0, 0, 1, 1, 1, 1, 0, 0.5f);
  // Back to the states the other layers expect.
  Render.Flush();
  Render.SetParams(ALPHA_TEST, 265);
  Render.SetParams(BLENDING, 0);
  Render.SetParams(DEPTH, 1);
}

void DrawBendTaperHints() {
  if (!GEOMETRY_BLENDING && !GEOMETRY_TAPING) return;
  if (WhereIsItTheMouse() != ZONE_VIEW) return;
  CObject3D* o = CurrentObject();
  if (!o) return;
  CVector lo = {0, 0, 0}, hi = {0, 0, 0};
  BoxCalc(o, lo, hi);
  if (GEOMETRY_TAPING) TaperRing(o, lo, hi);

  Render.SetTexture(TEXTURE_WHITE);
  Render.SetParams(BLENDING, 1);
  const float W = (float)RENDERX, H = (float)RENDERY;
  const float cx = (float)(RENDERX / 2), cy = (float)(RENDERY / 2);
  if (GEOMETRY_TAPING) {
    const Colour yellow = {1, 1, 0}, red = {1, 0, 0};
    for (float k : {4.0f, 3.0f, 2.0f}) Triangle(cx, cy, k * W, H, W, k * H, yellow, 0.1f);
    const float rx = 1.2f * (float)(Render.GetWidth() / 2), ry = 1.2f * (float)(Render.GetHeight() / 2);
    Triangle(rx, ry, 2 * W, H, W, 2 * H, red, 0.1f);
  } else {
    // The colours of the two axes other than the bend's.
    static const Colour kOthers[3][2] = {{{0, 1, 0}, {0, 0, 1}}, {{1, 0, 0}, {0, 0, 1}}, {{1, 0, 0}, {0, 1, 0}}};
    const int axis = abs(GEOMETRY_BLENDING);
    if (axis >= 1 && axis <= 3) {
      Triangle(cx, cy, W, 0.333f * H, W, 0.666f * H, kOthers[axis - 1][0], 0.2f);
      Triangle(cx, cy, 0.666f * W, H, 0.333f * W, H, kOthers[axis - 1][1], 0.2f);
    }
  }
  Render.SetParams(BLENDING, 0);
}

void DrawVertexHover() {
  if (!TabKeys[KEY_LEFT_SHIFT] || TabKeys[KEY_SPACE] || !SELECTVERTEX || ANIM || Scene.Focus < 0) return;
  CObject3D* o = CurrentObject();
  if (!o) return;
  const int i = Scene.Focus;
  const bool boned = !TOGGLE_ADDED && Scene.WorldTrees[i];
  if (TOGGLE_ADDED)
    o->Calculate();
  else
    CalculateWorldObject(i);
  str_flyvertices[0] = 0;
  const int n = o->Vertices ? o->nVertices : 0;
  const float mx = (float)xMouse, my = (float)yMouse;
  for (int k = 0; k < n; ++k) {
    const CVertex& v = o->Vertices[k];
    const CVector p = ToScreen(v.Calc);
    const float dx = p.x - mx, dy = p.y - my;
    if (!(sqrtf(dx * dx + dy * dy) < SMALLFSC)) continue;
    Render.SetParams(DEPTH, 0);
    Render.SetParams(BLENDING, 1);
    Point2x(v.Calc, 1, 0, 0);
    if (boned) {
      unsigned short bones[4];
      GetBoneIndices(v, bones);
      AppendFly("%d IW: %d %1.3f %d %1.3f", k, (unsigned short)bones[0], v.Diffuse.r, (unsigned short)bones[1],
                v.Diffuse.g);
    } else {
      AppendFly("%d ", k);
    }
    Render.SetParams(DEPTH, 1);
    Render.SetParams(BLENDING, 0);
    break;
  }
}

void DrawSelectionShapes() {
  if (ANIM) return;
  if (SELECTION_ALPHA_QUADSELECT >= 0) {
    SelectingForAlphaLasso();
    return;
  }
  if ((SELECTVERTEX || SELECTION_FACES_QUADSELECT) && !MOVING_SUBWINDOWS) {
    const Shape shape = HeldShape();
    ApplyShape(shape);
    // The same shape once more on the previous object, without drawing it.
    if (shape != SHAPE_NONE && !edscript && (TabKeys['s'] || TabKeys['S']) && SELECTVERTEX &&
        Scene.Focus != Scene.FocusOld) {
      const int current = Scene.Focus;
      Scene.Focus = Scene.FocusOld;
      DONT_DRAW_REGION_SELECT = 1;
      ApplyShape(shape);
      DONT_DRAW_REGION_SELECT = 0;
      Scene.Focus = current;
    }
  }
  if (RADIUS_SELECT_TAG || TOGGLE_PAINTWEIGHTS) DrawSelectClose();
  if (TOGGLE_SELECTSHAPE && SELECTION_QUADSELECT == 1) SelectVerticesShaping(SelX, SelY, xMouse, yMouse);
  if (TOGGLE_SELECTPATHS && SELECTION_QUADSELECT == 1) SelectVerticesPaths(SelX, SelY, xMouse, yMouse);
}

void DrawDebugMode() {
  if (!SCRIPT_PROG_USE_BYTECODE_FOR_DEBUG) return;
  Render.SetParams(BLENDING, 1);
  Rfont.AffString2(10, (float)(Render.GetHeight() - 35), "DEBUG MODE", 1, 0, 0, 0.5f);
}

void DrawUndoHint() {
  if (ANIM || Scene.SuperRendu || SAVE_ANIM_DIRECTX_RENDERING >= 1 || TABCOMMAND) return;
  const char* label = nb_Undo > 0 ? string_undo(Undo[0].kind) : nullptr;
  if (!label) return;
  // Interface bindings: the rendering interface's own containers. The tab
  // bindings after it are those of the single tab, already in place.
  Render.Flush();
  Render.SetTextureContainer(Render.ownTextures);
  Render.SetLightmapContainer(Render.ownLightmaps);
  char text[256];
  snprintf(text, sizeof text, "> %s", label);
  Render.SetParams(BLENDING, 1);
  Render.SetParams(DEPTH, 0);
  Rfont2.AffString2(0, (float)RENDERY - 1.5f * (float)Rfont2.bitmapHeight, text, 1, 1, 1, 1.3499999f);
  Render.SetParams(DEPTH, 1);
  Render.Flush();
}
