// Fuzzes the two-object commands on the scene's world table: the add, sub and
// split keyword forms and the fusion merge, with the input layout of the mesh
// operation harnesses (fuzz/mesh_ops_common.h). The two objects are the
// current and the previous world object, the second moved by the argument
// bytes; the operation byte picks one or two commands in a row (a second add
// works on the first's ghosts), the argument bytes the switches, the current
// and previous indices (odd ones too), the boolean workers and the fusion's
// trim. Every object left in the table must have its corners inside its
// vertex array.
#include "fuzz/mesh_ops_common.h"
#include "mesh/booleans/workers.h"  // Required for: SetBooleanWorkers()
#include "modelling/scene/booleans.h"
#include "modelling/scene/fusionmerge.h"

namespace {

// One of the world table's two indices, or an odd one.
int Slot(uint8_t b, int fallback) { return b < 192 ? fallback : Count(b); }

void Command(int which, const Args& g) {
  switch (which % 4) {
    case 0: BooleanAdd(&Scene); break;
    case 1: BooleanSub(&Scene); break;
    case 2: WazaBool(&Scene); break;
    default: FusionMerge(&Scene, g[5] & 1); break;
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  Input in;
  if (!ReadInput(data, size, &in)) return 0;
  const Args& g = in.g;
  // The second object near the first: up to about two units on each axis.
  in.b->Coo = in.a->Coo + CVector{(float(g[1]) - 128.0f) / 64.0f, (float(g[2]) - 128.0f) / 64.0f,
                                  (float(g[3]) - 128.0f) / 64.0f};
  in.b->Status = g[4] & 1;
  in.a->Status = g[4] >> 1 & 1;
  Scene.World[0] = in.a;
  Scene.World[1] = in.b;
  Scene.nbWorld = 2;
  Scene.Focus = Slot(g[6], 0);
  Scene.FocusOld = Slot(g[10], 1);
  TOGGLE_ADDED = g[7] >> 1 & 1;
  TOGGLE_SELECTION = g[7] >> 2 & 1;
  SetBooleanWorkers(1 + g[8] % 3);
  Command(in.op, g);
  if (in.op & 64) Command(in.op >> 2, g);
  for (int i = 0; i < Scene.nbWorld; ++i) CheckKept(Scene.World[i]);
  ClearTables();
  Scene.FocusOld = 0;
  return 0;
}
