// The whole-scene passes of the four shadow methods in their least form: each
// draws the ambient image of the scene (visible world objects with their drawing
// buffers, visible added objects in light pass 0, the clones and the registered
// secondary scenes' clones). The dynamic lights draw nothing yet.
#include "render/api.h"
#include "render/vertexbuffer.h"
#include "scene/effectslots.h"
#include "scene/qel.h"
#include "scene/secondaryscene.h"

namespace {

void WorldObjects(QEL* q) {
  C3DAPIBASE* r = q->Renderer;
  CVertexBuffer* ambient = q->SceneEffects[FX_AMBIENT];
  for (int i = 0; i < q->nbWorld && i < SCENE_OBJECTS; ++i) {
    CObject3D* o = q->World[i];
    CVertexBuffer* vb = q->WorldVB[i];
    if (!o || !vb || !q->WorldVisible[i] || !o->InView) continue;
    r->LoadWorldMatrix(o->M);
    r->SetEffect(nullptr);
    if (q->WorldLightingMode[i] && ambient) {
      // Lit by effects: the ambient term alone.
      ambient->setMatrixViewProj("VIEWPROJ");
      ambient->setMatrix("WORLD", o->M);
      ambient->setMatrix("REFLEC", r->reflection);
      ambient->setVector4("VSParams", o->VSParam);
      ambient->setVector4("PSParams", o->PSParam);
      ambient->setRGB("Ambient", o->Status == 2 ? q->Ambient : q->AmbientSecond);
      r->SetEffect(ambient);
    }
    r->SetVertexBuffer(vb);
    r->DrawVertexBuffer();
  }
  r->SetEffect(nullptr);
}

void AddedObjects(QEL* q) {
  const int pass = q->lightPass;
  q->lightPass = 0;
  for (int i = 0; i < q->nbAdded && i < SCENE_OBJECTS; ++i)
    if (q->Added[i] && q->AddedVisible[i] && q->Added[i]->InView) q->DrawAddedNormal(i, q);
  q->lightPass = pass;
}

void SecondaryClones(QEL* q) {
  for (CElement<SecondaryScene*>* e = q->SecondaryScenes.First; e; e = e->next) {
    SecondaryScene* s = e->data;
    if (!s || !s->scene || s->scene == q) continue;
    popDataClones(s);
    s->scene->ClonesDrawing(q);
    pushDataClones(s);
  }
}

void AmbientImage(QEL* q) {
  if (!q->Renderer) return;
  WorldObjects(q);
  AddedObjects(q);
  q->ClonesDrawing(q);
  SecondaryClones(q);
}

}  // namespace

void QEL::DrawSOFTSHDMAP(CVector, CVector, float, float, int, bool, bool, bool, bool, int) { AmbientImage(this); }
void QEL::DrawDIRECTSHDMAP(CVector, CVector, float, float, int, bool, bool, bool, bool, int) { AmbientImage(this); }
