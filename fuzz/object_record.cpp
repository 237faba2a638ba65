// Fuzzes the packed object records of the scripts: bytes read as an added or a
// world object record, appended or in place of an object, at offsets and
// lengths around the text. Whatever reads must lie within the scene's tables,
// store again and read back; the byte patches and saved copies stay inside
// their texts.
#include <stdint.h>
#include <stdlib.h>
#include <string.h>

#include "fuzz/harness_limits.h"
#include "mesh/object/object3d.h"
#include "modelling/bones/bonetree.h"
#include "net/pack.h"
#include "scene/qel.h"
#include "script/execute.h"
#include "script/program.h"
#include "script/registry.h"

namespace {

QEL* Stage() {
  static QEL* q = new QEL;
  return q;
}

char recordName[] = "rec";
char copyName[] = "copy";

void Empty(QEL* q) {
  for (int i = 0; i < SCENE_OBJECTS; ++i) {
    DeleteObject(q->World[i]);
    q->World[i] = nullptr;
    q->ReleaseWorldBones(i);
    DeleteObject(q->Added[i]);
    q->Added[i] = nullptr;
  }
  q->nbWorld = q->nbAdded = 0;
}

CObject3D* Cube() {
  CObject3D* o = new CObject3D;
  o->Cube(1, 1, 1);
  return o;
}

bool Sound(QEL* q) {
  if (q->nbAdded < 0 || q->nbAdded > SCENE_OBJECTS || q->nbWorld < 0 || q->nbWorld > SCENE_OBJECTS) return false;
  for (int i = 0; i < q->nbAdded; ++i)
    if (q->Added[i] && !AllFaceCornersValid(*q->Added[i])) return false;
  for (int i = 0; i < q->nbWorld; ++i)
    if (q->World[i] && !AllFaceCornersValid(*q->World[i])) return false;
  return true;
}

int Call(int (*f)(Variable*), int a0, const char* s, int a2, int a3, bool svarFirst) {
  Variable a[4];
  if (svarFirst) {
    a[0].text = const_cast<char*>(s);
    a[1].ival = a2;
    a[2].ival = a3;
  } else {
    a[0].ival = a0;
    a[1].text = const_cast<char*>(s);
    a[2].ival = a2;
    a[3].ival = a3;
  }
  return f(a);
}

// The copy variable's text, by the release rule the built-ins follow.
void Release(Variable& v) {
  if (v.owns && v.size > 0) free(v.text);
  v.text = nullptr;
  v.size = 0;
}

}  // namespace

// Byte 0: bit 0 a world record (else added), bit 1 in place of slot 0 (else
// appended), bit 2 a texture offset. Byte 1: the offset (-1 to 6); byte 2: the
// length's distance from the text's end (-4 to 3); byte 3: a patch offset and
// a saved-copy index. The record follows.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 4) return 0;
  if (!FuzzLargeMode() && size > (1u << 18)) return 0;
  const uint8_t how = data[0];
  const bool world = how & 1;
  const bool replace = how & 2;
  const int n = (int)(size - 4);
  const int ofs = (int)(data[1] & 7) - 1;
  const int len = n - (ofs > 0 ? ofs : 0) + (int)(data[2] & 7) - 4;

  QEL* q = Stage();
  ActualScene = q;
  Scene.SuperRendu = 0;
  SCRIPT_RUNTIME_ERROR = nullptr;
  SCRIPT_RUNTIME_ERROR_FN = nullptr;
  Variable vars[2];
  vars[0].name = recordName;
  vars[1].name = copyName;
  vars[0].type = vars[1].type = VAR_STRING;
  // The text is exactly the record, so a read past it is seen.
  vars[0].text = static_cast<char*>(malloc(n > 0 ? (size_t)n : 1));
  if (n > 0) memcpy(vars[0].text, data + 4, (size_t)n);
  vars[0].size = n;
  Fonction fn;
  fn.vars = vars;
  fn.nvars = 2;
  function_in_execution = &fn;

  q->Added[0] = Cube();
  q->World[0] = Cube();
  q->nbAdded = q->nbWorld = 1;
  Variable offset[1];
  offset[0].ival = how & 4 ? (int)(int8_t)data[3] : 0;
  script_unpak_settexofs(offset);

  int r;
  if (replace)
    r = Call(world ? script_unpakworld2 : script_unpakadded2, 0, recordName, ofs, len, false);
  else
    r = Call(world ? script_unpakworld : script_unpakadded, 0, recordName, ofs, len, true);
  if (!Sound(q)) __builtin_trap();
  // Slot 0 is always there and the tables have room: the record reads or is refused as damaged.
  const int success = replace ? (world ? 0 : 1) : 1;
  const int count = world ? q->nbWorld : q->nbAdded;
  if ((r != success && r != -1) || count != (r == success && !replace ? 2 : 1)) __builtin_trap();
  // What was read stores again and reads back whole.
  if (r == success) {
    const int stored = Call(world ? script_pakworld : script_pakadded, replace ? 0 : 1, copyName, 0, 0, false);
    if (stored < 4 || vars[1].size != stored) __builtin_trap();
    const int back = Call(world ? script_unpakworld : script_unpakadded, 0, copyName, 0, stored, true);
    if (back != count || !Sound(q)) __builtin_trap();
  }

  // Patches and saved copies at offsets around the text.
  const int patch = (int)(data[3] >> 2) - 4;
  const int before = vars[0].size;
  Call(script_unpak_setint, 0, recordName, patch, 0x5A5A5A5A, true);
  Call(script_unpak_getint, 0, recordName, patch, 0, true);
  Variable f[3];
  f[0].text = recordName;
  f[1].ival = patch + 1;
  f[2].fval = 1.5f;
  script_unpak_setfloat(f);
  script_unpak_getfloat(f);
  const int ndx = (int)data[3] * 5 - 8;
  Call(script_setcharptr, ndx, recordName, 0, 0, false);
  Call(script_getcharptr, ndx, copyName, 0, 0, false);
  if (vars[0].size != before) __builtin_trap();
  if (ndx >= 0 && ndx < BUFFER_STACK &&
      (vars[1].size != before || (before > 0 && memcmp(vars[1].text, vars[0].text, before))))
    __builtin_trap();

  ClearBufferStack();
  free(vars[0].text);
  Release(vars[1]);
  fn.vars = nullptr;
  fn.nvars = 0;
  function_in_execution = nullptr;
  texture_offset_unpack = 0;
  Empty(q);
  return 0;
}
