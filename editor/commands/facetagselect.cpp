// The face tag selection by coordinate, normal, mapping and volume tests. The
// tests only add tags: a face that fails keeps the tag it had.
#include "editor/commands/commands.h"
#include "editor/commands/scenetables.h"
#include "editor/state/editlog.h"           // Required for: ADDSCRIPT()
#include "editor/text/editinput.h"          // Required for: TabKeys
#include "mesh/object/object3d.h"
#include "modelling/select/growth.h"        // Required for: SelectContinuousSameNormals()
#include "modelling/select/volume.h"        // Required for: SelectFacesVolum()
#include "platform/duzod/bridge.h"          // Required for: SetWaitMouseCursorC()
#include "scene/editorhooks.h"              // Required for: SendMessage()
#include "scene/lighting/calculate.h"       // Required for: SCENE_CALCULATED
#include "scene/probes.h"                   // Required for: CreateNewTextureReflection()
#include "scene/qel.h"
#include "scene/savestate.h"                // Required for: TOGGLE_ADDED
#include "scene/selection.h"                // Required for: TOGGLE_SELECTION

namespace {

bool Shift() { return TabKeys[329] != 0; }

// The corners of face f, null when one lies outside the vertex array.
bool Corners(CObject3D* o, const CFace& f, CVertex* c[3]) {
  if (!FaceCornersValid(*o, f)) return false;
  c[0] = &o->Vertices[f.v0], c[1] = &o->Vertices[f.v1], c[2] = &o->Vertices[f.v2];
  return true;
}

// The single-object test: the current object, or null with the command over.
CObject3D* SingleObject(int* end) {
  *end = COMMON_END;
  if (TOGGLE_SELECTION == 1) {
    *end = InformationMessage("Cannot select multiple objects.");
    return nullptr;
  }
  return CurrentObject();
}

// Face-selection mode after a test, its line logged.
int EnterFaces(const char* line) {
  ADDSCRIPT(line);
  Scene.FacesMode = 1;
  SendMessage(1, 12, 40096, 3);
  return COMMON_END;
}

// ---- Coordinate and normal tests ----

struct AxisTest {
  int id;
  int axis;      // 0 x, 1 y, 2 z
  bool positive;
  const char* line;
};

const AxisTest kCoordinateTests[] = {
    {15650, 0, true, "COOXPOS"},  {15651, 1, true, "COOYPOS"},  {15652, 2, true, "COOZPOS"},
    {15653, 0, false, "COOXNEG"}, {15654, 1, false, "COOYNEG"}, {15655, 2, false, "COOZNEG"},
};
const AxisTest kNormalTests[] = {
    {15676, 0, true, "NORMXPOS"}, {15677, 0, false, "NORMXNEG"}, {15678, 1, true, "NORMYPOS"},
    {15679, 1, false, "NORMYNEG"}, {15680, 2, true, "NORMZPOS"}, {15681, 2, false, "NORMZNEG"},
};

const AxisTest* Find(const AxisTest* rows, int n, int id) {
  for (int i = 0; i < n; ++i)
    if (rows[i].id == id) return &rows[i];
  return nullptr;
}

float Component(const CVector& v, int axis) { return axis == 0 ? v.x : axis == 1 ? v.y : v.z; }

int CoordinateTest(int id) {
  const AxisTest* t = Find(kCoordinateTests, 6, id);
  int end;
  CObject3D* o = SingleObject(&end);
  if (!t || !o) return end;
  float m = 0;
  if (Shift()) {
    m = t->positive ? 100000.0f : -100000.0f;
    for (int i = 0; i < o->nFaces; ++i) {
      CVertex* c[3];
      if (!o->Faces[i].tag2 || !Corners(o, o->Faces[i], c)) continue;
      for (CVertex* v : c) {
        const float a = Component(v->Stok, t->axis);
        if (t->positive ? a < m : a > m) m = a;
      }
    }
  }
  for (int i = 0; i < o->nFaces; ++i) {
    CVertex* c[3];
    if (!Corners(o, o->Faces[i], c)) continue;
    bool all = true;
    for (CVertex* v : c) {
      const float a = Component(v->Stok, t->axis);
      all = all && (t->positive ? a >= m : a <= m);
    }
    if (all) o->Faces[i].tag2 = 1;
  }
  o->Modified = 1;
  return EnterFaces(t->line);
}

int NormalTest(int id) {
  const AxisTest* t = Find(kNormalTests, 6, id);
  int end;
  CObject3D* o = SingleObject(&end);
  if (!t || !o) return end;
  const float s = TOGGLE_ADDED || o->Status == 0 ? 1.0f : -1.0f;
  o->CalculateNormals(-1);
  const float threshold = Shift() ? 0.5f : 0.0f;
  for (int i = 0; i < o->nFaces; ++i) {
    const float n = s * Component(o->Faces[i].Norm, t->axis);
    if (t->positive ? n > threshold : n < -threshold) o->Faces[i].tag2 = 1;
  }
  o->Modified = 1;
  return EnterFaces(t->line);
}

// ---- Mapping tests ----

struct MappingTest {
  int id;
  bool onU;
  bool less;
  const char* line;
};

const MappingTest kMappingTests[] = {
    {15646, true, true, "MAPXINF05"},
    {15648, false, true, "MAPYINF05"},
    {15647, true, false, "MAPXSUP05"},
    {15649, false, false, "MAPYSUP05"},
};

bool Passes(const MappingTest& t, const CVertex& v) {
  const float a = t.onU ? v.Map.u : v.Map.v;
  return t.less ? a < 0.5f - SMALLF : a > 0.5f + SMALLF;
}

int MappingHalf(int id) {
  const MappingTest* t = nullptr;
  for (const MappingTest& r : kMappingTests)
    if (r.id == id) t = &r;
  int end;
  CObject3D* o = SingleObject(&end);
  if (!t || !o) return end;
  o->Modified = 1;
  if (Shift() && Scene.FacesMode) {
    for (int i = 0; i < o->nFaces; ++i) {
      CVertex* c[3];
      if (!o->Faces[i].tag2 || !Corners(o, o->Faces[i], c)) continue;
      for (CVertex* v : c)
        if (Passes(*t, *v)) v->tag = 1;
    }
    SwitchToVertices();
    return COMMON_END;
  }
  for (int i = 0; i < o->nFaces; ++i) {
    CVertex* c[3];
    if (!Corners(o, o->Faces[i], c)) continue;
    if (Passes(*t, *c[0]) || Passes(*t, *c[1]) || Passes(*t, *c[2])) o->Faces[i].tag2 = 1;
  }
  return EnterFaces(t->line);
}

// The mapping stretch of one edge: the mapping difference over the edge's
// length; false for an edge of no length.
bool Stretch(const CVertex& a, const CVertex& b, float* k) {
  const float length = (b.Stok - a.Stok).Norme();
  if (!(length > 0)) return false;
  *k = (b.Map - a.Map).Norme() / length;
  return true;
}

// One stretch more than three times the other, in either order.
bool Uneven(float a, float b) { return a > 3 * b || b > 3 * a; }

int MappingClose(int) {
  int end;
  CObject3D* o = SingleObject(&end);
  if (!o) return end;
  for (int i = 0; i < o->nFaces; ++i) {
    CVertex* c[3];
    float k01, k12, k20;
    if (!Corners(o, o->Faces[i], c)) continue;
    if (!Stretch(*c[0], *c[1], &k01) || !Stretch(*c[1], *c[2], &k12) || !Stretch(*c[2], *c[0], &k20)) continue;
    if (Uneven(k01, k12) || Uneven(k12, k20) || Uneven(k20, k01)) o->Faces[i].tag2 = 1;
  }
  o->Modified = 1;
  SwitchToVertices();
  return COMMON_END;
}

// ---- Growth, volume, invert and reset ----

int SameNormals(int) {
  if (TOGGLE_SELECTION == 1) return InformationMessage("Cannot select multiple objects.");
  CObject3D* o = CurrentObject();
  if (!Scene.FacesMode) return InformationMessage("You must select some faces.");
  if (!o) return COMMON_END;
  bool tagged = false;
  for (int i = 0; i < o->nFaces && !tagged; ++i) tagged = o->Faces[i].tag2 != 0;
  if (!tagged) return InformationMessage("You must select some faces.");
  SelectContinuousSameNormals(o);
  o->Modified = 1;
  return COMMON_END;
}

int VolumeTest(int id) {
  if (TOGGLE_SELECTION) return NothingToDo();
  CObject3D* c = ActiveAt(Scene.Focus);
  CObject3D* p = ActiveAt(Scene.FocusOld);
  if (c && p && Scene.Focus != Scene.FocusOld) {
    const int side = TOGGLE_ADDED || p->Status == 0 ? 1 : -1;
    SelectFacesVolum(c, p, side, id == 16233 ? 1 : 0);
    c->Modified = 1;
  }
  SwitchToFaces();
  return COMMON_END;
}

int InvertTags(int) {
  if ((Scene.nbWorld <= 0 && Scene.nbAdded <= 0) || TOGGLE_SELECTION) return NothingToDo();
  CObject3D* o = CurrentObject();
  if (!o) return COMMON_END;
  for (int i = 0; i < o->nFaces; ++i) o->Faces[i].tag2 = o->Faces[i].tag2 != 1 ? 1 : 0;
  o->Modified = 1;
  SwitchToFaces();
  return COMMON_END;
}

int ResetTags(int) {
  if (TOGGLE_SELECTION) return COMMON_END;
  CObject3D* o = CurrentObject();
  if (!o) return COMMON_END;
  for (int i = 0; i < o->nFaces; ++i) o->Faces[i].tag = o->Faces[i].tag2 = 0;
  o->Modified = 1;
  return COMMON_END;
}

// ---- Reflection probe on the tagged faces ----

int ReflectionTexture(int) {
  if (!Scene.FacesMode) return NothingToDo();
  if (!SCENE_CALCULATED) return InformationMessage("Scene must be processed before.");
  SetWaitMouseCursorC();
  CObject3D* o = CurrentObject();
  if (!o) return COMMON_END;
  o->Calculate();
  CVector sum{0, 0, 0}, dir{0, 0, 0};
  int count = 0;
  for (int i = 0; i < o->nFaces; ++i) {
    CVertex* c[3];
    if (o->Faces[i].tag2 != 1 || !Corners(o, o->Faces[i], c)) continue;
    for (CVertex* v : c) sum += v->Calc;
    count += 3;
    dir = o->Faces[i].NormCalc;
  }
  if (count == 0) return NothingToDo();
  const CVector centre = sum / (float)count;
  Scene.SuperRendu = 1;
  CreateNewTextureReflection(-1, centre, dir, nullptr, 1);
  Scene.SuperRendu = 0;
  return COMMON_END;
}

}  // namespace

void RegisterFaceTagSelectionCommands() {
  for (const AxisTest& t : kCoordinateTests) AddCommand(t.id, CoordinateTest);
  for (const AxisTest& t : kNormalTests) AddCommand(t.id, NormalTest);
  for (const MappingTest& t : kMappingTests) AddCommand(t.id, MappingHalf);
  AddCommand(16446, MappingClose);
  AddCommand(16451, SameNormals);
  AddCommands(16232, 16233, VolumeTest);
  AddCommand(57212, InvertTags);
  AddCommand(16228, ResetTags);
  AddCommand(15111, ReflectionTexture);
}
