// A tab switch: SaveSceneOnglet of the current tab and LoadSceneOnglet of the
// other, two tabs of 2,000 objects each (1,000 world, 1,000 added), beside a
// memcpy of the same number of bytes (the globals into one record's block,
// another record's block into the globals). Both sides end with the other
// tab's state where the globals are; ours also moves the undo ring, edit log
// and key arrays (counted in the bytes), finds the ground of each added object
// and rebuilds the texture strip.
#include <benchmark/benchmark.h>
#include <stdio.h>
#include <string.h>

#include <vector>

#include "editor/state/sprayundo.h"
#include "editor/core/undo/undo.h"
#include "editor/state/interface.h"
#include "editor/tabs/scriptedit.h"
#include "editor/tabs/sceneonglet.h"
#include "mesh/object/object3d.h"
#include "pairs.h"
#include "scene/anim.h"
#include "scene/qel.h"
#include "scene/secondaryscene.h"  // Required for: SCENES

namespace {

const int kWorld = 1000, kAdded = 1000;

// Bytes one switch copies as blocks: each of save and load copies the scene,
// the globals' block, the animation record and the secondary-scene table, and
// the load moves the undo ring and the spray stores out of the globals and in.
long SwitchBytes() {
  const long block = (long)sizeof(QEL) + SceneOngletGlobalsSize() + (long)sizeof(anim_class) + (long)sizeof(SCENES);
  return 2 * block + 2 * ((long)sizeof(UndoRing) + (long)sizeof(undo_manager));
}

long RecordBytes() {
  return (long)sizeof(SceneOnglet) + SceneOngletGlobalsSize() + (long)sizeof(anim_class) +
         (long)sizeof(undo_manager) + SCN_ONGLET_SCRIPTS * (long)SCRIPT_TEXT_SIZE;
}

void EmptyScene() {
  Scene.CleanWorld = Scene.QELFields::CleanAdded = Scene.CleanLights = Scene.CleanVegetals = 1;
  Scene.CleanTextures = Scene.CleanInsideFiles = Scene.CleanLightmapData = 1;
  Scene.Clean();
}

// A cube of side 2 at (x, y, z), its box where it stands.
CObject3D* Cube(float x, float y, float z) {
  CObject3D* o = new CObject3D;
  o->Cube(2, 2, 2);
  o->Coo.Init(x, y, z);
  const float box[6] = {x - 1, x + 1, y - 1, y + 1, z - 1, z + 1};
  memcpy(o->Bounds, box, sizeof box);
  return o;
}

// A floor of world cubes on a 40-wide grid, an added object over each of them
// (so that every added object finds the world object it stands on).
void Fill(float offset) {
  for (int i = 0; i < kWorld; ++i)
    Scene.World[Scene.nbWorld++] = Cube(offset + (float)(i % 40) * 3, 0, (float)(i / 40) * 3);
  for (int j = 0; j < kAdded; ++j)
    Scene.Added[Scene.nbAdded++] = Cube(offset + (float)(j % 40) * 3, 0.5f, (float)(j / 40) * 3);
}

int current = 0;

void Switch() {
  SaveSceneOnglet(current);
  current = 1 - current;
  NUM_SCN_ONGLETS = current;
  LoadSceneOnglet(current, 1);
}

// Two tabs of 2,000 objects, tab 0 current; the first objects of each.
struct Tabs {
  CObject3D* first[2];
};

Tabs Open() {
  StartEditorSceneOnce();
  EmptyScene();
  InitSceneOnglet(0);
  SaveSceneOnglet(0);
  NUM_SCN_ONGLETS = current = 0;
  Fill(0);
  Tabs t;
  t.first[0] = Scene.World[0];
  InitSceneOnglet(1);
  SaveSceneOnglet(0);
  NUM_SCN_ONGLETS = current = 1;
  LoadSceneOnglet(1, 0);
  Fill(500);
  t.first[1] = Scene.World[0];
  Switch();
  return t;
}

void Close() {
  if (current != 0) Switch();
  FreeSO(SCN_ONGLETS[1], 1);
  delete SCN_ONGLETS[1];
  SCN_ONGLETS[1] = nullptr;
  SaveSceneOnglet(0);
  EmptyScene();
  SaveSceneOnglet(0);
}

void Register() {
  char label[160];
  snprintf(label, sizeof label, "Tab switch (Save + Load, 2 x 2,000 objects; record %.1f MB) vs memcpy of %.1f MB",
           RecordBytes() / 1048576.0, SwitchBytes() / 1048576.0);
  printf("tab record: %ld bytes (SceneOnglet %ld, globals block %ld); one switch copies %ld bytes\n", RecordBytes(),
         (long)sizeof(SceneOnglet), SceneOngletGlobalsSize(), SwitchBytes());

  benchmark::RegisterBenchmark("tab_switch/2000_objects", [](benchmark::State& s) {
    const Tabs t = Open();
    // Each switch brings the other tab's scene into the globals.
    bool right = Scene.World[0] == t.first[0] && Scene.nbWorld == kWorld && Scene.nbAdded == kAdded &&
                 Scene.AddedGround[kAdded - 1] == kWorld - 1;
    Switch();
    right = right && Scene.World[0] == t.first[1] && Scene.nbWorld == kWorld;
    Switch();
    if (!right) s.SkipWithError("the switch did not bring the other tab back");
    for (auto _ : s) Switch();
    s.counters["MB"] = SwitchBytes() / 1048576.0;
    Close();
  })->Unit(benchmark::kMillisecond);

  benchmark::RegisterBenchmark("memcpy/tab_switch_bytes", [](benchmark::State& s) {
    const size_t half = (size_t)SwitchBytes() / 2;
    std::vector<unsigned char> live(half), record[2] = {std::vector<unsigned char>(half), std::vector<unsigned char>(half)};
    for (size_t i = 0; i < half; ++i) live[i] = (unsigned char)(i * 7), record[1][i] = (unsigned char)(i * 13);
    int at = 0;
    auto step = [&]() {
      memcpy(record[at].data(), live.data(), half);
      at = 1 - at;
      memcpy(live.data(), record[at].data(), half);
    };
    step();
    step();
    if (memcmp(live.data(), record[at].data(), half) != 0 || memcmp(live.data(), record[1 - at].data(), half) == 0)
      s.SkipWithError("the copies differ");
    for (auto _ : s) {
      step();
      benchmark::DoNotOptimize(live.data());
    }
  })->Unit(benchmark::kMillisecond);
  AddPair(label, "tab_switch/2000_objects", "memcpy/tab_switch_bytes", 1.5);
}

const BenchSetup setup(Register);

}  // namespace
