// DATAANIM animations: bones by name with their rest offsets, then every
// bone's keys (translation and rotation), little-endian.
#include <math.h>
#include <stdint.h>
#include <stdlib.h>
#include <string.h>

#include <vector>

#include "formats/skeletons.h"
#include "foundation/hostwindows.h"  // Required for: POK_INFO
#include "image/imagedata.h"         // Required for: CFileReplace
#include "modelling/bones/bonetree.h"

namespace {

constexpr long long kBoneRecord = 44;
constexpr long long kKeyRecord = 28;

int NoFile() {
  POK_INFO("Problem accessing file.");
  return 0;
}

int32_t Int(const unsigned char* p) {
  int32_t v;
  memcpy(&v, p, 4);
  return v;
}

float Float(const unsigned char* p) {
  float v;
  memcpy(&v, p, 4);
  return v;
}

// Ranges that start empty (100000 .. -100000) and widen.
struct Range {
  float lo = 100000, hi = -100000;
  void Add(float v) {
    if (v < lo) lo = v;
    if (v > hi) hi = v;
  }
  float Size() const { return hi - lo; }
};

// The first bone by id whose name matches a record's name within its 32 bytes.
CNode* FindBone(CNode* const* table, int count, const unsigned char* record) {
  char name[33];
  memcpy(name, record, 32);
  name[32] = 0;
  for (int k = 0; k < count; ++k)
    if (table[k] && strncmp(table[k]->Name, name, 32) == 0) return table[k];
  return nullptr;
}

CQuaternion Unit(CQuaternion q) {
  const float n = q.Norme();
  if (n > 0) {
    q.Init(q.s / n, q.x / n, q.y / n, q.z / n);
  } else {
    q.Id();
  }
  return q;
}

bool Put(FILE* f, const void* p, size_t n) { return fwrite(p, 1, n, f) == n; }

}  // namespace

void TreeFromDataAnim(CNode* node, float factor, const CVector* restDirection, const CVector* fileDirection) {
  if (!node || node->NbChilds < 1) return;
  const CNode* child = node->Childs[0];
  CVector a = restDirection[child->Id], b = fileDirection[child->Id];
  if (a.Norme() <= 0.001f || b.Norme() <= 0.001f) return;
  a.Normalise();
  b.Normalise();
  CVector axis{a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
  axis.Normalise();
  float dot = a.x * b.x + a.y * b.y + a.z * b.z;
  dot = dot > 1 ? 1 : (dot < -1 ? -1 : dot);
  const float angle = acosf(dot) * factor;
  if (fabsf(angle) > 0.001f) {
    node->Quaternion.Id();
    node->Quaternion.AxisAngle(axis, angle);
  }
}

int LOADSKELETON_DATAANIM_ANIMONLY(const char* path, CTree* tree, int key, int align) {
  if (!tree) return 0;
  size_t size = 0;
  unsigned char* data = SkeletonReadFile ? SkeletonReadFile(path, &size) : nullptr;
  if (!data) return NoFile();
  const int r = LOADSKELETON_DATAANIM_ANIMONLY_Memory(data, size, tree, key, align);
  free(data);
  return r;
}

int LOADSKELETON_DATAANIM_ANIMONLY_Memory(const unsigned char* data, size_t size, CTree* tree, int k0, int align) {
  if (!tree) return 0;
  // The counts must fit the file before anything changes.
  if (!data || size < 8) return NoFile();
  const long long nb = Int(data), nk = Int(data + 4);
  const long long room = (long long)size - 8;
  if (nb < 0 || nk < 0 || nb * kBoneRecord > room) return NoFile();
  if (nb > 0 && nk > (room - nb * kBoneRecord) / (nb * kKeyRecord)) return NoFile();
  const unsigned char* bones = data + 8;
  const unsigned char* keys = bones + nb * kBoneRecord;

  std::vector<CNode*> table(TREE_MAX_IDS);
  const int count = tree->Bones(table.data());
  std::vector<CVector> rest(count > 0 ? count : 1, CVector{0, 0, 0}), file(count > 0 ? count : 1, CVector{0, 0, 0});
  Range tx, ty, tz;
  int named = 0;
  for (int k = 0; k < count; ++k) {
    CNode* b = table[k];
    if (!b) continue;
    b->Quaternion.Id();
    if (b->Prev) rest[k] = b->Pivot - b->Prev->Pivot;
    const bool foot = !strcmp(b->Name, "L_foot") || !strcmp(b->Name, "R_foot");
    if (foot) {
      tx.Add(b->Pivot.x);
      ty.Add(b->Pivot.y);
      tz.Add(b->Pivot.z);
    }
    if (!strcmp(b->Name, "head")) ty.Add(b->Pivot.y);
    named |= !strcmp(b->Name, "L_foot") ? 1 : !strcmp(b->Name, "R_foot") ? 2 : !strcmp(b->Name, "head") ? 4 : 0;
  }
  float width = tx.Size() > tz.Size() ? tx.Size() : tz.Size();
  const float height = ty.Size();
  Range fx, fy, fz;
  for (long long r = 0; r < nb; ++r) {
    const unsigned char* rec = bones + r * kBoneRecord;
    fx.Add(Float(rec + 32));
    fy.Add(Float(rec + 36));
    fz.Add(Float(rec + 40));
  }
  const float fileWidth = fx.Size() > fz.Size() ? fx.Size() : fz.Size();
  const float fileHeight = fy.Size();
  // Without both feet and the head, or over empty ranges, nothing is scaled.
  float h = 1, v = 1;
  if (named == 7) {
    if (width < height / 4) width *= 3;
    if (width > 0 && fileWidth > 0) h = width / fileWidth;
    if (height > 0 && fileHeight > 0) v = (height / 3) / fileHeight;
  }

  CNode* turned[4] = {nullptr, nullptr, nullptr, nullptr};
  static const char* const kTurned[4] = {"L_shoulder", "R_shoulder", "L_hip", "R_hip"};
  for (long long r = 0; r < nb; ++r) {
    const unsigned char* rec = bones + r * kBoneRecord;
    CNode* b = FindBone(table.data(), count, rec);
    if (!b) continue;
    if (b->Prev) file[b->Id].Init(Float(rec + 32), Float(rec + 36), Float(rec + 40));
    for (int t = 0; t < 4; ++t)
      if (!strcmp(b->Name, kTurned[t])) turned[t] = b;
  }
  if (align)
    for (int t = 0; t < 4; ++t) TreeFromDataAnim(turned[t], t < 2 ? 1.0f : -1.0f, rest.data(), file.data());

  const int mode = START_XML_SKELETION_ANIM;
  const int m = mode == -8 ? 8 : mode == -16 ? 16 : mode == -24 ? 24 : 0;
  for (long long r = 0; r < nb; ++r) {
    CNode* b = FindBone(table.data(), count, bones + r * kBoneRecord);
    if (!b) continue;
    const unsigned char* run = keys + r * nk * kKeyRecord;
    const CQuaternion rn = b->Quaternion;
    auto put = [&](long long k, long long j) {
      if (k < 0 || k >= NODE_KEYS) return;
      const unsigned char* p = run + j * kKeyRecord;
      b->KeyTranslate[k].Init(Float(p) * h, Float(p + 4) * v, Float(p + 8) * h);
      b->KeyEuler[k].Init(0, 0, 0);
      CQuaternion q;
      q.Init(Float(p + 24), Float(p + 12), Float(p + 16), Float(p + 20));
      b->KeyQuaternion[k] = Unit(HamiltonProduct(q, rn));
    };
    if (mode >= 0) {
      for (long long j = 0; j < nk && (long long)k0 + j < NODE_KEYS; ++j) put((long long)k0 + j, j);
    } else if (nk > 0) {
      for (int s = 0; s < m; ++s) put((long long)k0 + s, (long long)s * (nk - 1) / m);
    }
  }
  START_XML_SKELETION_ANIM = 0;
  tree->ReadKey(k0);
  return 1;
}

int WRITESKELETON_DATAANIM(const char* path, CTree* tree) {
  if (!tree) return 0;
  CFileReplace out;
  if (!out.Begin(path)) return NoFile();
  FILE* f = out.File();
  std::vector<CNode*> table(TREE_MAX_IDS);
  const int32_t nb = tree->Bones(table.data());
  int first = START_XML_SKELETION_ANIM < 0 ? 0 : START_XML_SKELETION_ANIM;
  if (first > NODE_KEYS) first = NODE_KEYS;
  int end = END_XML_SKELETION_ANIM > NODE_KEYS ? NODE_KEYS : END_XML_SKELETION_ANIM;
  if (end < first) end = first;
  const int32_t nk = end - first;
  bool ok = Put(f, &nb, 4) && Put(f, &nk, 4);
  for (int id = 0; id < nb && ok; ++id) {
    const CNode* b = table[id];
    unsigned char rec[kBoneRecord] = {};
    if (b) {
      memcpy(rec, b->Name, strnlen(b->Name, 32));
      const CVector p = b->Prev ? b->Pivot - b->Prev->Pivot : b->Pivot;
      memcpy(rec + 32, &p.x, 4);
      memcpy(rec + 36, &p.y, 4);
      memcpy(rec + 40, &p.z, 4);
    }
    ok = Put(f, rec, sizeof rec);
  }
  for (int id = 0; id < nb && ok; ++id) {
    const CNode* b = table[id];
    for (int k = first; k < end && ok; ++k) {
      float rec[7] = {0, 0, 0, 0, 0, 0, 1};
      if (b) {
        const CQuaternion q = SkeletonKeyRotation(b, k);
        const float values[7] = {b->KeyTranslate[k].x, b->KeyTranslate[k].y, b->KeyTranslate[k].z, q.x, q.y, q.z, q.s};
        memcpy(rec, values, sizeof rec);
      }
      ok = Put(f, rec, sizeof rec);
    }
  }
  if (!ok) {
    out.Abort();
    return NoFile();
  }
  if (!out.Commit()) return NoFile();
  return 1;
}
