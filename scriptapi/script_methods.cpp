// Per-frame methods of a scene and the texture lists of its added objects.
#include "scriptapi/script_methods.h"

#include <string.h>  // Required for: memset

#include "mesh/object/object3d.h"
#include "scene/qel.h"  // Required for: QEL, ActualScene, SCENE_CLONES
#include "script/program.h"  // Required for: Fonction
#include "scriptapi/builtin.h"  // Required for: ScriptCallBound()

int tag_clone_or_added = 0;

namespace {

int Count(int n, int most) { return n < 0 ? 0 : n > most ? most : n; }

// Runs method with (index, position, rotation), as many as it takes.
void RunMethod(Fonction* method, int index, const CVector& position, const CVector& rotation) {
  float p[3] = {position.x, position.y, position.z};
  float r[3] = {rotation.x, rotation.y, rotation.z};
  ScriptBound values[3] = {{SCRIPT_SHAPE_INT, index, 0.0f, nullptr},
                           {SCRIPT_SHAPE_VECTOR, 0, 0.0f, p},
                           {SCRIPT_SHAPE_VECTOR, 0, 0.0f, r}};
  const int n = method->nparams < 3 ? method->nparams : 3;
  ScriptCallBound(method, values, n < 0 ? 0 : n, nullptr);
}

void RunObjects(QEL* q, Fonction** methods, CObject3D** objects, const unsigned char* visible, int count, int on,
                int tag) {
  if (!on) return;
  tag_clone_or_added = tag;
  for (int i = 0; i < count; ++i) {
    Fonction* m = methods[i];
    CObject3D* o = objects[i];
    if (!m || !o || (!visible[i] && on != 258)) continue;
    tag_clone_or_added = tag;
    RunMethod(m, i, o->Coo, o->Rot);
  }
  (void)q;
}

}  // namespace

void ProcessAddedMethods(QEL* q) {
  if (!q) return;
  const int nw = Count(q->nbWorld, SCENE_OBJECTS), na = Count(q->nbAdded, SCENE_OBJECTS);
  RunObjects(q, q->AddedMethods, q->Added, q->AddedVisible, na, q->MethodsOn[0], 1);
  RunObjects(q, q->WorldMethods, q->World, q->WorldVisible, nw, q->MethodsOn[1], -1);
  QEL* acting = ActualScene ? ActualScene : q;
  const int nc = Count(acting->nbClones, SCENE_CLONES);
  if (acting->CloneMethodsOn)
    for (int k = 0; k < nc; ++k) {
      Clone& c = acting->Clones[k];
      if (c.Source < 0 || !c.Method) continue;
      tag_clone_or_added = 666;
      RunMethod(c.Method, k, c.Position, c.Rotation);
    }
  if (!q->MethodsOn[2] && !q->MethodsOn[3]) return;
  const int ncq = Count(q->nbClones, SCENE_CLONES);
  for (int k = 0; k < ncq; ++k) {
    Clone& c = q->Clones[k];
    const int source = c.Source;
    if (source < 0) continue;
    if (q->MethodsOn[3] && c.CloneKind <= 1 && source < nw && q->WorldMethods[source]) {
      tag_clone_or_added = -2;
      RunMethod(q->WorldMethods[source], k, c.Position, c.Rotation);
    }
    if (q->MethodsOn[2] && (c.CloneKind == 2 || c.CloneKind == 3) && source < na && q->AddedMethods[source]) {
      tag_clone_or_added = 2;
      RunMethod(q->AddedMethods[source], k, c.Position, c.Rotation);
    }
  }
}

void ResetAddedMethods(QEL* q) {
  if (!q) return;
  memset(q->WorldMethods, 0, sizeof q->WorldMethods);
  memset(q->AddedMethods, 0, sizeof q->AddedMethods);
  memset(q->MethodsOn, 0, sizeof q->MethodsOn);
  QEL* acting = ActualScene ? ActualScene : q;
  for (Clone& c : acting->Clones) c.Method = nullptr;
  acting->CloneMethodsOn = 0;
}

void ResetNbTexsScene(QEL* q) {
  if (!q) return;
  const int na = Count(q->nbAdded, SCENE_OBJECTS);
  for (int j = 0; j < na; ++j) {
    CObject3D* o = q->Added[j];
    if (!o) continue;
    unsigned char used[SCENE_SLOTS] = {};
    for (int f = 0; o->Faces && f < o->nFaces; ++f) {
      const unsigned short t = (unsigned short)o->Faces[f].nT;
      if (t < SCENE_SLOTS) used[t] = 1;
    }
    o->nTexList = 0;
    for (int t = 0; t < SCENE_SLOTS && o->nTexList < 256; ++t)
      if (used[t] && (q->Textures[t].Details & 1)) o->TexList[o->nTexList++] = short(t);
  }
}
