// Renames of the navigation meshes when an object leaves its table.
#include "scene/navmeshnames.h"

#include <stdio.h>
#include <string.h>

#include "mesh/object/object3d.h"
#include "scene/qel.h"

namespace {

int Count(int n) { return n < 0 ? 0 : n > SCENE_OBJECTS ? (int)SCENE_OBJECTS : n; }

void Rename(CObject3D* o, const char* name) { snprintf(o->Name, sizeof o->Name, "%s", name); }

// prefix: "NAV" or "NAVADD"; self: the table whose last entry moves into slot n.
// Boxes are added objects: only those are renamed, but for the owner's own
// table's last object named after itself, which becomes "TRASH".
void ManageWhenDeleted(QEL* q, int n, int count, const char* prefix, CObject3D* const* self) {
  count = Count(count);
  if (!q || n < 0 || n >= count) return;
  const int last = count - 1;
  char deleted[32], moved[32], trash[32];
  snprintf(deleted, sizeof deleted, "%s%d", prefix, n);
  snprintf(moved, sizeof moved, "%s%d", prefix, last);
  snprintf(trash, sizeof trash, "TRASH%d", n);
  CObject3D* own = self[last];
  const bool ownTrash = own && strcmp(own->Name, moved) == 0;
  for (int i = 0, added = Count(q->nbAdded); i < added; ++i) {
    CObject3D* o = q->Added[i];
    if (!o || (o == own && ownTrash)) continue;
    if (self == q->Added && i == n) continue;  // the object being deleted
    // Each name is decided from the one it had before.
    if (strcmp(o->Name, deleted) == 0)
      Rename(o, trash);
    else if (strcmp(o->Name, moved) == 0)
      Rename(o, deleted);
  }
  if (ownTrash) Rename(own, "TRASH");
}

}  // namespace

void WorldManageNavMeshWhenDeleted(QEL* q, int n) {
  if (q) ManageWhenDeleted(q, n, q->nbWorld, "NAV", q->World);
}

void AddedManageNavMeshWhenDeleted(QEL* q, int n) {
  if (q) ManageWhenDeleted(q, n, q->nbAdded, "NAVADD", q->Added);
}

void WorldManageNavMeshWhenDeleted(int n) { WorldManageNavMeshWhenDeleted(&Scene, n); }

void AddedManageNavMeshWhenDeleted(int n) { AddedManageNavMeshWhenDeleted(&Scene, n); }
