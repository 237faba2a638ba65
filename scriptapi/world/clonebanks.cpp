#include "scriptapi/world/clonebanks.h"

#include <math.h>
#include <string.h>  // Required for: memcpy()

#include "foundation/runtime.h"  // Required for: CleanBanksClonesHook
#include "mesh/object/object3d.h"
#include "scene/qel.h"
#include "scriptapi/builtin.h"
#include "scriptapi/world/clones.h"

CloneBank bnksclns[CLONE_BANKS];

namespace {

enum { kWorldTree = 0, kWorldMorph = 1, kAdded = 2, kAddedMorph = 3 };

CMatrix* CopyPalette(const CMatrix* palette, int length) {
  if (!palette || length <= 0) return nullptr;
  CMatrix* copy = new CMatrix[length];
  memcpy(copy, palette, sizeof(CMatrix) * length);
  return copy;
}

void FreeBank(CloneBank& b) {
  for (int i = 0; i < b.count; ++i) delete[] b.records[i].Pivots;
  delete[] b.records;
  delete[] b.lengths;
  b = CloneBank{};
}

// Bank argument 0, or null with the Overbounds message.
CloneBank* Bank(Variable* args, const char* name) {
  const int bank = ArgInt(args, 0);
  if (bank >= 0 && bank < CLONE_BANKS) return &bnksclns[bank];
  ScriptRefuseOverbounds(name, bank, CLONE_BANKS);
  return nullptr;
}

// Object n of the world (kinds 0, 1) or added table given to clone slot c.
int Assign(Variable* args, int kind, const char* name) {
  const int c = ArgInt(args, 0), n = ArgInt(args, 1);
  const bool world = kind == kWorldTree || kind == kWorldMorph;
  const CObject3D* o = world ? ScriptWorldObject(n, name) : ScriptAddedObject(n, name);
  if (!o) return 0;
  if (!ScriptCloneSlot(c, name)) return -1;
  QEL& q = *ActualScene;
  q.resetClone(c);
  Clone& k = q.Clones[c];
  k.Source = static_cast<short>(n);
  k.CloneKind = static_cast<unsigned char>(kind);
  k.TagPending = 1;
  k.Drawn = 1;
  k.Height = o->Radius;
  if (c >= q.nbClones) q.nbClones = c + 1;
  return 0;
}

// The cache entry of an object: its own occlusion sphere, or the vertices'
// mean and the farthest vertex from it.
void Compute(CloneOcclusion& e, CObject3D* o) {
  if (o->OccRadius > 0) {
    e.BoundCentre = o->OccCenter;
    e.BoundRadius = o->OccRadius;
  } else {
    const CVector c = o->Center();
    float far2 = 0;
    for (int i = 0; i < o->nVertices; ++i) {
      const CVector d = o->Vertices[i].Stok - c;
      const float l = d.x * d.x + d.y * d.y + d.z * d.z;
      if (l > far2) far2 = l;
    }
    e.BoundCentre = c;
    e.BoundRadius = sqrtf(far2);
  }
  e.Computed = 1;
}

}  // namespace

void FreeCloneBanks() {
  for (CloneBank& b : bnksclns) FreeBank(b);
}

void InstallCloneBankHooks() { CleanBanksClonesHook = FreeCloneBanks; }

int script_set_wo_clone(Variable* args) { return Assign(args, kWorldTree, "setCloneWO"); }
int script_set_wo_clone_as_morph(Variable* args) { return Assign(args, kWorldMorph, "setCloneWOAsMorph"); }
int script_set_wo_clone_as_added(Variable* args) { return Assign(args, kAdded, "setCloneWOAsAdditionnal"); }
int script_set_woadd_clone_as_morph(Variable* args) { return Assign(args, kAddedMorph, "setCloneWOAddedAsMorph"); }

int script_set_wo_clone_as_optimizedoclusion(Variable* args) {
  Clone* k = ScriptClone(ArgInt(args, 0), "setCloneOptimizedOclusion");
  if (!k) return -1;
  QEL& q = *ActualScene;
  const bool world = k->CloneKind == kWorldTree || k->CloneKind == kWorldMorph;
  const int n = k->Source, count = world ? q.nbWorld : q.nbAdded;
  if (n < 0 || n >= count || n >= SCENE_OBJECTS) return 0;
  CObject3D* o = world ? q.World[n] : q.Added[n];
  if (!o) return 0;
  CloneOcclusion& e = world ? q.CloneOcclusionWorld[n] : q.CloneOcclusionAdded[n];
  if (!e.Computed) Compute(e, o);
  k->OptimizedOcclusion = 1;
  k->OcclusionRadius = ArgFloat(args, 1) * e.BoundRadius;
  k->OcclusionCentre = e.BoundCentre;
  return 0;
}

// The bank's own copies: palettes copied, no physics body.
int script_set_clone_bank(Variable* args) {
  CloneBank* b = Bank(args, "bankClonesSet");
  if (!b) return -1;
  FreeBank(*b);
  const QEL& q = *ActualScene;
  const int count = q.nbClones < 0 ? 0 : q.nbClones > SCENE_CLONES ? SCENE_CLONES : q.nbClones;
  b->count = count;
  b->records = new Clone[count > 0 ? count : 1];
  b->lengths = new int[count > 0 ? count : 1];
  for (int i = 0; i < count; ++i) {
    Clone& r = b->records[i];
    r = q.Clones[i];
    b->lengths[i] = r.Pivots ? q.clonePivotsLength[i] : 0;
    r.Pivots = CopyPalette(q.Clones[i].Pivots, b->lengths[i]);
    r.Prop = nullptr;
  }
  return 0;
}

// Each restored record gets a fresh copy of the bank's palette and keeps the
// body the table's record owns.
int script_get_clone_bank(Variable* args) {
  CloneBank* b = Bank(args, "bankClonesGet");
  if (!b) return -1;
  QEL& q = *ActualScene;
  for (int i = 0; i < b->count; ++i) {
    Clone& t = q.Clones[i];
    CPhysicProp* body = t.Prop;
    delete[] t.Pivots;
    t = b->records[i];
    t.Pivots = CopyPalette(b->records[i].Pivots, b->lengths[i]);
    q.clonePivotsLength[i] = t.Pivots ? b->lengths[i] : 0;
    t.Prop = body;
  }
  q.nbClones = b->count;
  return 0;
}

int script_free_clone_bank(Variable* args) {
  CloneBank* b = Bank(args, "bankClonesFree");
  if (!b) return -1;
  FreeBank(*b);
  return 0;
}
