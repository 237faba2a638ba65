// The bank browser's choices: bank moves and taking a bank object.
#include "editor/tabs/bankbrowser.h"

#include <stdlib.h>
#include <string.h>

#include <vector>

#include "editor/menus/panelrows.h"  // Required for: ActivatePozAdded
#include "editor/state/banks.h"      // Required for: ReplicateAdded ... ReplicateAdded4
#include "editor/state/modes.h"      // Required for: TOGGLE_POZADDED
#include "editor/tabs/banks.h"
#include "mesh/object/object3d.h"
#include "scene/qel.h"               // Required for: Scene, SCENE_SLOTS

BANK* ShownBank() {
  if (BankFolderIndex < 0 || BankFolderIndex >= (int)BankFolder.size()) return nullptr;
  return BankFolder[BankFolderIndex];
}

int BankStep(int step) {
  BANK* b = ShownBank();
  if (!b) return -1;
  b->leaving = 1;
  const int n = (int)BankFolder.size();
  BankFolderIndex = ((BankFolderIndex + step) % n + n) % n;
  return BankFolderIndex;
}

int BankDecodeStep(BANK* b) {
  if (!b || !b->scene) return 0;
  if (!b->leaving && threadingtex.load() <= 3 && b->unpackNext < BANK_TEXTURE_SLOTS) {
    b->startUnpack(b->unpackNext);
    ++b->unpackNext;
  }
  const int handed = b->handOver();
  if (b->leaving && threadingtex.load() > 0) {
    b->leaving = 0;
    b->loaded = 0;
  }
  return handed;
}

namespace {

unsigned char* CopyBytes(const unsigned char* p, size_t size) {
  if (!p || size == 0) return nullptr;
  unsigned char* q = (unsigned char*)malloc(size);
  memcpy(q, p, size);
  return q;
}

// A copy of a slot owning its own buffers; the renderer's copies are not kept.
void CopySlot(TextureSlot& dst, const TextureSlot& src) {
  dst = src;
  const size_t pixels = src.Width > 0 && src.Height > 0 ? (size_t)src.Width * src.Height * 4 : 0;
  dst.Pixels = CopyBytes(src.Pixels, pixels);
  dst.Packed = CopyBytes(src.Packed, src.PackedSize > 0 ? (size_t)src.PackedSize : 0);
  dst.PackedJ2K = CopyBytes(src.PackedJ2K, src.PackedJ2KSize > 0 ? (size_t)src.PackedJ2KSize : 0);
  if (!dst.Packed) dst.PackedSize = 0;
  if (!dst.PackedJ2K) dst.PackedJ2KSize = 0;
  dst.Reduced = nullptr;
  dst.Glow = nullptr;
  dst.NormalMap = nullptr;
}

bool SlotUsable(const TextureSlot& t) { return t.Present && t.Pixels && t.Width > 0 && t.Height > 0; }

// The edited scene's slot for bank slot s: an identical one, else a copy in
// the first free slot; -1 when no slot is free.
int ImportSlot(QEL* bank, int s, std::vector<int>& made) {
  const TextureSlot& t = bank->Textures[s];
  if (!SlotUsable(t)) return -1;
  const int same = GetTextureIfExist((const char*)t.Pixels, t.Width, t.Height);
  if (same >= 0) return same;
  for (int d = 0; d < SCENE_SLOTS; ++d) {
    if (Scene.Textures[d].Present) continue;
    CopySlot(Scene.Textures[d], t);
    if (bank->BumpMaps[s].Present) CopySlot(Scene.BumpMaps[d], bank->BumpMaps[s]);
    made.push_back(d);
    return d;
  }
  return -1;
}

void FreeSlot(TextureSlot& t) {
  free(t.Pixels);
  free(t.Packed);
  free(t.PackedJ2K);
  t = TextureSlot{};
}

}  // namespace

int TakeBankObject(BANK* bank) {
  if (!bank || !bank->scene || bank->selectedObject < 0 || bank->selectedObject >= bank->scene->nbAdded) return 0;
  CObject3D* src = bank->scene->Added[bank->selectedObject];
  if (!src || !src->Faces || src->nFaces <= 0) return 0;
  std::vector<int> used;
  for (int f = 0; f < src->nFaces; ++f) {
    const int t = src->Faces[f].nT;
    if (t < 0 || t >= SCENE_SLOTS) continue;
    bool seen = false;
    for (int u : used) seen = seen || u == t;
    if (!seen) used.push_back(t);
  }
  if (used.empty()) return 0;
  if (bank->selectedTexture < 0 || bank->selectedTexture >= bank->usedTextureCount) {
    bank->selectedTexture = -1;
    for (int i = 0; i < bank->usedTextureCount; ++i)
      if (bank->usedTextures[i] == src->Faces[0].nT) bank->selectedTexture = i;
  }
  const bool one = used.size() == 1;
  if (one && bank->selectedTexture < 0) return 0;
  // Bank slot -> edited-scene slot.
  std::vector<int> taken = one ? std::vector<int>{bank->usedTextures[bank->selectedTexture]} : used;
  std::vector<int> slots, made;
  for (int s : taken) {
    const int d = ImportSlot(bank->scene, s, made);
    if (d < 0) {  // no free slot: the take stops and undoes its copies
      for (int m : made) FreeSlot(Scene.Textures[m]), FreeSlot(Scene.BumpMaps[m]);
      return 0;
    }
    slots.push_back(d);
  }
  CObject3D* copy = src->Duplicate2();
  if (!copy) return 0;
  for (int f = 0; f < copy->nFaces; ++f) {
    CFace& c = copy->Faces[f];
    c.tag = 0;
    c.nL &= ~0xFFFF;
    int slot = slots[0];
    if (!one)
      for (size_t i = 0; i < taken.size(); ++i)
        if (taken[i] == src->Faces[f].nT) slot = slots[i];
    c.nT = (short)slot;
    c.nT2 = (short)(one ? slot + SCENE_SLOTS : 1023);
  }
  if (ReplicateAdded4) DeleteObject(ReplicateAdded4);
  ReplicateAdded4 = ReplicateAdded3;
  ReplicateAdded3 = ReplicateAdded2;
  ReplicateAdded2 = ReplicateAdded;
  ReplicateAdded = copy;
  copy->Coo.Init(0, 0, 0);
  copy->Rot.Init(0, 0, 0);
  if (!TOGGLE_POZADDED) ActivatePozAdded();
  bank->selectedTexture = -1;
  return 1;
}
