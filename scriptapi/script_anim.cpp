// The script API's start-up globals, built in order by one static initialiser
// of this unit; exit clean-up is registered while building them.
#include "scriptapi/script_anim.h"

#include <stdlib.h>

#include <initializer_list>

#include "mesh/object/object3d.h"
#include "render/vertexbuffer.h"
#include "scene/anim.h"

CMatrix WORLD_VIEW_PROJ_VIEWPORT, WORLD_VIEW_PROJ, WORLD_VIEW, VIEW_PROJ_VIEWPORT, VIEW_PROJ, saREFLECTION;
CVertexBuffer vbQZ, shaderQZ, shaderQZ2, shaderQZ3, basefxblack, basefxblackmorph;
CVector CentreENV;
CGenerator PhysicGEN;
CObject3D* genPob;
CGenerator CP_GSP;
float qFASTTRIGO_B, qFASTTRIGO_C;
// The default animation given to scene modules.
anim_class anim_container_by_default_secondary;
CMatrix SceneStackMatrices[SCENE_STACK_MATRICES];
CVector GFOBD_Pointer, COLOR_PARTICLES, PositionFBX;
CVector4 quarter_raw0, quarter_raw1, quarter_raw2, quarter_raw3;
CMatrix DA_mat, BAKMVIEW;

namespace {

bool ready = false;

// Gives g arrays of the given capacities; on a failed allocation g keeps none
// and capacity 0, so every append is skipped.
void AllocateGenerator(CGenerator* g, int vertices, int faces) {
  *g = CGenerator{};
  g->SearchStart = -1;
  CGenerator* made = NewGenerator(vertices, faces);
  if (!made) return;
  *g = *made;
  made->Vertices = nullptr;
  made->Faces = nullptr;
  DeleteGenerator(made);
}

void ReleaseGenerator(CGenerator* g) {
  delete[] g->Vertices;
  delete[] g->Faces;
  *g = CGenerator{};
  g->SearchStart = -1;
}

void ReleasePhysicGEN() { ReleaseGenerator(&PhysicGEN); }
void ReleaseCP_GSP() { ReleaseGenerator(&CP_GSP); }

struct Startup {
  Startup() {
    for (CMatrix* m : {&WORLD_VIEW_PROJ_VIEWPORT, &WORLD_VIEW_PROJ, &WORLD_VIEW, &VIEW_PROJ_VIEWPORT, &VIEW_PROJ,
                       &saREFLECTION})
      m->Id();
    CentreENV = CVector{0, 0, 0};
    AllocateGenerator(&PhysicGEN, PHYSICGEN_VERTICES, PHYSICGEN_FACES);
    atexit(ReleasePhysicGEN);
    genPob = nullptr;
    AllocateGenerator(&CP_GSP, CP_GSP_VERTICES, CP_GSP_FACES);
    atexit(ReleaseCP_GSP);
    qFASTTRIGO_B = 1.2732395f;
    qFASTTRIGO_C = -0.4052847f;
    for (CMatrix& m : SceneStackMatrices) m.Id();
    for (CVector* v : {&GFOBD_Pointer, &PositionFBX}) *v = CVector{0, 0, 0};
    for (CVector4* q : {&quarter_raw0, &quarter_raw1, &quarter_raw2, &quarter_raw3}) *q = CVector4{0, 0, 0, 0};
    COLOR_PARTICLES = CVector{1.0f, 1.0f, 1.0f};
    DA_mat.Id();
    BAKMVIEW.Id();
    ready = PhysicGEN.Vertices && CP_GSP.Vertices;
  }
};

// Defined after every global above: initialised last in this unit.
Startup startup;

}  // namespace

bool ScriptAnimReady() { return ready; }
