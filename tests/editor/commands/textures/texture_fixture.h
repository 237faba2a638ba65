// Set-up of the texture strip command tests on the shared one: texture and bump
// slots filled directly, the strip entry picked, and the slots read back.
#pragma once

#include <stdlib.h>
#include <string.h>

#include <string>
#include <vector>

#include "command_fixture.h"
#include "editor/dialogs/texturetable.h"  // Required for: TEXTURE_NT
#include "editor/state/interface.h"       // Required for: SELECTED_TEXTURE, CORRESPONDACE_TEXTURE
#include "editor/text/editinput.h"        // Required for: TabKeys
#include "image/imagedata.h"           // Required for: IMAGE_DATAS
#include "info_messages.h"                // Required for: kNothingToDo
#include "mesh/object/object3d.h"
#include "render/textureslot.h"
#include "scene/qel.h"
#include "scene/savestate.h"  // Required for: TOGGLE_ADDED
#include "scene/selection.h"  // Required for: TOGGLE_SELECTION

typedef std::vector<unsigned char> Bytes;

enum { KEY_LSHIFT = 329 };

class TextureCommandTest : public CommandFixture {
 protected:
  void SetUp() override {
    CommandFixture::SetUp();
    wasBound = SceneSlotsBound(&Scene);
    SceneSlotsBind(&Scene);
    SetCompressTexture(0);  // PNG copies made at once, so saved files are complete
    Unpick();
    TEXTURE_NT = -1;
  }
  void TearDown() override {
    Unpick();
    CommandFixture::TearDown();  // empties the slots with the scene
    if (!wasBound) SceneSlotsBind(nullptr);
  }

  // The shared rest state, no strip entry picked.
  static void Reset() {
    CommandFixture::Reset();
    Unpick();
    TEXTURE_NT = -1;
  }
  static void Unpick() {
    SELECTED_TEXTURE = -1;
    memset(CORRESPONDACE_TEXTURE, 0, sizeof CORRESPONDACE_TEXTURE);
  }
  // Slot `slot` shown at strip entry `entry` and picked.
  static void Pick(int slot, int entry = 0) {
    CORRESPONDACE_TEXTURE[entry] = slot;
    SELECTED_TEXTURE = entry;
  }

  // A w x h texture of the given RGBA bytes loaded into the slot, as an image
  // file's picture is.
  static void Texture(int slot, int w, int h, const Bytes& rgba) {
    ASSERT_EQ(rgba.size(), (size_t)w * h * 4);
    IMAGE_DATAS image = {(unsigned char*)rgba.data(), w, h, 0, 1, 0};
    ASSERT_TRUE(LoadTextureIM(slot, &image, 100, 0, 0, 0, 0));
  }
  // A w x h texture whose texel i is (i, 3i, 7i, 255 - i) (low bytes).
  static Bytes Pattern(int w, int h) {
    Bytes p((size_t)w * h * 4);
    for (int i = 0; i < w * h; ++i) {
      p[4 * i] = (unsigned char)i;
      p[4 * i + 1] = (unsigned char)(3 * i);
      p[4 * i + 2] = (unsigned char)(7 * i);
      p[4 * i + 3] = (unsigned char)(255 - i);
    }
    return p;
  }
  // Every texel of a w x h texture the same RGBA colour.
  static Bytes Plain(int w, int h, unsigned char r, unsigned char g, unsigned char b, unsigned char a) {
    Bytes p((size_t)w * h * 4);
    for (int i = 0; i < w * h; ++i) p[4 * i] = r, p[4 * i + 1] = g, p[4 * i + 2] = b, p[4 * i + 3] = a;
    return p;
  }
  static void Bump(int slot, int w, int h, const Bytes& heights) {
    ASSERT_EQ(heights.size(), (size_t)w * h);
    Scene.InitBump(slot, (char*)heights.data(), w, h);
  }

  static Bytes Pixels(int slot) {
    const TextureSlot& t = Scene.Textures[slot];
    if (!t.Present || !t.Pixels || t.Width <= 0 || t.Height <= 0) return {};
    return Bytes(t.Pixels, t.Pixels + (size_t)t.Width * t.Height * 4);
  }
  static Bytes Heights(int slot) {
    const TextureSlot& b = Scene.BumpMaps[slot];
    if (!b.Present || !b.Pixels || b.Width <= 0 || b.Height <= 0) return {};
    return Bytes(b.Pixels, b.Pixels + (size_t)b.Width * b.Height);
  }
  static std::vector<int> Size(const TextureSlot& t) { return {t.Width, t.Height}; }

 private:
  bool wasBound = false;
};
