// The volume slots and banks: counted buffers, creation and files, voxel
// access, painting, combining and smoothing.
#include "scriptapi/modelling/volumes.h"

#include <math.h>    // Required for: sqrtf(), sqrt()
#include <stdio.h>   // Required for: snprintf(), fclose()
#include <stdlib.h>  // Required for: calloc(), malloc(), free()
#include <string.h>  // Required for: memset(), memcpy(), strrchr()
#if defined(__linux__)
#include <sys/mman.h>  // Required for: madvise()
#endif

#include <map>
#include <vector>

#include "foundation/debuglog.h"  // Required for: Logg()
#include "mesh/volumes/scene/erl.h"  // Required for: ERLRuns, ERLReadRunsFile(), ERLReadRunsMemory()
#include "scene/qel.h"
#include "scene/savestate.h"  // Required for: str_directory_qel
#include "script/program.h"   // Required for: Variable
#include "script/registry.h"  // Required for: SCRIPT_RUNTIME_ERROR
#include "script/refuse.h"
#include "scriptapi/builtin.h"
#include "scriptapi/scriptfiles.h"

const long long VOLUM_MAX_BYTES = 1LL << 30;

VolumSlot erls[VOLUM_SLOTS];
VolumBank ERLBankList[VOLUM_BANKS];

namespace {

struct Held {
  int refs;
  long long bytes;
};
std::map<unsigned char*, Held>& Buffers() {
  static std::map<unsigned char*, Held> buffers;
  return buffers;
}
long long live_bytes = 0;

long long Cells(int rez) { return (long long)rez * rez * rez; }

bool SlotOk(int n, const char* name) {
  if (n >= 0 && n < VOLUM_SLOTS) return true;
  ScriptRefuseOverbounds(name, n, VOLUM_SLOTS);
  return false;
}

bool RezOk(int rez, const char* name) {
  if (rez >= VOLUM_MIN_REZ && rez <= VOLUM_MAX_REZ) return true;
  ScriptRefuseOverbounds(name, rez, VOLUM_MAX_REZ + 1);
  return false;
}

// Slot n when it holds voxels; null with the refusal otherwise.
VolumSlot* Filled(int n, const char* name) {
  if (!SlotOk(n, name)) return nullptr;
  VolumSlot* s = &erls[n];
  if (!s->data || s->rez < VOLUM_MIN_REZ) {
    ScriptRefuse(name, kScriptNotInitialized);
    return nullptr;
  }
  return s;
}

// A new zeroed buffer of rez^3 bytes, or null with Overbounds.
unsigned char* NewGrid(int rez, const char* name) {
  unsigned char* d = VolumBufferNew(Cells(rez));
  if (!d) ScriptRefuseOverbounds(name, Cells(rez) + live_bytes, VOLUM_MAX_BYTES);
  return d;
}

void SetSlot(VolumSlot* s, int rez, const CVector& mini, const CVector& maxi, unsigned char* data) {
  VolumBufferRelease(s->data);
  s->rez = rez, s->mini = mini, s->maxi = maxi, s->data = data;
}

bool Inside(const VolumSlot* s, long long x, long long y, long long z) {
  return x >= 0 && y >= 0 && z >= 0 && x < s->rez && y < s->rez && z < s->rez;
}

unsigned char& Voxel(VolumSlot* s, long long x, long long y, long long z) {
  return s->data[x + s->rez * (y + s->rez * z)];
}

int Trunc(float f) {
  if (!(f > -2147483648.0f)) return f == f ? -2147483647 - 1 : 0;
  if (f >= 2147483647.0f) return 2147483647;
  return (int)f;
}

int Poke(int n, long long x, long long y, long long z, int val, const char* name) {
  VolumSlot* s = Filled(n, name);
  if (s && Inside(s, x, y, z)) Voxel(s, x, y, z) = (unsigned char)(val & 255);
  return 0;
}

int Peek(int n, long long x, long long y, long long z, const char* name) {
  VolumSlot* s = Filled(n, name);
  return s && Inside(s, x, y, z) ? Voxel(s, x, y, z) : 0;
}

// Narrows [t0, t1) to the steps t of the line where a + t d / m lies in 0 ...
// rez - 1 (the coordinate is monotonic in t).
void LineWindow(long long a, long long d, long long m, int rez, long long* t0, long long* t1) {
  auto at = [&](long long t) { return a + (long long)((__int128)t * d / m); };
  auto first = [&](auto pred) {  // the first t in [*t0, *t1) with pred, else *t1
    long long lo = *t0, hi = *t1;
    while (lo < hi) {
      const long long mid = lo + (hi - lo) / 2;
      if (pred(at(mid))) hi = mid;
      else lo = mid + 1;
    }
    return lo;
  };
  if (d >= 0) {
    const long long lo = first([](long long v) { return v >= 0; });
    const long long hi = first([&](long long v) { return v > rez - 1; });
    *t0 = lo, *t1 = hi < *t1 ? hi : *t1;
  } else {
    const long long lo = first([&](long long v) { return v <= rez - 1; });
    const long long hi = first([](long long v) { return v < 0; });
    *t0 = lo, *t1 = hi < *t1 ? hi : *t1;
  }
  if (*t1 < *t0) *t1 = *t0;
}

long long Clamp(long long v, int rez) { return v < 0 ? 0 : v > rez - 1 ? rez - 1 : v; }

template <class Op>
int Combine(Variable* a, const char* name, Op op) {
  VolumSlot* n = Filled(ArgInt(a, 0), name);
  if (!n) return 0;
  VolumSlot* x = Filled(ArgInt(a, 1), name);
  VolumSlot* y = x ? Filled(ArgInt(a, 2), name) : nullptr;
  if (!y) return 0;
  if (x->rez != n->rez || y->rez != n->rez) {
    ScriptRefuse(name, kScriptNotInitialized);
    return 0;
  }
  const long long cells = Cells(n->rez);
  for (long long i = 0; i < cells; i++) n->data[i] = (unsigned char)op(x->data[i], y->data[i]);
  return 0;
}

int SetCorner(Variable* a, bool maxi, const char* name) {
  if (!SlotOk(ArgInt(a, 0), name)) return 0;
  (maxi ? erls[ArgInt(a, 0)].maxi : erls[ArgInt(a, 0)].mini).Init(ArgFloat(a, 1), ArgFloat(a, 2), ArgFloat(a, 3));
  return 0;
}

int GetCorner(Variable* a, bool maxi, const char* name) {
  if (!SlotOk(ArgInt(a, 0), name)) return 0;
  float* m = ArgVector(a, 1, name);
  if (!m) return 0;
  const CVector& v = maxi ? erls[ArgInt(a, 0)].maxi : erls[ArgInt(a, 0)].mini;
  m[0] = v.x, m[1] = v.y, m[2] = v.z;
  return 0;
}

// Copies the volume state between the globals and a bank, the buffers held
// by the destination retained and the ones it held released.
void CopyState(VolumSlot* dst_slots, unsigned char** dst_work, unsigned char* dst_interpol, int* dst_start,
               float* dst_eq, const VolumSlot* src_slots, unsigned char* src_work, const unsigned char* src_interpol,
               int src_start, float src_eq) {
  for (int i = 0; i < VOLUM_SLOTS; i++) {
    VolumBufferRetain(src_slots[i].data);
    VolumBufferRelease(dst_slots[i].data);
    dst_slots[i] = src_slots[i];
  }
  VolumBufferRetain(src_work);
  VolumBufferRelease(*dst_work);
  *dst_work = src_work;
  if (dst_interpol != src_interpol) memcpy(dst_interpol, src_interpol, 256 * 256);
  *dst_start = src_start;
  *dst_eq = src_eq;
}

bool BankOk(int bank, const char* name) {
  if (bank >= 0 && bank < VOLUM_BANKS) return true;
  ScriptRefuseOverbounds(name, bank, VOLUM_BANKS);
  return false;
}

void LogLoad(const char* fname, const char* why) {
  char line[1200];
  snprintf(line, sizeof line, "volumLoad: \"%s\" %s", fname, why);
  Logg("script", line);
}

}  // namespace

unsigned char* VolumBufferNew(long long bytes, bool zeroed) {
  if (bytes <= 0 || live_bytes + bytes > VOLUM_MAX_BYTES) return nullptr;
  unsigned char* d = nullptr;
#if defined(__linux__) && defined(MADV_HUGEPAGE)
  // A grid written whole at once, of 2 MiB or more: on 2 MiB pages it is
  // brought in with a fault a page, not one every 4 KiB.
  const size_t huge = (size_t)2 << 20;
  if (!zeroed && (size_t)bytes >= huge) {
    const size_t size = ((size_t)bytes + huge - 1) / huge * huge;
    d = (unsigned char*)aligned_alloc(huge, size);
    if (d) madvise(d, size, MADV_HUGEPAGE);
  }
#endif
  if (!d) d = (unsigned char*)(zeroed ? calloc((size_t)bytes, 1) : malloc((size_t)bytes));
  if (!d) return nullptr;
  Buffers()[d] = Held{1, bytes};
  live_bytes += bytes;
  return d;
}

void VolumBufferRetain(unsigned char* data) {
  if (!data) return;
  auto it = Buffers().find(data);
  if (it != Buffers().end()) it->second.refs++;
}

void VolumBufferRelease(unsigned char*& data) {
  if (!data) return;
  auto it = Buffers().find(data);
  if (it != Buffers().end() && --it->second.refs <= 0) {
    live_bytes -= it->second.bytes;
    Buffers().erase(it);
    free(data);
  }
  data = nullptr;
}

long long VolumBufferBytes() { return live_bytes; }

void SmoothVolum(int rez, const unsigned char* data, unsigned char* out) {
  if (rez <= 0 || !data || !out) return;
  struct Offset {
    int i, j, k;
    float w;
  };
  std::vector<Offset> offsets;
  float S = 0.0f;
  for (int k = -3; k <= 3; k++)
    for (int j = -3; j <= 3; j++)
      for (int i = -3; i <= 3; i++) {
        const float d = sqrtf((float)(i * i + j * j + k * k));
        const float w = i == 0 && j == 0 && k == 0 ? 5.0f : sqrtf(1.0f - fminf(d / 3.0f, 1.0f));
        S += w;
        offsets.push_back({i, j, k, w});
      }
  const float inv = 1.0f / S;
  const long long n = rez, nn = n * n;
  // One output plane at a time, every voxel summing its offsets in order.
  std::vector<float> acc((size_t)nn);
  for (long long z = 0; z < n; z++) {
    std::fill(acc.begin(), acc.end(), 0.0f);
    for (const Offset& o : offsets) {
      const long long zz = z + o.k;
      if (zz < 0 || zz >= n) continue;
      for (long long y = 0; y < n; y++) {
        const long long yy = y + o.j;
        if (yy < 0 || yy >= n) continue;
        const unsigned char* row = data + zz * nn + yy * n;
        float* a = acc.data() + y * n;
        const long long x0 = o.i < 0 ? -o.i : 0, x1 = o.i > 0 ? n - o.i : n;
        for (long long x = x0; x < x1; x++) a[x] = a[x] + o.w * (float)row[x + o.i];
      }
    }
    unsigned char* dst = out + z * nn;
    for (long long p = 0; p < nn; p++) {
      const float v = acc[(size_t)p] * inv;
      dst[p] = v >= 255.0f ? 255 : (unsigned char)(int)v;
    }
  }
}

int script_create_volum(Variable* a) {
  const int n = ArgInt(a, 0), rez = ArgInt(a, 1);
  if (!SlotOk(n, "volumCreate") || !RezOk(rez, "volumCreate")) return 0;
  const float* mini = ArgVector(a, 2, "volumCreate");
  const float* maxi = mini ? ArgVector(a, 3, "volumCreate") : nullptr;
  if (!maxi) return 0;
  unsigned char* d = NewGrid(rez, "volumCreate");
  if (!d) return 0;
  SetSlot(&erls[n], rez, CVector{mini[0], mini[1], mini[2]}, CVector{maxi[0], maxi[1], maxi[2]}, d);
  return 0;
}

int script_new_volum(Variable* a) {
  const int n = ArgInt(a, 0), rez = ArgInt(a, 1);
  if (!SlotOk(n, "volumNew") || !RezOk(rez, "volumNew")) return -1;
  if (volum_start >= 0 && volum_start != rez) return -1;
  VolumBufferRelease(buferls);
  buferls = NewGrid(rez, "volumNew");
  if (!buferls) return -1;
  volum_start = rez;
  unsigned char* d = NewGrid(rez, "volumNew");
  if (!d) return -1;
  SetSlot(&erls[n], rez, CVector{-1, -1, -1}, CVector{1, 1, 1}, d);
  return 0;
}

int script_load_volum(Variable* a) {
  const int n = ArgInt(a, 0);
  const char* fname = ArgText(a, 1);
  if (!SlotOk(n, "volumLoad")) return -1;
  ERLRuns runs;
  bool read = false;
  const char* slash = strrchr(fname, '/');
  QELFile* stored = ActualScene ? ActualScene->LoadingInsideFile(slash ? slash + 1 : fname) : nullptr;
  if (stored && stored->data) {
    read = ERLReadRunsMemory(stored->data, stored->size > 0 ? (size_t)stored->size : 0, &runs, ERL_RULE_VOLUMES);
  } else {
    long long size = 0;
    FILE* f = ScriptOpenFile("volumLoad", SCRIPT_ROOT_SCENE, fname, &size);
    if (!f) {
      if (!SCRIPT_RUNTIME_ERROR) {
        static thread_local char message[2200];
        snprintf(message, sizeof message, "Error file %s/%s not found.", str_directory_qel, fname);
        ScriptRefuse("volumLoad", message);
      }
      return -1;
    }
    read = ERLReadRunsFile(f, &runs, ERL_RULE_VOLUMES);
    fclose(f);
  }
  if (!read) {
    LogLoad(fname, "does not read as a volume");
    return -1;
  }
  const int rez = runs.n;
  if (volum_start >= 0 && volum_start != rez) return -1;
  VolumBufferRelease(buferls);
  buferls = NewGrid(rez, "volumLoad");
  if (!buferls) return -1;
  volum_start = rez;
  unsigned char* d = NewGrid(rez, "volumLoad");
  if (!d) return -1;
  if (runs.Voxels) SmoothVolum(rez, runs.Voxels, d);
  SetSlot(&erls[n], rez, runs.Min, runs.Max, d);
  return 0;
}

int script_smooth_volum(Variable* a) {
  VolumSlot* s = Filled(ArgInt(a, 0), "volumSmooth");
  if (!s) return 0;
  unsigned char* d = NewGrid(s->rez, "volumSmooth");
  if (!d) return 0;
  SmoothVolum(s->rez, s->data, d);
  VolumBufferRelease(s->data);
  s->data = d;
  return 0;
}

int script_clear_volum(Variable* a) {
  if (VolumSlot* s = Filled(ArgInt(a, 0), "volumClear")) memset(s->data, 0, (size_t)Cells(s->rez));
  return 0;
}

int script_getREZ_volum(Variable* a) { return SlotOk(ArgInt(a, 0), "volumGetDimension") ? erls[ArgInt(a, 0)].rez : 0; }

int script_setmin_volum(Variable* a) { return SetCorner(a, false, "volumSetMin"); }
int script_setmax_volum(Variable* a) { return SetCorner(a, true, "volumSetMax"); }
int script_getmin_volum(Variable* a) { return GetCorner(a, false, "volumGetMin"); }
int script_getmax_volum(Variable* a) { return GetCorner(a, true, "volumGetMax"); }

int script_store_volum(Variable* a) {
  const int bank = ArgInt(a, 0);
  if (!BankOk(bank, "volumBankStore")) return 0;
  VolumBank& b = ERLBankList[bank];
  CopyState(b.slots, &b.buferls, b.interpol, &b.volum_start, &b.eq, erls, buferls, interpol, volum_start, VOLUM_EQ);
  return 0;
}

int script_read_volum(Variable* a) {
  const int bank = ArgInt(a, 0);
  if (!BankOk(bank, "volumBankRead")) return 0;
  VolumBank& b = ERLBankList[bank];
  CopyState(erls, &buferls, interpol, &volum_start, &VOLUM_EQ, b.slots, b.buferls, b.interpol, b.volum_start, b.eq);
  return 0;
}

int script_poke_volum(Variable* a) {
  return Poke(ArgInt(a, 0), ArgInt(a, 1), ArgInt(a, 2), ArgInt(a, 3), ArgInt(a, 4), "volumPoke");
}
int script_patch_volum(Variable* a) {
  return Poke(ArgInt(a, 0), ArgInt(a, 1), ArgInt(a, 2), ArgInt(a, 3), ArgInt(a, 4), "volumPatch");
}
int script_peek_volum(Variable* a) { return Peek(ArgInt(a, 0), ArgInt(a, 1), ArgInt(a, 2), ArgInt(a, 3), "volumPeek"); }

int script_poke_volumV(Variable* a) {
  const float* p = ArgVector(a, 1, "volumPokeV");
  return p ? Poke(ArgInt(a, 0), Trunc(p[0]), Trunc(p[1]), Trunc(p[2]), ArgInt(a, 2), "volumPokeV") : 0;
}
int script_peek_volumV(Variable* a) {
  const float* p = ArgVector(a, 1, "volumPeekV");
  return p ? Peek(ArgInt(a, 0), Trunc(p[0]), Trunc(p[1]), Trunc(p[2]), "volumPeekV") : 0;
}

int script_line_volum(Variable* a) {
  VolumSlot* s = Filled(ArgInt(a, 0), "volumLine");
  const float* pa = s ? ArgVector(a, 1, "volumLine") : nullptr;
  const float* pb = pa ? ArgVector(a, 2, "volumLine") : nullptr;
  if (!pb) return 0;
  const long long ax = Trunc(pa[0]), ay = Trunc(pa[1]), az = Trunc(pa[2]);
  const long long dx = (long long)Trunc(pb[0]) - ax, dy = (long long)Trunc(pb[1]) - ay,
                  dz = (long long)Trunc(pb[2]) - az;
  long long m = llabs(dx);
  if (llabs(dy) > m) m = llabs(dy);
  if (llabs(dz) > m) m = llabs(dz);
  const unsigned char val = (unsigned char)(ArgInt(a, 3) & 255);
  // Each coordinate moves monotonically with t: only the steps whose three
  // coordinates can lie inside the grid are walked.
  long long t0 = 0, t1 = m;
  const long long from[3] = {ax, ay, az}, step[3] = {dx, dy, dz};
  for (int k = 0; k < 3 && t0 < t1; k++) LineWindow(from[k], step[k], m, s->rez, &t0, &t1);
  for (long long t = t0; t < t1; t++) {
    const long long x = ax + (long long)((__int128)t * dx / m), y = ay + (long long)((__int128)t * dy / m),
                    z = az + (long long)((__int128)t * dz / m);
    if (Inside(s, x, y, z)) Voxel(s, x, y, z) = val;
  }
  return 0;
}

int script_cube_volum(Variable* a) {
  VolumSlot* s = Filled(ArgInt(a, 0), "volumCube");
  const float* pa = s ? ArgVector(a, 1, "volumCube") : nullptr;
  const float* pb = pa ? ArgVector(a, 2, "volumCube") : nullptr;
  if (!pb) return 0;
  long long lo[3], hi[3];
  for (int k = 0; k < 3; k++) {
    const long long u = Trunc(pa[k]), v = Trunc(pb[k]);
    lo[k] = Clamp(u < v ? u : v, s->rez);
    hi[k] = Clamp(u < v ? v : u, s->rez);
  }
  const unsigned char val = (unsigned char)(ArgInt(a, 3) & 255);
  for (long long z = lo[2]; z < hi[2]; z++)
    for (long long y = lo[1]; y < hi[1]; y++)
      for (long long x = lo[0]; x < hi[0]; x++) Voxel(s, x, y, z) = val;
  return 0;
}

int script_ball_volum(Variable* a) {
  VolumSlot* s = Filled(ArgInt(a, 0), "volumSphere");
  const float* pc = s ? ArgVector(a, 1, "volumSphere") : nullptr;
  if (!pc) return 0;
  const long long R = ArgInt(a, 2);
  const long long c[3] = {Trunc(pc[0]), Trunc(pc[1]), Trunc(pc[2])};
  long long lo[3], hi[3];
  for (int k = 0; k < 3; k++) lo[k] = Clamp(c[k] - R, s->rez), hi[k] = Clamp(c[k] + R, s->rez);
  const unsigned char val = (unsigned char)(ArgInt(a, 3) & 255);
  for (long long z = lo[2]; z < hi[2]; z++)
    for (long long y = lo[1]; y < hi[1]; y++)
      for (long long x = lo[0]; x < hi[0]; x++) {
        const long long d2 = (x - c[0]) * (x - c[0]) + (y - c[1]) * (y - c[1]) + (z - c[2]) * (z - c[2]);
        if (sqrt((double)d2) < (double)R) Voxel(s, x, y, z) = val;
      }
  return 0;
}

int script_bool_add_volum(Variable* a) {
  return Combine(a, "volumBoolAdd", [](int x, int y) { return x + y > 255 ? 255 : x + y; });
}
int script_bool_sub_volum(Variable* a) {
  return Combine(a, "volumBoolSub", [](int x, int y) { return x - y < 0 ? 0 : x - y; });
}
int script_bool_adds_volum(Variable* a) {
  return Combine(a, "volumBoolAddStrict", [](int x, int y) { return (x + y) / 2; });
}
int script_bool_subs_volum(Variable* a) {
  return Combine(a, "volumBoolSubStrict", [](int x, int y) { return x != 0 && y == 0 ? x : 0; });
}
