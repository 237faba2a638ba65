// The "Bones Edit" weight commands on the selected world object: attribution,
// smoothing, cleaning, the dump and the selection by binding.
#include "modelling/scene/bonepanelweights.h"

#include <string>  // Required for: std::string (dump path)

#include "foundation/globals.h"  // Required for: ExecutablePath
#include "mesh/object/object3d.h"
#include "modelling/bones/smoothweights.h"
#include "modelling/bones/weightcommands.h"
#include "modelling/hooks.h"  // Required for: ModellingWait()
#include "modelling/scene/boneeditor.h"
#include "modelling/scene/bonenodes.h"  // Required for: SanitizerAndCleaning()
#include "modelling/scene/bonepanelcontext.h"
#include "modelling/scene/boneweights.h"  // Required for: SmoothWeightsFromSelected()
#include "scene/editorhooks.h"            // Required for: SendMessage()
#include "scene/qel.h"

namespace {

enum {
  WEIGHTS_RESET = 4608,
  WEIGHTS_ATTRIBUTION = 4864,
  WEIGHTS_AUTOMATIC = 5120,
  WEIGHTS_SANITIZER = 14592,
  WEIGHTS_CLEAN_SECONDARY = 12032,
  WEIGHTS_DUMP = 12289,
  WEIGHTS_POKE = 12290,
  WEIGHTS_SELECT_FACES = 24065,
  WEIGHTS_SELECT_VERTICES = 24066,
  WEIGHTS_PAINT = 31744,
  WEIGHTS_OPTIMIZE = 32512,
  WEIGHTS_FROM_MAPPING = 36352,
  WEIGHTS_POSED = 36609,
  WEIGHTS_POSED_SELECTED = 36610,
  WEIGHTS_POSED_HALF = 36611,
  WEIGHTS_BY_NODES = 36865,
  WEIGHTS_BY_NODES_SELECTED = 36866,
  WEIGHTS_SMOOTH = 37121,
  WEIGHTS_SMOOTH_SELECTED = 37122,
  WEIGHTS_NORMAL_PLANES = 37376,
  WEIGHTS_INVERT = 43008,
  WEIGHTS_SMOOTH_MORE = 44032,
};

// Editor commands run through the dispatcher.
enum { WEIGHTS_EDITOR_MESSAGE = 666, WEIGHTS_TREE_WEIGHTS = 40137, WEIGHTS_POKE_DIALOG = 284 };

const char* const kWeightsSelectFaces = "You must select approximate faces.";
const char* const kWeightsSelectModes = "You must select faces or vertices.";

// The selected object with what it carries.
struct WeightsTarget {
  int i = -1;
  CObject3D* obj = nullptr;
  CTree* tree = nullptr;
  CNode** nodes = nullptr;
  short count = 0;
};

WeightsTarget WeightsPick() {
  WeightsTarget t;
  t.i = BonePanelObject();
  t.obj = BonePanelWorldObject(t.i);
  t.tree = BonePanelTree(t.i);
  t.nodes = BonePanelTempNodes(t.i);
  t.count = static_cast<short>(BonePanelTempCount(t.i));
  return t;
}

void WeightsTreeWeights(const WeightsTarget& t) {
  SendMessage(0, WEIGHTS_EDITOR_MESSAGE, WEIGHTS_TREE_WEIGHTS, 0);
  if (!t.tree) return;
  Scene.AffectationWeights2(t.obj, t.tree);
  Scene.ReleaseBonesBuffers(t.i);
}

void WeightsPaint(const WeightsTarget& t) {
  const int on = TOGGLE_PAINTWEIGHTS ? 0 : 1;
  TOGGLE_PAINTWEIGHTS = on;
  // The editor points the record at the switch; a record of its own follows it.
  BoneEditorSet(BoneEditor.paintWeights, on);
  if (on && t.obj) {
    t.obj->SetF012();
    t.obj->Calculate();
  }
}

void WeightsSanitize(const WeightsTarget& t) {
  if (t.count > 0) SanitizerAndCleaning(t.i);
  if (t.tree) SanitizeTreeIndices(t.obj, t.tree);
  BonePanelRebuild(t.i);
}

// Into the editor's folder; without one set, nothing is written.
void WeightsDump(const WeightsTarget& t) {
  if (!ExecutablePath[0]) return;
  const std::string path = std::string(ExecutablePath) + "/dump.txt";
  DumpWeights(t.obj, t.count, path.c_str());
}

// The target of the selection by binding: the selected bone with a tree, the
// selected temporary node without one.
void WeightsSelect(const WeightsTarget& t, bool faces) {
  if (!t.tree && t.count <= 0) return;
  const int target = t.tree ? BonePanelPivot() : BonePanelTempNode();
  const bool add = BoneEditorKey(BONE_KEY_LSHIFT);
  if (faces)
    SelectFacesWeights(t.obj, target, add);
  else
    SelectVerticesWeights(t.obj, target, add);
}

// The commands that may come before the selection gate: each needs its object
// and the tree or nodes the panel enables it for.
bool WeightsEarly(unsigned int code, const WeightsTarget& t) {
  static const unsigned int kEarly[] = {WEIGHTS_FROM_MAPPING, WEIGHTS_POSED,  WEIGHTS_POSED_SELECTED,
                                        WEIGHTS_POSED_HALF,   WEIGHTS_BY_NODES, WEIGHTS_BY_NODES_SELECTED,
                                        WEIGHTS_SMOOTH,       WEIGHTS_SMOOTH_SELECTED, WEIGHTS_INVERT,
                                        WEIGHTS_SMOOTH_MORE};
  if (!t.obj) {
    for (unsigned int e : kEarly)
      if (code == e) return true;
    return false;
  }
  const bool bones = t.tree || t.count > 0;
  switch (code) {
    case WEIGHTS_FROM_MAPPING:
      if (t.count <= 0) return true;
      if (!Scene.FacesMode) {
        BonePanelMessage(kWeightsSelectFaces);
        return true;
      }
      if (BonePanelSelectedTempNode(t.i)) MappingCoordAffectWeights(t.obj, BonePanelTempNode());
      return true;
    case WEIGHTS_POSED:
    case WEIGHTS_POSED_SELECTED:
      if (t.tree) SmoothWeightsBonesCalc(t.obj, t.tree, code == WEIGHTS_POSED ? 1 : 0);
      return true;
    case WEIGHTS_POSED_HALF:
    case WEIGHTS_INVERT: {
      if (code == WEIGHTS_POSED_HALF ? !t.tree : !bones) return true;
      const int r = code == WEIGHTS_POSED_HALF ? PosedHalf(t.obj, Scene.FacesMode, Scene.VertexTagsMode)
                                               : InvertIndicesSelected(t.obj, Scene.FacesMode, Scene.VertexTagsMode);
      if (r == WEIGHTS_NO_MODE) BonePanelMessage(kWeightsSelectModes);
      return true;
    }
    case WEIGHTS_BY_NODES:
    case WEIGHTS_BY_NODES_SELECTED: {
      const int all = code == WEIGHTS_BY_NODES ? 1 : 0;
      if (t.tree)
        SmoothWeightsBones(t.obj, t.tree, all);
      else if (t.count > 0)
        SmoothWeightsNoding(t.obj, t.nodes, t.count, all);
      return true;
    }
    case WEIGHTS_SMOOTH:
    case WEIGHTS_SMOOTH_SELECTED:
      if (!bones) return true;
      if (code == WEIGHTS_SMOOTH)
        SmoothWeights(t.obj);
      else
        SmoothWeightsFromSelected(t.obj);
      BonePanelRebuild(t.i);
      return true;
    case WEIGHTS_SMOOTH_MORE:
      if (!t.tree) return true;
      SmoothWeightsBonesMore(t.obj, t.tree, 1);
      BonePanelRebuild(t.i);
      return true;
    default:
      return false;
  }
}

}  // namespace

bool WeightCommand(unsigned int code) {
  const WeightsTarget t = WeightsPick();
  switch (code) {
    case WEIGHTS_RESET:
      ResetAttribution(t.obj);
      return true;
    case WEIGHTS_ATTRIBUTION:
      if (BonePanelSelectedTempNode(t.i))
        AttributeSelection(t.obj, BonePanelTempNode(), Scene.FacesMode, Scene.VertexTagsMode);
      return true;
    case WEIGHTS_AUTOMATIC:
      if (t.obj) WeightsTreeWeights(t);
      return true;
    case WEIGHTS_PAINT:
      WeightsPaint(t);
      return true;
    case WEIGHTS_NORMAL_PLANES:
      if (!t.obj) return true;
      ModellingWait();
      SmoothWeightsNormalPlanes(t.obj, t.nodes, t.count);
      return true;
    case WEIGHTS_SANITIZER:
      if (t.obj) WeightsSanitize(t);
      return true;
    case WEIGHTS_OPTIMIZE:
      OptimizeWeights(t.obj);
      return true;
    case WEIGHTS_CLEAN_SECONDARY:
      CleanSecondaryWeights(t.obj);
      return true;
    case WEIGHTS_DUMP:
      if (t.obj) WeightsDump(t);
      return true;
    case WEIGHTS_POKE:
      SendMessage(0, WEIGHTS_EDITOR_MESSAGE, WEIGHTS_POKE_DIALOG, 0);
      return true;
    case WEIGHTS_SELECT_FACES:
    case WEIGHTS_SELECT_VERTICES:
      if (t.obj) WeightsSelect(t, code == WEIGHTS_SELECT_FACES);
      return true;
    default:
      return WeightsEarly(code, t);
  }
}
