// Face selection by mapping coordinates, and the selection shapes of the
// mapping window.
#include "editor/selection/mappingselect.h"

#include <limits.h>  // Required for: INT_MAX
#include <math.h>    // Required for: fabsf()
#include <string.h>  // Required for: memcpy()

#include "editor/selection/mapperedit.h"   // Required for: MapperEditSide(), MapperEditToScreen(), MapperEditVisible()
#include "editor/selection/shapes.h"       // Required for: ShapeBox, LassoRows, DrawLassoRegion(), ShapeCurrentObject(), WhiteRectangle()
#include "editor/state/extra_drawing.h"    // Required for: vertexbuffer_edges_mapping_select
#include "editor/state/extra_overlays.h"   // Required for: DONT_DRAW_REGION_SELECT
#include "editor/state/hooks_viewport.h"   // Required for: CameraFocusThroughHook()
#include "editor/state/interface.h"        // Required for: mappereditmania, H_SIZE_TRENDER_Y
#include "editor/state/messages.h"         // Required for: POK_NOTHING(), EditorInfos()
#include "editor/state/modes.h"            // Required for: SELECT_FACES_MAPPING_COO
#include "editor/state/view.h"             // Required for: SelX, SelY, CenterSelected, TA_last, axMouse ...
#include "editor/text/editinput.h"         // Required for: TabKeys, Bouton, xMouse, yMouse, RENDERX, RENDERY
#include "editor/viewport/objectdraw.h"     // Required for: DrawLineListWith()
#include "editor/viewport/voidselection.h"  // Required for: LASSO, nLASSO
#include "mesh/object/object3d.h"
#include "render/api.h"           // Required for: Render
#include "render/vertexbuffer.h"  // Required for: CVertexBuffer
#include "scene/editorhooks.h"    // Required for: SendMessage()
#include "scene/qel.h"            // Required for: Scene
#include "scene/savestate.h"      // Required for: TOGGLE_ADDED
#include "scene/selection.h"      // Required for: TOGGLE_SELECTION

float SIZE_WINDOW_MAPPING = 0;
int TOGGLE_SELCOOMAP = 0;

namespace {

enum { KEY_SPACE = 32, KEY_ESCAPE = 27, KEY_LSHIFT = 329 };
enum { FACE_SELECTION_BUTTON = 40096 };

const int kFlat = 1023;
const float kLassoRowStep = 4.0f;
const float kDragArea = 0.7f;
const float kEdgeAlpha = 0.1f;
const int kEdgeFormat = VB_POSITIONS | VB_COLOURS | VB_BUFFER_OBJECTS;

const char kEdgeEffect[] =
    "[VERTEXFORMAT]\n"
    "XYZ DIFFUSE\n"
    "[DEFINES]\n"
    "MATRIX MODEL;\n"
    "[TECHNIQUE]\n"
    "Model3\n"
    "[PASS0]\n"
    "[POSITION]\n"
    "oPos = iPos *4 MODEL;\n"
    "[DIFFUSE]\n"
    "oDiffuse = iDiffuse;\n"
    "[SHADER]\n"
    "Out = Diffuse;\n"
    "[END]\n";

CObject3D* CurrentObject() { return MapperEditCurrent(); }

int Faces(const CObject3D* o) { return o && o->Faces && o->nFaces > 0 ? o->nFaces : 0; }

bool Corners(const CObject3D& o, const CFace& f) {
  return o.Vertices && f.v0 >= 0 && f.v0 < o.nVertices && f.v1 >= 0 && f.v1 < o.nVertices && f.v2 >= 0 &&
         f.v2 < o.nVertices;
}

bool Held(int key) { return TabKeys[key] != 0; }

// The centre of the square.
float CentreX() { return (float)(RENDERX / 2); }
float CentreY() { return (float)(RENDERY / 2); }

// The screen point of mapping m in the square.
void SquarePoint(const CVector2& m, float* sx, float* sy) {
  const float q = SIZE_WINDOW_MAPPING;
  *sx = (m.u - 0.5f) * q + CentreX();
  *sy = (m.v - 0.5f) * q + CentreY();
}

// The screen point of a face's mapping centre; false for a damaged face.
bool FaceCentre(const CObject3D& o, const CFace& f, float* sx, float* sy) {
  if (!Corners(o, f)) return false;
  const CVector2& a = o.Vertices[f.v0].Map;
  const CVector2& b = o.Vertices[f.v1].Map;
  const CVector2& c = o.Vertices[f.v2].Map;
  CVector2 m;
  m.u = (a.u + b.u + c.u) / 3.0f;
  m.v = (a.v + b.v + c.v) / 3.0f;
  SquarePoint(m, sx, sy);
  return true;
}

// Replaces the face selection of the current object by the inside test of the
// mapping centres; the object is first brought to the current frame.
template <typename Test>
void SelectByCentres(Test inside) {
  int index;
  CObject3D* o = ShapeCurrentObject(&index);
  for (int i = 0; i < Faces(o); ++i) {
    CFace& f = o->Faces[i];
    float sx, sy;
    f.tag2 = FaceCentre(*o, f, &sx, &sy) && inside(sx, sy) ? 1 : 0;
  }
}

// Takes (x, y) as the next lasso point when the lasso is empty or the row
// moved by more than 4 pixels; a full lasso takes no more.
void AppendLassoRow(int x, int y) {
  const int n = nLASSO < 0 ? 0 : nLASSO > LASSO_POINTS ? LASSO_POINTS : nLASSO;
  nLASSO = n;
  if (n >= LASSO_POINTS) return;
  if (n >= 1 && !(fabsf((float)y - (float)LASSO[n - 1][1]) > kLassoRowStep)) return;
  LASSO[n][0] = x;
  LASSO[n][1] = y;
  nLASSO = n + 1;
}

void GreyQuad(float x, float y, float w, float h) { Render.Quad(x, y, w, h, 0, 0, 1, 1, 0.5f, 0.5f, 0.5f, 0.5f); }

void ReleaseEdgeCache() {
  if (!vertexbuffer_edges_mapping_select) return;
  vertexbuffer_edges_mapping_select->Release();
  delete vertexbuffer_edges_mapping_select;
  vertexbuffer_edges_mapping_select = nullptr;
}

// Leaves the mode for the face selection.
void BackToFaceSelection() {
  SELECT_FACES_MAPPING_COO = 0;
  Scene.FacesMode = 1;
  SendMessage(1, 12, FACE_SELECTION_BUTTON, 3);
}

// The line vertices of every face's edges in the square, the unselected faces
// first; null when no buffer can be made.
CVertexBuffer* BuildEdgeCache(const CObject3D& o, float r, float g, float b) {
  const int faces = Faces(&o);
  if ((long long)faces * 6 > INT_MAX / 4) return nullptr;
  CVertexBuffer* vb = new CVertexBuffer;
  vb->format = kEdgeFormat;
  vb->SetAPI(&Render);
  vb->Init(6 * faces, 3);
  // The compiler may write into its text: it gets its own copy.
  char text[sizeof kEdgeEffect];
  memcpy(text, kEdgeEffect, sizeof text);
  FreeShaderMessage(vb->SetVertexProgram(text));
  const float ox = Render.screen.m[12], oy = Render.screen.m[13];
  vb->LockVertices();
  int k = 0;
  for (int selected = 0; selected < 2; ++selected) {
    const float s = selected ? 0.5f : 1.0f;
    for (int i = 0; i < faces; ++i) {
      const CFace& f = o.Faces[i];
      if (f.tag3 != 1 || (f.tag2 != 0) != (selected != 0) || !Corners(o, f)) continue;
      const int c[3] = {f.v0, f.v1, f.v2};
      for (int e = 0; e < 3; ++e)
        for (int end = 0; end < 2; ++end) {
          float sx, sy;
          SquarePoint(o.Vertices[c[(e + end) % 3]].Map, &sx, &sy);
          vb->SetVertex(k, sx - ox, sy - oy, 0);
          vb->SetColor(k, r * s, g * s, b * s, kEdgeAlpha);
          ++k;
        }
    }
  }
  vb->vertex_count = k;
  vb->UnlockVertices();
  return vb;
}

// Draws a line-list buffer as the interface draws its own line batch.
void DrawLines2D(CVertexBuffer* vb) {
  if (!vb || vb->vertex_count <= 0) return;
  Render.UpdateLines();
  vb->setMatrix("MODEL", Render.proj2D);
  DrawLineListWith(vb, nullptr);
}

// The mapping window as the viewport, its corners and its side.
void MapperViewport(float* right, float* bottom) {
  const float S = MapperEditSide(), wx = mappereditmania[0], wy = mappereditmania[1];
  *right = wx + S;
  *bottom = wy + S;
  const float vr = *right < (float)RENDERX ? *right : (float)RENDERX;
  const float vb = *bottom < (float)H_SIZE_TRENDER_Y ? *bottom : (float)H_SIZE_TRENDER_Y;
  auto pixel = [](float v) { return v > -2147483648.0f && v < 2147483647.0f ? (int)v : 0; };
  Render.SetViewport(pixel(wx), pixel(wy), pixel(vr), pixel(vb));
}

void Orbit() {
  if (xMouse != axMouse || yMouse != ayMouse) MegaBoutonGaucheReleased = -20;
  // Unsigned sums: the angles are never wrapped, and a long drag must not overflow.
  Scene.CamXDep = (int)((unsigned)Scene.CamXDep + 4u * (unsigned)(xMouse - axMouse));
  Scene.CamYDep = (int)((unsigned)Scene.CamYDep + 4u * (unsigned)(yMouse - ayMouse));
  POS_XDEPYDEP = 1;
  if (!(Scene.CamZoom >= 0.5f)) Scene.CamZoom = 0.5f;
  CameraFocusThroughHook();
}

}  // namespace

void SwitchSelectFacesByMapping() {
  CObject3D* o = CurrentObject();
  if (!o) {
    POK_NOTHING();
    return;
  }
  for (int f = 1; f < Faces(o); ++f)
    if (o->Faces[f].nT != o->Faces[0].nT) {
      EditorInfos("Multi-textured object can not be edited like this.");
      return;
    }
  ReleaseEdgeCache();
  SELECT_FACES_MAPPING_COO = !SELECT_FACES_MAPPING_COO;
  if (SELECT_FACES_MAPPING_COO)
    SelectFacesByMappingCoord();
  else
    BackToFaceSelection();
}

void SelectFacesByMappingCoord() {
  CObject3D* o = CurrentObject();
  if (TOGGLE_SELECTION || !o) {
    SELECT_FACES_MAPPING_COO = 0;
    return;
  }
  TA_last = 0;
  if (TabKeys[KEY_ESCAPE]) {
    TabKeys[KEY_ESCAPE] = 0;
    BackToFaceSelection();
  }

  const float q = SIZE_WINDOW_MAPPING = (float)(RENDERX / 2);
  const float cx = CentreX(), cy = CentreY();
  Render.SetParams(1, 0);
  Render.SetParams(6, 1);
  Render.SetTexture(kFlat);
  Render.Quad(cx - q / 2, cy - q / 2, q, q, 0, 0, 1, 1, 0, 0, 0, 0.7f);
  if (Faces(o)) {
    Render.SetTexture(o->Faces[0].nT);
    Render.Quad(cx - q / 2, cy - q / 2, q, q, 0, 0, 1, 1, 1, 1, 1, 0.5f);
  }

  const float top = (float)(RENDERY / 2 - 1) - q / 2, bottom = (float)(RENDERY / 2 + 1) + q / 2;
  const float left = cx - q / 2 - 1, right = cx + q / 2 + 1;
  Render.SetTexture(kFlat);
  Render.SetParams(6, 0);
  Render.Line(left, top, right, top, 0, 0, 0);
  Render.Line(left, bottom, right, bottom, 0, 0, 0);
  Render.Line(left, top, left, bottom, 0, 0, 0);
  Render.Line(right, top, right, bottom, 0, 0, 0);

  DrawEdgesMappingObj(o, 1, 0, 1);

  const float mx = (float)xMouse, my = (float)yMouse, reach = kDragArea * q;
  const bool inArea = cx - reach < mx && mx < cx + reach && cy - reach < my && my < cy + reach;
  if (Bouton[0] && inArea) {
    if (TOGGLE_SELCOOMAP == 1) {
      if (Held(KEY_LSHIFT))
        SelectMappingSelectingFacesLasso(0, 0, xMouse, yMouse);
      else if (Held(KEY_SPACE))
        SelectMappingSelectingFaces(SelX, SelY, xMouse, yMouse);
    } else {
      TOGGLE_SELCOOMAP = 1;
      SelX = xMouse;
      SelY = yMouse;
    }
  } else {
    nLASSO = 0;
    TOGGLE_SELCOOMAP = 0;
  }

  if (Bouton[1]) Orbit();
  axMouse = xMouse;
  ayMouse = yMouse;
}

void SelectMappingSelectingFaces(int x0, int y0, int x1, int y1) {
  Render.SetParams(1, 0);
  Render.SetTexture(kFlat);
  Render.SetParams(6, 1);
  GreyQuad((float)x0, (float)y0, (float)(x1 - x0), (float)(y1 - y0));
  Render.SetParams(6, 0);
  WhiteRectangle((float)x0, (float)y0, (float)x1, (float)y1);
  CenterSelected[0] = (float)(x0 + x1) / 2.0f;
  CenterSelected[1] = (float)(y0 + y1) / 2.0f;
  const ShapeBox box(x0, y0, x1, y1);
  SelectByCentres([&](float sx, float sy) { return box.InRectangle(sx, sy); });
}

void SelectMappingSelectingFacesLasso(int, int, int x, int y) {
  AppendLassoRow(x, y);
  const int n = nLASSO;
  double sx = 0, sy = 0;
  for (int i = 0; i < n; ++i) sx += LASSO[i][0], sy += LASSO[i][1];
  CenterSelected[0] = (float)(sx / n);
  CenterSelected[1] = (float)(sy / n);
  LassoRows rows;
  DrawLassoRegion(rows, 0.5f, 0.5f, 0.5f, 0.5f);
  SelectByCentres([&](float px, float py) { return rows.Inside(px, py); });
  Render.SetParams(1, 1);
}

void DrawEdgesMappingObj(CObject3D* obj, float r, float g, float b) {
  const int faces = Faces(obj);
  if (!faces) return;
  for (int i = 0; i < faces; ++i) obj->Faces[i].tag3 = 1;
  if (!vertexbuffer_edges_mapping_select) vertexbuffer_edges_mapping_select = BuildEdgeCache(*obj, r, g, b);
  DrawLines2D(vertexbuffer_edges_mapping_select);
}

void DrawSelectedVerticesLassoMappermania(int, int, int x, int y) {
  AppendLassoRow(x, y);
  LassoRows rows;
  const bool quiet = DONT_DRAW_REGION_SELECT != 0;
  Render.SetParams(1, 0);
  Render.SetTexture(kFlat);
  Render.SetParams(6, 1);
  if (!quiet) {
    for (int r = 0; r < RENDERY; ++r) {
      int count;
      const int* c = rows.Row(r, &count);
      for (int k = 0; k + 1 < count; k += 2)
        if (c[k] < c[k + 1]) GreyQuad((float)c[k], (float)r, (float)(c[k + 1] - c[k]), 1.5f);
    }
    Render.SetParams(6, 0);
    const int n = nLASSO;
    for (int i = 0; i < n; ++i) {
      const int j = (i + 1) % n;
      Render.Line((float)LASSO[i][0], (float)LASSO[i][1], (float)LASSO[j][0], (float)LASSO[j][1], 1, 1, 1);
    }
    Render.SetParams(6, 1);
  }
  Render.SetParams(6, 0);
  float right, bottom;
  MapperViewport(&right, &bottom);

  CObject3D* o = CurrentObject();
  const unsigned char* visible = MapperEditVisible(o);
  for (int i = 0; visible && i < o->nVertices; ++i) {
    if (!visible[i]) continue;
    CVertex& v = o->Vertices[i];
    const CVector2 s = MapperEditToScreen(v.Map);
    if (rows.Inside(s.x, s.y) && visible[i] == 1) {
      if (!quiet) Render.Quad(s.x - 2.5f, s.y - 2.5f, 5, 5, 0, 0, 1, 1, 1, 1, 1);
      v.tag = 1;
    } else {
      v.tag = 0;
    }
  }
  Render.SetParams(1, 1);
}

void DrawSelectedVerticesQuadMappermania(int x0, int y0, int x1, int y1) {
  float right, bottom;
  MapperViewport(&right, &bottom);
  Render.SetParams(1, 0);
  Render.SetTexture(kFlat);
  Render.SetParams(6, 1);
  const float ax = (float)x0 < right ? (float)x0 : right, ay = (float)y0 < bottom ? (float)y0 : bottom;
  const float bx = (float)x1 < right ? (float)x1 : right, by = (float)y1 < bottom ? (float)y1 : bottom;
  GreyQuad(ax, ay, bx - ax, by - ay);
  Render.SetParams(6, 0);
  WhiteRectangle(ax, ay, bx, by);
  Render.SetParams(1, 1);
}
