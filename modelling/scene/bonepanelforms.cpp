// The "Bones Edit" commands that pose the selected bone, name a humanoid
// tree's bones, place a bone on the virtual ground and compile the animation
// into morph objects: the selected object's state read, the kernel called,
// its messages shown and the object rebuilt.
#include "modelling/scene/bonepanelforms.h"

#include <vector>

#include "mesh/object/object3d.h"
#include "modelling/bones/bonenaming.h"
#include "modelling/bones/boneposing.h"
#include "modelling/bones/morphcompile.h"
#include "modelling/bones/virtualground.h"
#include "modelling/scene/boneeditor.h"
#include "modelling/scene/bonepanelcontext.h"
#include "modelling/scene/tableedits.h"  // Required for: TableDeletebyNum()
#include "scene/qel.h"

namespace {

// The posing rows by action id (value / 256).
enum PosingFamily {
  POSING_MOVE,
  POSING_TURN,
  POSING_LENGTH,
  POSING_ALL_MOVE,
  POSING_ALL_SCALE,
  POSING_TWIST,
  POSING_ALL_TWIST,
};

struct PosingRow {
  unsigned int id;
  unsigned char family;
  signed char sign;
};

const PosingRow kPosingRows[] = {
    {1, POSING_MOVE, 1},       {2, POSING_MOVE, -1},       {4, POSING_TURN, 1},
    {5, POSING_TURN, -1},      {7, POSING_LENGTH, 1},      {115, POSING_ALL_MOVE, 1},
    {116, POSING_ALL_MOVE, -1}, {122, POSING_ALL_SCALE, 1}, {123, POSING_ALL_SCALE, -1},
    {159, POSING_TWIST, 1},    {160, POSING_TWIST, -1},    {161, POSING_ALL_TWIST, 1},
    {162, POSING_ALL_TWIST, -1},
};

const PosingRow* PosingRowOf(unsigned int code) {
  const unsigned int id = code >> 8, button = code & 255u;
  for (const PosingRow& r : kPosingRows) {
    if (r.id != id) continue;
    const unsigned int buttons = r.family == POSING_LENGTH ? 2u : 3u;
    return button >= 1 && button <= buttons ? &r : nullptr;
  }
  return nullptr;
}

BonePosingKeys PosingKeysHeld() {
  BonePosingKeys k;
  k.space = BoneEditorKey(BONE_KEY_SPACE);
  k.leftShift = BoneEditorKey(BONE_KEY_LSHIFT);
  k.rightShift = BoneEditorKey(BONE_KEY_RSHIFT);
  k.leftControl = BoneEditorKey(BONE_KEY_LCONTROL);
  k.leftOption = BoneEditorKey(BONE_KEY_LOPTION);
  return k;
}

// The object "Virtual Ground" picks from: the added table in added-object
// mode, else the world table.
CObject3D* GroundPickObject() {
  const int i = Scene.Focus;
  if (BoneEditorInt(BoneEditor.addedMode))
    return i >= 0 && i < Scene.nbAdded && i < SCENE_OBJECTS ? Scene.Added[i] : nullptr;
  return BonePanelWorldObject(i);
}

}  // namespace

bool BonePosingCommand(unsigned int code) {
  const PosingRow* row = PosingRowOf(code);
  if (!row) return false;
  const int i = BonePanelObject();
  CTree* tree = BonePanelTree(i);
  if (!tree) return true;
  CObject3D* obj = BonePanelWorldObject(i);
  const int axis = (int)(code & 255u) - 1;
  const int selected = BonePanelPivot();
  const int previous = BoneEditorInt(BoneEditor.prevSelectedPivot, -1);
  const BonePosingKeys keys = PosingKeysHeld();
  const int key = BonePanelKey();
  int done = 0;
  switch (row->family) {
    case POSING_MOVE:
      done = BonePosingTranslate(tree, selected, previous, obj->CalculateRadius(), axis, row->sign, keys);
      break;
    case POSING_TURN: done = BonePosingRotate(tree, selected, previous, axis, row->sign, keys); break;
    case POSING_LENGTH:
      // "SCALE+" and "SCALE-" leave the space bar, the mouse and the buffers alone.
      BonePosingLength(tree, selected, axis == 0 ? 1 : -1);
      return true;
    case POSING_ALL_MOVE:
      done = BonePosingAllFramesTranslate(tree, selected, obj->CalculateRadius(), key, axis, row->sign, keys);
      break;
    case POSING_ALL_SCALE: done = BonePosingAllFramesScale(tree, selected, key, axis, row->sign, keys); break;
    case POSING_TWIST: done = BonePosingTorsion(tree, selected, axis, row->sign); break;
    case POSING_ALL_TWIST: done = BonePosingAllFramesTorsion(tree, selected, key, axis, row->sign); break;
    default: break;
  }
  if (done) BonePanelPoseDone(i);
  return true;
}

bool BoneNamingCommand(unsigned int code) {
  if (code < 32001 || code > 32003) return false;
  const int i = BonePanelObject();
  CTree* tree = BonePanelTree(i);
  if (!tree) return true;
  if (code == 32003) {
    ResetNodeNames(tree);
    return true;
  }
  const int result = BipedNodeNames(BonePanelWorldObject(i), tree, code == 32002 ? 1 : 0);
  if (result & BONE_NAMING_REROOTED) {
    // The Ids changed under the skinned drawing: its buffers are made anew.
    Scene.ReleaseBonesBuffers(i);
    BonePanelRebuild(i);
  }
  const char* texts[3];
  const int n = BoneNamingMessages(result, texts);
  for (int k = 0; k < n; ++k) BonePanelMessage(texts[k]);
  return true;
}

bool VirtualGroundCommand(unsigned int code) {
  if (code < 29185 || code > 29187) return false;
  if (code == 29185) {
    float y = y_virtual_ground;
    CObject3D* copy = nullptr;
    if (VirtualGroundPick(GroundPickObject(), Scene.FacesMode != 0, y, copy) != VIRTUAL_GROUND_DONE) return true;
    VirtualGroundRelease(virtualground);
    virtualground = copy;
    y_virtual_ground = y;
    return true;
  }
  const int i = BonePanelObject();
  CTree* tree = BonePanelTree(i);
  if (!tree) return true;
  CObject3D* obj = BonePanelWorldObject(i);
  int done;
  if (code == 29186)
    done = VirtualGroundSet(obj, tree, BonePanelPivot(), virtualground, BoneEditorKey(BONE_KEY_SPACE),
                            y_virtual_ground, node_virtual_ground);
  else
    done = VirtualGroundFit(obj, tree, BonePanelPivot(), virtualground, y_virtual_ground);
  if (done == VIRTUAL_GROUND_DONE) BonePanelRebuild(i);
  return true;
}

bool MorphCompileCommand(unsigned int code) {
  if (code != 8705 && code != 8706) return false;
  if (BoneEditorInt(BoneEditor.addedMode)) return true;
  const int i = BonePanelObject();
  CTree* tree = BonePanelTree(i);
  if (!tree) return true;
  CObject3D* obj = BonePanelWorldObject(i);
  std::vector<CObject3D*> morphs;
  const int result =
      CompileMorphing(obj, tree, Scene.nbWorld, BonePanelKey(), code == 8705, Scene.CurrentType, &morphs);
  if (const char* text = MorphCompileMessage(result)) BonePanelMessage(text);
  if (result != MORPH_OK) return true;
  // The source goes with its tree and skinned drawing, then the morphs fill
  // the table from its first slot.
  Scene.ReleaseBonesBuffers(i);
  if (Scene.WorldTreesSaved[i] == tree) Scene.WorldTreesSaved[i] = nullptr;
  if (!Scene.WorldTreesSaved[i]) {  // else the saved tree is the owned one: the removal takes it
    DeleteTree(tree);
  }
  Scene.WorldTrees[i] = nullptr;
  TableDeletebyNum(0, i);
  for (CObject3D* d : morphs) {
    if (Scene.nbWorld < 0 || Scene.nbWorld >= SCENE_OBJECTS) {
      DeleteObject(d);
      continue;
    }
    d->Modified = 1;
    Scene.WorldTrees[Scene.nbWorld] = nullptr;
    Scene.World[Scene.nbWorld++] = d;
  }
  Scene.Focus = i;
  return true;
}
