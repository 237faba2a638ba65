// The morph blend of added objects; the recompilation of a script shader saved
// in the shader editor.
#include "scriptapi/script_render.h"

#include <stdlib.h>  // Required for: free()

#include "foundation/regularfile.h"  // Required for: OpenRegularFile()
#include "mesh/object/object3d.h"
#include "render/vertexbuffer.h"
#include "scene/qel.h"
#include "scriptapi/scriptshaders.h"

namespace {

CObject3D* AddedOf(QEL* q, int n) {
  if (!q || n < 0 || n >= q->nbAdded || n >= SCENE_OBJECTS) return nullptr;
  return q->Added[n];
}

int MorphKeys(const CObject3D* o) { return o->nKeys < 0 ? 0 : o->nKeys > MAX_KEYS ? MAX_KEYS : o->nKeys; }

int Clamp(int k, int count) { return k < 0 ? 0 : k >= count ? count - 1 : k; }

// Unit length by the refined reciprocal square root; a vanishing normal stays.
CVector Unit(const CVector& n) {
  const float s = n.x * n.x + n.y * n.y + n.z * n.z;
  if (!(s >= 1.1754944e-38f)) return n;
  const float r = _M_invsqrtf(s);
  return CVector{n.x * r, n.y * r, n.z * r};
}

}  // namespace

void BlendMorphKeys(QEL* q, int n, int key1, int key2, float t, float greyMax, bool normals) {
  CObject3D* o = AddedOf(q, n);
  if (!o) return;
  const int count = MorphKeys(o);
  if (count <= 0 || !o->Vertices) return;
  const CShortVertex* a = o->Keys[Clamp(key1, count)];
  const CShortVertex* b = o->Keys[Clamp(key2, count)];
  if (!a || !b) return;
  for (int i = 0; i < o->nVertices; ++i) {
    CVertex& v = o->Vertices[i];
    v.Stok = a[i].Stok + (b[i].Stok - a[i].Stok) * t;
    v.Norm = Unit(a[i].Norm + (b[i].Norm - a[i].Norm) * t);
    const CVector& w = v.NormCalc;
    float g = w.x + 0.3f * w.y + 0.5f * w.z;
    g = g < 0.3f ? 0.3f : g > greyMax ? greyMax : g;
    v.Diffuse.Init(g, g, g, 1);
  }
  CVertexBuffer* vb = q->AddedVB[n];
  if (!vb) return;
  // A buffer shorter than the object takes its own vertices only.
  const int held = vb->vertex_count < o->nVertices ? vb->vertex_count : o->nVertices;
  vb->LockVertices();
  for (int j = 0; j < held; ++j) {
    const CVertex& v = o->Vertices[j];
    if (normals) {
      vb->SetVertex(j, v.Stok);
      vb->SetNormal(j, v.Norm);
    } else {
      vb->SetColor(j, v.Diffuse.r, v.Diffuse.g, v.Diffuse.b);
      vb->SetVertex(j, v.Stok);
    }
  }
  vb->UnlockVertices();
}

void DoMorphAdded(QEL* q, int n, int key1, int key2, float t) {
  CObject3D* o = AddedOf(q, n);
  if (!o) return;
  o->MorphOn = 1;
  if (q->SuperRendu) {
    // A morph source outside the table counts as the object itself.
    const CObject3D* source = o->Impostor >= 0 ? AddedOf(q, o->Impostor) : nullptr;
    const int count = MorphKeys(source ? source : o);
    if (count <= 0) return;
    o->Key1 = Clamp(key1, count);
    o->Key2 = Clamp(key2, count);
    o->KeyRatio = t;
    return;
  }
  BlendMorphKeys(q, n, key1, key2, t, 0.8f, o->Env != 0);
}

void DoMorphAdded(int n, int key1, int key2, float t) {
  DoMorphAdded(ActualScene ? ActualScene : &Scene, n, key1, key2, t);
}

int ShaderQuickCompile(int index, const char* path) {
  if (index < 0 || index >= SCENE_SCRIPT_SHADERS) return 0;
  QEL* target = ActualScene ? ActualScene : &Scene;
  const char* name = Scene.ScriptShaderNames[index];
  char* text = ScriptStoredText(&Scene, name);
  if (!text && path) {
    long long size = 0;
    if (FILE* f = OpenRegularFile(path, &size)) {
      text = ScriptFileText(f, size);
      fclose(f);
    }
  }
  if (!text) return 0;
  const int kind = Scene.ScriptShaderKinds[index];
  char* full = ScriptShaderText(text, kind);
  free(text);
  if (!full) return 0;
  CVertexBuffer* old = target->ScriptShaders[index];
  const char* message = nullptr;
  CVertexBuffer* fresh = ScriptShaderBuild(full, kind, name, &message);
  free(full);
  if (message) {
    // The caller keeps the previous buffer; the failed one goes now.
    FreeShaderMessage(message);
    ReleaseVertexBuffer(fresh);
    target->ScriptShaders[index] = old;
    return 0;
  }
  target->ScriptShaders[index] = fresh;
  return 1;
}
