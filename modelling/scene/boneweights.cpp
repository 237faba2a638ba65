// The weight tools on the scene's world objects.
#include "modelling/scene/boneweights.h"

#include "modelling/bones/autoweights.h"
#include "modelling/bones/smoothweights.h"
#include "scene/qel.h"

namespace {

bool BoneWeightsWorldObject(int n) {
  return n >= 0 && n < Scene.nbWorld && n < SCENE_OBJECTS && Scene.World[n];
}

short BoneWeightsNodeCount(int n) {
  const short c = Scene.WorldNodesCount[n];
  return c < 0 ? 0 : c > SCENE_NODES ? (short)SCENE_NODES : c;
}

}  // namespace

int CalculateWeightsTree(int n) {
  if (!BoneWeightsWorldObject(n)) return 0;
  return CalculateWeightsTree(Scene.World[n], Scene.WorldNodes[n], BoneWeightsNodeCount(n));
}

int APPROXBONES(int n) {
  if (!BoneWeightsWorldObject(n)) return 0;
  return APPROXBONES(Scene.World[n], Scene.WorldNodes[n], BoneWeightsNodeCount(n));
}

CNode* NodeClose(int n, const CVector& p) {
  if (!BoneWeightsWorldObject(n)) return nullptr;
  return NodeClose(Scene.WorldNodes[n], BoneWeightsNodeCount(n), p);
}

int SmoothWeightsFromSelected(CObject3D* obj) {
  return SmoothWeightsFromSelected(obj, Scene.FacesMode, Scene.VertexTagsMode);
}

int SmoothWeightsNoding(CObject3D* obj, int mode) {
  const int n = Scene.Focus;
  if (!BoneWeightsWorldObject(n)) return 0;
  return SmoothWeightsNoding(obj, Scene.WorldNodes[n], BoneWeightsNodeCount(n), mode);
}
