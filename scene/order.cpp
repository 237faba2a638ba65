// Object order and impostor groups.
#include "scene/order.h"

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <vector>

#include "mesh/object/object3d.h"
#include "modelling/weld/compare.h"
#include "scene/anim.h"
#include "scene/editorhooks.h"
#include "scene/properties.h"
#include "scene/qel.h"
#include "scene/selection.h"

// What moves with an object between indices of one table.
struct MovedEntry {
  CObject3D* object;
  CTree* tree;
  unsigned char byte;  // WorldAttribute or AddedProps
  CVector start[2];
  std::vector<unsigned char> keys[3];
};

struct KeyArrays {
  void** arrays[3];  // per-object key tables, null when unused
  int sizes[3];      // bytes a key
};

static bool Keyed() { return Anim.allocated && Anim.nbFrames > 0; }

static void Take(MovedEntry& e, int i, bool world, const KeyArrays& k) {
  QEL& q = Scene;
  e.object = world ? q.World[i] : q.Added[i];
  e.tree = world ? q.WorldTrees[i] : nullptr;
  e.byte = world ? q.WorldAttribute[i] : q.AddedProps[i];
  if (!Keyed()) return;
  e.start[0] = world ? Anim.startPosition[i] : Anim.startPositionAdded[i];
  e.start[1] = world ? Anim.startRotation[i] : Anim.startRotationAdded[i];
  const size_t keys = static_cast<size_t>(Anim.nbFrames) + 1;
  for (int a = 0; a < 3; ++a) {
    if (!k.arrays[a] || !k.arrays[a][i]) continue;
    const unsigned char* src = static_cast<const unsigned char*>(k.arrays[a][i]);
    e.keys[a].assign(src, src + keys * k.sizes[a]);
  }
}

static void Put(const MovedEntry& e, int i, bool world, const KeyArrays& k) {
  QEL& q = Scene;
  if (world) {
    q.World[i] = e.object;
    q.WorldTrees[i] = e.tree;
    q.WorldAttribute[i] = e.byte;
  } else {
    q.Added[i] = e.object;
    q.AddedProps[i] = e.byte;
  }
  if (!Keyed()) return;
  (world ? Anim.startPosition : Anim.startPositionAdded)[i] = e.start[0];
  (world ? Anim.startRotation : Anim.startRotationAdded)[i] = e.start[1];
  for (int a = 0; a < 3; ++a)
    if (k.arrays[a] && k.arrays[a][i] && !e.keys[a].empty())
      memcpy(k.arrays[a][i], e.keys[a].data(), e.keys[a].size());
}

static void MoveTo(int from, int to, bool world) {
  QEL& q = Scene;
  const int count = world ? q.nbWorld : q.nbAdded;
  if (count < 1 || count > SCENE_OBJECTS || from < 0 || from >= count) return;
  if (to >= count) to = count - 1;
  if (to < 0) to = 0;
  if (to == from) return;
  KeyArrays k = {};
  if (world) {
    k.arrays[0] = reinterpret_cast<void**>(Anim.positionKeys);
    k.arrays[1] = reinterpret_cast<void**>(Anim.rotationKeys);
    k.sizes[0] = k.sizes[1] = sizeof(CVector);
  } else {
    k.arrays[0] = reinterpret_cast<void**>(Anim.positionAddedKeys);
    k.arrays[1] = reinterpret_cast<void**>(Anim.rotationAddedKeys);
    k.arrays[2] = reinterpret_cast<void**>(Anim.quaternionKeys);
    k.sizes[0] = k.sizes[1] = sizeof(CVector);
    k.sizes[2] = sizeof(CQuaternion);
  }
  MovedEntry held, step;
  Take(held, from, world, k);
  q.Focus = to;
  const int dir = to < from ? -1 : 1;
  for (int i = from; i != to; i += dir) {
    Take(step, i + dir, world, k);
    Put(step, i, world, k);
  }
  Put(held, to, world, k);
  CObject3D** table = world ? q.World : q.Added;
  for (int i = 0; i < count; ++i)
    if (table[i]) table[i]->Modified = 1;
}

void MoveWorldTo(int from, int to) { MoveTo(from, to, true); }

void MoveAddedTo(int from, int to) { MoveTo(from, to, false); }

static bool ValidAdded(int i) { return i >= 0 && i < Scene.nbAdded && i < SCENE_OBJECTS && Scene.Added[i]; }

void ReplaceAdddedWithTag(int base, int index, int texture) {
  QEL& q = Scene;
  if (!ValidAdded(base) || !ValidAdded(index) || base == index) return;
  CObject3D* old = q.Added[index];
  CVector coo = old->Coo, rot = old->Rot;
  const int shading = old->Shading;
  DeleteObject(old);
  CObject3D* o = new CObject3D;
  o->Cube(0.5f, 0.5f, 0.5f);
  if (o->Faces)
    for (int f = 0; f < o->nFaces; ++f) o->Faces[f].nT = static_cast<short>(texture);
  const char* baseName = q.Added[base]->Name;
  snprintf(o->Name, OBJECT_NAME_SIZE, "TAG%.*s", OBJECT_NAME_SIZE - 4, baseName);
  o->nKeys = 0;
  o->Env = 0;
  o->SceneID = q.SceneID;
  o->Coo = coo;
  o->Rot = rot;
  o->Shading = shading;
  o->Modified = 1;
  char text[OBJECT_NAME_SIZE + 32];
  snprintf(text, sizeof text, "IMPOSTORNAME \"%.*s\"", OBJECT_NAME_SIZE - 1, baseName);
  o->AnimString = strdup(text);
  q.Added[index] = o;
}

void ReplaceAdddedWithTag(int index, int texture) { ReplaceAdddedWithTag(Scene.Focus, index, texture); }

static void Group(int base, bool appendIndex) {
  QEL& q = Scene;
  if (q.nbAdded < 1 || !ValidAdded(base) || q.Added[base]->Impostor >= 0) return;
  CObject3D* b = q.Added[base];
  int texture = b->Faces && b->nFaces > 0 ? b->Faces[0].nT : 0;
  std::vector<int> marked;
  for (int i = 0; i < q.nbAdded; ++i)
    if (i != base && q.Added[i] && q.Added[i]->Impostor < 0 && OBJ_Compare(b, q.Added[i])) marked.push_back(i);
  if (marked.empty()) return;
  char name[OBJECT_NAME_SIZE];
  if (appendIndex)
    snprintf(name, sizeof name, "%.*s%d", OBJECT_NAME_SIZE - 12, b->Name, base);
  else
    snprintf(name, sizeof name, "BASEIMP%d", base);
  memcpy(b->Name, name, sizeof name);
  for (int i : marked) ReplaceAdddedWithTag(base, i, texture);
  for (int i = 0; i < q.nbAdded; ++i) FSM_Execute(&q, i);
}

void ImpostorsGroupingBase(int base) { Group(base, false); }

void ImpostorsGrouping(int) { Group(Scene.Focus, true); }

void ImpostorsGroupingAll() {
  QEL& q = Scene;
  q.ResetWorldObjectsAndTexturesSuperRendu();
  // The release above detaches impostors; their texts name their bases again.
  for (int i = 0; i < q.nbAdded; ++i) FSM_Execute(&q, i);
  std::vector<unsigned char> candidate;
  for (int i = 0; i < q.nbAdded; ++i) {
    candidate.assign(q.nbAdded, 1);
    for (int j = 0; j < q.nbAdded; ++j) {
      CObject3D* o = q.Added[j];
      if (!o) continue;
      if (o->Impostor >= 0) {
        candidate[j] = 0;
        if (o->Impostor < q.nbAdded) candidate[o->Impostor] = 0;
      }
      if (TOGGLE_SELECTION == 1 && WorldObjectSelected[j]) candidate[j] = 0;
    }
    if (q.Added[i] && q.Added[i]->Impostor < 0 && candidate[i]) ImpostorsGroupingBase(i);
  }
  for (int i = 0; i < q.nbWorld; ++i)
    if (q.World[i]) q.World[i]->Modified = 1;
  for (int i = 0; i < q.nbAdded; ++i)
    if (q.Added[i]) q.Added[i]->Modified = 1;
}

void ImpostorsGroupingSelect() {
  QEL& q = Scene;
  for (int i = 0; i < q.nbAdded; ++i) WorldObjectSelected[i] = 0;
  if (ValidAdded(q.Focus)) {
    CObject3D* f = q.Added[q.Focus];
    for (int i = 0; i < q.nbAdded; ++i) {
      if (!q.Added[i]) continue;
      q.Added[i]->Modified = 1;
      if (i == q.Focus || OBJ_Compare(f, q.Added[i])) WorldObjectSelected[i] = 1;
    }
  }
  TOGGLE_SELECTION = 1;
  SendMessage(1, 12, 40179, 3);
}
