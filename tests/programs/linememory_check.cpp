// A command line whose work runs out of memory, in a build whose allocator the
// program can make fail (no sanitizer holds operator new here): one request of
// a set size or more throws std::bad_alloc. The line is taken back with its
// message, the scene as before it, and the same line runs once memory is back.
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <new>
#include <string>

#include "editor/textcommands/linerun.h"
#include "editor/textcommands/textcommands.h"
#include "foundation/hostwindows.h"  // Required for: POK_INFO_Text
#include "mesh/object/object3d.h"
#include "scene/qel.h"
#include "scene/savestate.h"
#include "scene/selection.h"

namespace {

size_t failFrom = 0;  // requests of this many bytes or more fail; 0: none

void* Take(size_t n) {
  if (failFrom && n >= failFrom) return nullptr;
  return malloc(n ? n : 1);
}

int failures = 0;

void Expect(bool ok, const std::string& what) {
  if (ok) return;
  fprintf(stderr, "line memory: %s\n", what.c_str());
  failures++;
}

const char kMemory[] = "there is not enough memory for it";

// Runs the line with requests of `from` bytes failing; true when it was taken
// back with the memory message and the table holds what it held.
void Refused(const char* line, size_t from, const std::string& name) {
  // The object itself, or its copy in its slot.
  const CObject3D* first = Scene.World[0];
  const int count = Scene.nbWorld, faces = first ? first->nFaces : -1, vertices = first ? first->nVertices : -1;
  const float x = first && vertices > 0 ? first->Vertices[vertices - 1].Stok.x : 0;
  POK_INFO_Text[0] = 0;
  failFrom = from;
  const unsigned char r = script_command_guarded(line, &Scene);
  failFrom = 0;
  Expect(r == 0 && script_refused(), name + ": the line was not refused");
  Expect(strstr(POK_INFO_Text, kMemory) != nullptr, name + ": no message of memory (\"" + POK_INFO_Text + "\")");
  const CObject3D* o = Scene.World[0];
  const bool same =
      !first ? !o : o && o->nFaces == faces && o->nVertices == vertices && o->Vertices[vertices - 1].Stok.x == x;
  Expect(Scene.nbWorld == count && same, name + ": the scene is not as before the line");
}

}  // namespace

void* operator new(size_t n) {
  if (void* p = Take(n)) return p;
  throw std::bad_alloc();
}
void* operator new[](size_t n) {
  if (void* p = Take(n)) return p;
  throw std::bad_alloc();
}
void* operator new(size_t n, const std::nothrow_t&) noexcept { return Take(n); }
void* operator new[](size_t n, const std::nothrow_t&) noexcept { return Take(n); }
void operator delete(void* p) noexcept { free(p); }
void operator delete[](void* p) noexcept { free(p); }
void operator delete(void* p, size_t) noexcept { free(p); }
void operator delete[](void* p, size_t) noexcept { free(p); }
void operator delete(void* p, const std::nothrow_t&) noexcept { free(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { free(p); }

int main() {
  // A primitive whose arrays cannot be had: nothing is added.
  Refused("ADD GRID 1 1 200", 1 << 20, "a grid without memory");
  Expect(Scene.nbWorld == 0, "the refused grid left an object");
  // With memory the same line runs.
  Expect(script_command_guarded("ADD GRID 1 1 200", &Scene) == 1 && Scene.nbWorld == 1, "the grid is not made");
  // No room for the copy the line's target is kept in: the line does not run.
  Refused("TESSELATE", 8 << 20, "a tessellation without room for its target's copy");
  // An operation on it that runs out halfway: the grid stays, as it was.
  Refused("TESSELATE", 20 << 20, "a tessellation without memory");
  Refused("DUPLICATE", 1 << 20, "a copy without memory");
  Expect(Scene.Focus == 0, "the current object moved");
  Expect(script_command_guarded("TESSELATE", &Scene) == 1 && Scene.World[0]->nFaces == 4 * 2 * 200 * 200,
         "the tessellation does not run once memory is back");
  for (int i = 0; i < Scene.nbWorld; ++i) DeleteObject(Scene.World[i]), Scene.World[i] = nullptr;
  Scene.nbWorld = 0;
  if (failures) return 1;
  puts("line memory: every line short of memory was taken back");
  return 0;
}
