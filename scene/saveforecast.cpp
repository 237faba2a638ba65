// What a load of the file a save writes will count in its budget, from the
// scene being saved: the save refuses a scene that its own load would refuse.
#include "foundation/list.h"
#include "mesh/object/object3d.h"
#include "render/textureslot.h"
#include "scene/qel.h"
#include "scene/scenesource.h"  // Required for: SceneRecordBytes()
#include "scene/sceneio.h"

namespace {

long long Count(int n, int most) { return n < 0 ? 0 : n > most ? most : n; }

// An object record as its reader counts it (a missing object is written blank);
// a world object's keys count once, with the object, not with its copies.
long long Record(const CObject3D* o, bool keys, bool worldKeysToo = true) {
  if (!o) return (long long)sizeof(CObject3D);
  const long long nv = Count(o->nVertices, 1 << 30), nf = Count(o->nFaces, 1 << 30);
  const long long nk = keys ? Count(o->nKeys, MAX_KEYS) : 0;
  // Keys of a world object are read into short vertices beside the record.
  const long long worldKeys =
      keys || !worldKeysToo ? 0 : Count(o->nKeys, MAX_KEYS) * nv * (long long)sizeof(CShortVertex);
  return (long long)sizeof(CObject3D) + SceneRecordBytes(nv, nf, nk) + worldKeys;
}

long long Texels(const TextureSlot& t) {
  return t.Width > 0 && t.Height > 0 ? (long long)t.Width * (long long)t.Height : 0;
}

}  // namespace

long long SceneSaveForecast(const QEL* q, bool precalc, int options, long long fileBytes) {
  const bool bank = (options & 0x1) != 0;
  long long bytes = 0;
  const int world = (int)Count(q->nbWorld, SCENE_OBJECTS), added = (int)Count(q->nbAdded, SCENE_OBJECTS);
  for (int i = 0; !bank && i < world; ++i) {
    bytes += Record(q->World[i], false);
    if (!precalc) continue;
    const CObject3D* copy = q->Header.Displacement ? q->WorldPartsB[i] : q->WorldParts[i];
    const long long c = Record(copy ? copy : q->World[i], false, false);
    bytes += q->Displacement ? 2 * c : c;  // displaced scenes keep a spare copy
  }
  for (int i = 0; !bank && i < added; ++i) {
    const CObject3D* o = q->Added[i];
    bytes += Record(o, true);
    if (o && o->child) bytes += Record(o->child, false);
  }
  // Pictures: the texture and its glow, the bump map with its heights, and the
  // decoding work of the largest beside them.
  long long largest = 0;
  for (int s = 0; s < SCENE_SLOTS; ++s) {
    const long long t = Texels(q->Textures[s]), b = Texels(q->BumpMaps[s]);
    bytes += 8 * t + 5 * b;
    largest = t > largest ? t : largest;
    largest = b > largest ? b : largest;
  }
  bytes += 16 * largest;
  for (const CElement<QELFile>* e = q->InsideFiles.First; e; e = e->next) bytes += e->data.size > 0 ? e->data.size : 0;
  if (q->EditLogText) bytes += (long long)strlen(q->EditLogText) + 1;
  // Key arrays, light-map pages and the unpacked chunks are bounded by the file
  // bytes that hold them; the rest is the readers' buffers.
  return bytes + bytes / 8 + 4 * fileBytes + (8LL << 20);
}
