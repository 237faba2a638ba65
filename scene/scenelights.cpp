// The scene file's light table (layouts 1 to 5) and its world-object key section
// (morph key positions, one chunk or one chunk per object).
#include <string.h>

#include <new>  // Required for: std::nothrow

#include "foundation/datacontainer.h"
#include "render/api.h"  // Required for: the renderer's light table
#include "scene/sceneio.h"

// Light table ------------------------------------------------------------------

namespace {

const char* const kLights = "light table";
const char* const kKeys = "world-object key section";

// Bytes of one record by layout (above 5 reads as 3).
int LightRecordBytes(int layout) { return layout <= 2 ? 32 : layout == 3 ? 36 : layout == 4 ? 40 : 44; }

struct LightRecord {
  SceneLight light;
  float falloff;
  int lod;
};

void DecodeLight(const unsigned char* p, int layout, LightRecord* r) {
  float f[8];
  memcpy(f, p, sizeof f);
  r->light.Position.Init(f[0], f[1], f[2]);
  r->light.Color[0] = f[3];
  r->light.Color[1] = f[4];
  r->light.Color[2] = f[5];
  r->light.Attenuation = f[6];
  r->light.Range = layout == 1 ? 12.0f : f[7];
  r->light.Shadow = 1;
  r->falloff = 0.042f;
  r->lod = 1;
  if (layout >= 3) memcpy(&r->light.Shadow, p + 32, 4);
  if (layout >= 4) memcpy(&r->falloff, p + 36, 4);
  if (layout >= 5) memcpy(&r->lod, p + 40, 4);
}

void ToRenderer(C3DAPIBASE* api, int i, const SceneLight& l) {
  if (!api || i < 0 || i >= RENDER_LIGHTS) return;
  CLight3D& d = api->lights[i];
  d.pos[0] = l.Position.x;
  d.pos[1] = l.Position.y;
  d.pos[2] = l.Position.z;
  memcpy(d.color, l.Color, sizeof d.color);
  d.attenuation = l.Attenuation;
  d.range = l.Range;
  d.shadow = l.Shadow;
}

}  // namespace

void SceneWriteLights(QEL* q, SceneOutput* out) {
  if (q->Header.LightsLayout == 0) return;
  int count = q->nbLights < 0 ? 0 : q->nbLights > SCENE_PENUMBRAS ? (int)SCENE_PENUMBRAS : q->nbLights;
  out->PutInt(count);
  for (int i = 0; i < count; ++i) {
    SceneLight l = q->LightCopies[i];
    if (q->Renderer) {  // the renderer holds the lights in use
      const CLight3D& s = q->Renderer->lights[i];
      l.Position.Init(s.pos[0], s.pos[1], s.pos[2]);
      memcpy(l.Color, s.color, sizeof l.Color);
      l.Attenuation = s.attenuation;
      l.Range = s.range;
      l.Shadow = s.shadow;
    }
    float f[8] = {l.Position.x, l.Position.y, l.Position.z, l.Color[0], l.Color[1], l.Color[2], l.Attenuation, l.Range};
    out->Put(f, sizeof f);
    out->PutInt(l.Shadow);
    out->Put(&q->LightPenumbra[i], 4);
    out->PutInt(q->lodlight[i]);
  }
}

void SceneReadLights(QEL* q, SceneReader* in, unsigned options) {
  int layout = q->Header.LightsLayout;
  if (layout <= 0) return;
  if (layout > 5) layout = 3;
  int count = 0;
  if (!in->ReadInt(&count, kLights)) return;
  const int size = LightRecordBytes(layout);
  if (count < 0 || count > SCENE_PENUMBRAS) {
    in->Fail(kLights, "has a light count out of range");
    return;
  }
  if ((long long)count * size > in->Left()) {
    in->Fail(kLights, "runs past the end of the file");
    return;
  }
  if (options & 0x20000) {  // the scene keeps its lights
    in->Skip((long long)count * size, kLights);
    return;
  }
  bool secondary = (options & 0x2000) != 0;
  bool import = !secondary && q->ImportFlag;
  int first = import ? q->nbLights : 0;
  if (first < 0 || first + count > SCENE_PENUMBRAS) {
    in->Fail(kLights, "holds more lights than the scene has room for");
    return;
  }
  unsigned char record[44];
  for (int i = 0; i < count; ++i) {
    if (!in->Read(record, size, kLights)) return;
    LightRecord r;
    DecodeLight(record, layout, &r);
    int at = first + i;
    q->LightCopies[at] = r.light;
    q->LightPenumbra[at] = r.falloff;
    q->lodlight[at] = r.lod;
  }
  q->nbLights = first + count;
}

void SceneLightsToRenderer(QEL* q, int first, unsigned options) {
  if ((options & 0x2000) || !q->Renderer) return;
  for (int i = first < 0 ? 0 : first; i < q->nbLights && i < SCENE_PENUMBRAS; ++i) ToRenderer(q->Renderer, i, q->LightCopies[i]);
  for (int i = 0; i < q->nbLights; ++i) {
    const SceneLight& l = q->LightCopies[i];
    q->Renderer->SetLightPoint(i, l.Position, l.Color[0], l.Color[1], l.Color[2], l.Attenuation, l.Range);
    q->Renderer->DisableLight(i);
  }
  q->Renderer->lightCount = q->nbLights;
}

// World-object keys --------------------------------------------------------------

namespace {

bool HasKeys(const CObject3D* o) { return o && o->nKeys > 0 && o->nVertices > 0; }

void StoreRecordBody(CDataContainer* c, const CObject3D* o) {
  int keys = o->nKeys > MAX_KEYS ? (int)MAX_KEYS : o->nKeys;
  c->storeInt(o->nVertices);
  c->storeInt(keys);
  for (int k = 0; k < keys; ++k)
    for (int v = 0; v < o->nVertices; ++v) {
      if (o->Keys[k])
        c->storeVector(o->Keys[k][v].Stok);
      else
        c->storeVector(o->Vertices[v].Stok);
    }
}

// Sets the object's keys from the positions at p (keys x vertices x 3 floats)
// and each key's normals from its own positions; false when memory runs out.
bool SetKeys(CObject3D* o, int keys, CDataReader* r) {
  const int n = o->nVertices;
  for (int k = 0; k < o->nKeys && k < MAX_KEYS; ++k) {
    delete[] o->Keys[k];
    o->Keys[k] = nullptr;
  }
  o->nKeys = 0;
  for (int k = 0; k < keys; ++k) {
    o->Keys[k] = new (std::nothrow) CShortVertex[n]();
    if (!o->Keys[k]) {
      for (int j = 0; j <= k; ++j) {
        delete[] o->Keys[j];
        o->Keys[j] = nullptr;
      }
      return false;
    }
    for (int v = 0; v < n; ++v) o->Keys[k][v].Stok = r->readVector();
  }
  o->nKeys = keys;
  for (int k = 0; k < keys; ++k) {
    for (int v = 0; v < n; ++v) o->Vertices[v].Stok = o->Keys[k][v].Stok;
    o->CalculateNormals(-1);
    for (int v = 0; v < n; ++v) o->Keys[k][v].Norm = o->Vertices[v].Norm;
  }
  if (keys > 0) {
    for (int v = 0; v < n; ++v) o->Vertices[v].Stok = o->Keys[0][v].Stok;
    o->CalculateNormals(-1);
  }
  return true;
}

// One record's fields 2 to 4 from r for world object `index` (already offset).
// A record naming no object is passed over by its stored sizes.
bool ReadRecordBody(QEL* q, SceneReader* in, CDataReader* r, long long index) {
  int vertices = r->readInt();
  int keys = r->readInt();
  if (r->overrun) {
    in->Fail(kKeys, "runs past the end of its chunk");
    return false;
  }
  long long left = (long long)r->getSize() - r->cursor;
  // vertices * keys * 12 > left, without overflowing.
  if (vertices < 0 || keys < 0 || (keys > 0 && (long long)vertices > left / 12 / keys)) {
    in->Fail(kKeys, "has a record larger than its chunk");
    return false;
  }
  CObject3D* o = index >= 0 && index < q->nbWorld && index < SCENE_OBJECTS ? q->World[(int)index] : nullptr;
  if (!o) {
    r->cursor += (unsigned)((long long)vertices * keys * 12);
    return true;
  }
  if (vertices != o->nVertices) {
    in->Fail(kKeys, "has a record whose vertex count differs from its object's");
    return false;
  }
  if (keys > MAX_KEYS) {
    in->Fail(kKeys, "has more keys than an object may hold");
    return false;
  }
  if (!in->Reserve((long long)keys * vertices * (long long)sizeof(CShortVertex), kKeys)) return false;
  if (!SetKeys(o, keys, r)) {
    in->Fail(kKeys, "does not fit in memory");
    return false;
  }
  return true;
}

}  // namespace

void SceneWriteWorldKeys(QEL* q, SceneOutput* out, int options) {
  if (q->Header.WorldKeysFlag == 0) return;
  CDataContainer c;
  if (options & 0x1000) c.setRaw();
  int count = q->nbWorld < 0 ? 0 : q->nbWorld > SCENE_OBJECTS ? (int)SCENE_OBJECTS : q->nbWorld;
  bool perObject = q->Header.WorldLayout > 2;
  for (int i = 0; i < count; ++i) {
    const CObject3D* o = q->World[i];
    if (!HasKeys(o)) continue;
    if (perObject) {
      out->PutInt(i);
      StoreRecordBody(&c, o);
      SceneWriteChunk(out, &c, options);
    } else {
      c.storeInt(i);
      StoreRecordBody(&c, o);
    }
  }
  if (perObject) {
    out->PutInt(-1);
  } else {
    c.storeInt(-1);
    SceneWriteChunk(out, &c, options);
  }
}

void SceneReadWorldKeys(QEL* q, SceneReader* in, int base) {
  if (q->Header.WorldKeysFlag == 0) return;
  CDataReader r;
  if (q->Header.RawContainers) r.setRaw();
  if (q->Header.WorldLayout > 2) {
    for (;;) {
      int index = 0;
      if (!in->ReadInt(&index, kKeys)) return;
      if (index == -1) return;
      if (!SceneReadChunk(in, &r, kKeys)) return;
      if (!ReadRecordBody(q, in, &r, (long long)index + base)) return;
      r.clean();
    }
  }
  if (!SceneReadChunk(in, &r, kKeys)) return;
  if (r.getSize() == 0) return;  // an empty chunk holds nothing
  for (;;) {
    int index = r.readInt();
    if (r.overrun) {
      in->Fail(kKeys, "ends without its closing -1");
      return;
    }
    if (index == -1) return;
    if (!ReadRecordBody(q, in, &r, (long long)index + base)) return;
  }
}
