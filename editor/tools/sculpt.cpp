// Sculpting on a working plane: the plane follows the pending points and the
// camera distance, turns and moves from the keyboard; clicks make points,
// triangles and triangulated polygons of SCULPT_OBJECT, each face keeping the
// vertex count from before it so that it can be taken back.
#include "editor/tools/sculpt.h"

#include <string.h>

#include <utility>  // Required for: std::swap
#include <vector>

#include "editor/state/extra_modes.h"     // Required for: SCULPT_OBJECT, SCULPT_OBJECT_WO
#include "editor/state/extra_overlays.h"  // Required for: SMALLFSC
#include "editor/state/hooks_undo.h"      // Required for: BackupUndoThroughHook()
#include "editor/state/interface.h"       // Required for: SELECTED_TEXTURE, CORRESPONDACE_TEXTURE
#include "editor/state/messages.h"        // Required for: POK_WAIT()
#include "editor/state/modes.h"           // Required for: SCULPT_MANIA
#include "editor/state/view.h"            // Required for: velZoom
#include "editor/text/editinput.h"        // Required for: TabKeys, Bouton, xMouse, yMouse, RENDERX, RENDERY
#include "editor/tools/tools.h"           // Required for: DoSculpt(), DrawEdgesObj()
#include "editor/viewport/arrows.h"       // Required for: DrawArrow()
#include "editor/viewport/points.h"       // Required for: Point(), Point2x(), TextPoint()
#include "editor/viewport/project.h"      // Required for: ProjectView()
#include "foundation/globals.h"           // Required for: Camera, Target
#include "foundation/hostwindows.h"       // Required for: POK_INFO
#include "foundation/matrix.h"
#include "mesh/object/object3d.h"
#include "mesh/polygons/triangulation.h"  // Required for: Triangularisation()
#include "modelling/cut/planesplit.h"     // Required for: SplitObjectPNTest()
#include "modelling/weld/buggyfaces.h"    // Required for: DEGEN()
#include "render/api.h"
#include "render/vertexbuffer.h"
#include "scene/qel.h"

int SCULPT_ST = 0;
int SCULPT_NT = 0;
CVector SCULPT_BASE_COO = {0, 0, 0};
CVector* SCULPT_POINTS = nullptr;
int SCULPT_NUMPOINTS = 0;
int SCULPT_TRIANGULE = 0;
CVector SCULPT_OBJECT_ROT = {0, -30, 0};
CVector SCULPT_DECAL = {0, 0, 0};
CVector SCULPT_BASE = {0, 0, 0};
float KSX = 5;
float KS = 8;
int DOSCULPT_TEXTURE = 0;

namespace {

enum {
  KEY_TAB = 9,
  KEY_RETURN = 13,
  KEY_SPACE = 32,
  KEY_DELETE = 127,
  KEY_UP = 256,
  KEY_DOWN = 257,
  KEY_LEFT = 258,
  KEY_RIGHT = 259,
  KEY_FORWARD_DELETE = 296,
  KEY_PAGEUP = 300,
  KEY_PAGEDOWN = 301,
  KEY_LSHIFT = 329,
  KEY_LCOMMAND = 338,
};
enum { START_VERTICES = 60000, START_FACES = 20000, MOST_SOURCE_FACES = 20000 };
const int kWhite = 1023;

// Room of SCULPT_OBJECT's arrays, known while the object and both arrays are
// the ones this file made or grew (anyone may put another object there: its
// counts are then all the room it has), and the undo mark of each face.
CObject3D* roomOf = nullptr;
const CVertex* roomVertices = nullptr;
const CFace* roomFaces = nullptr;
int vertexRoom = 0, faceRoom = 0;
int pointRoom = 0;
// Each face's undo mark: the vertex count before the face or polygon it came
// with, and the number of that addition, which the faces of one polygon share.
struct UndoMark {
  int vertices, group;
};
const UndoMark kTakenOver = {-1, -1};
std::vector<UndoMark> marks;
int groups = 0;

bool Held(int key) { return TabKeys[key] != 0; }
bool Letter(char c) { return TabKeys[(unsigned char)c] || TabKeys[(unsigned char)(c - 32)]; }
void ClearLetter(char c) { TabKeys[(unsigned char)c] = TabKeys[(unsigned char)(c - 32)] = 0; }
// A letter pressed: consumed, true.
bool TakeLetter(char c) {
  if (!Letter(c)) return false;
  ClearLetter(c);
  return true;
}
bool TakeKey(int key) {
  if (!Held(key)) return false;
  TabKeys[key] = 0;
  return true;
}

CObject3D* Mesh() {
  if (!SCULPT_OBJECT) {
    SCULPT_OBJECT = new CObject3D;
    SCULPT_OBJECT->Init(START_VERTICES, START_FACES);
    SCULPT_OBJECT->nVertices = SCULPT_OBJECT->nFaces = 0;
    roomOf = SCULPT_OBJECT;
    roomVertices = SCULPT_OBJECT->Vertices, roomFaces = SCULPT_OBJECT->Faces;
    vertexRoom = START_VERTICES, faceRoom = START_FACES;
    marks.clear();
  }
  CObject3D* o = SCULPT_OBJECT;
  if (roomOf != o || roomVertices != o->Vertices || roomFaces != o->Faces) {
    roomOf = o;
    roomVertices = o->Vertices, roomFaces = o->Faces;
    vertexRoom = o->Vertices && o->nVertices > 0 ? o->nVertices : 0;
    faceRoom = o->Faces && o->nFaces > 0 ? o->nFaces : 0;
    marks.assign((size_t)faceRoom, kTakenOver);
  }
  if (o->nVertices < 0 || o->nVertices > vertexRoom) o->nVertices = vertexRoom;
  if (o->nFaces < 0 || o->nFaces > faceRoom) o->nFaces = faceRoom;
  // Faces nobody marked (an object put there from outside) cannot be undone.
  marks.resize((size_t)o->nFaces, kTakenOver);
  return o;
}

// Room for nv vertices and nf faces, the records kept; the arrays at least
// double when they grow.
void Reserve(CObject3D* o, int nv, int nf) {
  if (nv > vertexRoom) {
    int room = vertexRoom > 0 ? vertexRoom : 16;
    while (room < nv) room = room > (1 << 29) ? nv : room * 2;
    CVertex* v = new CVertex[(size_t)room]();
    if (o->nVertices > 0) memcpy(v, o->Vertices, sizeof(CVertex) * (size_t)o->nVertices);
    delete[] o->Vertices;
    roomVertices = o->Vertices = v;
    vertexRoom = room;
    o->FreeMCV();
  }
  if (nf > faceRoom) {
    int room = faceRoom > 0 ? faceRoom : 16;
    while (room < nf) room = room > (1 << 29) ? nf : room * 2;
    CFace* f = new CFace[(size_t)room]();
    if (o->nFaces > 0) memcpy(f, o->Faces, sizeof(CFace) * (size_t)o->nFaces);
    delete[] o->Faces;
    roomFaces = o->Faces = f;
    faceRoom = room;
  }
  o->SetFaces();
}

void DropEdges(CObject3D* o) {
  if (o->EdgeLines) FreeVB(o->EdgeLines);
  o->EdgeLines = nullptr;
}

// After the faces changed: the cached edges go, pointers and normals anew.
void FacesChanged(CObject3D* o) {
  DropEdges(o);
  o->F012 = 0;
  o->SetFaces();
  o->CalculateNormals(-1);
  o->Modified = 1;
}

void AppendFace(CObject3D* o, int a, int b, int c, UndoMark mark) {
  Reserve(o, o->nVertices, o->nFaces + 1);
  CFace& f = o->Faces[o->nFaces];
  memset(&f, 0, sizeof f);
  f.Init(a, b, c);
  f.f01 = f.f12 = f.f20 = -1;
  f.tag = 0;
  f.nT = (short)SCULPT_NT;
  f.nT2 = 0;
  ++o->nFaces;
  marks.resize((size_t)o->nFaces, kTakenOver);
  marks[(size_t)o->nFaces - 1] = mark;
}

void AddPending(const CVector& p) {
  if (SCULPT_NUMPOINTS < 0) SCULPT_NUMPOINTS = 0;
  if (SCULPT_NUMPOINTS >= pointRoom || !SCULPT_POINTS) {
    const int room = pointRoom > 0 ? 2 * pointRoom : 512;
    CVector* points = new CVector[(size_t)room];
    if (SCULPT_POINTS && SCULPT_NUMPOINTS > 0)
      memcpy(points, SCULPT_POINTS, sizeof(CVector) * (size_t)SCULPT_NUMPOINTS);
    delete[] SCULPT_POINTS;
    SCULPT_POINTS = points;
    pointRoom = room;
  }
  SCULPT_POINTS[SCULPT_NUMPOINTS++] = p;
}

// The last face, and the faces of the polygon it came with, go; the vertex
// count goes back to before them. Faces taken over from the source stay.
void UndoLastFace(CObject3D* o) {
  if (o->nFaces <= 0) return;
  const UndoMark mark = marks[(size_t)o->nFaces - 1];
  if (mark.vertices < 0) return;
  while (o->nFaces > 0 && marks[(size_t)o->nFaces - 1].group == mark.group) --o->nFaces;
  marks.resize((size_t)o->nFaces);
  if (mark.vertices < o->nVertices) o->nVertices = mark.vertices;
  FacesChanged(o);
}

void Triangulate(CObject3D* o, const CVector& N) {
  const int n = SCULPT_NUMPOINTS;
  if (n < 3) return;
  std::vector<CVertex> points((size_t)n);
  for (int k = 0; k < n; ++k) {
    memset(&points[(size_t)k], 0, sizeof(CVertex));
    points[(size_t)k].Stok = SCULPT_POINTS[k];
  }
  CList<CFigure> figures;
  CFigure* figure = figures.InsertLast();
  for (int k = 0; k < n; ++k) figure->Add(k);
  CTriangulationOutput out;
  Triangularisation(points.data(), &figures, N, &out, 0, 0, 0, 0);
  for (CFigure* f = figures.GetFirst(); f; f = figures.GetNext()) f->Free();
  figures.Free();
  if (!out.Failed && out.nFaces > 0) {
    const UndoMark mark = {o->nVertices, ++groups};
    std::vector<int> index((size_t)out.nVertices);
    for (int k = 0; k < out.nVertices; ++k) index[(size_t)k] = AddVertex(out.Vertices[k].Stok);
    for (int t = 0; t < out.nFaces; ++t) {
      const CShortFace& s = out.Faces[t];
      if (s.n0 < 0 || s.n1 < 0 || s.n2 < 0 || s.n0 >= out.nVertices || s.n1 >= out.nVertices || s.n2 >= out.nVertices)
        continue;
      AppendFace(o, index[(size_t)s.n0], index[(size_t)s.n1], index[(size_t)s.n2], mark);
    }
  }
  out.Free();
}

// The working plane of this frame: its corners, in-plane unit axes and normal.
struct Plane {
  CVector corner[4];     // first corner, then around the square
  CVector N;             // cross product of two edges: length 4 KSX^2
  CVector U, V;          // CVector::Base of N
  CVector edgeU, edgeV;  // corner 1 - corner 0 and corner 3 - corner 0
};

Plane WorkingPlane() {
  CMatrix m;
  m.Id();
  m.RotationDegre(SCULPT_OBJECT_ROT);
  const CVector x = CVector{1, 0, 0} * m, y = CVector{0, 1, 0} * m;
  Plane p;
  p.corner[0] = SCULPT_BASE - x * KSX - y * KSX;
  p.corner[1] = SCULPT_BASE + x * KSX - y * KSX;
  p.corner[2] = SCULPT_BASE + x * KSX + y * KSX;
  p.corner[3] = SCULPT_BASE - x * KSX + y * KSX;
  p.edgeU = p.corner[1] - p.corner[0];
  p.edgeV = p.corner[3] - p.corner[0];
  p.N.cross(p.edgeU, p.edgeV);
  p.U.Base(p.N, 0);
  p.V.Base(p.N, 1);
  return p;
}

// The mesh cut by the working plane: the part behind it is kept (cleaned when
// that does not add faces) and the plane comes back to face z at its centre.
void CutByPlane(CObject3D* o, const CVector& N) {
  CObject3D* copy = o->Duplicate2();
  if (!copy) return;
  if (SCULPT_ST) copy->InverseOrientation();
  COEF_MUL_OPTIMIZEFROM = COEF_MUL_OPTIMIZEFROM_LOCAL = 100;
  POK_WAIT();
  CObject3D *kept = nullptr, *other = nullptr;
  const bool split = SplitObjectPNTest(copy, SCULPT_BASE, N, 1.0f, &kept, &other);
  COEF_MUL_OPTIMIZEFROM = COEF_MUL_OPTIMIZEFROM_LOCAL = 1;
  DeleteObject(copy);
  if (!split) {
    POK_INFO("The mesh is not oriented correctly.");
  } else if (kept && other) {
    if (SCULPT_ST) kept->InverseOrientation();
    if (CObject3D* clean = DEGEN(kept)) {
      if (clean->nFaces <= kept->nFaces) std::swap(clean, kept);
      DeleteObject(clean);
    }
    Reserve(o, kept->nVertices, kept->nFaces);
    memcpy(o->Vertices, kept->Vertices, sizeof(CVertex) * (size_t)kept->nVertices);
    memcpy(o->Faces, kept->Faces, sizeof(CFace) * (size_t)kept->nFaces);
    o->nVertices = kept->nVertices;
    o->nFaces = kept->nFaces;
    marks.assign((size_t)o->nFaces, kTakenOver);
    FacesChanged(o);
    CVector mean{0, 0, 0};
    for (int i = 0; i < o->nVertices; ++i) mean += o->Vertices[i].Stok;
    if (o->nVertices > 0) SCULPT_BASE_COO = mean * (1.0f / (float)o->nVertices);
    SCULPT_DECAL = CVector{0, 0, 0};
    SCULPT_OBJECT_ROT = CVector{0, 0, 0};
  }
  DeleteObject(kept);
  DeleteObject(other);
}

void DrawFaces(CObject3D* o) {
  int k = 0;
  for (int f = 0; f < o->nFaces; ++f)
    if (FaceCornersValid(*o, o->Faces[f])) ++k;
  if (k == 0) return;
  CVertexBuffer* vb = new CVertexBuffer;
  vb->format = VB_BUFFER_OBJECTS | VB_COLOURS | VB_POSITIONS;
  vb->SetAPI(&Render);
  vb->Init(6 * k, 6 * k);
  vb->LockVertices();
  vb->LockIndices();
  const int front[3] = {0, SCULPT_ST ? 2 : 1, SCULPT_ST ? 1 : 2};
  int t = 0;
  for (int f = 0; f < o->nFaces; ++f) {
    const CFace& face = o->Faces[f];
    if (!FaceCornersValid(*o, face)) continue;
    const int corners[3] = {face.v0, face.v1, face.v2};
    const int first = 6 * t;
    for (int j = 0; j < 3; ++j) {
      const CVector& p = o->Vertices[corners[front[j]]].Calc;
      vb->SetVertex(first + j, p);
      vb->SetColor(first + j, 1, 1, 0, 0);
      // The back: the same corners the other way round.
      vb->SetVertex(first + 5 - j, p);
      vb->SetColor(first + 5 - j, 1, 0.5f, 0, 0);
    }
    vb->SetIndices(2 * t, first, first + 1, first + 2);
    vb->SetIndices(2 * t + 1, first + 3, first + 4, first + 5);
    ++t;
  }
  vb->UnlockVertices();
  vb->UnlockIndices();
  Render.SetParams(6, 62);
  Render.SetTexture(kWhite);
  Render.SetParams(11, 8);
  Render.SetVertexBuffer(vb);
  Render.DrawVertexBuffer();
  Render.SetParams(11, 0);
  Render.SetParams(6, 0);
  vb->Release();
  delete vb;
}

void DrawPlane(const Plane& p) {
  DrawArrow(SCULPT_BASE, SCULPT_BASE + p.U, 0.25f * KS, 0.7f * KSX, 1090);
  DrawArrow(SCULPT_BASE, SCULPT_BASE + p.V, 0.25f * KS, 0.7f * KSX, 1091);
  DrawArrow(SCULPT_BASE, SCULPT_BASE + p.N, 0.25f * KS, 0.25f * KS, 1092);

  Render.SetParams(4, 0);
  Render.SetParams(6, 62);
  Render.SetTexture(kWhite);
  for (int i = 0; i <= 16; ++i) {
    const float s = (float)i / 16;
    Render.Line(p.corner[0] + p.edgeU * s, p.corner[3] + p.edgeU * s, 0.3f, 0.3f, 0.3f);
    Render.Line(p.corner[0] + p.edgeV * s, p.corner[1] + p.edgeV * s, 0.3f, 0.3f, 0.3f);
  }
  Render.SetParams(6, 0);

  const CVector back = p.N * -SMALLF;
  Render.SetParams(1, 17);
  const bool textured = DOSCULPT_TEXTURE && SELECTED_TEXTURE >= 0 && SELECTED_TEXTURE < STRIP_ENTRIES;
  if (textured) {
    CVertex c[4];
    const float map[4][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    for (int k = 0; k < 4; ++k) {
      memset(&c[k], 0, sizeof c[k]);
      c[k].Stok = p.corner[k] + back;
      c[k].Map.x = map[k][0], c[k].Map.y = map[k][1];
    }
    Render.SetTexture(CORRESPONDACE_TEXTURE[SELECTED_TEXTURE]);
    Render.Quad_MappingStok(&c[0], &c[1], &c[2], &c[3], 1, 1, 1, 1);
  } else {
    Render.SetTexture(kWhite);
    Render.Quad_Flat(p.corner[0] + back, p.corner[1] + back, p.corner[2] + back, p.corner[3] + back, 0.5f, 1, 0.4f);
  }
  Render.SetParams(1, 1);
  Render.SetTexture(kWhite);
}

// The mouse ray on the plane: the point, and its place (u, v) on the square.
bool Cursor(const Plane& p, CVector* P, float* u, float* v) {
  const CVector d = Render.PickVecteur((float)xMouse, (float)yMouse, RENDERX, RENDERY) - Camera;
  const float across = p.N.dot(d);
  *u = *v = -1;
  *P = SCULPT_BASE;
  if (across == 0) return false;
  const float t = p.N.dot(p.corner[0] - Camera) / across;
  if (!(t > 0)) return false;
  *P = Camera + d * t;
  const float side = 2 * KSX;
  if (!(side > 0)) return false;
  const CVector r = *P - p.corner[0];
  *u = r.dot(p.edgeU) / (side * side);
  *v = r.dot(p.edgeV) / (side * side);
  return true;
}

void DrawCursor(const Plane& p, const CVector& P, float u, float v, bool inside) {
  if (u > 0 && u < 1) Render.Line(p.corner[0] + p.edgeU * u, p.corner[3] + p.edgeU * u, 1, 0, 1);
  if (v > 0 && v < 1) Render.Line(p.corner[0] + p.edgeV * v, p.corner[1] + p.edgeV * v, 1, 0, 1);
  if (inside) Render.Line(CVector{P.x, P.y, -2}, CVector{P.x, P.y, 2}, 1, 1, 1);
}

void DrawMarkers(CObject3D* o, const CVector& P, bool inside) {
  Render.SetParams(21, 264);
  for (int i = 0; i < o->nVertices; ++i) {
    const CVertex& w = o->Vertices[i];
    if (w.tag)
      Point2x(w.Calc, w.Diffuse.r, w.Diffuse.g, w.Diffuse.b);
    else
      Point(w.Calc, w.Diffuse.r, w.Diffuse.g, w.Diffuse.b);
  }
  Point(P, 1, 0, 0);
  Render.SetParams(21, 265);
  Render.SetParams(1, 0);
  Render.LoadWorldMatrixId();
  for (int k = 0; k < SCULPT_NUMPOINTS; ++k) {
    Point2x(SCULPT_POINTS[k], 1, 1, 1);
    if (k > 0) Render.Line(SCULPT_POINTS[k - 1], SCULPT_POINTS[k], 1, 1, 1);
  }
  if (inside) TextPoint(P);
  Render.SetParams(1, 1);
}

void Turn() {
  if (SCULPT_NUMPOINTS != 0 && Held(KEY_LSHIFT)) return;
  const struct {
    int key;
    float CVector::*axis;
    float step;
  } turns[] = {{KEY_UP, &CVector::x, 8},     {KEY_DOWN, &CVector::x, -8},  {KEY_LEFT, &CVector::y, 8},
               {KEY_RIGHT, &CVector::y, -8}, {KEY_PAGEUP, &CVector::z, 8}, {KEY_PAGEDOWN, &CVector::z, -8}};
  for (const auto& t : turns)
    if (Held(t.key)) SCULPT_OBJECT_ROT.*t.axis += t.step;
}

void Offsets(const Plane& p, bool deleted) {
  const bool alongPlane = Held(KEY_LSHIFT) && (SCULPT_NUMPOINTS == 0 || deleted);
  CVector n = p.N;
  n.Normalise();
  const CVector axes[3] = {alongPlane ? p.U : CVector{1, 0, 0}, alongPlane ? n : CVector{0, 1, 0},
                           alongPlane ? p.V : CVector{0, 0, 1}};
  const char keys[3][2] = {{'u', 'i'}, {'o', 'p'}, {'l', 'm'}};
  for (int a = 0; a < 3; ++a) {
    if (TakeLetter(keys[a][0])) SCULPT_DECAL -= axes[a] * 0.5f;
    if (TakeLetter(keys[a][1])) SCULPT_DECAL += axes[a] * 0.5f;
  }
}

}  // namespace

int SculptUndoMark(int face) {
  if (!SCULPT_OBJECT || face < 0 || face >= SCULPT_OBJECT->nFaces || (size_t)face >= marks.size()) return -1;
  return marks[(size_t)face].vertices;
}

int SelectVertex(CVector p) {
  CObject3D* o = SCULPT_OBJECT;
  if (!o || !o->Vertices) return -1;
  const ScreenPoint s = ProjectView(p);
  for (int i = 0; i < o->nVertices; ++i) {
    const ScreenPoint t = ProjectView(o->Vertices[i].Stok);
    const float dx = t.x - s.x, dy = t.y - s.y;
    if (dx * dx + dy * dy < SMALLFSC * SMALLFSC) return i;
  }
  return -1;
}

int AddVertex(CVector p) {
  const int found = SelectVertex(p);
  if (found >= 0) return found;
  CObject3D* o = Mesh();
  Reserve(o, o->nVertices + 1, o->nFaces);
  CVertex& v = o->Vertices[o->nVertices];
  memset(&v, 0, sizeof v);
  v.Stok = p;
  v.Calc = p;
  return o->nVertices++;
}

void InitSculpt(int objectIndex) {
  DOSCULPT_TEXTURE = 0;
  CObject3D* o = Mesh();
  KSX = 5;
  o->nVertices = o->nFaces = 0;
  marks.clear();
  DropEdges(o);
  CObject3D* source = nullptr;
  if (objectIndex >= 0) {
    if (objectIndex >= Scene.nbWorld || objectIndex >= SCENE_OBJECTS) return;
    source = Scene.World[objectIndex];
    if (!source || source->nVertices < 0 || source->nFaces < 0 || (source->nVertices > 0 && !source->Vertices) ||
        (source->nFaces > 0 && !source->Faces))
      return;
    if (source->nFaces > MOST_SOURCE_FACES) {
      POK_INFO("Object contains too much faces");
      return;
    }
  }
  if (!source) {
    SCULPT_OBJECT_WO = -1;
    SCULPT_ST = 0;
  } else {
    source->Calculate();
    SCULPT_NT = source->nFaces > 0 ? source->Faces[0].nT : 0;
    SCULPT_BASE_COO = source->Coo;
    Reserve(o, source->nVertices, source->nFaces);
    for (int i = 0; i < source->nVertices; ++i) {
      o->Vertices[i] = source->Vertices[i];
      o->Vertices[i].Stok = source->Vertices[i].Calc;
    }
    for (int f = 0; f < source->nFaces; ++f) o->Faces[f] = source->Faces[f];
    o->nVertices = source->nVertices;
    o->nFaces = source->nFaces;
    marks.assign((size_t)o->nFaces, kTakenOver);
    FacesChanged(o);
    SCULPT_OBJECT_WO = objectIndex;
    SCULPT_ST = source->Status;
    BackupUndoThroughHook(40150, 0);
  }
  SCULPT_DECAL = CVector{0, 0, 0};
  o->Coo = CVector{0, 0, 0};
  o->Rot = CVector{0, 0, 0};
  SCULPT_OBJECT_ROT = CVector{0, -30, 0};
  SCULPT_NUMPOINTS = 0;
  SCULPT_TRIANGULE = 0;
  SCULPT_MANIA = 1;
}

void DoSculpt() {
  CObject3D* o = Mesh();
  // A count set from outside never reaches past the points held.
  if (SCULPT_NUMPOINTS < 0 || !SCULPT_POINTS) SCULPT_NUMPOINTS = 0;
  if (SCULPT_NUMPOINTS > pointRoom) SCULPT_NUMPOINTS = pointRoom;
  SMALLFSC = (float)Render.GetWidth() * 0.01f;

  // The plane's centre and size.
  CVector C = {0, 0, 0};
  if (SCULPT_NUMPOINTS > 0) {
    for (int k = 0; k < SCULPT_NUMPOINTS; ++k) C += SCULPT_POINTS[k];
    C *= 1.0f / (float)SCULPT_NUMPOINTS;
  } else if (SCULPT_OBJECT_WO >= 0) {
    C = SCULPT_BASE_COO;
  }
  C += SCULPT_DECAL;
  SCULPT_BASE = C * 0.1f + SCULPT_BASE * 0.9f;
  const float T = (Camera - Target).Norme() * 0.06666667f * KS;
  if (f_abs(velZoom) <= 0.1f) KSX += (T - KSX) * 0.05f;
  const Plane plane = WorkingPlane();

  // The mesh: wireframe, then both sides of its faces.
  o->Calculate();
  Render.LoadWorldMatrixId();
  Render.SetParams(6, 0);
  DrawEdgesObj(o, 0, 0, 0, 0);
  DrawFaces(o);
  DrawPlane(plane);

  if (TakeKey(KEY_TAB)) {
    if (DOSCULPT_TEXTURE)
      DOSCULPT_TEXTURE = 0;
    else if (SELECTED_TEXTURE >= 0 && SELECTED_TEXTURE < STRIP_ENTRIES)
      DOSCULPT_TEXTURE = 1;
  }

  CVector P;
  float u, v;
  const bool hit = Cursor(plane, &P, &u, &v);
  const bool inside = hit && u > 0 && u < 1 && v > 0 && v < 1;
  DrawCursor(plane, P, u, v, inside);
  DrawMarkers(o, P, inside);

  // Snapping to the vertex under the cursor.
  for (int i = 0; i < o->nVertices; ++i) {
    o->Vertices[i].tag = 0;
    o->Vertices[i].Diffuse.Init(0, 0, 0);
  }
  const int snapped = SelectVertex(P);
  if (snapped >= 0) {
    o->Vertices[snapped].tag = 1;
    o->Vertices[snapped].Diffuse.Init(1, 0, 0);
    P = o->Vertices[snapped].Stok;
  }

  const bool shift = Held(KEY_LSHIFT);
  if (Bouton[0] && (inside || snapped >= 0)) {
    AddPending(P);
    SCULPT_DECAL = CVector{0, 0, 0};
    Bouton[0] = 0;
    if (shift) {
      SCULPT_TRIANGULE = 1;
    } else if (SCULPT_NUMPOINTS == 3) {
      const UndoMark mark = {o->nVertices, ++groups};
      int corners[3];
      for (int k = 0; k < 3; ++k) corners[k] = AddVertex(SCULPT_POINTS[k]);
      AppendFace(o, corners[0], corners[1], corners[2], mark);
      FacesChanged(o);
      SCULPT_NUMPOINTS = 0;
    }
  }
  if (!shift && SCULPT_TRIANGULE) {
    SCULPT_TRIANGULE = 0;
    Triangulate(o, plane.N);
    FacesChanged(o);
    SCULPT_NUMPOINTS = 0;
  }

  Turn();

  if (Held(KEY_LCOMMAND)) {
    if (TakeLetter('z')) {
      UndoLastFace(o);
      SCULPT_NUMPOINTS = 0;
    }
  } else {
    const struct {
      char key;
      CVector rotation;
    } aligns[] = {{'x', {0, -90, 0}}, {'y', {-90, 0, 0}}, {'z', {0, 0, 0}}};
    for (const auto& a : aligns)
      if (TakeLetter(a.key)) SCULPT_OBJECT_ROT = a.rotation;
  }

  if (TakeKey(KEY_RETURN)) CutByPlane(o, plane.N);

  if (TakeKey(KEY_SPACE) && o->nFaces > 0) {
    CFace& f = o->Faces[o->nFaces - 1];
    const int kept = f.v1;
    f.v1 = f.v2;
    f.v2 = kept;
    FacesChanged(o);
  }
  if (TakeKey(KEY_FORWARD_DELETE)) {
    UndoLastFace(o);
    SCULPT_NUMPOINTS = 0;
  }
  const bool deleted = TakeKey(KEY_DELETE);
  if (deleted) SCULPT_NUMPOINTS = 0;

  Offsets(plane, deleted);
}
