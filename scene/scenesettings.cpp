// The scene file's camera and settings section and its environment section
// (light colours, day-light position, the shadow passes' parameter vector).
#include <string.h>

#include "render/api.h"  // Required for: C3DAPIBASE::SetAmbient
#include "scene/sceneio.h"

CVector VECTOR_MULTI = {0.0f, 10.0f, 0.0f};

namespace {

void PutFloat(SceneOutput* out, float v) { out->Put(&v, 4); }
void PutColour(SceneOutput* out, const CRGBA& c) {
  PutFloat(out, c.r);
  PutFloat(out, c.g);
  PutFloat(out, c.b);
  PutFloat(out, c.a);
}
void PutVector(SceneOutput* out, const CVector& v) {
  PutFloat(out, v.x);
  PutFloat(out, v.y);
  PutFloat(out, v.z);
}

bool ReadColour(SceneReader* in, CRGBA* c, const char* what) {
  float f[4];
  if (!in->Read(f, sizeof f, what)) return false;
  c->Init(f[0], f[1], f[2], f[3]);
  return true;
}
bool ReadVector(SceneReader* in, CVector* v, const char* what) {
  float f[3];
  if (!in->Read(f, sizeof f, what)) return false;
  v->Init(f[0], f[1], f[2]);
  return true;
}

// A marked value: the marker decides whether it is stored.
bool ReadMarked(SceneReader* in, void* dst, bool storeUnless255, const char* what) {
  unsigned char marker = 0;
  unsigned char value[4];
  if (!in->Read(&marker, 1, what) || !in->Read(value, 4, what)) return false;
  bool store = storeUnless255 ? marker != 255 : marker == 1;
  if (store && dst) memcpy(dst, value, 4);
  return true;
}

}  // namespace

void SceneWriteSettings(QEL* q, SceneOutput* out) {
  int version = q->Header.CameraLayout;
  if (version == 0) return;
  out->PutInt(q->Focus);
  out->PutInt(q->FocusOld);
  out->PutInt(q->SuperRendu);
  out->PutInt(q->LightTool);
  out->PutInt(q->SelectionMode);
  out->PutByte(0);
  out->PutInt(q->CamXDep);
  out->PutByte(0);
  out->PutInt(q->CamYDep);
  out->PutByte(0);
  PutFloat(out, q->CamZoom);
  out->PutByte(1);
  out->PutInt(q->GlowLevel);
  out->PutInt(q->ObjectMode);
  for (int k = 0; k < 4; ++k) out->PutInt(q->TabObjects[k]);
  out->Put(q->TabModes, 4);
  if (version >= 2) {
    for (int k = 0; k < 4; ++k) out->PutInt(q->GroupMasks[k]);
    out->PutInt(q->SceneID);
  }
  if (version >= 3) {
    out->PutInt(q->MetaballsPercent);
    out->PutInt(q->MetaballsPotential);
  }
}

void SceneWriteEnvironment(QEL* q, SceneOutput* out) {
  int version = q->Header.EnvironmentLayout;
  if (version == 0) return;
  PutColour(out, q->Ambient);
  if (version >= 2) PutColour(out, q->AmbientSecond);
  PutColour(out, q->DayLightColor);
  PutColour(out, q->FourthColor);
  PutVector(out, q->DayLightVector);
  PutVector(out, VECTOR_MULTI);
}

void SceneReadSettings(QEL* q, SceneReader* in) {
  const char* what = "camera and settings section";
  int value = q->Header.CameraLayout;
  q->MetaVegetation = value == 4 ? 1 : 0;
  if (value == 0) return;
  if (value < 0 || value > 4) {
    in->Fail(what, "has an unknown layout");
    return;
  }
  int version = value == 4 ? 3 : value;
  bool keep = !q->ImportFlag;
  int head[5];
  int cam[2] = {q->CamXDep, q->CamYDep};
  float zoom = q->CamZoom;
  int glow = q->GlowLevel;
  int mode = 0;
  int tabs[4];
  unsigned char tabModes[4];
  int masks[4];
  int sceneId = 0;
  int metaballs[2];
  for (int k = 0; k < 5; ++k) in->ReadInt(&head[k], what);
  ReadMarked(in, &cam[0], true, what);
  ReadMarked(in, &cam[1], true, what);
  ReadMarked(in, &zoom, true, what);
  ReadMarked(in, &glow, false, what);
  in->ReadInt(&mode, what);
  for (int k = 0; k < 4; ++k) in->ReadInt(&tabs[k], what);
  in->Read(tabModes, 4, what);
  if (version >= 2) {
    for (int k = 0; k < 4; ++k) in->ReadInt(&masks[k], what);
    in->ReadInt(&sceneId, what);
  }
  if (version >= 3)
    for (int k = 0; k < 2; ++k) in->ReadInt(&metaballs[k], what);
  if (in->Failed()) return;
  if (keep) {
    q->Focus = head[0];
    q->FocusOld = head[1];
    q->SuperRendu = head[2];
    q->LightTool = head[3];
    q->SelectionMode = head[4];
    q->CamXDep = cam[0];
    q->CamYDep = cam[1];
    q->CamZoom = zoom;
    q->GlowLevel = glow;
    q->ObjectMode = mode;
    memcpy(q->TabObjects, tabs, sizeof tabs);
    memcpy(q->TabModes, tabModes, sizeof tabModes);
    if (version >= 2) {
      memcpy(q->GroupMasks, masks, sizeof masks);
      q->SceneID = sceneId;
    }
    if (version >= 3) {
      q->MetaballsPercent = metaballs[0];
      q->MetaballsPotential = metaballs[1];
    }
  }
  if (q->CamZoom < 1.0f) q->CamZoom = 5.0f;
}

void SceneReadEnvironment(QEL* q, SceneReader* in, unsigned options) {
  const char* what = "environment section";
  int version = q->Header.EnvironmentLayout;
  bool drop = (options & 0x8) || q->ImportFlag;
  if (version > 3) {
    in->Fail(what, "has an unknown layout");
    return;
  }
  if (version > 0) {
    CRGBA ambient = q->Ambient, second = q->AmbientSecond, day = q->DayLightColor, fourth = q->FourthColor;
    CVector position = q->DayLightVector;
    ReadColour(in, &ambient, what);
    if (version >= 2) ReadColour(in, &second, what);
    ReadColour(in, &day, what);
    ReadColour(in, &fourth, what);
    ReadVector(in, &position, what);
    CVector multi = VECTOR_MULTI;
    if (version == 3) ReadVector(in, &multi, what);
    if (in->Failed()) return;
    if (!drop) {
      q->Ambient = ambient;
      q->AmbientSecond = second;
      q->DayLightColor = day;
      q->FourthColor = fourth;
      q->DayLightVector = position;
    }
    if (!q->ImportFlag) {
      if (version == 3)
        VECTOR_MULTI = multi;
      else
        VECTOR_MULTI.y = 10.0f;
    }
  }
}

void SceneAmbientToRenderer(QEL* q, unsigned options) {
  const bool drop = (options & 0x8) || q->ImportFlag;
  if (!drop && q->Renderer) q->Renderer->SetAmbient(q->Ambient.r, q->Ambient.g, q->Ambient.b);
}
