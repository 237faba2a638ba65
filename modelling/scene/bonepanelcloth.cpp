// The "Bones and Props" clothing animation, stick puppets, mesh replacement
// from the banks and bank poses: reading the editor state, calling the
// kernels, storing their objects in the scene.
#include "modelling/scene/bonepanelcloth.h"

#include <vector>

#include "mesh/object/object3d.h"
#include "modelling/bones/bankposes.h"
#include "modelling/bones/clothanim.h"
#include "modelling/bones/sticks.h"
#include "modelling/scene/boneeditor.h"
#include "modelling/hooks.h"  // Required for: ModellingWait()
#include "modelling/scene/bonepanelcontext.h"
#include "scene/qel.h"

namespace {

// World object i's drawing buffers and mesh released, the entry cleared.
void ClothPanelReleaseObject(int i) {
  Scene.SRCleanWO(i);
  DeleteObject(Scene.World[i]);
  Scene.World[i] = nullptr;
}

// Every world object released with its tree and temporary nodes.
void ClothPanelReleaseWorld() {
  const int n = Scene.nbWorld < 0 ? 0 : Scene.nbWorld > SCENE_OBJECTS ? SCENE_OBJECTS : Scene.nbWorld;
  for (int i = 0; i < n; ++i) {
    ClothPanelReleaseObject(i);
    Scene.ReleaseWorldBones(i);
  }
  Scene.nbWorld = 0;
}

// The bank slot of a "With Bank" button: 1 to 4 by the button.
int ClothPanelBankSlot(unsigned int code, unsigned int first, unsigned int third) {
  if (code == first || code == first + 1) return (int)(code - first);
  return 2 + (int)(code - third);
}

void ClothPanelStickPuppet(CObject3D* bank, bool fromBank) {
  const int o = BonePanelObject();
  const int count = BonePanelTempCount(o);
  if (o < 0 || count <= 0) return;
  if (fromBank && !bank) return;
  std::vector<CObject3D*> sticks;
  const int r = BuildSticks(BonePanelTempNodes(o), count, bank, &sticks);
  if (r == STICKS_TOO_MANY) {
    BonePanelNothing();
    return;
  }
  if (r != STICKS_OK) return;
  ClothPanelReleaseWorld();
  for (size_t i = 0; i < sticks.size(); ++i) Scene.World[i] = sticks[i];
  Scene.nbWorld = (int)sticks.size();
  BonePanelSetTempNode(-1);
}

void ClothPanelReplaceObject(CObject3D* bank) {
  const int o = BonePanelObject();
  if (o < 0) return;
  BonePanelRebuild(o);
  if (!bank || BonePanelTempCount(o) <= 0) return;
  CObject3D* r = ReplaceFromBank(Scene.World[o], bank);
  if (!r) return;
  ClothPanelReleaseObject(o);
  Scene.World[o] = r;
  r->Status = 0;
  r->Modified = 1;
}

}  // namespace

bool ClothCommand(unsigned int code) {
  int steps;
  bool ripple;
  switch (code) {
    case 18176: steps = 1, ripple = false; break;
    case 18432: steps = 2, ripple = false; break;
    case 18688: steps = 1, ripple = true; break;
    case 18944: steps = 2, ripple = true; break;
    default: return false;
  }
  BoneEditorReleaseMouse();
  const int o = BonePanelObject(), prev = BonePanelPrevious();
  CObject3D* body = BonePanelWorldObject(o);
  CTree* tree = BonePanelTree(o);
  CObject3D* cloth = prev >= 0 && prev != o ? BonePanelWorldObject(prev) : nullptr;
  const int K = BonePanelKey(), pivot = BonePanelPivot();
  const int check = ClothCheck(body, tree, cloth, K, steps, pivot);
  if (check != CLOTH_OK) {
    if (const char* text = ClothMessage(check)) BonePanelMessage(text);
    return true;
  }
  if (Scene.nbWorld < 0 || Scene.nbWorld >= SCENE_OBJECTS) {
    BonePanelNothing();
    return true;
  }
  ModellingWait();
  CObject3D* a = nullptr;
  if (CreateClothAnimation(body, tree, cloth, K, steps, ripple, pivot, Scene.CurrentType, &a) != CLOTH_OK || !a)
    return true;
  Scene.World[Scene.nbWorld++] = a;
  return true;
}

bool StickCommand(unsigned int code) {
  switch (code) {
    case 8960:
      ClothPanelStickPuppet(nullptr, false);
      return true;
    case 9217:
    case 9218:
    case 9473:
    case 9474:
      ClothPanelStickPuppet(BoneEditorBank(ClothPanelBankSlot(code, 9217, 9473)), true);
      return true;
    case 11009:
    case 11010:
    case 11265:
    case 11266:
      ClothPanelReplaceObject(BoneEditorBank(ClothPanelBankSlot(code, 11009, 11265)));
      return true;
    default:
      return false;
  }
}

bool GetBankCommand(unsigned int code) {
  int slot;
  switch (code) {
    case 22273: slot = 0; break;
    case 22274: slot = 1; break;
    case 22529: slot = 2; break;
    case 22530: slot = 3; break;
    default: return false;
  }
  BoneEditorReleaseMouse();
  if (BoneEditorInt(BoneEditor.addedMode)) return true;
  const int o = BonePanelObject();
  CTree* tree = BonePanelTree(o);
  if (!tree) return true;
  BoneEditorSet(BoneEditor.bankObjNumber, slot);
  CObject3D* d = BankPose(Scene.World[o], tree, BonePanelKey());
  if (!d) return true;
  if (!BoneEditor.bankObject || slot >= BoneEditor.bankSlots) {
    DeleteObject(d);
    return true;
  }
  DeleteObject(BoneEditor.bankObject[slot]);
  BoneEditor.bankObject[slot] = d;
  return true;
}
