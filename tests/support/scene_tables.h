// The editor scene `Scene` emptied, and objects appended to its tables, for
// the tests that set a scene up directly.
#pragma once

#include <stdlib.h>  // Required for: calloc(), malloc(), free()
#include <string.h>  // Required for: memset()

#include <gtest/gtest.h>

#include "foundation/globals.h"  // Required for: KEYFRAMER_KEYNUM
#include "foundation/hostwindows.h"  // Required for: POK_INFO_Text
#include "render/textureslot.h"
#include "scene/qel.h"

// Every object, light, vegetal, texture, inside file and lightmap released.
inline void EmptyScene() {
  Scene.CleanWorld = Scene.QELFields::CleanAdded = Scene.CleanLights = Scene.CleanVegetals = 1;
  Scene.CleanTextures = Scene.CleanInsideFiles = Scene.CleanLightmapData = 1;
  Scene.Clean();
}

// Appends o to its table (the scene owns it from then on); its index.
inline int AddWorld(CObject3D* o) {
  Scene.World[Scene.nbWorld] = o;
  return Scene.nbWorld++;
}
inline int AddAdded(CObject3D* o) {
  Scene.Added[Scene.nbAdded] = o;
  return Scene.nbAdded++;
}

// Every texture slot's pixels and packed copies released, the slots emptied.
inline void FreeTextureSlots() {
  for (int s = 0; s < SCENE_SLOTS; ++s) {
    TextureSlot& t = Scene.Textures[s];
    free(t.Pixels);
    free(t.Packed);
    free(t.PackedJ2K);
    t = TextureSlot{};
  }
}

// A present w x h slot s of scene q whose every byte is value, pixels owned by the slot.
inline void SolidTexture(QEL* q, int s, int w, int h, unsigned char value) {
  TextureSlot& t = q->Textures[s];
  t.Present = 1;
  t.Width = w;
  t.Height = h;
  t.Pixels = static_cast<unsigned char*>(malloc(static_cast<size_t>(w) * h * 4));
  memset(t.Pixels, value, static_cast<size_t>(w) * h * 4);
}

// A w x h texture of its own pixels in slot s: texel (x, y) is (x, y, s, alpha)
// (low bytes).
inline void PatternTexture(int s, int w, int h, unsigned char alpha) {
  TextureSlot& t = Scene.Textures[s];
  t = TextureSlot{};
  t.Pixels = (unsigned char*)calloc((size_t)w * h, 4);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      unsigned char* p = t.Pixels + ((size_t)y * w + x) * 4;
      p[0] = (unsigned char)x, p[1] = (unsigned char)y, p[2] = (unsigned char)s, p[3] = alpha;
    }
  t.Width = w, t.Height = h, t.Present = 1;
}

// A 2 x 2 picture in slot s whose byte i is texel(s, i); without pixels, a slot
// that cannot be unpacked. The slot is emptied again at the end of the scope.
struct TwoByTwoSlot {
  int slot;
  TwoByTwoSlot(int s, bool pixels, unsigned char (*texel)(int s, int i)) : slot(s) {
    TextureSlot& t = Scene.Textures[s];
    memset(&t, 0, sizeof t);
    t.Present = 1;
    t.Width = t.Height = 2;
    if (pixels) {
      t.Pixels = (unsigned char*)malloc(16);
      for (int i = 0; i < 16; ++i) t.Pixels[i] = texel(s, i);
    }
  }
  ~TwoByTwoSlot() {
    TextureSlot& t = Scene.Textures[slot];
    free(t.Pixels);
    free(t.Packed);
    memset(&t, 0, sizeof t);
    Scene.TextureUnpacked[slot] = 0;
  }
};

// The key count set for a scope.
struct KeyCountGuard {
  int saved = KEYFRAMER_KEYNUM;
  explicit KeyCountGuard(int k) { KEYFRAMER_KEYNUM = k; }
  ~KeyCountGuard() { KEYFRAMER_KEYNUM = saved; }
};

// Tests whose scene holds the texture slots: an empty scene bound to them, no
// texture compression and no message shown at the start; the slots and the
// scene emptied again at the end.
class SlotSceneTest : public ::testing::Test {
 protected:
  void SetUp() override {
    EmptyScene();
    SceneSlotsBind(&Scene);
    SetCompressTexture(0);
    POK_INFO_Text[0] = 0;
  }
  void TearDown() override {
    FreeTextureSlots();
    EmptyScene();
    SceneSlotsBind(nullptr);
  }
};
