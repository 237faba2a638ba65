#include "scriptapi/modelling/meshbuild.h"

#include <string.h>  // Required for: memcpy(), strncpy()

#include <new>  // Required for: std::bad_alloc

#include "foundation/matrix.h"
#include "mesh/object/object3d.h"
#include "modelling/weld/weld.h"  // Required for: ConvertLinear()
#include "scene/qel.h"
#include "script/program.h"  // Required for: Variable
#include "script/refuse.h"
#include "scriptapi/modelling/modellinghooks.h"
#include "scriptapi/sceneobjects.h"

CObject3D* OBJECT_MESH_SCRIPT = nullptr;

namespace {

// Records of each key array of the current object (0: none).
int key_sizes[MAX_KEYS];

void ForgetKeys(const CObject3D* o) {
  for (int k = 0; k < MAX_KEYS; k++) key_sizes[k] = 0;
  if (!o) return;
  for (int k = 0; k < KeyCount(o); k++)
    if (o->Keys[k]) key_sizes[k] = o->nVertices;
}

// The vertices key k of o holds: the vertex count below its key count (as every
// writer keeps them), the recorded size past it (arrays of this run), 0 without
// an array. Nothing recorded for another object is trusted.
long long KeySize(const CObject3D* o, int k) {
  if (!o->Keys[k]) return 0;
  return k < KeyCount(o) ? o->nVertices : key_sizes[k];
}

// Releases the key arrays past the object's key count, which its release
// would not free.
void TrimKeys(CObject3D* o) {
  for (int k = KeyCount(o); k < MAX_KEYS; k++) {
    delete[] o->Keys[k];
    o->Keys[k] = nullptr;
    key_sizes[k] = 0;
  }
}

void Drop(const QEL*, int, int, const CObject3D* obj) {
  if (!obj || obj != OBJECT_MESH_SCRIPT) return;
  TrimKeys(OBJECT_MESH_SCRIPT);
  OBJECT_MESH_SCRIPT = nullptr;
  ForgetKeys(nullptr);
}

void MakeCurrent(CObject3D* o) {
  ScriptAddObjectDrop(Drop);
  OBJECT_MESH_SCRIPT = o;
  ForgetKeys(o);
}

// The current object, or null with "Parameters not initialized." on name.
CObject3D* Current(const char* name) {
  CObject3D* o = MeshScriptCurrent();
  if (!o) ScriptRefuse(name, kScriptNotInitialized);
  return o;
}

bool InRange(long long n, long long count, const char* name) {
  if (n >= 0 && n < count) return true;
  ScriptRefuseOverbounds(name, n, count);
  return false;
}

// The current object when every face names vertices inside it.
CObject3D* Geometry(const char* name) {
  CObject3D* o = Current(name);
  if (o && !AllFaceCornersValid(*o)) {
    ScriptRefuseOverbounds(name, o->nVertices, o->nVertices);
    return nullptr;
  }
  return o;
}

// The creating steps around the built-in's geometry.
template <class Build>
int Create(const char* name, Build build) {
  if (Scene.nbWorld >= SCENE_OBJECTS) {
    ScriptRefuse(name, kScriptWorldOverpassed);
    return 0;
  }
  const CVector p = ModellingGenerateParameters();
  CObject3D* o = nullptr;
  try {
    o = new CObject3D();
    build(o);
  } catch (const std::bad_alloc&) {
    if (o) DeleteObject(o);
    ScriptRefuse(name, kScriptNotInitialized);
    return 0;
  }
  MeshScriptDropCurrent();
  o->SetRefTexture();
  o->Rot.Init(0, 0, 0);
  o->Coo = p;
  o->Status = 0;
  o->SceneID = Scene.SceneID;
  if (ScriptAppendObject(&Scene, SCRIPT_WORLD_TABLE, o, name) < 0) {
    DeleteObject(o);
    return 0;
  }
  MakeCurrent(o);
  return 0;
}

// The rebuilding steps: the new object takes the current one's entry.
template <class Rebuild>
int Replace(const char* name, Rebuild rebuild) {
  CObject3D* o = Geometry(name);
  if (!o) return 0;
  CObject3D* n = nullptr;
  try {
    n = rebuild(o);
  } catch (const std::bad_alloc&) {
    n = nullptr;
  }
  if (!n) {
    ScriptRefuse(name, kScriptNotInitialized);
    return 0;
  }
  const int index = Scene.nbWorld - 1;
  Scene.World[index] = n;
  n->Modified = 1;
  ScriptReleaseObject(&Scene, SCRIPT_WORLD_TABLE, index, o);
  MakeCurrent(n);
  return 0;
}

int SetVector(Variable* a, const char* name, bool rotation) {
  CObject3D* o = Current(name);
  if (!o) return 0;
  (rotation ? o->Rot : o->Coo).Init(a[0].fval, a[1].fval, a[2].fval);
  return 0;
}

float Coordinate(const char* name, int axis) {
  const CObject3D* o = Current(name);
  if (!o) return 0.0f;
  return axis == 0 ? o->Coo.x : axis == 1 ? o->Coo.y : o->Coo.z;
}

CVertex* Vertex(Variable* a, const char* name) {
  CObject3D* o = Current(name);
  return o && InRange(a[0].ival, o->nVertices, name) ? &o->Vertices[a[0].ival] : nullptr;
}

CFace* Face(Variable* a, const char* name) {
  CObject3D* o = Current(name);
  return o && InRange(a[0].ival, o->nFaces, name) ? &o->Faces[a[0].ival] : nullptr;
}

int Transform(Variable* a, const char* name, bool rotation) {
  CObject3D* o = Geometry(name);
  if (!o) return 0;
  CMatrix m;
  m.Id();
  if (rotation)
    m.RotationDegre(a[0].fval, a[1].fval, a[2].fval);
  else
    m.Scaling(a[0].fval, a[1].fval, a[2].fval);
  o->Apply(m, m);
  return 0;
}

// In 64 bits: no int scale overflows it.
float RoundFactor(int scale) { return (float)((long long)scale - 500) * -0.001f; }

}  // namespace

CObject3D* MeshScriptCurrent() {
  if (OBJECT_MESH_SCRIPT && (Scene.nbWorld <= 0 || Scene.nbWorld > SCENE_OBJECTS ||
                             Scene.World[Scene.nbWorld - 1] != OBJECT_MESH_SCRIPT)) {
    // Still in the table (another object came after it): the arrays past its
    // key count go now, or nothing would free them.
    const int count = Scene.nbWorld < SCENE_OBJECTS ? Scene.nbWorld : SCENE_OBJECTS;
    for (int i = 0; i < count; i++)
      if (Scene.World[i] == OBJECT_MESH_SCRIPT) TrimKeys(OBJECT_MESH_SCRIPT);
    OBJECT_MESH_SCRIPT = nullptr;
    ForgetKeys(nullptr);
  }
  return OBJECT_MESH_SCRIPT;
}

void MeshScriptEndRun() {
  if (CObject3D* o = MeshScriptCurrent()) TrimKeys(o);
}

void MeshScriptDropCurrent() {
  MeshScriptEndRun();
  OBJECT_MESH_SCRIPT = nullptr;
  ForgetKeys(nullptr);
}

int script_mesh_init(Variable* a) {
  const int nv = a[0].ival, nf = a[1].ival;
  if (!InRange(nv, MESH_SCRIPT_MAX_COUNT + 1LL, "Init") || !InRange(nf, MESH_SCRIPT_MAX_COUNT + 1LL, "Init")) return 0;
  return Create("Init", [&](CObject3D* o) { o->Init(nv, nf); });
}
int script_mesh_cube(Variable* a) {
  return Create("Cube", [&](CObject3D* o) { o->Cube(a[0].fval, a[1].fval, a[2].fval); });
}
int script_mesh_tore(Variable* a) {
  return Create("Tore", [&](CObject3D* o) { o->Tore(a[0].fval, a[1].fval, a[2].ival); });
}
int script_mesh_sphere(Variable* a) {
  return Create("Sphere", [&](CObject3D* o) { o->OpenSphereTri(a[0].fval, a[1].ival); });
}
int script_mesh_spheretri(Variable* a) {
  return Create("SphereTriangle", [&](CObject3D* o) { o->OpenSphereTri(a[0].fval, a[1].ival); });
}
// The cylinder and cone builders take the height first: R is the height.
int script_mesh_cylinder(Variable* a) {
  return Create("Cylinder", [&](CObject3D* o) { o->Cylindre2pair(a[0].fval, a[1].fval, a[2].ival); });
}
int script_mesh_cone(Variable* a) {
  return Create("Cone", [&](CObject3D* o) { o->Cone(a[0].fval, a[1].fval, a[2].ival); });
}
// A triangular prism: three sides.
int script_mesh_prism(Variable* a) {
  return Create("Prism", [&](CObject3D* o) { o->Cylindre2pair(a[0].fval, a[1].fval, 3); });
}

int script_mesh_set_name(Variable* a) {
  CObject3D* o = Current("SetName");
  if (!o) return 0;
  const char* s = a[0].text ? a[0].text : "";
  strncpy(o->Name, s, OBJECT_NAME_SIZE - 1);
  o->Name[OBJECT_NAME_SIZE - 1] = 0;
  return 0;
}
int script_mesh_coo(Variable* a) { return SetVector(a, "Position", false); }
int script_mesh_rot(Variable* a) { return SetVector(a, "Rotation", true); }
float script_mesh_coo_x(Variable*) { return Coordinate("xCoo", 0); }
float script_mesh_coo_y(Variable*) { return Coordinate("yCoo", 1); }
float script_mesh_coo_z(Variable*) { return Coordinate("zCoo", 2); }

int script_mesh_set_vertices(Variable* a) {
  if (CVertex* v = Vertex(a, "SetVertices")) v->Stok.Init(a[1].fval, a[2].fval, a[3].fval);
  return 0;
}
int script_mesh_set_vertices_map(Variable* a) {
  if (CVertex* v = Vertex(a, "SetVerticesMap")) v->Map.x = a[1].fval, v->Map.y = a[2].fval;
  return 0;
}
int script_mesh_set_vertices_color(Variable* a) {
  if (CVertex* v = Vertex(a, "SetVerticesColor")) v->Diffuse.Init(a[1].fval, a[2].fval, a[3].fval, 1.0f);
  return 0;
}

int script_mesh_set_faces(Variable* a) {
  CObject3D* o = Current("SetFaces");
  if (!o || !InRange(a[0].ival, o->nFaces, "SetFaces")) return 0;
  for (int k = 1; k <= 3; k++)
    if (!InRange(a[k].ival, o->nVertices, "SetFaces")) return 0;
  o->Faces[a[0].ival].Init(a[1].ival, a[2].ival, a[3].ival);
  return 0;
}
int script_mesh_set_faces_tag(Variable* a) {
  if (CFace* f = Face(a, "SetFacesTag")) f->tag = a[1].ival;
  return 0;
}
// The face record holds no colour: the face is checked and left as it is.
int script_mesh_set_faces_color(Variable* a) {
  Face(a, "SetFacesColor");
  return 0;
}

int script_mesh_set_face_pointers(Variable*) {
  if (CObject3D* o = Geometry("SetFacePointers")) o->SetFaces();
  return 0;
}
int script_mesh_calculate_normals(Variable*) {
  if (CObject3D* o = Geometry("CalculateNormals")) o->CalculateNormals(-1);
  return 0;
}
int script_mesh_set_ref_texture(Variable*) {
  if (CObject3D* o = Current("SetRefTexture")) o->SetRefTexture();
  return 0;
}
int script_mesh_inverse_orientation(Variable*) {
  if (CObject3D* o = Geometry("InverseOrientation")) o->InverseOrientation();
  return 0;
}

int script_mesh_vertices_keys(Variable* a) {
  CObject3D* o = Current("InitVerticesKeys");
  const int key = a[0].ival, nv = a[1].ival;
  if (!o || !InRange(key, MAX_KEYS, "InitVerticesKeys") ||
      !InRange(nv, MESH_SCRIPT_MAX_COUNT + 1LL, "InitVerticesKeys"))
    return 0;
  // A key the drawing reads keeps the object's vertex count.
  if (key < KeyCount(o) && nv != o->nVertices) {
    ScriptRefuseOverbounds("InitVerticesKeys", nv, o->nVertices);
    return 0;
  }
  CShortVertex* array = nullptr;
  try {
    array = nv > 0 ? new CShortVertex[nv]() : nullptr;
  } catch (const std::bad_alloc&) {
    ScriptRefuse("InitVerticesKeys", kScriptNotInitialized);
    return 0;
  }
  delete[] o->Keys[key];
  o->Keys[key] = array;
  key_sizes[key] = nv;
  return 0;
}

int script_mesh_set_nkeys(Variable* a) {
  CObject3D* o = Current("SetKeys");
  const int n = a[0].ival;
  if (!o || !InRange(n, MAX_KEYS + 1LL, "SetKeys")) return 0;
  for (int k = 0; k < n; k++)
    if (KeySize(o, k) != o->nVertices || (!o->Keys[k] && o->nVertices > 0)) {
      ScriptRefuseOverbounds("SetKeys", k, n);
      return 0;
    }
  o->nKeys = n;
  return 0;
}

int script_mesh_set_vertices_keys(Variable* a) {
  CObject3D* o = Current("SetKeyVertices");
  const int key = a[0].ival, n = a[1].ival;
  if (!o || !InRange(key, MAX_KEYS, "SetKeyVertices") || !InRange(n, KeySize(o, key), "SetKeyVertices")) return 0;
  o->Keys[key][n].InitStok(a[2].fval, a[3].fval, a[4].fval);
  return 0;
}

int script_mesh_apply(Variable* a) { return Transform(a, "Apply", true); }
int script_mesh_scaling(Variable* a) { return Transform(a, "Scaling", false); }

int script_mesh_tesselate(Variable*) {
  return Replace("Tesselate", [](CObject3D* o) { return o->Tesselate2(); });
}
int script_mesh_tesselate_sel(Variable*) {
  return Replace("TesselateSelected", [](CObject3D* o) { return o->TesselateSelected2(1); });
}
int script_mesh_tesselateround(Variable* a) {
  const float k = RoundFactor(a[0].ival);
  return Replace("TesselateRound", [k](CObject3D* o) { return o->TesselateInf2(k); });
}
int script_mesh_tesselateround_sel(Variable* a) {
  const float k = RoundFactor(a[0].ival);
  return Replace("TesselateRoundSelected", [k](CObject3D* o) { return o->TesselateInfSelected2(k); });
}
int script_mesh_bevel(Variable*) {
  return Replace("Bevel", [](CObject3D* o) { return o->ApplyBevel2(0.4f); });
}

int script_mesh_optimize(Variable*) {
  return Replace("Optimize", [](CObject3D* o) -> CObject3D* {
    CObject3D* w = ConvertLinear(o);
    if (!w) return nullptr;
    CObject3D* n = w->OptimizeMeshBoolean();
    DeleteObject(w);
    if (!n) return nullptr;
    memcpy(n->Name, o->Name, OBJECT_NAME_SIZE);
    for (int i = 0; i < n->nFaces; i++) {
      CFace& f = n->Faces[i];
      if (f.ref >= 3) f.ref = 0;
      f.tag = 0;
      f.tag2 = 0;
    }
    return n;
  });
}
