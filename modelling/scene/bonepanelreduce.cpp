// The "Bones Edit" skeleton reduction commands and the two display switches,
// on the selected world object's temporary nodes.
#include "modelling/scene/bonepanelreduce.h"

#include "modelling/bones/tempedit.h"   // Required for: TempEditParentSlot()
#include "modelling/bones/tempnodes.h"  // Required for: TEMP_NODES_MAX
#include "modelling/scene/boneeditor.h"
#include "modelling/scene/bonenodes.h"
#include "modelling/scene/bonepanelcontext.h"
#include "modelling/scene/bonereduce.h"     // Required for: ReduceTreeStrict()
#include "modelling/scene/boneweights.h"    // Required for: APPROXBONES()
#include "modelling/scene/treeseparate.h"   // Required for: SeparateTree()
#include "scene/qel.h"

namespace {

void ReduceFlip(int& toggle) { toggle = (toggle & 1) ? 0 : 1; }

// The middle node of a chain leaves it: only for a node with a parent and one child.
void ReduceMergePrevNext(int i, CNode** nodes, int count, int s) {
  if (TempEditParentSlot(nodes, count, s) < 0) return;
  CNode* S = nodes[s];
  if (S->NbChilds != 1 || !S->Childs[0] || S->Childs[0] == S) return;
  MergePrevNext(i, s);
}

void ReduceDissociate(int i, int s) {
  const int made = SeparateTree(i, s);
  BonePanelSetTempNode(-1);
  if (made != 1) return;
  Scene.FocusOld = Scene.Focus;
  Scene.Focus = Scene.nbWorld - 1;
}

}  // namespace

bool ReductionCommand(unsigned int code) {
  switch (code) {
    case 6656: ReduceFlip(TOGGLE_SHOWBONESANDJOINTS); return true;
    case 28928: ReduceFlip(TOGGLE_TRANSLATEBONES); return true;
    case 14081: case 14082: case 14083: case 14337: case 14338: case 23040: case 25601: case 25602:
    case 32768: case 35585: case 35586: case 35587: case 35840: case 38657: case 38658:
      break;
    default:
      return false;
  }
  const int i = BonePanelObject();
  if (i < 0) return true;
  const int count = Scene.WorldNodesCount[i];
  if (count <= 0 || count > TEMP_NODES_MAX) return true;
  CNode** nodes = Scene.WorldNodes[i];
  const int sel = BonePanelTempNode();
  const bool selected = sel >= 0 && sel < count && nodes[sel];
  switch (code) {
    case 14081: SUBDIVISEBONES(i); break;
    case 14082: APPROXBONES(i); break;
    case 14083: if (selected) ReduceMergePrevNext(i, nodes, count, sel); break;
    case 14337: OPTIMIZEBONES(i); break;
    case 14338: OPTIMIZEBONESMORE(i); break;
    case 32768: ReduceTreeStrictClose(i); break;
    case 23040: if (selected) ReduceDissociate(i, sel); break;
    case 25601: ReduceTreeStrict(i, 52); break;
    case 25602: ReduceTreeStrict(i, -1); break;
    case 35585: ReduceTreeEnding(i, 0, 0); break;
    case 35586: ReduceTreeEnding(i, 1, 0); break;
    case 35587: ReduceTreeEnding(i, 1, 52); break;
    case 38657: if (selected) ReduceTreeEndingFromSelected(i, 0, 0, sel); break;
    case 38658: if (selected) ReduceTreeEndingFromSelectedLast(i, 0, 0, sel); break;
    case 35840: ReduceTreeSons(i); break;
  }
  return true;
}
