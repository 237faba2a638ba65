#include "scriptapi/objects/mapping.h"

#include "foundation/matrix.h"
#include "foundation/vector.h"  // Required for: SMALLF, SMALLF2
#include "mesh/object/object3d.h"
#include "modelling/mapping/relax.h"  // Required for: MappingDoradove()
#include "scene/qel.h"
#include "scriptapi/builtin.h"
#include "scriptapi/sceneobjects.h"

namespace {

void ClearFaceMarks(CObject3D* o) {
  for (int i = 0; i < o->nFaces; i++) {
    o->Faces[i].tag = 0;
    o->Faces[i].tag2 = 0;
  }
}

void ClearVertexMarks(CObject3D* o) {
  for (int i = 0; i < o->nVertices; i++) o->Vertices[i].tag = o->Vertices[i].tag2 = 0;
}

// The mapping frame: the marks cleared so the whole object is mapped, the
// operation, the object marked changed.
template <class Operation>
int Map(Variable* args, const char* name, Operation op) {
  CObject3D* o = ScriptAddedObject(ArgInt(args, 0), name);
  if (!o) return 0;
  ClearFaceMarks(o);
  op(o);
  o->Modified = 1;
  return 0;
}

void Finish(CObject3D* o) {
  ClearFaceMarks(o);
  ClearVertexMarks(o);
  o->Modified = 1;
}

// The slot's object replaced by its weld; a weld that gives nothing keeps it.
int Weld(Variable* args, const char* name, float mapping_tolerance) {
  const int n = ArgInt(args, 0);
  CObject3D* o = ScriptAddedObject(n, name);
  if (!o) return 0;
  CObject3D* r = _ConvertLinear(o, SMALLF, mapping_tolerance);
  if (!r) return 0;
  ActualScene->Added[n] = r;
  ScriptReleaseObject(ActualScene, SCRIPT_ADDED_TABLE, n, o);
  Finish(r);
  return 0;
}

}  // namespace

int script_mapping_doradove(Variable* a) {
  return Map(a, "mappingDoradove", [](CObject3D* o) { MappingDoradove(o); });
}
int script_mapping_planar(Variable* a) {
  return Map(a, "mappingPlanar", [](CObject3D* o) { o->PlanarMapping(); });
}
int script_mapping_bounds(Variable* a) {
  return Map(a, "mappingPlanarBounds", [](CObject3D* o) { o->PlanarMappingBound(); });
}
int script_mapping_bounds_ortho(Variable* a) {
  return Map(a, "mappingPlanarBoundsOrtho", [](CObject3D* o) { o->PlanarMappingBoundOrtho(); });
}

int script_mapping_bounds_xyz(Variable* a) {
  const char* name = "mappingPlanarBoundsXYZ";
  if (!ScriptAddedObject(ArgInt(a, 0), name)) return 0;
  const float* mini = ArgVector(a, 1, name);
  const float* maxi = mini ? ArgVector(a, 2, name) : nullptr;
  if (!maxi) return 0;
  const CVector lo{mini[0], mini[1], mini[2]}, hi{maxi[0], maxi[1], maxi[2]};
  return Map(a, name, [lo, hi](CObject3D* o) {
    o->Calculate();
    o->PlanarMappingBoundXYZ(lo, hi);
  });
}

int script_mapping_spherical(Variable* a) {
  return Map(a, "mappingSpherical", [](CObject3D* o) { o->SphericalMapping(); });
}
int script_mapping_cylindrical(Variable* a) {
  return Map(a, "mappingCylindrical", [](CObject3D* o) { o->CylindricalMapping(); });
}

int script_mesh_linear(Variable* a) { return Weld(a, "meshLinear", 0.1f * SMALLF2); }
int script_mesh_linear_full(Variable* a) { return Weld(a, "meshLinearFull", 100.0f); }

int script_mesh_applyx(Variable* a) {
  const char* name = "meshApply";
  CObject3D* o = ScriptAddedObject(ArgInt(a, 0), name);
  if (!o) return 0;
  const float* m = ArgMatrix(a, 1, name);
  if (!m) return 0;
  CMatrix M;
  CMatrixFromScriptMatrix(&M, m);
  CMatrix R = M;
  o->Apply(M, R);
  o->CalculateNormals(-1);
  Finish(o);
  return 0;
}

int script_mesh_setref(Variable* a) {
  CObject3D* o = ScriptAddedObject(ArgInt(a, 0), "meshSetRef");
  if (!o) return 0;
  const unsigned char ref = (unsigned char)(ArgInt(a, 1) & 255);
  for (int i = 0; i < o->nFaces; i++) o->Faces[i].ref = ref;
  Finish(o);
  return 0;
}

int script_mapping_invert(Variable* a) {
  const int x = ArgInt(a, 1), y = ArgInt(a, 2);
  return Map(a, "mappingInvert", [x, y](CObject3D* o) {
    if (x == 1) o->InvertXMap();
    if (y == 1) o->InvertYMap();
  });
}

int script_mapping_left(Variable* a) {
  return Map(a, "mappingRotateLeft", [](CObject3D* o) { o->RotateLeftMap(); });
}
int script_mapping_right(Variable* a) {
  return Map(a, "mappingRotateRight", [](CObject3D* o) { o->RotateRightMap(); });
}

int script_mapping_scale(Variable* a) {
  const float sx = ArgFloat(a, 1), sy = ArgFloat(a, 2);
  return Map(a, "mappingScale", [sx, sy](CObject3D* o) { o->MappingScale(sx, sy); });
}
