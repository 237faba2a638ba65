#include "scriptapi/meshes/meshedit.h"

#include <string.h>  // Required for: strncpy()

#include <new>  // Required for: std::bad_alloc

#include "mesh/object/object3d.h"
#include "scene/qel.h"
#include "script/program.h"  // Required for: Variable, Fonction
#include "script/refuse.h"
#include "scriptapi/builtin.h"
#include "scriptapi/meshes/current.h"

namespace {

CVertex* Vertex(int n) {
  CObject3D* o = ScriptCurrentObject();
  return o && n >= 0 && n < o->nVertices ? &o->Vertices[n] : nullptr;
}

CFace* Face(int n) {
  CObject3D* o = ScriptCurrentObject();
  return o && n >= 0 && n < o->nFaces ? &o->Faces[n] : nullptr;
}

bool VertexOk(const CObject3D* o, int v) { return v >= 0 && v < o->nVertices; }

int Write3(Variable* a, int i, const CVector& v, const char* name) {
  float* out = ArgVector(a, i, name);
  if (!out) return -1;
  out[0] = v.x, out[1] = v.y, out[2] = v.z;
  return 0;
}

int FaceCorner(Variable* a, int k) {
  const CFace* f = Face(ArgInt(a, 0));
  if (!f) return -1;
  return k == 0 ? f->v0 : k == 1 ? f->v1 : f->v2;
}

bool SlotOk(int i) { return i >= 0 && i < 4; }

int SetTexture(Variable* a, bool second) {
  CFace* f = Face(ArgInt(a, 0));
  if (!f) return -1;
  (second ? f->nT2 : f->nT) = (short)(unsigned short)(ArgInt(a, 1) & 0xFFFF);
  return 0;
}

int GetTexture(Variable* a, bool second) {
  const CFace* f = Face(ArgInt(a, 0));
  return f ? (int)(second ? f->nT2 : f->nT) : -1;
}

// The variable of the calling function that name names, when it is an int or
// a float.
Variable* Number(const char* name) {
  Fonction* f = ScriptCallingFunction();
  Variable* v = ScriptVariableByName(f, name, VAR_FLOAT);
  return v ? v : ScriptVariableByName(f, name, VAR_INT);
}

void SetNumber(Variable* v, float value) {
  v->fval = value;
  v->ival = value > -2147483648.0f && value < 2147483647.0f ? (int)value : 0;
}

// The replacing refinements: only an added current object, and a result within the cap.
template <class Make>
int Replace(const char* name, long long faces_after, Make make) {
  CObject3D* o = ScriptCurrentObject();
  if (!o) return -1;
  if (added_create < 0) return -666;
  if (faces_after > SCRIPT_MESH_MAX_COUNT || (long long)o->nVertices + 3LL * o->nFaces > SCRIPT_MESH_MAX_COUNT) {
    ScriptRefuseOverbounds(name, faces_after, SCRIPT_MESH_MAX_COUNT + 1LL);
    return -1;
  }
  if (!AllFaceCornersValid(*o)) return -1;
  CObject3D* n = nullptr;
  try {
    n = make(o);
  } catch (const std::bad_alloc&) {
    n = nullptr;
  }
  if (!n) return -1;
  if (n->nVertices > SCRIPT_MESH_MAX_COUNT || n->nFaces > SCRIPT_MESH_MAX_COUNT) {
    DeleteObject(n);
    ScriptRefuseOverbounds(name, n->nFaces, SCRIPT_MESH_MAX_COUNT + 1LL);
    return -1;
  }
  ScriptReplaceCurrentObject(n);
  return 0;
}

}  // namespace

int script_get_vertices(Variable*) {
  const CObject3D* o = ScriptCurrentObject();
  return o ? o->nVertices : -1;
}
int script_get_faces(Variable*) {
  const CObject3D* o = ScriptCurrentObject();
  return o ? o->nFaces : -1;
}

int script_get_vertice2(Variable* a) {
  const CVertex* v = Vertex(ArgInt(a, 0));
  return v ? Write3(a, 1, v->Stok, "getVertex") : -1;
}
int script_get_normal2(Variable* a) {
  const CVertex* v = Vertex(ArgInt(a, 0));
  return v ? Write3(a, 1, v->Norm, "getNormal") : -1;
}
int script_get_map2(Variable* a) {
  const CVertex* v = Vertex(ArgInt(a, 0));
  if (!v) return -1;
  float* m = ArgVector(a, 1, "getMap");
  if (!m) return -1;
  m[0] = v->Map.x, m[1] = v->Map.y;
  return 0;
}
int script_get_map(Variable* a) {
  const CVertex* v = Vertex(ArgInt(a, 0));
  if (!v) return -1;
  Variable* x = Number(ArgText(a, 1));
  Variable* y = Number(ArgText(a, 2));
  if (!x || !y) return -1;
  SetNumber(x, v->Map.x);
  SetNumber(y, v->Map.y);
  return 0;
}
int script_face_normal2(Variable* a) {
  const CFace* f = Face(ArgInt(a, 0));
  return f ? Write3(a, 1, f->Norm, "getNormalFace") : -1;
}
int script_face_i0(Variable* a) { return FaceCorner(a, 0); }
int script_face_i1(Variable* a) { return FaceCorner(a, 1); }
int script_face_i2(Variable* a) { return FaceCorner(a, 2); }

float script_get_weight(Variable* a) {
  const CVertex* v = Vertex(ArgInt(a, 0));
  return v && SlotOk(ArgInt(a, 1)) ? BoneWeight(*v, ArgInt(a, 1)) : -1.0f;
}
int script_get_index(Variable* a) {
  const CVertex* v = Vertex(ArgInt(a, 0));
  return v && SlotOk(ArgInt(a, 1)) ? (int)BoneIndex(*v, ArgInt(a, 1)) : -1;
}
int script_set_weight(Variable* a) {
  CVertex* v = Vertex(ArgInt(a, 0));
  if (!v || !SlotOk(ArgInt(a, 1))) return -1;
  SetBoneWeight(*v, ArgInt(a, 1), ArgFloat(a, 2));
  return 0;
}
// The bone index as scripts see it: 0 to 16,383, stored plainly.
int script_set_index(Variable* a) {
  CVertex* v = Vertex(ArgInt(a, 0));
  if (!v || !SlotOk(ArgInt(a, 1))) return -1;
  SetBoneIndex(*v, ArgInt(a, 1), (unsigned short)(ArgInt(a, 2) & 0x3FFF));
  return 0;
}

namespace {

// A bad vector is refused under the name the script called.
int SetVertice(Variable* a, const char* name) {
  CVertex* v = Vertex(ArgInt(a, 0));
  if (!v) return -1;
  const float* p = ArgVector(a, 1, name);
  if (!p) return -1;
  v->Stok.Init(p[0], p[1], p[2]);
  return 0;
}

}  // namespace

int script_set_vertice(Variable* a) { return SetVertice(a, "setVertice"); }
int script_set_vertice_map(Variable* a) {
  CVertex* v = Vertex(ArgInt(a, 0));
  if (!v) return -1;
  v->Map.Init(ArgFloat(a, 1), ArgFloat(a, 2));
  return 0;
}

int script_set_vertex_current(Variable* a) { return SetVertice(a, "setVertex"); }
int script_set_vertex_map_current(Variable* a) { return script_set_vertice_map(a); }

int script_set_face(Variable* a) {
  CFace* f = Face(ArgInt(a, 0));
  CObject3D* o = object_create;
  if (!f || !VertexOk(o, ArgInt(a, 1)) || !VertexOk(o, ArgInt(a, 2)) || !VertexOk(o, ArgInt(a, 3))) return -1;
  f->Init(ArgInt(a, 1), ArgInt(a, 2), ArgInt(a, 3));
  return 0;
}
int script_set_face_carre(Variable* a) {
  CObject3D* o = ScriptCurrentObject();
  const int n = ArgInt(a, 0);
  if (!o || n < 0 || n >= o->nFaces - 1) return -1;
  for (int k = 1; k <= 4; k++)
    if (!VertexOk(o, ArgInt(a, k))) return -1;
  o->Faces[n].Init(ArgInt(a, 1), ArgInt(a, 2), ArgInt(a, 3));
  o->Faces[n + 1].Init(ArgInt(a, 1), ArgInt(a, 3), ArgInt(a, 4));
  return 0;
}
int script_set_ref(Variable* a) {
  CFace* f = Face(ArgInt(a, 0));
  if (!f) return -1;
  f->ref = (unsigned char)(ArgInt(a, 1) & 0xFF);
  return 0;
}
int script_set_tag(Variable* a) {
  CFace* f = Face(ArgInt(a, 0));
  if (!f) return -1;
  f->tag = ArgInt(a, 1);
  return 0;
}
int script_get_facetexture(Variable* a) { return GetTexture(a, false); }
int script_get_facetexture2(Variable* a) { return GetTexture(a, true); }
int script_set_facetexture(Variable* a) { return SetTexture(a, false); }
int script_set_facetexture2(Variable* a) { return SetTexture(a, true); }

int script_gettag(Variable* a) {
  const CFace* f = Face(ArgInt(a, 0));
  return f ? f->tag : -1;
}
int script_getref(Variable* a) {
  const CFace* f = Face(ArgInt(a, 0));
  return f ? f->ref : -1;
}
int script_resettag(Variable*) {
  CObject3D* o = ScriptCurrentObject();
  if (!o) return -1;
  for (int i = 0; i < o->nFaces; i++) o->Faces[i].tag = 0;
  return 0;
}
int script_tagcoplanar(Variable* a) {
  CObject3D* o = ScriptCurrentObject();
  const int nf = ArgInt(a, 0);
  if (!o || nf < 0 || nf >= o->nFaces || !AllFaceCornersValid(*o)) return -1;
  o->TagCoplanarFaces(nf, nf, ArgInt(a, 1));
  return 0;
}
int script_tagrecurs(Variable* a) {
  CObject3D* o = ScriptCurrentObject();
  const int nf = ArgInt(a, 0);
  if (!o || nf < 0 || nf >= o->nFaces || !AllFaceCornersValid(*o)) return -1;
  o->TagNearToNearFaces(nf, nf, ArgInt(a, 1));
  return 0;
}

int script_prepare(Variable*) {
  CObject3D* o = ScriptCurrentObject();
  if (!o || !AllFaceCornersValid(*o)) return -1;
  o->SetFaces();
  o->CalculateNormals(-1);
  return 0;
}
int script_normals(Variable*) {
  CObject3D* o = ScriptCurrentObject();
  if (!o || !AllFaceCornersValid(*o)) return -1;
  o->CalculateNormals2(-1);
  return 0;
}
int script_backup_object(Variable*) {
  CObject3D* o = ScriptCurrentObject();
  if (!o) return -1;
  for (int i = 0; i < o->nVertices; i++) o->Vertices[i].Stok0 = o->Vertices[i].Stok;
  return 0;
}
int script_retrieve_object(Variable*) {
  CObject3D* o = ScriptCurrentObject();
  if (!o) return -1;
  for (int i = 0; i < o->nVertices; i++) o->Vertices[i].Stok = o->Vertices[i].Stok0;
  if (AllFaceCornersValid(*o)) o->CalculateNormals(-1);
  return 0;
}
int script_setdefault(Variable*) {
  CObject3D* o = ScriptCurrentObject();
  if (!o) return -1;
  o->Coo.Init(0, 0, 0);
  o->Rot.Init(0, 0, 0);
  o->SetRefTexture();
  o->Modified = 1;
  return 0;
}
int script_setcoo(Variable* a) {
  CObject3D* o = ScriptCurrentObject();
  if (!o) return -1;
  o->Coo.Init(ArgFloat(a, 0), ArgFloat(a, 1), ArgFloat(a, 2));
  return 0;
}
int script_setrot(Variable* a) {
  CObject3D* o = ScriptCurrentObject();
  if (!o) return -1;
  o->Rot.Init(ArgFloat(a, 0), ArgFloat(a, 1), ArgFloat(a, 2));
  return 0;
}
int script_centered(Variable*) {
  CObject3D* o = ScriptCurrentObject();
  if (!o) return -1;
  if (o->nVertices > 0) o->Centered();
  return 0;
}
int script_boundcentered(Variable*) {
  CObject3D* o = ScriptCurrentObject();
  if (!o) return -1;
  if (o->nVertices > 0) o->BoundingCentered();
  return 0;
}

int script_tesselate(Variable*) {
  const CObject3D* o = object_create;
  return Replace("tesselate", o ? 4LL * o->nFaces : 0, [](CObject3D* c) { return c->Tesselate2(); });
}
int script_tesselatesel(Variable* a) {
  const CObject3D* o = object_create;
  const int tag = ArgInt(a, 0);
  return Replace("tesselateSelected", o ? 4LL * o->nFaces : 0,
                 [tag](CObject3D* c) { return c->TesselateSelected2(tag); });
}
int script_RTPatch(Variable* a) {
  const CObject3D* o = object_create;
  const float sign = (float)ArgInt(a, 0);
  return Replace("RTPatch", o ? 4LL * o->nFaces : 0, [sign](CObject3D* c) { return c->RTPatch2(sign); });
}

int script_setname(Variable* a) {
  CObject3D* o = ScriptCurrentObject();
  if (!o) return -1;
  strncpy(o->Name, ArgText(a, 0), OBJECT_NAME_SIZE - 1);
  o->Name[OBJECT_NAME_SIZE - 1] = 0;
  return 0;
}
