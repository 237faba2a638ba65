// The biped and quadruped commands: a new template tree for the selected world
// object, fitted to its extents and stored in its WorldTrees entry.
#include "modelling/scene/bonetemplates.h"

#include "mesh/object/object3d.h"
#include "modelling/bones/bonetree.h"
#include "modelling/bones/templates.h"
#include "modelling/scene/boneeditor.h"
#include "scene/qel.h"

// The selected world object's index, or -1 when the selection names none.
static int BoneTemplatesTarget() {
  if (BoneEditorInt(BoneEditor.addedMode)) return -1;  // the index names an added object
  const int i = Scene.Focus;
  if (i < 0 || i >= Scene.nbWorld || i >= SCENE_OBJECTS) return -1;
  CObject3D* obj = Scene.World[i];
  if (!obj || Scene.WorldTrees[i] || obj->nVertices <= 0 || !obj->Vertices) return -1;
  return i;
}

static void BoneTemplatesNew(bool biped) {
  const int i = BoneTemplatesTarget();
  if (i < 0) return;
  CTree* tree = new CTree;
  if (biped) {
    tree->Biped();
    FitBiped(Scene.World[i], tree);
  } else {
    tree->Quadriped();
    FitQuadriped(Scene.World[i], tree);
  }
  Scene.WorldTrees[i] = tree;
}

void NewBiped() { BoneTemplatesNew(true); }

void NewQuadriped() { BoneTemplatesNew(false); }
