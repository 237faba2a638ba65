// The scene file's key-frame section: the camera track and one track per world
// and added object, in eight versions (raw 1 to 6, one container chunk in 7 and 8).
#include <stdlib.h>  // Required for: calloc()
#include <string.h>

#include "foundation/datacontainer.h"
#include "foundation/hugepages.h"
#include "scene/anim.h"
#include "scene/sceneio.h"

int SceneKeyCap = ANIM_SLOTS;

namespace {

const char* const kWhat = "key-frame section";

// Values of the section, from the file (raw versions) or from the chunk as it
// unpacks: the values go straight into the key arrays.
struct KeySource {
  SceneReader* in;
  SceneChunkStream* chunk;  // null for the raw versions

  bool Bytes(void* dst, int n) {
    if (!chunk) return in->Read(dst, n, kWhat);
    const unsigned char* p = chunk->Take(n);
    if (!p) return false;
    memcpy(dst, p, (size_t)n);
    return true;
  }
  float Float() {
    float v = 0.0f;
    Bytes(&v, 4);
    return v;
  }
  int Int() {
    int v = 0;
    Bytes(&v, 4);
    return v;
  }
  CVector Vector() {
    CVector v;
    v.x = Float();
    v.y = Float();
    v.z = Float();
    return v;
  }
  // n keys of `each` bytes, a piece at a time: key(p, k) for each.
  template <class Key>
  void Keys(long long n, int each, Key key) {
    unsigned char piece[1 << 14];
    const long long per = (long long)sizeof piece / each;
    for (long long k = 0; k < n && !in->Failed();) {
      const long long m = n - k < per ? n - k : per;
      const unsigned char* p = chunk ? chunk->Take(m * each) : in->Read(piece, m * each, kWhat) ? piece : nullptr;
      for (const long long last = k + m; p && k < last; ++k, p += each) key(p, k);
      if (!p) return;
    }
  }
  bool Failed() const { return in->Failed(); }
  long long Left() const { return chunk ? chunk->Left() : in->Left(); }
};

CVector VectorAt(const unsigned char* p) {
  CVector v;
  memcpy(&v.x, p, 4);
  memcpy(&v.y, p + 4, 4);
  memcpy(&v.z, p + 8, 4);
  return v;
}
float FloatAt(const unsigned char* p) {
  float f;
  memcpy(&f, p, 4);
  return f;
}

// Cleared as the reader clears a record before reading: no animation, speed 10.
void ClearRecord(anim_class* a) {
  AnimReleaseKeys(a);
  a->allocated = 0;
  a->key = 0;
  a->frame = 0;
  a->speed = 10;
}

// Carves n entries of T from the block at *at.
template <class T>
T* Carve(unsigned char** at, int n) {
  T* p = reinterpret_cast<T*>(*at);
  *at += sizeof(T) * (size_t)n;
  return p;
}

bool AllocateKeys(anim_class* a, int n) {
  AnimReleaseKeys(a);
  return AnimCarveKeys(a, n);
}

// What a record of n keys for w world and `added` added objects holds in memory:
// the pages of the key block its values are written to. The camera's arrays and
// the used world slots' lie together at the block's start, the used added slots'
// together after all world slots; the arrays of unused slots are never touched.
long long KeyArrayBytes(long long n, long long w, long long added) {
  const long long vector = sizeof(CVector), page = 4096;
  const long long world = n * (3 * vector + 4) + w * n * (2 * vector + 4);
  const long long others = added * n * (2 * vector + (long long)sizeof(CQuaternion) + 4);
  return (world + page - 1) / page * page + (others + page - 1) / page * page + 2 * page;
}

// Bytes one key of one object takes in a version.
int WorldKeyBytes(int v) { return 24 + (v >= 4 ? 4 : 0); }
int AddedKeyBytes(int v) { return 24 + (v >= 3 ? 16 : 0) + (v >= 5 ? 4 : 0); }

// Reads the section into a; false when the file is damaged (a is then cleared).
// tagBytes: the TAG flags stored (2048, or 8192 in version 8 and animation files).
bool ReadRecord(anim_class* a, SceneReader* in, int v, bool raw, SceneChunkStream* chunk, int tagBytes) {
  KeySource src{in, chunk};
  memset(a->tags, 0, sizeof a->tags);
  if (a->allocated) ClearRecord(a);
  int keyed = src.Int();
  int key = src.Int();
  int frame = src.Int();
  int last = src.Int();
  int speed = src.Int();
  src.Bytes(a->tags, tagBytes);
  if (raw) src.Int();  // "XXX"
  int w = src.Int();
  int added = src.Int();
  if (src.Failed()) {
    if (!in->Failed()) in->Fail(kWhat, "runs past the end of its chunk");
    return false;
  }
  if (last < 0 || last >= ANIM_SLOTS) {
    in->Fail(kWhat, "has a key count out of range");
    return false;
  }
  if (last >= SceneKeyCap) {
    in->Fail(kWhat, "has more keys than a record may hold");
    return false;
  }
  if (w < 0 || w > ANIM_SLOTS || added < 0 || added > ANIM_SLOTS) {
    in->Fail(kWhat, "has an object count out of range");
    return false;
  }
  const long long n = (long long)last + 1;
  long long need = (v == 1 ? 0 : 40 + 40 * n) + w * (24 + n * WorldKeyBytes(v)) +
                   added * (24 + n * AddedKeyBytes(v)) + (raw ? 4 : 0);
  if (need > src.Left()) {
    in->Fail(kWhat, "runs past the end of the file");
    return false;
  }
  if (!in->Reserve(KeyArrayBytes(n, w, added), kWhat)) return false;
  if (!AllocateKeys(a, (int)n)) {
    ClearRecord(a);
    in->Fail(kWhat, "does not fit in memory");
    return false;
  }
  a->key = key;
  a->frame = frame;
  a->nbFrames = last;
  a->speed = speed;
  if (v != 1) {
    a->startCamera = src.Vector();
    a->startTarget = src.Vector();
    a->startDecal = src.Vector();
    a->startZoom = src.Float();
    src.Keys(n, 40, [&](const unsigned char* p, long long k) {
      a->cameraKeys[k] = VectorAt(p);
      a->targetKeys[k] = VectorAt(p + 12);
      a->decalKeys[k] = VectorAt(p + 24);
      a->zoomKeys[k] = FloatAt(p + 36);
    });
  }
  for (int i = 0; i < w; ++i) {
    a->startPosition[i] = src.Vector();
    a->startRotation[i] = src.Vector();
    src.Keys(n, WorldKeyBytes(v), [&](const unsigned char* p, long long k) {
      a->positionKeys[i][k] = VectorAt(p);
      a->rotationKeys[i][k] = VectorAt(p + 12);
      if (v >= 6) a->morphKeys[i][k] = FloatAt(p + 24);
    });
  }
  for (int j = 0; j < added; ++j) {
    a->startPositionAdded[j] = src.Vector();
    a->startRotationAdded[j] = src.Vector();
    src.Keys(n, AddedKeyBytes(v), [&](const unsigned char* p, long long k) {
      a->positionAddedKeys[j][k] = VectorAt(p);
      a->rotationAddedKeys[j][k] = VectorAt(p + 12);
      CQuaternion& q = a->quaternionKeys[j][k];
      if (v >= 3) {
        q.s = FloatAt(p + 24);
        q.x = FloatAt(p + 28);
        q.y = FloatAt(p + 32);
        q.z = FloatAt(p + 36);
      } else {
        q.Id();
      }
      if (v >= 6) a->morphAddedKeys[j][k] = FloatAt(p + 40);
    });
  }
  if (raw) src.Int();  // "END"
  if (src.Failed()) {
    if (!in->Failed()) in->Fail(kWhat, "runs past the end of its chunk");
    ClearRecord(a);
    return false;
  }
  // The keyed flag says whether the arrays exist: a file without an animation
  // leaves none.
  if (keyed) {
    a->allocated = 1;
  } else {
    AnimReleaseKeys(a);
    a->allocated = 0;
  }
  return true;
}

void PutFloat(CDataContainer* c, float v) { c->storeFloat(v); }
void PutVector(CDataContainer* c, const CVector* v) {
  if (v)
    c->storeVector(*v);
  else
    c->storeVector(0.0f, 0.0f, 0.0f);
}

}  // namespace

// Every key array of the record in one zeroed block: the pages of slots that no
// object uses are never touched, so a record of many keys costs what it holds.
bool AnimCarveKeys(anim_class* a, int n) {
  if (n <= 0) return false;
  const size_t perKey = 4 + 3 * sizeof(CVector) +
                        ANIM_SLOTS * (4 * sizeof(CVector) + sizeof(CQuaternion) + 2 * sizeof(float));
  unsigned char* block = (unsigned char*)calloc((size_t)n, perKey);
  if (!block) return false;
  // Large pages: filling the used slots then takes a few faults, not thousands.
  AdviseHugePages(block, (size_t)n * perKey);
  a->keyBlock = block;
  unsigned char* at = block;
  a->cameraKeys = Carve<CVector>(&at, n);
  a->targetKeys = Carve<CVector>(&at, n);
  a->decalKeys = Carve<CVector>(&at, n);
  a->zoomKeys = Carve<float>(&at, n);
  for (int i = 0; i < ANIM_SLOTS; ++i) {
    a->positionKeys[i] = Carve<CVector>(&at, n);
    a->rotationKeys[i] = Carve<CVector>(&at, n);
    a->morphKeys[i] = Carve<float>(&at, n);
  }
  for (int j = 0; j < ANIM_SLOTS; ++j) {
    a->positionAddedKeys[j] = Carve<CVector>(&at, n);
    a->rotationAddedKeys[j] = Carve<CVector>(&at, n);
    a->quaternionKeys[j] = Carve<CQuaternion>(&at, n);
    a->morphAddedKeys[j] = Carve<float>(&at, n);
  }
  return true;
}

void SceneWriteKeys(QEL* q, SceneOutput* out, int options) {
  if (q->Header.KeysLayout != 8 || !q->anim) return;
  const anim_class* a = q->anim;
  out->Put("ANM", 4);
  CDataContainer c;
  if (options & 0x1000) c.setRaw();
  int last = a->nbFrames < 0 ? 0 : a->nbFrames >= ANIM_SLOTS ? ANIM_SLOTS - 1 : a->nbFrames;
  int w = q->nbWorld < 0 ? 0 : q->nbWorld > ANIM_SLOTS ? ANIM_SLOTS : q->nbWorld;
  int added = q->nbAdded < 0 ? 0 : q->nbAdded > ANIM_SLOTS ? ANIM_SLOTS : q->nbAdded;
  c.storeInt(a->allocated);
  c.storeInt(a->key);
  c.storeInt(a->frame);
  c.storeInt(last);
  c.storeInt(a->speed);
  c.store(a->tags, ANIM_SLOTS);
  c.storeInt(w);
  c.storeInt(added);
  c.storeVector(a->startCamera);
  c.storeVector(a->startTarget);
  c.storeVector(a->startDecal);
  PutFloat(&c, a->startZoom);
  // Missing arrays (a record that lost them) are written as zeros.
  for (int k = 0; k <= last; ++k) {
    PutVector(&c, a->cameraKeys ? &a->cameraKeys[k] : nullptr);
    PutVector(&c, a->targetKeys ? &a->targetKeys[k] : nullptr);
    PutVector(&c, a->decalKeys ? &a->decalKeys[k] : nullptr);
    PutFloat(&c, a->zoomKeys ? a->zoomKeys[k] : 0.0f);
  }
  for (int i = 0; i < w; ++i) {
    c.storeVector(a->startPosition[i]);
    c.storeVector(a->startRotation[i]);
    for (int k = 0; k <= last; ++k) {
      PutVector(&c, a->positionKeys[i] ? &a->positionKeys[i][k] : nullptr);
      PutVector(&c, a->rotationKeys[i] ? &a->rotationKeys[i][k] : nullptr);
      PutFloat(&c, a->morphKeys[i] ? a->morphKeys[i][k] : 0.0f);
    }
  }
  for (int j = 0; j < added; ++j) {
    c.storeVector(a->startPositionAdded[j]);
    c.storeVector(a->startRotationAdded[j]);
    for (int k = 0; k <= last; ++k) {
      PutVector(&c, a->positionAddedKeys[j] ? &a->positionAddedKeys[j][k] : nullptr);
      PutVector(&c, a->rotationAddedKeys[j] ? &a->rotationAddedKeys[j][k] : nullptr);
      CQuaternion id;
      id.Id();
      const CQuaternion& r = a->quaternionKeys[j] ? a->quaternionKeys[j][k] : id;
      c.store(r.s, r.x, r.y, r.z);
      PutFloat(&c, a->morphAddedKeys[j] ? a->morphAddedKeys[j][k] : 0.0f);
    }
  }
  SceneWriteChunk(out, &c, options);
}

bool SceneReadKeys(QEL* q, SceneReader* in) {
  int v = q->Header.KeysLayout;
  if (v == 0) return false;
  if (v > 8) {
    in->Fail(kWhat, "has an unknown layout");
    return false;
  }
  if (!q->anim) {
    ClearRecord(&anim_container_by_default);
    memset(&anim_container_by_default, 0, sizeof anim_container_by_default);
    q->anim = &anim_container_by_default;
  }
  // An imported scene's key frames (versions 3 to 8) are read into the spare
  // record and dropped.
  bool drop = v >= 3 && q->ImportFlag;
  anim_class* a = drop ? &anim_container_by_default_void : q->anim;
  q->AnimUpdated = 1;
  in->Skip(4, kWhat);  // "ANM"
  bool raw = v <= 6;
  SceneChunkStream chunk(in, kWhat, q->Header.RawContainers != 0);
  if (!raw && !chunk.Open()) {
    if (!drop) ClearRecord(a);
    return !drop;
  }
  if (in->Failed()) return false;
  if (!ReadRecord(a, in, v, raw, raw ? nullptr : &chunk, v == 8 ? ANIM_SLOTS : 2048) || (!raw && !chunk.Close())) {
    ClearRecord(a);
    a->nbFrames = 0;
  }
  if (drop) ClearRecord(a);
  return !drop;
}

void SceneForgetKeys(QEL* q) {
  if (q->anim) {
    ClearRecord(q->anim);
    q->anim->nbFrames = 0;
  }
}

void SceneClearAnimRecord(anim_class* a) { ClearRecord(a); }

void SceneForgetAnimArrays(anim_class* a) {
  a->zoomKeys = nullptr;
  a->cameraKeys = a->targetKeys = a->decalKeys = nullptr;
  memset(a->positionKeys, 0, sizeof a->positionKeys);
  memset(a->rotationKeys, 0, sizeof a->rotationKeys);
  memset(a->positionAddedKeys, 0, sizeof a->positionAddedKeys);
  memset(a->rotationAddedKeys, 0, sizeof a->rotationAddedKeys);
  memset(a->quaternionKeys, 0, sizeof a->quaternionKeys);
  memset(a->morphKeys, 0, sizeof a->morphKeys);
  memset(a->morphAddedKeys, 0, sizeof a->morphAddedKeys);
  a->keyBlock = nullptr;
  a->allocated = 0;
}

bool SceneAllocateAnimKeys(anim_class* a, int keys) {
  if (AllocateKeys(a, keys)) return true;
  ClearRecord(a);
  return false;
}

bool SceneReadAnimRecord(anim_class* a, SceneReader* in) {
  in->Skip(4, kWhat);  // "ANM"
  if (in->Failed()) return false;
  if (ReadRecord(a, in, 6, true, nullptr, ANIM_SLOTS)) return true;
  ClearRecord(a);
  a->nbFrames = 0;
  return false;
}
