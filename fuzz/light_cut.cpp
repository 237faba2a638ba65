// Fuzzes the shadow passes over a small scene built from the input. The input
// holds a 36-byte head (flags, the tag value c, three statuses, the day-light
// mode, a tag seed, the light position, the day-light direction and the reach factor) and
// then up to three object blocks: a receiver and two occluders of up to 300
// faces each. The light's and the day light's trees are built from the scene,
// then the receiver goes through BspApply, BspDirectionnalApply and Apply. Every
// result face must name vertices of its mesh and carry the tag the pass allows
// its source face (found by the light-map field, set to the face number).
#include <math.h>
#include <stdint.h>
#include <string.h>

#include <vector>

#include "foundation/datacontainer.h"
#include "mesh/object/object3d.h"
#include "render/api.h"
#include "scene/lighting/lightbsp.h"
#include "scene/qel.h"

namespace {

struct LightCutFuzzHead {
  // bit 0 the receiver is read Full, bit 1 every normal is calculated, bit 2
  // the receiver's tags come from tagSeed, bit 3 the occluders are read Full
  uint8_t flags;
  uint8_t c;            // 255: c = 0, else c = 1 << (c % 15)
  uint8_t status[3];    // below 3 replaces the block's status
  uint8_t dayLightMode; // % 3: CalculeBSPDayLight's argument 0, 1 or -2
  uint16_t tagSeed;     // face i gets the low 16 bits of tagSeed * (i + 1)
  float light[3];
  float direction[3];
  float reach;          // CalculeBSPLight's reach factor
};
static_assert(sizeof(LightCutFuzzHead) == 36, "head layout");

constexpr int LIGHT_CUT_FUZZ_FACES = 300;

void Check(bool ok) {
  if (!ok) __builtin_trap();
}

QEL* LightCutScene() {
  static QEL* scene = new QEL;
  return scene;
}

void ClearScene(QEL* q) {
  for (int i = 0; i < q->nbWorld; ++i) {
    DeleteObject(q->World[i]);
    q->World[i] = nullptr;
  }
  q->nbWorld = 0;
  if (q->BSPLights[0]) q->BSPLights[0]->Free();
  if (q->BSPDayLight) q->BSPDayLight->Free();
}

inline int WithoutBit(int tag, int c) { return (c && (tag & c) == c) ? tag - c : tag; }

// A result tag is t itself (faces copied whole) or t's low 16 bits sign-extended
// (faces that went through the work lists).
inline bool Carries(int tag, int t) { return tag == t || tag == (int16_t)t; }

// The result's faces against the receiver's tags: the shadow passes give the
// tag set to 1 (c = 1) or raised by c, which a shadowed face loses again; the
// whole-tree cut gives the tag, or the tag raised by c on a lit face.
void CheckResult(const CObject3D* r, const std::vector<int>& tags, int c, bool wholeTree) {
  if (!r) return;
  Check(r->nFaces == 0 || r->Faces);
  for (int i = 0; i < r->nFaces; ++i) {
    const CFace& f = r->Faces[i];
    Check(f.v0 >= 0 && f.v1 >= 0 && f.v2 >= 0 && f.v0 < r->nVertices && f.v1 < r->nVertices &&
          f.v2 < r->nVertices);
    Check(f.nL >= 0 && (size_t)f.nL < tags.size());
    const int t = tags[(size_t)f.nL];
    if (wholeTree) {
      Check(Carries(f.tag, t) || Carries(f.tag, t + c));
    } else {
      const int raised = c == 1 ? 1 : t + c;
      Check(Carries(f.tag, raised) || Carries(f.tag, WithoutBit(raised, c)));
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  LightCutFuzzHead h;
  if (size < sizeof h) return 0;
  memcpy(&h, data, sizeof h);
  CDataReader in;
  in.get(data + sizeof h, (int)(size - sizeof h));

  QEL* q = LightCutScene();
  ClearScene(q);
  for (int k = 0; k < 3 && !in.eod(); ++k) {
    CObject3D* o = new CObject3D;
    o->Full = (k == 0 ? h.flags : h.flags >> 3) & 1;
    if (!o->read(&in) || o->nFaces > LIGHT_CUT_FUZZ_FACES) {
      DeleteObject(o);
      break;
    }
    if (h.status[k] < 3) o->Status = h.status[k];
    if (h.flags & 2) {
      o->SetFaces();
      o->CalculateNormals(-1);
    }
    o->Calculate();
    q->World[q->nbWorld++] = o;
  }
  if (q->nbWorld == 0) return 0;

  CObject3D* receiver = q->World[0];
  std::vector<int> tags((size_t)receiver->nFaces);
  for (int i = 0; i < receiver->nFaces; ++i) {
    if (h.flags & 4) receiver->Faces[i].tag = (uint16_t)(h.tagSeed * (i + 1));
    tags[(size_t)i] = receiver->Faces[i].tag;
    receiver->Faces[i].nL = i;
  }
  const int c = h.c == 255 ? 0 : 1 << (h.c % 15);
  CVector light{h.light[0], h.light[1], h.light[2]};
  CVector direction{h.direction[0], h.direction[1], h.direction[2]};

  q->Renderer = &Render;
  Render.SetLightPoint(0, light, 1, 1, 1, 1, 20);
  Render.lightCount = 1;
  q->nbLights = 1;
  q->DayLightVector = direction;
  q->VisibilityTable = nullptr;
  q->CalcLinks();
  q->CalculeBSPLight(0, 1, h.reach);
  const int modes[3] = {0, 1, -2};
  q->CalculeBSPDayLight(modes[h.dayLightMode % 3]);

  CBSPLight* point = q->BSPLights[0];
  CBSPLight* day = q->BSPDayLight;
  Check(point && day);
  CObject3D* r = point->BspApply(receiver, c, light);
  CheckResult(r, tags, c, false);
  DeleteObject(r);
  r = day->BspDirectionnalApply(receiver, c, direction);
  CheckResult(r, tags, c, false);
  DeleteObject(r);
  r = point->Apply(receiver, c, light);
  CheckResult(r, tags, c, true);
  DeleteObject(r);
  ClearScene(q);
  return 0;
}
