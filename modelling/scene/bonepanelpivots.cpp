// The limb pivots of the "Bones Edit" panel: a chain of temporary nodes placed
// inside the selected limb of an object without a tree.
#include "modelling/scene/bonepanelpivots.h"

#include "modelling/bones/limbpivots.h"
#include "modelling/scene/bonepanelcontext.h"
#include "scene/qel.h"

bool LimbPivotCommand(unsigned int code) {
  if (code != LIMB_PIVOTS_LINKS && code != LIMB_PIVOTS_HIP && code != LIMB_PIVOTS_LINKS_X2 &&
      code != LIMB_PIVOTS_ARM_LEG)
    return false;
  // Silently nothing without temporary nodes, or on an object with a tree.
  const int i = BonePanelObject();
  if (i < 0 || BonePanelTree(i) || BonePanelTempCount(i) == 0) return true;
  const LimbPivotsResult r = LimbPivots(BonePanelWorldObject(i), BonePanelTempNodes(i), Scene.WorldNodesCount[i],
                                        BonePanelSelectedTempNode(i), code, Scene.FacesMode != 0,
                                        Scene.VertexTagsMode != 0);
  if (r != LIMB_PIVOTS_DONE) {
    // An empty region, no place found along the limb, or no room for the chain.
    BonePanelNothing();
    return true;
  }
  Scene.ReleaseBonesBuffers(i);
  BonePanelRebuild(i);
  return true;
}
