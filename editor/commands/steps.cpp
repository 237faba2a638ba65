// The editor's transform step commands of the toolbar and keys: one small
// translation, rotation or scale step along an axis, applied to the temporary
// nodes, the shaping path, the animation paths, the tagged vertices or the
// objects, whichever the editor's state names first.
#include <math.h>  // Required for: isfinite()

#include <vector>

#include "editor/commands/commands.h"
#include "editor/core/view/camera.h"  // Required for: CameraPlacement(), SetFocus()
#include "editor/selection/grouptransforms.h"
#include "editor/selection/transform.h"
#include "editor/selection/vertexmoves.h"  // Required for: MoveVertices(), MoveVerticesN()
#include "editor/state/extra_startup.h"    // Required for: TempNodesCount
#include "editor/state/modes.h"            // Required for: TOGGLE_AMPOULES, TOGGLE_SELECTSHAPE, SELECTSHAPE
#include "editor/tabs/vertexbuffers.h"     // Required for: SCALINGSPOS
#include "editor/text/editinput.h"         // Required for: TabKeys
#include "editor/textcommands/textcommands.h"  // Required for: script_ScaleVertices()
#include "editor/tools/shapingactions.h"
#include "mesh/object/object3d.h"
#include "modelling/scene/insideobjects.h"
#include "scene/qel.h"
#include "scene/savestate.h"  // Required for: TOGGLE_ADDED
#include "scene/selection.h"  // Required for: TOGGLE_SELECTION, WorldObjectSelected

namespace {

const int kSpace = 32, kLeftShift = 329, kLeftOption = 335;
const char kNanMessage[] = "Nan found in vertices, can not proceed. Clean the mesh.";

// The step of an id: the path code is 6 x family + 2 x axis + (1 for minus).
struct Step {
  int family, axis;
  float s;
  int code;
};

bool StepOf(int id, Step* step) {
  static const int kIds[18] = {40045, 40051, 40047, 40048, 40049, 40050, 40062, 40063, 40064,
                               40065, 40066, 40067, 40075, 40076, 40077, 40078, 40079, 40080};
  for (int code = 0; code < 18; ++code) {
    if (kIds[code] != id) continue;
    step->code = code;
    step->family = code / 6;
    step->axis = (code % 6) / 2;
    step->s = code % 2 ? -1.0f : 1.0f;
    return true;
  }
  return false;
}

bool Held(int key) { return TabKeys[key] == 1; }
int Count(int n) { return n < 0 ? 0 : n > SCENE_OBJECTS ? SCENE_OBJECTS : n; }
bool Added() { return TOGGLE_ADDED != 0; }
CObject3D* const* Table() { return Added() ? Scene.Added : Scene.World; }
int TableCount() { return Count(Added() ? Scene.nbAdded : Scene.nbWorld); }
CObject3D* At(int n) { return n >= 0 && n < TableCount() ? Table()[n] : nullptr; }

CVector AxisVector(int axis, float f) {
  CVector v = {0, 0, 0};
  (axis == 0 ? v.x : axis == 1 ? v.y : v.z) = f;
  return v;
}

bool ShapeTool() { return SELECTSHAPE == 1 || TOGGLE_SELECTSHAPE == 1; }

// Runs `each` with every selected object of the active table made current in
// turn, then puts the current index back.
template <class F>
void ForEachSelected(F each) {
  const int kept = Scene.Focus;
  for (int i = 0; i < TableCount(); ++i) {
    if (!Table()[i] || !WorldObjectSelected[i]) continue;
    Scene.Focus = i;
    each(i);
  }
  Scene.Focus = kept;
}

// ---- Translation ----

void TranslateVertices(CObject3D* o, const Step& st) {
  CVector v = AxisVector(st.axis, Held(kSpace) ? -st.s : -0.05f * st.s);
  if (Held(kLeftOption)) {
    MoveVerticesN(o, v);
    return;
  }
  if (Held(kLeftShift)) v *= 0.5f;
  CMatrix R;
  R.Id();
  R.RotationDegre(o->Rot);
  MoveVertices(o, v * R.Inverse4x4());
}

float ObjectFactor(float s) { return Held(kLeftOption) ? -4.0f * s : Held(kSpace) ? -s : -0.05f * s; }

void TranslateObjects(const Step& st) {
  if (TOGGLE_SELECTION) {
    const CVector v = AxisVector(st.axis, ObjectFactor(st.s));
    ForEachSelected([&](int) { MoveSelectedWO(v.x, v.y, v.z); });
    return;
  }
  if (Held(kLeftShift) && TOGGLE_ADDED == 1) {
    const CVector v = AxisVector(st.axis, Held(kSpace) ? -st.s : -0.1f * st.s);
    MoveSelectedADDPhi(v.x, v.y, v.z);
    return;
  }
  const CVector v = AxisVector(st.axis, ObjectFactor(st.s));
  MoveSelectedWO(v.x, v.y, v.z);
}

int Translation(const Step& st) {
  if (NodingSelected()) {
    const CVector v = AxisVector(st.axis, Held(kSpace) ? -st.s : -0.05f * st.s);
    MoveNoding(v.x, v.y, v.z);
  } else if (ShapeTool()) {
    DoACTShaping(st.code);
  } else if (TOGGLE_SELECTPATHS == 1) {
  } else if (Scene.VertexTagsMode) {
    if (CObject3D* o = At(Scene.Focus)) TranslateVertices(o, st);
  } else {
    TranslateObjects(st);
  }
  CameraPlacement();
  SetFocus();
  return COMMON_END;
}

// ---- Rotation ----

bool Finite(const CVector& v) { return isfinite(v.x) && isfinite(v.y) && isfinite(v.z); }

CMatrix AboutCentre(const CVector& c, const CVector& axis, float angle) {
  CMatrix m;
  m.Id();
  m.Translation(-c);
  m.RotationAngleVecteur(axis, angle);
  m.Translation(c);
  return m;
}

int RotateVertices(CObject3D* o, const Step& st) {
  o->Modified = 1;
  CVector c = {0, 0, 0};
  int tagged = 0;
  for (int i = 0; i < o->nVertices; ++i)
    if (o->Vertices[i].tag) c += o->Vertices[i].Stok, ++tagged;
  // No tagged vertex has no centre either.
  if (tagged == 0) return InformationMessage(kNanMessage);
  c = CVector{c.x / (float)tagged, c.y / (float)tagged, c.z / (float)tagged};
  if (!Finite(c)) return InformationMessage(kNanMessage);
  const CVector axis = AxisVector(st.axis, 1.0f);
  const float a = st.s * (Held(kSpace) ? 0.17453292f : 0.017453292f);
  const CMatrix M1 = AboutCentre(c, axis, a), M2 = AboutCentre(c, axis, a * 0.5f);
  const bool shift = Held(kLeftShift);

  // Untagged vertices sharing a face with a tagged one.
  std::vector<char> near(static_cast<size_t>(o->nVertices), 0);
  for (int f = 0; f < o->nFaces && o->Faces; ++f) {
    const int k[3] = {o->Faces[f].v0, o->Faces[f].v1, o->Faces[f].v2};
    bool valid = true;
    for (int j : k) valid = valid && j >= 0 && j < o->nVertices;
    if (!valid) continue;
    for (int j : k) {
      if (!o->Vertices[j].tag) continue;
      for (int m : k)
        if (!o->Vertices[m].tag) near[static_cast<size_t>(m)] = 1;
    }
  }
  for (int i = 0; i < o->nVertices; ++i)
    if (o->Vertices[i].tag) o->Vertices[i].Stok = o->Vertices[i].Stok * M1;

  const int keys = KeyCount(o);
  if (keys > 0) {
    if (shift) {
      if (o->CurrentKey >= 0 && o->CurrentKey < keys && o->Keys[o->CurrentKey])
        for (int i = 0; i < o->nVertices; ++i) o->Keys[o->CurrentKey][i].Stok = o->Vertices[i].Stok;
    } else {
      for (int k = 0; k < keys; ++k) {
        if (!o->Keys[k]) continue;
        for (int i = 0; i < o->nVertices; ++i)
          if (o->Vertices[i].tag) o->Keys[k][i].Stok = o->Keys[k][i].Stok * M1;
      }
    }
  } else if (shift) {
    for (int i = 0; i < o->nVertices; ++i)
      if (near[static_cast<size_t>(i)]) o->Vertices[i].Stok = o->Vertices[i].Stok * M2;
  }

  // The normal pass overwrites the tags: the selection is kept aside whole.
  std::vector<int> tags(static_cast<size_t>(o->nVertices));
  for (int i = 0; i < o->nVertices; ++i) tags[static_cast<size_t>(i)] = o->Vertices[i].tag;
  o->CalculateNormals(-1);
  for (int i = 0; i < o->nVertices; ++i) o->Vertices[i].tag = tags[static_cast<size_t>(i)];
  return COMMON_END;
}

int Rotation(const Step& st) {
  const float m = Held(kSpace) ? 10.0f : 1.0f;
  const CVector r = AxisVector(st.axis, -st.s * m);
  if (NodingSelected()) {
    RotateNoding(r.x, r.y, r.z);
  } else if (ShapeTool()) {
    DoACTShaping(st.code);
  } else if (TOGGLE_SELECTPATHS == 1) {
  } else if (Scene.VertexTagsMode) {
    if (CObject3D* o = At(Scene.Focus)) return RotateVertices(o, st);
  } else if (TOGGLE_AMPOULES) {
  } else if (!TOGGLE_SELECTION) {
    RotSelectedWO(r.x, r.y, r.z);
  } else if (Held(kLeftOption)) {
    ForEachSelected([&](int) { RotSelectedWO(r.x, r.y, r.z); });
  } else {
    RotSelectedWOs(r.x, r.y, r.z);
  }
  return COMMON_END;
}

// ---- Scale ----

void ScaleSelection(const CVector& d) {
  CVector c = {0, 0, 0}, e = {0, 0, 0};
  int n = 0;
  for (int i = 0; i < TableCount(); ++i) {
    const CObject3D* o = Table()[i];
    if (!o || !WorldObjectSelected[i]) continue;
    c += o->Coo, ++n;
    for (int v = 0; v < o->nVertices; ++v) {
      const CVector& p = o->Vertices[v].Stok;
      if (fabsf(p.x) > e.x) e.x = fabsf(p.x);
      if (fabsf(p.y) > e.y) e.y = fabsf(p.y);
      if (fabsf(p.z) > e.z) e.z = fabsf(p.z);
    }
  }
  if (n == 0) return;
  c = CVector{c.x / (float)n, c.y / (float)n, c.z / (float)n};
  ForEachSelected([&](int) { ScaleSelectedWOmultiXYZ(d.x, d.y, d.z, e.x, e.y, e.z, c); });
}

// Added objects, and world objects that are no metaball and carry neither
// temporary nodes nor a bone tree, may scale along their principal axes.
bool PrincipalAxes(int n) {
  if (Added()) return true;
  const CObject3D* o = At(n);
  if (!o || o->Status >= 666 || Scene.WorldTrees[n]) return false;
  return !(n < TEMP_NODE_OBJECTS && TempNodesCount[n] > 0);
}

int Scale(const Step& st) {
  const float t = Held(kSpace) ? st.s : 0.1f * st.s;
  const CVector d = AxisVector(st.axis, t);
  if (NodingSelected()) {
    ScaleNoding(d.x, d.y, d.z);
  } else if (ShapeTool()) {
    DoACTShaping(st.code);
  } else if (TOGGLE_SELECTPATHS == 1) {
  } else if (Scene.VertexTagsMode) {
    const float amount = Held(kSpace) ? st.s : Held(kLeftShift) ? 0.05f * st.s : 0.1f * st.s;
    if (CObject3D* o = At(Scene.Focus)) script_ScaleVertices(o, AxisVector(st.axis, 1.0f), amount);
  } else if (TOGGLE_SELECTION) {
    ScaleSelection(d);
  } else if (TOGGLE_AMPOULES || Scene.Focus < 0) {
  } else if (Held(kLeftOption)) {
    if (!ScaleKeepingInsideObjects(d.x, d.y, d.z, Held(kLeftShift) ? 1 : 0)) return NothingToDo();
    SCALINGSPOS = 1;
  } else {
    if (PrincipalAxes(Scene.Focus) && Held(kLeftShift))
      ScaleSelectedWOJacobi(d.x, d.y, d.z);
    else
      ScaleSelectedWO(d.x, d.y, d.z);
    SCALINGSPOS = 1;
  }
  return COMMON_END;
}

int StepCommand(int id) {
  Step st;
  if (!StepOf(id, &st)) return COMMON_END;
  if (st.family == 0) return Translation(st);
  if (st.family == 1) return Rotation(st);
  return Scale(st);
}

}  // namespace

void RegisterStepCommands() {
  AddCommand(40045, StepCommand);
  AddCommands(40047, 40051, StepCommand);
  AddCommands(40062, 40067, StepCommand);
  AddCommands(40075, 40080, StepCommand);
}
