// The biped and bone commands: a new biped or quadruped tree for the current
// world object, its skin weights, the poke and walk dialogs, the tree's
// deletion and the naming of the selected pivot.
#include "editor/commands/commands.h"
#include "editor/dialogs/commandbridges.h"  // Required for: PokeVerticeC(), WalkPosesC(), SetPivotNameC()
#include "editor/state/modes.h"             // Required for: SELECTED_PIVOT
#include "modelling/bones/bonetree.h"       // Required for: CTree
#include "modelling/scene/bonetemplates.h"  // Required for: NewBiped(), NewQuadriped()
#include "render/vertexbuffer.h"
#include "scene/qel.h"
#include "scene/savestate.h"  // Required for: TOGGLE_ADDED

namespace {

int WorldCount() { return Scene.nbWorld < 0 ? 0 : Scene.nbWorld > SCENE_OBJECTS ? (int)SCENE_OBJECTS : Scene.nbWorld; }

// The current index as a world object's, whichever table is active.
bool CurrentWorld(int* n) {
  *n = Scene.Focus;
  return *n >= 0 && *n < WorldCount() && Scene.World[*n];
}

CTree* CurrentTree() {
  int n = 0;
  return CurrentWorld(&n) ? Scene.WorldTrees[n] : nullptr;
}

// The templates act on the world object of the current index even while the
// added objects are active.
int NewTree(int id) {
  const int added = TOGGLE_ADDED;
  TOGGLE_ADDED = 0;
  if (id == 40148)
    NewBiped();
  else
    NewQuadriped();
  TOGGLE_ADDED = added;
  return COMMON_END;
}

void ReleaseBuffer(CVertexBuffer*& vb) {
  if (!vb) return;
  vb->Release();
  delete vb;
  vb = nullptr;
}

int TreeWeights(int) {
  int n = 0;
  CTree* tree = CurrentTree();
  if (!tree || !CurrentWorld(&n)) return COMMON_END;
  Scene.UseSavedPalette = 0;
  Scene.AffectationWeights2(Scene.World[n], tree);
  // The tree drawing buffers are built again from the new weights.
  if (Scene.WorldEdgesVB[n] == Scene.WorldVB[n]) Scene.WorldEdgesVB[n] = nullptr;
  ReleaseBuffer(Scene.WorldEdgesVB[n]);
  ReleaseBuffer(Scene.WorldVB[n]);
  return COMMON_END;
}

int Poke(int) {
  PokeVerticeC();
  return COMMON_END;
}

int DeleteBoneTree(int) {
  int n = 0;
  CTree* tree = CurrentTree();
  if (!tree || !CurrentWorld(&n)) return COMMON_END;
  DeleteTree(tree);
  if (Scene.WorldTreesSaved[n] == tree) Scene.WorldTreesSaved[n] = nullptr;
  Scene.WorldTrees[n] = nullptr;
  return COMMON_END;
}

// Sent by number without a tree, the walk has nothing to key.
int WalkPoses(int) {
  if (!CurrentTree()) return InformationMessage("You must select a *Tree* to render the animation pose.");
  WalkPosesC();
  return COMMON_END;
}

// Without a tree or a selected pivot the dialog would have no node to rename.
int PivotName(int) {
  if (WorldCount() == 0 || TOGGLE_ADDED) return NothingToDo();
  CTree* tree = CurrentTree();
  CNode* node = nullptr;
  if (tree && SELECTED_PIVOT >= 0) tree->GetNodeById(tree->Root, &node, SELECTED_PIVOT);
  if (!node) return NothingToDo();
  SetPivotNameC();
  return COMMON_END;
}

}  // namespace

void RegisterBipedCommands() {
  AddCommand(40148, NewTree);
  AddCommand(550, NewTree);
  AddCommand(40137, TreeWeights);
  AddCommand(284, Poke);
  AddCommand(338, DeleteBoneTree);
  AddCommand(15642, WalkPoses);
  AddCommand(15686, PivotName);
}
