// The text-entry dialog's modes fed arbitrary text on a small scene: two world
// objects (one with a bone tree), three added objects (one an impostor), two
// texture slots and a vegetal. Names, the base name and the pivot name stay
// within their arrays, the tables keep their objects, every texture number
// stays a slot of 0 to 447 and the slots keep their pictures. The scene is
// emptied after each input, so that a leak shows.
// Input: byte 0 the mode (modulo 20), byte 1 the state (bit 0 TOGGLE_ADDED,
// bit 1 TOGGLE_SELECTION, bits 2-3 the current object 0, 1, 2 or 9, bits 4-6
// the current texture slot), then the field's text (up to a zero byte, at
// most 4,095 bytes, as a field holds).
#include <stdlib.h>
#include <string.h>

#include <algorithm>
#include <vector>

#include "dialog_entries.h"
#include "editor/state/editlog.h"    // Required for: ScriptEditLogReset()
#include "editor/dialogs/textentry.h"
#include "editor/dialogs/texturetable.h"  // Required for: TEXTURE_NT
#include "editor/state/extra_drawing.h"  // Required for: ObjectBaseName
#include "editor/state/modes.h"          // Required for: BIDULE_SELECTED, SELECTED_PIVOT
#include "mesh/object/object3d.h"
#include "modelling/bones/bonetree.h"
#include "scene/qel.h"
#include "scene/savestate.h"  // Required for: TOGGLE_ADDED
#include "scene/sceneio.h"    // Required for: VegetalRecordInt()
#include "scene/selection.h"  // Required for: TOGGLE_SELECTION, WorldObjectSelected
#include "world/vegetal.h"

namespace {

const int kSlots[] = {0, 1, 2, 5, 447, 448, -1, 40000};
const int kFocus[] = {0, 1, 2, 9};

void Check(bool ok) {
  if (!ok) __builtin_trap();
}

CObject3D* Make(const char* name, std::initializer_list<int> textures, const char* text, int impostor) {
  CObject3D* o = new CObject3D;
  strcpy(o->Name, name);
  o->Init(3, (int)textures.size());
  int f = 0;
  for (int t : textures) o->Faces[f].nT = o->Faces[f].nT2 = (short)t, f++;
  o->AnimString = text ? strdup(text) : nullptr;
  o->Impostor = impostor;
  return o;
}

struct Fixture {
  CTree* tree = nullptr;
  CNode* node = nullptr;
  std::vector<CObject3D*> added;
  std::vector<const unsigned char*> pixels;

  Fixture() {
    Scene.World[0] = Make("TREE", {1, 2, 1}, nullptr, -1);
    Scene.World[1] = Make("ROCK", {0}, nullptr, -1);
    Scene.nbWorld = 2;
    Scene.Added[0] = Make("TREE", {2}, "LOD:1", -1);
    Scene.Added[1] = Make("TREEIMP", {1}, "X\r\nY", 0);
    Scene.Added[2] = Make("", {}, nullptr, -1);
    Scene.Added[0]->Env = 1;
    Scene.nbAdded = 3;
    added.assign(Scene.Added, Scene.Added + 3);
    WorldObjectSelected[0] = WorldObjectSelected[1] = 1;
    tree = new CTree;
    node = new CNode;
    node->Id = 0;
    strcpy(node->Name, "Hip");
    tree->Root = node;
    Scene.WorldTrees[0] = tree;
    SELECTED_PIVOT = 0;
    char rgba[16] = {1, 2, 3, 4}, heights[4] = {7};
    Scene.InitTexture(1, rgba, 2, 2);
    Scene.InitBump(1, heights, 2, 2);
    Scene.InitTexture(2, rgba, 2, 2);
    pixels = {Scene.Textures[1].Pixels, Scene.Textures[2].Pixels};
    Scene.VegetalData[0] = (unsigned char*)calloc(28, 4);
    SetVegetalRecordInt(Scene.VegetalData[0], 18, 1);
    SetVegetalRecordInt(Scene.VegetalData[0], 23, 2);
    Scene.Vegetals[0].Near = new CVegetal;
    Scene.Vegetals[0].Far = new CVegetal;
    for (CVegetal* v : {Scene.Vegetals[0].Near, Scene.Vegetals[0].Far}) {
      v->setTex(1, 0, 0, 0, 0);
      v->setBump(2, 0, 0, 0, 0);
    }
    Scene.nbVegetals = 1;
  }

  ~Fixture() {
    for (int i = 0; i < Scene.nbWorld; i++) DeleteObject(Scene.World[i]), Scene.World[i] = nullptr;
    for (int i = 0; i < Scene.nbAdded; i++) DeleteObject(Scene.Added[i]), Scene.Added[i] = nullptr;
    Scene.nbWorld = Scene.nbAdded = 0;
    for (int i = 0; i < 3; i++) Scene.WorldTrees[i] = nullptr;  // the tree moves with its object
    delete tree;
    delete node;
    for (int s = 0; s < SCENE_SLOTS; s++) Scene.FreeTexture(s);
    delete Scene.Vegetals[0].Near;
    delete Scene.Vegetals[0].Far;
    Scene.Vegetals[0].Near = Scene.Vegetals[0].Far = nullptr;
    free(Scene.VegetalData[0]);
    Scene.VegetalData[0] = nullptr;
    Scene.nbVegetals = 0;
    memset(WorldObjectSelected, 0, sizeof WorldObjectSelected);
    ScriptEditLogReset();
  }

  // The navigation entry (mode 13) appends its boxes after the three added objects.
  void Verify(int mode) const {
    Check(Scene.nbWorld == 2 && Scene.nbAdded >= 3 && Scene.nbAdded <= SCENE_OBJECTS);
    Check(Scene.nbAdded == 3 || mode == 13);
    std::vector<CObject3D*> now(Scene.Added, Scene.Added + 3), was = added;
    std::sort(now.begin(), now.end());
    std::sort(was.begin(), was.end());
    Check(now == was);
    for (CObject3D* const* table : {Scene.World, Scene.Added})
      for (int i = 0; i < (table == Scene.Added ? Scene.nbAdded : 3); i++) {
        const CObject3D* o = table[i];
        if (!o) continue;
        Check(memchr(o->Name, 0, OBJECT_NAME_SIZE) != nullptr);
        // A navigation box is drawn with the renderer's white texture (1023).
        const int white = table == Scene.Added && i >= 3 ? 1023 : -1;
        for (int f = 0; f < o->nFaces; f++)
          Check(((o->Faces[f].nT >= 0 && o->Faces[f].nT < SCENE_SLOTS) || o->Faces[f].nT == white) &&
                o->Faces[f].nT2 >= 0 && o->Faces[f].nT2 < SCENE_SLOTS);
      }
    Check(memchr(ObjectBaseName, 0, sizeof ObjectBaseName) != nullptr);
    Check(memchr(node->Name, 0, sizeof node->Name) != nullptr);
    std::vector<const unsigned char*> held;
    for (int s = 0; s < SCENE_SLOTS; s++)
      if (Scene.Textures[s].Present) held.push_back(Scene.Textures[s].Pixels);
    std::vector<const unsigned char*> kept = pixels;
    std::sort(held.begin(), held.end());
    std::sort(kept.begin(), kept.end());
    Check(held == kept);
    for (int k = 18; k < 28; k++) {
      const int t = VegetalRecordInt(Scene.VegetalData[0], k);
      Check(t >= 0 && t < SCENE_SLOTS);
      Check(k > 22 ? Scene.Vegetals[0].Near->bump[k - 23] == t : Scene.Vegetals[0].Near->tex[k - 18] == t);
    }
  }
};

}  // namespace

void FuzzTextEntry(const uint8_t* data, size_t size) {
  if (size < 2) return;
  const int mode = data[0] % TEXT_ENTRY_MODES;
  const uint8_t state = data[1];
  char text[4096];
  size_t n = std::min(size - 2, sizeof text - 1);
  memcpy(text, data + 2, n);
  text[n] = 0;
  TOGGLE_ADDED = state & 1;
  TOGGLE_SELECTION = (state >> 1) & 1;
  BIDULE_SELECTED = 0;
  Scene.Focus = kFocus[(state >> 2) & 3];
  TEXTURE_NT = kSlots[(state >> 4) & 7];
  {
    Fixture fixture;
    char prefill[4096];
    TextEntryPrefill(mode, prefill, sizeof prefill);
    Check(memchr(prefill, 0, sizeof prefill) != nullptr);
    TextEntryApply(mode, text);
    fixture.Verify(mode);
  }
  strcpy(ObjectBaseName, "OBJ");
}
