// World-object forms of the pose tools: the scene's vertex selection mode for
// the winds, and the world object's tree for the key reversal.
#include "modelling/scene/boneposes.h"

#include "modelling/bones/poses.h"
#include "scene/qel.h"

void CalculatePosesWind(CObject3D* obj, CMatrix* m, int count) {
  CalculatePosesWind(obj, m, count, Scene.VertexTagsMode != 0);
}

void CalculatePosesWind2(CObject3D* obj, CMatrix* m, int count) {
  CalculatePosesWind2(obj, m, count, Scene.VertexTagsMode != 0);
}

void InvertAnimBones(int object, int start, int end) {
  if (object < 0 || object >= Scene.nbWorld || object >= SCENE_OBJECTS) return;
  InvertAnimBones(Scene.WorldTrees[object], start, end);
}
