// The key-frame section (the packed form with 8192 TAG flags) of 100 world and
// 100 added objects over 1,000 keys, written and read, beside compress2 level 1
// and uncompress of the same values laid out flat.
#include <benchmark/benchmark.h>
#include <math.h>
#include <string.h>
#include <zlib.h>

#include <vector>

#include "pairs.h"
#include "scene/anim.h"
#include "scene/qel.h"
#include "scene/sceneio.h"

namespace {

const int kObjects = 100;
const int kKeys = 1000;

// Smooth tracks, different for every object, as keying a motion gives.
void FillTracks(anim_class* a) {
  a->allocated = 1;
  a->nbFrames = kKeys - 1;
  a->speed = 10;
  for (int k = 0; k < kKeys; ++k) {
    a->tags[k] = (unsigned char)(k % 50 == 0);
    const float t = k * 0.01f;
    a->cameraKeys[k].Init(sinf(t) * 30.0f, 5.0f + t, cosf(t) * 30.0f);
    a->targetKeys[k].Init(0.0f, 1.0f, t);
    a->decalKeys[k].Init(0.0f, 0.0f, 0.0f);
    a->zoomKeys[k] = 15.0f + t;
  }
  for (int i = 0; i < kObjects; ++i) {
    a->startPosition[i].Init((float)i, 0.0f, 0.0f);
    a->startPositionAdded[i].Init(0.0f, (float)i, 0.0f);
    for (int k = 0; k < kKeys; ++k) {
      const float t = k * 0.013f + i * 0.7f;
      a->positionKeys[i][k].Init(sinf(t) * i, cosf(t * 0.5f), t);
      a->rotationKeys[i][k].Init(0.0f, t * 57.3f, 0.0f);
      a->morphKeys[i][k] = (float)(k % 24);
      a->positionAddedKeys[i][k].Init(cosf(t) * 4.0f, 1.0f, sinf(t) * 4.0f);
      a->rotationAddedKeys[i][k].Init(t, 0.0f, 0.0f);
      CQuaternion& q = a->quaternionKeys[i][k];
      q.s = cosf(t * 0.5f), q.x = 0.0f, q.y = sinf(t * 0.5f), q.z = 0.0f;
      a->morphAddedKeys[i][k] = 0.0f;
    }
  }
}

template <class T>
void Append(std::vector<unsigned char>* b, const T& v) {
  const unsigned char* p = (const unsigned char*)&v;
  b->insert(b->end(), p, p + sizeof v);
}

// The section's values in its order, flat: what the peer packs and unpacks.
std::vector<unsigned char> FlatValues(const anim_class* a) {
  std::vector<unsigned char> b;
  const int head[] = {a->allocated, a->key, a->frame, a->nbFrames, a->speed};
  Append(&b, head);
  b.insert(b.end(), a->tags, a->tags + ANIM_SLOTS);
  Append(&b, kObjects);
  Append(&b, kObjects);
  Append(&b, a->startCamera), Append(&b, a->startTarget), Append(&b, a->startDecal), Append(&b, a->startZoom);
  for (int k = 0; k < kKeys; ++k)
    Append(&b, a->cameraKeys[k]), Append(&b, a->targetKeys[k]), Append(&b, a->decalKeys[k]), Append(&b, a->zoomKeys[k]);
  for (int i = 0; i < kObjects; ++i) {
    Append(&b, a->startPosition[i]), Append(&b, a->startRotation[i]);
    for (int k = 0; k < kKeys; ++k)
      Append(&b, a->positionKeys[i][k]), Append(&b, a->rotationKeys[i][k]), Append(&b, a->morphKeys[i][k]);
  }
  for (int j = 0; j < kObjects; ++j) {
    Append(&b, a->startPositionAdded[j]), Append(&b, a->startRotationAdded[j]);
    for (int k = 0; k < kKeys; ++k) {
      const CQuaternion& q = a->quaternionKeys[j][k];
      const float r[4] = {q.s, q.x, q.y, q.z};
      Append(&b, a->positionAddedKeys[j][k]), Append(&b, a->rotationAddedKeys[j][k]), Append(&b, r);
      Append(&b, a->morphAddedKeys[j][k]);
    }
  }
  return b;
}

QEL* Scene8(anim_class* a) {
  QEL* q = new QEL;
  q->anim = a;
  q->nbWorld = q->nbAdded = kObjects;
  q->Header.KeysLayout = 8;
  return q;
}

void Register() {
  static anim_class* record = new anim_class();
  if (!SceneAllocateAnimKeys(record, kKeys)) return;
  FillTracks(record);
  static QEL* source = Scene8(record);
  static QEL* target = Scene8(new anim_class());
  static SceneOutput section;
  SceneWriteKeys(source, &section, 0);
  static std::vector<unsigned char> flat = FlatValues(record);
  static std::vector<unsigned char> packed(compressBound(flat.size()));
  uLongf packedLength = packed.size();
  compress2(packed.data(), &packedLength, flat.data(), flat.size(), 1);
  packed.resize(packedLength);
  printf("key-frame section of %d world and %d added objects over %d keys: %zu bytes; flat values %zu, "
         "zlib level 1 %zu\n",
         kObjects, kObjects, kKeys, section.length, flat.size(), packed.size());

  benchmark::RegisterBenchmark("keyframes_v8_write_100x100x1000", [](benchmark::State& s) {
    for (auto _ : s) {
      SceneOutput out;
      SceneWriteKeys(source, &out, 0);
      if (out.failed) s.SkipWithError("the section was not written");
      benchmark::DoNotOptimize(out.data);
    }
  })->Unit(benchmark::kMillisecond);
  benchmark::RegisterBenchmark("zlib_compress2_level1_keyframe_values", [](benchmark::State& s) {
    std::vector<unsigned char> out(compressBound(flat.size()));
    for (auto _ : s) {
      uLongf n = out.size();
      compress2(out.data(), &n, flat.data(), flat.size(), 1);
      benchmark::DoNotOptimize(out.data());
    }
  })->Unit(benchmark::kMillisecond);
  AddPair("Key-frame section of 100 + 100 objects over 1,000 keys vs compress2 level 1 of its values, written",
          "keyframes_v8_write_100x100x1000", "zlib_compress2_level1_keyframe_values", 1.5);

  // The read allocates the record's key arrays of every slot, as a load does.
  benchmark::RegisterBenchmark("keyframes_v8_read_100x100x1000", [](benchmark::State& s) {
    for (auto _ : s) {
      SceneReader in;
      in.OpenMemory(section.data, (long long)section.length);
      SceneReadKeys(target, &in);
      if (in.Failed() || target->anim->nbFrames != kKeys - 1) s.SkipWithError(in.Error());
    }
  })->Unit(benchmark::kMillisecond);
  benchmark::RegisterBenchmark("zlib_uncompress_keyframe_values", [](benchmark::State& s) {
    std::vector<unsigned char> out(flat.size());
    for (auto _ : s) {
      uLongf n = out.size();
      uncompress(out.data(), &n, packed.data(), packed.size());
      benchmark::DoNotOptimize(out.data());
    }
  })->Unit(benchmark::kMillisecond);
  AddPair("Key-frame section of 100 + 100 objects over 1,000 keys vs uncompress of its values, read",
          "keyframes_v8_read_100x100x1000", "zlib_uncompress_keyframe_values", 1.5);
}

BenchSetup setup(Register);

}  // namespace
