// The placement changes of a world object with temporary nodes.
#include "modelling/scene/bonetransforms.h"

#include "modelling/bones/transforms.h"
#include "modelling/scene/boneeditor.h"  // Required for: BoneEditor (current key)
#include "scene/qel.h"

void ApplyTranslationNoding(int, CVector v) {
  const int n = Scene.Focus;
  if (n < 0 || n >= Scene.nbWorld || n >= SCENE_OBJECTS || !Scene.World[n]) return;
  ApplyTranslationNoding(Scene.WorldNodes[n], Scene.WorldNodesCount[n], v);
}

bool ApplyTransformNoding(int index) {
  if (index < 0 || index >= Scene.nbWorld || index >= SCENE_OBJECTS || !Scene.World[index]) return false;
  return ApplyTransformNoding(Scene.World[index], Scene.WorldNodes[index], Scene.WorldNodesCount[index],
                              BoneEditorInt(BoneEditor.keyNum));
}
