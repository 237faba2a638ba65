// Markers of the edit view between and after its object loops: the faces of
// the selected bone node, the vertices picked for a new face, the oriented-box
// previews and the anchors of the physics joints.
#include "editor/viewport/passes.h"

#include "editor/state/extra_faces.h"  // Required for: COMPTEUR_VERTEX, SELECTED_VERTICES_TO_CREATE_FACE
#include "editor/state/extra_modes.h"  // Required for: TMP_SELECTED_VERTICES_TO_CREATE_FACE
#include "editor/viewport/faceoverlays.h"
#include "editor/viewport/guides.h"   // Required for: DrawVertexBuffersPOB()
#include "editor/viewport/project.h"  // Required for: ProjectView()
#include "foundation/matrix.h"
#include "mesh/object/object3d.h"
#include "mesh/object/physicobject.h"  // Required for: CPhysicObject::ActualMatrix()
#include "physics/physic.h"            // Required for: CPhysic
#include "render/api.h"
#include "scene/qel.h"
#include "scene/savestate.h"  // Required for: TOGGLE_ADDED

namespace {

// A table count as the scene may hold it, kept within the table.
int Table(int n) { return n < 0 ? 0 : n > SCENE_OBJECTS ? SCENE_OBJECTS : n; }

const int kWhite = 1023;

// The object at index i of the current family, null when there is none.
CObject3D* FamilyObject(int i) {
  if (TOGGLE_ADDED) return i >= 0 && i < Table(Scene.nbAdded) ? Scene.Added[i] : nullptr;
  return i >= 0 && i < Table(Scene.nbWorld) ? Scene.World[i] : nullptr;
}

// A blue square of side height / 180 on the picked vertex v: v of the current
// object when 0 or more, ~v of the second object when negative.
void MarkPickedVertex(const CObject3D* current, const CObject3D* second, int v) {
  const CObject3D* o = v >= 0 ? current : second;
  const int n = v >= 0 ? v : ~v;
  if (!o || !o->Vertices || n >= o->nVertices) return;
  const ScreenPoint p = ProjectView(o->Vertices[n].Calc);
  const float side = (float)Render.height * 0.0055555557f, half = (float)Render.height * 0.0027777778f;
  Render.Quad(p.x - half, p.y - half, side, side, 0, 0, 1, 1, 0, 0, 1);
}

void DrawAnchor(const CPhysicJoint& joint) {
  const ScreenPoint p = ProjectView(joint.anchor1 * joint.obj1->ActualMatrix());
  Render.Quad(p.x - 2.5f, p.y - 2.5f, 5, 5, 0, 0, 1, 1, 0, 0, 1);
}

}  // namespace

void DrawNodeFacesAndFaceMarkers() {
  // The world object whatever the family: bone trees are world objects only.
  const int i = Scene.Focus;
  if (i >= 0 && i < Table(Scene.nbWorld) && Scene.World[i] && Scene.WorldNodesCount[i] > 0)
    drawSelectedFacesSelectedNode(Scene.World[i]);

  if (Scene.FaceCreationMode) {
    Render.SetParams(4, 5);
    Render.SetTexture(kWhite);
    CObject3D* current = FamilyObject(Scene.Focus);
    CObject3D* second = FamilyObject(Scene.FocusOld);
    if (current) current->Calculate();
    if (second && second != current) second->Calculate();
    const int picked = COMPTEUR_VERTEX < 0 ? 0 : COMPTEUR_VERTEX > 3 ? 3 : COMPTEUR_VERTEX;
    for (int k = 0; k < picked; ++k) MarkPickedVertex(current, second, SELECTED_VERTICES_TO_CREATE_FACE[k]);
    MarkPickedVertex(current, second, TMP_SELECTED_VERTICES_TO_CREATE_FACE);
  }
  Render.SetParams(4, 5);
}

void DrawBoxPreviewsAndAnchors() {
  DrawVertexBuffersPOB();
  bool textured = false;
  for (const CPhysic* env : Scene.PhysicEnvironments) {
    if (!env || env->nObjects <= 0) continue;
    const int groups = env->nbBaseJoints < 0                    ? 0
                       : env->nbBaseJoints > PHYSIC_BASE_JOINTS ? PHYSIC_BASE_JOINTS
                                                                : env->nbBaseJoints;
    for (int g = 0; g < groups; ++g)
      for (const CPhysicJoint* j = env->baseJoints[g]; j; j = j->next) {
        if (!j->obj1) continue;
        if (!textured) Render.SetTexture(kWhite);
        textured = true;
        DrawAnchor(*j);
      }
  }
}
