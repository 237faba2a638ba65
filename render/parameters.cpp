// Named effect parameters: the setters that write a value into the effect's record of
// a name (found through the buffer's first-character table or by name), texture
// parameters and the texture roles of the grouped draw.
#include <stdio.h>   // Required for: snprintf()
#include <stdlib.h>  // Required for: malloc(), free()
#include <string.h>  // Required for: memcpy(), strcmp(), strlen()

#include <initializer_list>

#include "mesh/object/object3d.h"  // Required for: CRGBA
#include "render/api.h"
#include "render/backend.h"        // Required for: RenderOpenGL()
#include "render/shaderhooks.h"
#include "render/texture.h"
#include "render/vertexbuffer.h"

namespace {

// Array parameters hold 256 elements.
const int kArrayElements = 256;

CList<Env>* Parameters(CVertexProgram* p) {
  auto f = Shader()->Parameters;
  return p && f ? f(p) : nullptr;
}

int TextureStage(CVertexProgram* p, const char* name, int vertexShader) {
  auto f = Shader()->TextureStage;
  int stage = f ? f(p, name, vertexShader) : -1;
  return stage >= 0 && stage < 16 ? stage : -1;
}

// The interface's current matrices (identity while there is no interface).
const CMatrix& InterfaceMatrix(const CMatrix C3DAPIBASE::*field) {
  static const CMatrix identity = {{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}};
  return TheClass3DAPI ? TheClass3DAPI->*field : identity;
}

// Back-end id of a slot of one of the interface's containers, 0 for an empty slot.
int ContainerId(CTextureAPIContainer* C3DAPIBASE::*field, int slot) {
  CTextureAPIContainer* c = TheClass3DAPI ? TheClass3DAPI->*field : nullptr;
  const CTextureAPI* t = c ? c->get(slot) : nullptr;
  const int id = t ? t->getApiID() : 0;
  return id > 0 ? id : 0;
}
int TextureApiId(int slot) { return ContainerId(&C3DAPIBASE::textureContainer, slot); }
int LightmapApiId(int slot) { return ContainerId(&C3DAPIBASE::lightmapContainer, slot); }

// Records hold names of at most 23 characters. The editor cuts a longer name (and
// its lookups compare the same cut); the viewer refuses it.
bool Fits(const char* name) { return name && (!RenderOpenGL() || strlen(name) < sizeof(Env::name)); }

Env* FindByName(CVertexBuffer* vb, const char* name) {
  CList<Env>* list = Parameters(vb->effect);
  if (!list || !Fits(name)) return nullptr;
  char key[sizeof(Env::name)];
  snprintf(key, sizeof key, "%s", name);
  for (CElement<Env>* e = list->First; e; e = e->next)
    if (strcmp(e->data.name, key) == 0) return &e->data;
  return nullptr;
}

Env* NewRecord(CVertexBuffer* vb, const char* name, int kind) {
  CList<Env>* list = Parameters(vb->effect);
  if (!list || !Fits(name)) return nullptr;
  Env* e = list->InsertLast();
  snprintf(e->name, sizeof e->name, "%s", name);
  e->kind = kind;
  return e;
}

// The record a value setter writes: the first-character table (the name is not
// compared), then the effect's list by name, else a new record of the given kind.
Env* Target(CVertexBuffer* vb, const char* name, int kind) {
  vb->parameters_changed = 1;
  if (!Fits(name) || !vb->effect) return nullptr;
  Env* e = vb->quick_parameters[static_cast<unsigned char>(name[0])];
  if (!e) e = FindByName(vb, name);
  if (!e) e = NewRecord(vb, name, kind);
  if (e) e->changed = true;
  return e;
}

void Put4(float* out, float x, float y, float z, float w) {
  out[0] = x;
  out[1] = y;
  out[2] = z;
  out[3] = w;
}

bool ValidElement(int n) { return n >= 0 && n < kArrayElements; }

void RaiseHighest(Env* e, int n) {
  if (n > e->highest_element) e->highest_element = n;
}

// Texture records: by exact name only. Returns 0 for an updated record, 1 for a new one.
int SetTextureRecord(CVertexBuffer* vb, const char* name, int value, int kind) {
  if (Env* e = FindByName(vb, name)) {
    e->texture = value;
    e->changed = true;
    return 0;
  }
  Env* e = NewRecord(vb, name, kind);
  if (!e) return -1;
  e->texture = value;
  e->stage = TextureStage(vb->effect, name, kind == 5);
  e->changed = true;
  return 1;
}

char* CopyText(const char* s) {
  size_t n = strlen(s) + 1;
  char* c = static_cast<char*>(malloc(n));
  if (c) memcpy(c, s, n);
  return c;
}

}  // namespace

void CVertexBuffer::setMatrix(const char* name, const CMatrix& m) {
  if (Env* e = Target(this, name, 1)) memcpy(e->value_matrix, m.m, sizeof e->value_matrix);
}

// Elements outside 0 to 255 are ignored.
void CVertexBuffer::setMatrixArrayElement(const char* name, int n, const CMatrix& m) {
  if (!ValidElement(n)) return;
  if (Env* e = Target(this, name, 2)) {
    memcpy(e->matrix_array + 16 * n, m.m, 16 * sizeof(float));
    RaiseHighest(e, n);
  }
}

void CVertexBuffer::setVector4(const char* name, const CVector4& v) {
  if (Env* e = Target(this, name, 0)) Put4(e->value_vector, v.x, v.y, v.z, v.w);
}

void CVertexBuffer::setVector4ArrayElement(const char* name, int n, const CVector4& v) {
  if (!ValidElement(n)) return;
  if (Env* e = Target(this, name, 3)) {
    Put4(e->vector_array + 4 * n, v.x, v.y, v.z, v.w);
    RaiseHighest(e, n);
  }
}

void CVertexBuffer::setVector(const char* name, const CVector& v) {
  if (Env* e = Target(this, name, 0)) Put4(e->value_vector, v.x, v.y, v.z, 0);
}

void CVertexBuffer::setPoint(const char* name, const CVector& v) {
  if (Env* e = Target(this, name, 0)) Put4(e->value_vector, v.x, v.y, v.z, 1);
}

void CVertexBuffer::setVectorArrayElement(const char* name, int n, const CVector& v) {
  if (!ValidElement(n)) return;
  if (Env* e = Target(this, name, 3)) {
    Put4(e->vector_array + 4 * n, v.x, v.y, v.z, 0);
    RaiseHighest(e, n);
  }
}

void CVertexBuffer::setRGB(const char* name, const CRGBA& c) { setRGB(name, c.r, c.g, c.b); }

void CVertexBuffer::setRGB(const char* name, float r, float g, float b) {
  if (Env* e = Target(this, name, 0)) Put4(e->value_vector, r, g, b, 0);
}

void CVertexBuffer::setRGBA(const char* name, float r, float g, float b, float a) {
  if (Env* e = Target(this, name, 0)) Put4(e->value_vector, r, g, b, a);
}

void CVertexBuffer::setFloat(const char* name, float f) {
  if (Env* e = Target(this, name, 0)) Put4(e->value_vector, f, f, f, 0);
}

namespace {

// The view with its y column negated: the engine's view space points y down,
// clip space up, so world +y (down) lands at the bottom of the target, where
// Project and PickVecteur put it.
CMatrix ViewYUp(const CMatrix& view) {
  CMatrix m = view;
  for (int k : {1, 5, 9, 13}) m.m[k] = -m.m[k];
  return m;
}

// The OpenGL flavour's shaders take OpenGL's forms: the world with its reflection,
// the view with columns 1 and 2 negated and OpenGL's projection (for textures with
// rows 0 to 2 of column 1 negated). The editor's take the world as loaded and the
// view turned over in y (what CalcViewProj gives).
CMatrix WorldForShaders() {
  return RenderOpenGL() ? InterfaceMatrix(&C3DAPIBASE::apiWorld) : InterfaceMatrix(&C3DAPIBASE::world);
}
CMatrix ViewProjForShaders(bool texture) {
  if (!RenderOpenGL()) return ViewYUp(InterfaceMatrix(&C3DAPIBASE::view)) * InterfaceMatrix(&C3DAPIBASE::proj);
  CMatrix p = InterfaceMatrix(&C3DAPIBASE::apiProj);
  if (texture) p.m[1] = -p.m[1], p.m[5] = -p.m[5], p.m[9] = -p.m[9];
  return InterfaceMatrix(&C3DAPIBASE::apiView) * p;
}

}  // namespace

void CVertexBuffer::setMatrixWorld(const char* name) { setMatrix(name, WorldForShaders()); }

// View x projection: a point goes through the view first. Also kept in `matrix`.
void CVertexBuffer::setMatrixViewProj(const char* name) {
  matrix = ViewProjForShaders(false);
  setMatrix(name, matrix);
}

void CVertexBuffer::setMatrixViewProjTex(const char* name) { setMatrix(name, ViewProjForShaders(true)); }

void CVertexBuffer::setMatrixWorldViewProj(const char* name) {
  setMatrix(name, WorldForShaders() * ViewProjForShaders(false));
}

void CVertexBuffer::setDword(const char*, unsigned int) {}

int CVertexBuffer::setTexture(const char* name, int slot) {
  textures_changed = 1;
  if (!name || !effect) return -1;
  return SetTextureRecord(this, name, slot < 0 ? slot : TextureApiId(slot), 4);
}

void CVertexBuffer::setTextureVS(const char* name, int slot) {
  textures_changed = 1;
  if (!name || !effect) return;
  SetTextureRecord(this, name, slot < 0 ? slot : TextureApiId(slot), 5);
}

void CVertexBuffer::setLightmap(const char* name, int slot) {
  textures_changed = 1;
  if (!name || !effect) return;
  SetTextureRecord(this, name, LightmapApiId(slot), 4);
}

// Roles 0 to 15; others are ignored. Without an effect only the name is kept.
void CVertexBuffer::setTextureAssociation(const char* name, int role) {
  if (!Fits(name) || role < 0 || role >= 16) return;
  free(role_names[role]);
  role_names[role] = CopyText(name);
  Env* e = nullptr;
  if (effect) {
    e = FindByName(this, name);
    if (!e && (e = NewRecord(this, name, 4))) e->stage = TextureStage(effect, name, 0);
  }
  role_parameters[role] = e;
}

void CVertexBuffer::resetAssignation() {
  for (int role = 1; role < 16; ++role) {
    free(role_names[role]);
    role_names[role] = nullptr;
  }
}
