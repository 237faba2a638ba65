// The scene file's vegetation section: each vegetal's 28-field record and
// position in one chunk; the reader rebuilds the pair of trees, sharing one
// generated tree between vegetals of equal parameters.
#include <stdlib.h>
#include <string.h>

#include <initializer_list>

#include "render/api.h"  // Required for: the renderer's video mark
#include "scene/scenesource.h"
#include "world/vegetal.h"

namespace {

const int kRecordFields = 28;
const int kRecordBytes = kRecordFields * 4;


// Truncated toward zero; values an int cannot hold (NaN included) give 0.
int Truncate(float f) { return f > -2147483648.0f && f < 2147483648.0f ? (int)f : 0; }

// Bytes of one stored vegetal for a version.
int StoredBytes(int version) { return version == 3 ? 128 : version == 2 ? 96 : 92; }

// The record of one vegetal from its stored bytes p.
void ParseRecord(const unsigned char* p, int version, unsigned char* record, CVector* position, int* drawing) {
  memset(record, 0, kRecordBytes);
  memcpy(record, p, 40);  // field 0, fields 1 to 9
  p += 40;
  if (version == 3) {
    int second = Truncate(SceneLEFloat(p));
    SetVegetalRecordInt(record, 10, second);
    memcpy(record + 44, p + 4, 28);  // fields 11 to 17
    p += 32;
  } else {
    memcpy(record + 40, record, 4);  // field 10 copies field 0
  }
  memcpy(record + 72, p, 40);  // fields 18 to 27
  p += 40;
  *position = SceneLEVector(p);
  *drawing = version >= 2 ? (int)SceneLE32(p + 12) : 0;
}

CVegetal* NewVegetal(QEL* q, int drawing) {
  CVegetal* v = new CVegetal;
  v->leavesMin.Init(100000, 100000, 100000);
  v->leavesMax.Init(-100000, -100000, -100000);
  v->useMetaballs = 1;
  v->leavesOnly = drawing;
  v->api = q->Renderer;
  if (q->Renderer && q->Renderer->videoReady) v->setMode(1);
  return v;
}

// Vegetal n from its record (owned by the scene from now on).
void AddVegetal(QEL* q, int n, int first, unsigned char* record, const CVector& position, int drawing) {
  q->VegetalData[n] = record;
  CVegetalParams* params = SceneVegetalParams(record);
  const float trunk = VegetalRecordFloat(record, 9);
  CVegetal* nearModel = NewVegetal(q, drawing);
  CVegetal* farModel = NewVegetal(q, drawing);
  int match = -1;
  for (int j = first; j < n; ++j)
    if (q->Vegetals[j].Near && CVegetal::isClone(params, trunk, q->Vegetals[j].Near->params, VegetalRecordFloat(q->VegetalData[j], 9)))
      match = j;
  for (CVegetal* v : {nearModel, farModel}) {
    v->setTex(VegetalRecordInt(record, 18), VegetalRecordInt(record, 19), VegetalRecordInt(record, 20), VegetalRecordInt(record, 21), VegetalRecordInt(record, 22));
    v->setBump(VegetalRecordInt(record, 23), VegetalRecordInt(record, 24), VegetalRecordInt(record, 25), VegetalRecordInt(record, 26), VegetalRecordInt(record, 27));
    if (q->MetaVegetation == 0) v->useMetaballs = 0;
  }
  if (match < 0) {
    int generated = 0;
    for (int j = 0; j < n; ++j)
      if (q->Vegetals[j].Near && !q->Vegetals[j].Near->shared) ++generated;
    nearModel->gen(params, trunk, 3 * generated, 0);
    farModel->gen(params, trunk, 3 * generated, 1);
  } else {
    nearModel->clone(params, q->Vegetals[match].Near);
    farModel->clone(params, q->Vegetals[match].Far);
  }
  nearModel->position = position;
  farModel->position = position;
  q->Vegetals[n].Near = nearModel;
  q->Vegetals[n].Far = farModel;
}

void FreeVegetal(QEL* q, int v) {
  VegetalPair& p = q->Vegetals[v];
  free(q->VegetalData[v]);
  q->VegetalData[v] = nullptr;
  if (p.Near) {
    p.Near->clean();  // a clone only forgets what it shares
    delete p.Near->params;
  }
  if (p.Far && p.Far != p.Near) {
    p.Far->clean();
    delete p.Far;
  }
  delete p.Near;
  p.Near = p.Far = nullptr;
}

}  // namespace

CVegetalParams* SceneVegetalParams(const unsigned char* record) {
  CVegetalParams* params = new CVegetalParams{};
  params->levels = VegetalRecordInt(record, 0);
  params->extraFactor = VegetalRecordFloat(record, 1);
  params->lengthRatio = VegetalRecordFloat(record, 2);
  params->radiusRatio = VegetalRecordFloat(record, 3);
  params->branchFactor = VegetalRecordFloat(record, 4);
  params->leafSize = VegetalRecordFloat(record, 5);
  params->sides = Truncate(VegetalRecordFloat(record, 6));
  params->angle = Truncate(VegetalRecordFloat(record, 7));
  params->startRatio = VegetalRecordFloat(record, 8);
  params->random = &hazard;
  params->leafLevel = VegetalRecordInt(record, 10);
  params->wave = VegetalRecordFloat(record, 11);
  memcpy(params->reserved, record + 48, sizeof params->reserved);  // fields 12 to 17
  return params;
}

void SceneWriteVegetation(QEL* q, SceneOutput* out, int options) {
  if (q->Header.VegetalsLayout != 3) return;
  const int count = q->nbVegetals < 0 ? 0 : q->nbVegetals > SCENE_OBJECTS ? SCENE_OBJECTS : q->nbVegetals;
  SceneOutput body;
  body.PutInt(count);
  static const unsigned char kZero[kRecordBytes] = {};
  for (int v = 0; v < count; ++v) {
    const unsigned char* record = q->VegetalData[v] ? q->VegetalData[v] : kZero;
    body.Put(record, 40);
    float second = (float)VegetalRecordInt(record, 10);
    body.Put(&second, 4);
    body.Put(record + 44, 68);  // fields 11 to 27
    const CVegetal* nearModel = q->Vegetals[v].Near;
    CVector position;
    position.Init(0, 0, 0);
    int drawing = 0;
    if (nearModel) {
      position = nearModel->position;
      drawing = nearModel->leavesOnly;
    }
    body.Put(&position.x, 4);
    body.Put(&position.y, 4);
    body.Put(&position.z, 4);
    body.PutInt(drawing);
  }
  CDataContainer c;
  if (q->Header.RawContainers) c.setRaw();
  if (body.failed) {
    out->failed = 1;
    return;
  }
  c.store(body.data, (int)body.length);
  SceneWriteChunk(out, &c, options);
}

void SceneReadVegetation(QEL* q, SceneReader* in, unsigned options) {
  const char* what = "vegetation section";
  const int version = q->Header.VegetalsLayout;
  if (version == 0) return;
  if (version > 3) {
    in->Fail(what, "has an unknown layout");
    return;
  }
  CDataReader r;
  if (q->Header.RawContainers) r.setRaw();
  if (!SceneReadChunk(in, &r, what)) return;
  SceneSource s(in, what);
  s.Chunk(&r);
  const int count = s.Int();
  if (s.Failed()) return;
  if (options & 0x2000) {  // read, but no vegetal is added
    if (version == 3 && !q->ImportFlag) q->nbVegetals = 0;
    return;
  }
  const int first = q->ImportFlag ? q->nbVegetals : 0;
  if (count < 0 || count > SCENE_OBJECTS - first) {
    s.Fail("has more vegetals than the scene holds");
    return;
  }
  const int each = StoredBytes(version);
  if (!s.Fits(count, each)) return;
  q->nbVegetals = first;
  for (int i = 0; i < count; ++i) {
    const unsigned char* p = s.Take(each);
    unsigned char* record = (unsigned char*)malloc(kRecordBytes);
    if (!p || !record) {
      free(record);
      s.Fail("does not fit in memory");
      return;
    }
    CVector position;
    int drawing = 0;
    ParseRecord(p, version, record, &position, &drawing);
    AddVegetal(q, first + i, first, record, position, drawing);
    q->nbVegetals = first + i + 1;
  }
}

void SceneFreeVegetals(QEL* q, int from) {
  if (from < 0) from = 0;
  for (int v = from; v < q->nbVegetals && v < SCENE_OBJECTS; ++v) FreeVegetal(q, v);
  if (q->nbVegetals > from) q->nbVegetals = from;
}
