// The number fields: arbitrary texts through getIntFromTextField and
// getFloatFromTextField, then the replication parameters read through them
// and the operations run on a small bank object. The world table is left room
// for 64 copies, so every run stays small while the bounds are checked: no
// operation makes more copies than the room, each makes exactly what its
// parameters ask when there is room, and the refused parameters make none.
//
// Input: up to 16 texts separated by '\n'; the first ten are the grid, populate
// and fractal fields and the shaped percentage, the rest path coordinates.
#include <stdio.h>   // Required for: fprintf()
#include <stdlib.h>  // Required for: abort()
#include <string.h>  // Required for: memchr(), memcpy()

#include "dialog_entries.h"
#include "editor/dialogs/bridges.h"  // Required for: getIntFromTextField(), getFloatFromTextField()
#include "editor/dialogs/fractal.h"
#include "editor/dialogs/replication.h"
#include "editor/dialogs/shaped.h"
#include "editor/state/banks.h"          // Required for: Bank_Object
#include "editor/state/extra_drawing.h"  // Required for: BANK_OBJ_NUMBER, SHAPING
#include "foundation/random.h"           // Required for: initrandom()
#include "mesh/object/object3d.h"
#include "platform/kit/controls.h"
#include "scene/qel.h"

namespace {

enum { TEXTS = 16, ROOM = 64 };

// Aborts, naming the line of the check that failed.
void Check(bool ok, int line = __builtin_LINE()) {
  if (ok) return;
  fprintf(stderr, "dialog_entries_fields.cpp:%d: check failed\n", line);
  abort();
}

CObject3D* Template() {
  CObject3D* o = new CObject3D;
  o->Init(3, 1);
  o->Vertices[0].Stok.Init(1, 0, 0);
  o->Vertices[1].Stok.Init(0, 1, 0);
  o->Vertices[2].Stok.Init(0, 0, 1);
  o->Faces[0].Init(0, 1, 2);
  return o;
}

// The world table with room for ROOM copies (the rest empty slots).
int Prepare() {
  if (!Bank_Object[0]) Bank_Object[0] = Template();
  BANK_OBJ_NUMBER = 0;
  Scene.nbWorld = REPLICATION_WORLD_MAX - ROOM;
  Scene.Focus = Scene.FocusOld = 0;
  initrandom();
  return Scene.nbWorld;
}

// Checks a run's copies against the room and the expected count, then releases them.
void Finish(int start, int made, long long expected) {
  Check(Scene.nbWorld >= start && Scene.nbWorld <= REPLICATION_WORLD_MAX);
  Check(made == Scene.nbWorld - start);
  Check(made == (expected < ROOM ? expected : (long long)ROOM));
  for (int i = start; i < Scene.nbWorld; ++i) DeleteObject(Scene.World[i]), Scene.World[i] = nullptr;
  Scene.nbWorld = 0;
}

// a x b, saturated above the room.
long long Times(long long a, long long b) { return a > ROOM || b > ROOM ? ROOM + 1 : a * b > ROOM ? ROOM + 1 : a * b; }

long long Side(int n) { return n > ROOM ? ROOM + 1 : 2LL * n + 1; }

// The nodes of a tree of `depth` levels with `branches` children a node, saturated.
long long Nodes(int depth, int branches) {
  long long total = 0, level = 1;
  for (int l = 0; l < depth && total <= ROOM && level > 0; ++l) {
    total += level;
    level = Times(level, branches);
  }
  return total;
}

}  // namespace

void FuzzFieldReaders(const uint8_t* data, size_t size) {
  static kit::TextField fields[TEXTS];
  int count = 0;
  for (size_t at = 0; count < TEXTS && at <= size; ++count) {
    const uint8_t* end = (const uint8_t*)memchr(data + at, '\n', size - at);
    const size_t n = end ? (size_t)(end - (data + at)) : size - at;
    char text[8192];
    const size_t k = n < sizeof text - 1 ? n : sizeof text - 1;
    if (k) memcpy(text, data + at, k);
    text[k] = 0;
    fields[count].SetString(text);
    Check(strlen(fields[count].value) < sizeof fields[count].value);
    at += n + 1;
    if (!end) {
      ++count;
      break;
    }
  }
  for (int i = count; i < TEXTS; ++i) fields[i].SetString("");

  // The readers: a value only when the text starts with a number; otherwise
  // the variable keeps what it held.
  int v[TEXTS];
  for (int i = 0; i < TEXTS; ++i) {
    int n = 12345;
    float f = 0.5f;
    const bool readInt = getIntFromTextField(&fields[i], &n);
    const bool readFloat = getFloatFromTextField(&fields[i], &f);
    if (!readInt) Check(n == 12345);
    if (!readFloat) Check(f == 0.5f);
    v[i] = n;
  }
  Check(!getIntFromTextField(nullptr, &v[0]) && !getFloatFromTextField(nullptr, nullptr));

  const int saved[] = {POPULATED_scale, POPULATED_numbers, POPULATED_density, POPULATED_seed,
                       FRACTAL_DEPTH,   FRACTAL_NUMBERS,   FRACTAL_PERCENT,   FRACTAL_SEED};

  // Grid.
  int start = Prepare();
  int nx = 0, ny = 0, nz = 0, pc = 50;
  getIntFromTextField(&fields[0], &nx);
  getIntFromTextField(&fields[1], &ny);
  getIntFromTextField(&fields[2], &nz);
  getIntFromTextField(&fields[3], &pc);
  const bool negative = nx < 0 || ny < 0 || nz < 0;
  Finish(start, GRID(nx, ny, nz, pc), negative ? 0 : Times(Times(Side(nx), Side(ny)), Side(nz)));

  // Populate: a side of 5 to 10 is allowed but its shuffle is long; it is run at 4.
  start = Prepare();
  getIntFromTextField(&fields[4], &POPULATED_numbers);
  getIntFromTextField(&fields[5], &POPULATED_density);
  getIntFromTextField(&fields[3], &POPULATED_scale);
  getIntFromTextField(&fields[6], &POPULATED_seed);
  if (POPULATED_numbers > 4 && POPULATED_numbers <= POPULATED_MAX_SIDE) POPULATED_numbers = 4;
  const int N = POPULATED_numbers;
  long long cells = N >= 0 && N <= POPULATED_MAX_SIDE ? (long long)N * N * N : 0;
  long long want = cells * POPULATED_density / 100;
  if (want > cells) want = cells;
  if (want < 0) want = 0;
  Finish(start, POPULATED(), want);

  // Fractal.
  start = Prepare();
  getIntFromTextField(&fields[7], &FRACTAL_DEPTH);
  getIntFromTextField(&fields[8], &FRACTAL_NUMBERS);
  getIntFromTextField(&fields[3], &FRACTAL_PERCENT);
  getIntFromTextField(&fields[6], &FRACTAL_SEED);
  const int branches = FRACTAL_NUMBERS < 0 ? 0 : FRACTAL_NUMBERS > FRACTAL_MAX_BRANCHES ? FRACTAL_MAX_BRANCHES
                                                                                          : FRACTAL_NUMBERS;
  Finish(start, FRACTALIZED(v[9] & 1), FRACTAL_DEPTH < 1 ? 0 : Nodes(FRACTAL_DEPTH, branches));

  // Shaped: the path from the remaining texts, three coordinates a point.
  start = Prepare();
  SHAPING.Free();
  for (int i = 10; i + 2 < TEXTS; i += 3) {
    CVector p{0, 0, 0};
    getFloatFromTextField(&fields[i], &p.x);
    getFloatFromTextField(&fields[i + 1], &p.y);
    getFloatFromTextField(&fields[i + 2], &p.z);
    SHAPING.Add(p);
  }
  int shapedPc = 50;
  getIntFromTextField(&fields[9], &shapedPc);
  const int made = SHAPED(v[3] & 3, shapedPc);
  Check(made >= 0 && made <= ROOM && (shapedPc > -100 || made == 0));
  Finish(start, made, made);
  float d = 0, s = 0;
  for (const float at : {0.0f, 1.0f, 1e30f, -1.0f}) {
    d = at;
    const int seg = posShape(&d, &s);
    Check(seg >= -1 && seg < (SHAPING.Count() > 1 ? SHAPING.Count() - 1 : 0));
  }
  SHAPING.Free();

  POPULATED_scale = saved[0], POPULATED_numbers = saved[1], POPULATED_density = saved[2], POPULATED_seed = saved[3];
  FRACTAL_DEPTH = saved[4], FRACTAL_NUMBERS = saved[5], FRACTAL_PERCENT = saved[6], FRACTAL_SEED = saved[7];
}
