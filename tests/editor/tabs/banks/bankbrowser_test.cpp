// The bank browser's choices: moving between banks with wrapping, and taking a
// bank object as the replicate object (picked swatch, reused slots, the four
// replicate objects, no free slot).
#include <stdlib.h>
#include <string.h>

#include <vector>

#include "../tabs_fixture.h"
#include "editor/state/banks.h"
#include "editor/state/modes.h"
#include "editor/tabs/bankbrowser.h"
#include "editor/text/editinput.h"
#include "editor/toolkit/fonte.h"
#include "editor/tabs/banks.h"
#include "temp_dir.h"

namespace tabs_test {
namespace {

void FillSlot(TextureSlot& t, int side, unsigned char value) {
  t.Present = 1;
  t.Width = t.Height = side;
  t.Pixels = (unsigned char*)malloc((size_t)side * side * 4);
  memset(t.Pixels, value, (size_t)side * side * 4);
}

void EmptySlots(TextureSlot* slots) {
  for (int s = 0; s < SCENE_SLOTS; ++s) {
    free(slots[s].Pixels);
    free(slots[s].Packed);
    free(slots[s].PackedJ2K);
    slots[s] = TextureSlot{};
  }
}

class BankBrowser : public TabsTest {
 protected:
  void SetUp() override {
    TabsTest::SetUp();
    pozAdded = TOGGLE_POZADDED;
    TOGGLE_POZADDED = 1;
  }
  void TearDown() override {
    for (CObject3D** r : {&ReplicateAdded, &ReplicateAdded2, &ReplicateAdded3, &ReplicateAdded4}) {
      if (*r) DeleteObject(*r);
      *r = nullptr;
    }
    if (bank.scene) {
      for (int i = 0; i < bank.scene->nbAdded; ++i) {
        DeleteObject(bank.scene->Added[i]);
        bank.scene->Added[i] = nullptr;
      }
      bank.scene->nbAdded = 0;
      EmptySlots(bank.scene->Textures);
      EmptySlots(bank.scene->BumpMaps);
    }
    bank.free();
    EmptySlots(Scene.Textures);
    EmptySlots(Scene.BumpMaps);
    freeBankFolder();
    TOGGLE_POZADDED = pozAdded;
    TabsTest::TearDown();
  }

  // A bank of one cube on slot 3 (grey 40) and a second texture in slot 6
  // (grey 90), both 4 x 4; the cube is selected.
  void MakeBank() {
    bank.scene = new QEL;
    bank.scene->nbAdded = 2;
    bank.scene->Added[0] = MakeCube("ONE", 1, 3);
    bank.scene->Added[1] = MakeCube("TWO", 1, 3);
    for (int f = 0; f < bank.scene->Added[1]->nFaces; f += 2) bank.scene->Added[1]->Faces[f].nT = 6;
    FillSlot(bank.scene->Textures[3], 4, 40);
    FillSlot(bank.scene->Textures[6], 4, 90);
    bank.usedTextureCount = 2;
    bank.Parts().usedTextures[0] = 3;
    bank.Parts().usedTextures[1] = 6;
    bank.loaded = 1;
    bank.selectedObject = 0;
  }

  BANK bank;
  int pozAdded = 0;
};

TEST_F(BankBrowser, PreviousAndNextWrap) {
  for (int i = 0; i < 3; ++i) BankFolder.push_back(new BANK);
  struct Case {
    int from, step, to;
  } cases[] = {{0, -1, 2}, {2, +1, 0}, {1, +1, 2}, {1, -1, 0}};
  for (const Case& c : cases) {
    BankFolderIndex = c.from;
    BankFolder[c.from]->leaving = 0;
    EXPECT_EQ(BankStep(c.step), c.to);
    EXPECT_EQ(BankFolderIndex, c.to);
    EXPECT_EQ(BankFolder[c.from]->leaving, 1);
  }
  // An index past the list acts as an empty list.
  BankFolderIndex = 3;
  EXPECT_EQ(ShownBank(), nullptr);
  EXPECT_EQ(BankStep(+1), -1);
  EXPECT_EQ(BankFolderIndex, 3);
  freeBankFolder();
  EXPECT_EQ(BankStep(-1), -1);
}

TEST_F(BankBrowser, OneTextureObjectTakesThePickedSwatchOnce) {
  MakeBank();
  bank.selectedTexture = 1;  // slot 6 picked for the one-texture cube
  ASSERT_EQ(TakeBankObject(&bank), 1);
  ASSERT_NE(ReplicateAdded, nullptr);
  const int slot = ReplicateAdded->Faces[0].nT;
  ASSERT_GE(slot, 0);
  ASSERT_LT(slot, SCENE_SLOTS);
  EXPECT_EQ(Scene.Textures[slot].Pixels[0], 90);
  EXPECT_NE(TextureId(slot), -1) << "uploaded to the editor's renderer";
  for (int f = 0; f < ReplicateAdded->nFaces; ++f) {
    EXPECT_EQ(ReplicateAdded->Faces[f].nT, slot);
    EXPECT_EQ(ReplicateAdded->Faces[f].nT2, slot + SCENE_SLOTS);
    EXPECT_EQ(ReplicateAdded->Faces[f].tag, 0);
  }
  EXPECT_EQ(bank.selectedTexture, -1);
  CObject3D* first = ReplicateAdded;
  bank.selectedTexture = 1;
  ASSERT_EQ(TakeBankObject(&bank), 1);
  EXPECT_EQ(ReplicateAdded->Faces[0].nT, slot);  // identical pixels: the same slot
  EXPECT_EQ(ReplicateAdded2, first);
  int present = 0;
  for (const TextureSlot& t : Scene.Textures) present += t.Present;
  EXPECT_EQ(present, 1);
}

TEST_F(BankBrowser, TwoTextureObjectTakesBoth) {
  MakeBank();
  bank.selectedObject = 1;
  ASSERT_EQ(TakeBankObject(&bank), 1);
  const CObject3D* r = ReplicateAdded;
  EXPECT_EQ(Scene.Textures[r->Faces[0].nT].Pixels[0], 90);
  EXPECT_EQ(Scene.Textures[r->Faces[1].nT].Pixels[0], 40);
  EXPECT_NE(r->Faces[0].nT, r->Faces[1].nT);
  EXPECT_EQ(r->Faces[0].nT2, 1023);
}

TEST_F(BankBrowser, FifthTakeReleasesTheOldest) {
  MakeBank();
  std::vector<CObject3D*> takes;
  for (int i = 0; i < 5; ++i) {
    ASSERT_EQ(TakeBankObject(&bank), 1);
    takes.push_back(ReplicateAdded);
  }
  EXPECT_EQ(ReplicateAdded, takes[4]);
  EXPECT_EQ(ReplicateAdded2, takes[3]);
  EXPECT_EQ(ReplicateAdded3, takes[2]);
  EXPECT_EQ(ReplicateAdded4, takes[1]);
}

TEST_F(BankBrowser, NoFreeSlotStopsTheTake) {
  MakeBank();
  // Every slot but 447 holds other pixels; the two-texture object needs two.
  for (int s = 0; s < SCENE_SLOTS - 1; ++s) FillSlot(Scene.Textures[s], 2, 7);
  bank.selectedObject = 1;
  EXPECT_EQ(TakeBankObject(&bank), 0);
  EXPECT_EQ(ReplicateAdded, nullptr);
  EXPECT_FALSE(Scene.Textures[SCENE_SLOTS - 1].Present);  // the copy made is undone
  FillSlot(Scene.Textures[SCENE_SLOTS - 1], 2, 7);
  bank.selectedObject = 0;
  EXPECT_EQ(TakeBankObject(&bank), 0);
  EXPECT_EQ(ReplicateAdded, nullptr);
  EXPECT_EQ(Scene.Textures[SCENE_SLOTS - 1].Width, 2);
}

// The trickle starts one worker a frame on idle slots; a bank left while a
// worker runs is marked for a reload and its workers are joined when freed.
TEST_F(BankBrowser, DecodingTrickle) {
  MakeBank();
  bank.Parts().jobs[0].state.store(BANK_JOB_IDLE);
  bank.Parts().jobs[1].state.store(BANK_JOB_HANDED);
  EXPECT_EQ(BankDecodeStep(nullptr), 0);
  BankDecodeStep(&bank);
  EXPECT_EQ(bank.unpackNext, 1);
  BankDecodeStep(&bank);
  EXPECT_EQ(bank.unpackNext, 2);
  EXPECT_EQ(bank.Parts().jobs[1].state.load(), BANK_JOB_HANDED);
  bank.joinWorkers();
  EXPECT_EQ(bank.Parts().jobs[0].state.load(), BANK_JOB_HANDED);
  EXPECT_EQ(threadingtex.load(), 0);
  // Leaving with a worker that has not been handed over yet.
  bank.Parts().jobs[2].state.store(BANK_JOB_IDLE);
  ASSERT_EQ(bank.startUnpack(2), 1);
  bank.leaving = 1;
  while (bank.Parts().jobs[2].state.load() == BANK_JOB_RUNNING) {
  }
  threadingtex.fetch_add(1);  // another bank's worker still runs
  BankDecodeStep(&bank);
  EXPECT_EQ(bank.loaded, 0);
  EXPECT_EQ(bank.leaving, 0);
  EXPECT_EQ(bank.unpackNext, 2);  // no start while leaving
  threadingtex.fetch_sub(1);
  EXPECT_EQ(threadingtex.load(), 0);
}

TEST_F(BankBrowser, NothingToTake) {
  EXPECT_EQ(TakeBankObject(nullptr), 0);
  EXPECT_EQ(TakeBankObject(&bank), 0);  // no scene
  MakeBank();
  bank.selectedObject = -1;
  EXPECT_EQ(TakeBankObject(&bank), 0);
  bank.selectedObject = 2;
  EXPECT_EQ(TakeBankObject(&bank), 0);
  EXPECT_EQ(ReplicateAdded, nullptr);
}

// Clicks at the browser's places in a 640 x 480 view.
class BrowserClicks : public BankBrowser {
 protected:
  void SetUp() override {
    BankBrowser::SetUp();
    saved = {RENDERX, RENDERY};
    RENDERX = 640, RENDERY = 480;
    BankFolderList = 1;  // the list is set here
  }
  void TearDown() override {
    RENDERX = saved[0], RENDERY = saved[1];
    Bouton[0] = 0;
    BankFolderList = 0;
    BankBrowser::TearDown();
  }
  bool ClickAt(float x, float y) {
    xMouse = (int)x, yMouse = (int)y;
    Bouton[0] = 1;
    const bool open = drawBankAdded();
    EXPECT_EQ(Bouton[0], 0) << "the click is consumed";
    Bouton[0] = 0;
    return open;
  }
  std::vector<int> saved;
};

TEST_F(BrowserClicks, EmptyListOrIndexPastItStaysOpen) {
  BankFolderIndex = -1;
  EXPECT_TRUE(drawBankAdded());
  BankFolder.push_back(new BANK);
  BankFolderIndex = 1;
  EXPECT_TRUE(drawBankAdded());
  EXPECT_EQ(BankFolder[0]->loaded, 0);
}

TEST_F(BrowserClicks, ButtonsAndCloseMark) {
  for (int i = 0; i < 3; ++i) BankFolder.push_back(new BANK);
  BankFolder[0]->scene = new QEL;  // shown: no load
  BankFolder[0]->loaded = 1;
  BankFolder[0]->fresh = 0;
  BankFolderIndex = 0;
  const BankLayout l = BankBrowserLayout(640, 480);
  EXPECT_FLOAT_EQ(l.u, 480.0f * 2 / 7);
  EXPECT_FLOAT_EQ(l.PW, 617);  // (int)(480 x 9 / 7)
  EXPECT_FLOAT_EQ(l.x0, (640 - 617) / 2.0f);
  const float half = (l.PW - 48) / 2 - 4;
  // Previous Bank on the first bank shows the last.
  EXPECT_TRUE(ClickAt(l.x0 + 24 + half / 2, l.stepY + l.bar / 2));
  EXPECT_EQ(BankFolderIndex, 2);
  EXPECT_EQ(BankFolder[0]->leaving, 1);
  BankFolderIndex = 0;
  EXPECT_TRUE(ClickAt(l.x0 + 24 + half + 8 + half / 2, l.stepY + l.bar / 2));
  EXPECT_EQ(BankFolderIndex, 1);
  BankFolderIndex = 0;
  BankFolder[0]->selectedTexture = 0;
  EXPECT_FALSE(ClickAt(l.x0 + l.PW - l.mark / 2, l.y0 - l.mark / 2));
  EXPECT_EQ(BankFolder[0]->selectedTexture, -1);
  EXPECT_FALSE(ClickAt(l.x0 + l.PW / 2, l.takeY + l.bar / 2));  // nothing selected: closes
  EXPECT_EQ(ReplicateAdded, nullptr);
  delete BankFolder[0]->scene;
  BankFolder[0]->scene = nullptr;
}

// The title opens the list of the other banks; a click on a name shows that
// bank, a click elsewhere only closes the list.
TEST_F(BrowserClicks, NameList) {
  const char* names[] = {"alpha", "beta", "gamma"};
  for (const char* n : names) {
    BANK* b = new BANK;
    snprintf(b->name, sizeof b->name, "%s", n);
    b->scene = new QEL;  // shown without a load
    b->loaded = 1, b->fresh = 0;
    BankFolder.push_back(b);
  }
  BankFolderIndex = 0;
  const BankLayout l = BankBrowserLayout(640, 480);
  const float line = Rfont.bitmapHeight * 480 * 0.0006365741f + 4;
  EXPECT_TRUE(ClickAt(l.x0 + 5, l.y0 - line / 2));  // the title
  EXPECT_EQ(TAG_SELECT_BANKNAME, 1);
  EXPECT_TRUE(ClickAt(l.x0 + 20, l.y0 + line * 1.5f));  // second row: gamma
  EXPECT_EQ(TAG_SELECT_BANKNAME, 0);
  EXPECT_EQ(BankFolderIndex, 2);
  EXPECT_EQ(BankFolder[0]->leaving, 1);
  EXPECT_TRUE(ClickAt(l.x0 + 5, l.y0 - line / 2));
  EXPECT_EQ(TAG_SELECT_BANKNAME, 1);
  BankFolder[2]->leaving = 0;
  EXPECT_TRUE(ClickAt(l.x0 + 20, l.y0 + l.PH - 2));  // past the rows
  EXPECT_EQ(TAG_SELECT_BANKNAME, 0);
  EXPECT_EQ(BankFolderIndex, 2);
  EXPECT_EQ(BankFolder[2]->leaving, 0);
  for (BANK* b : BankFolder) {
    delete b->scene;
    b->scene = nullptr;
  }
}

TEST_F(BrowserClicks, PickAndTake) {
  MakeBank();
  BANK* shown = new BANK;
  BankFolder.push_back(shown);
  std::swap(shown->scene, bank.scene);
  shown->loaded = 1, shown->fresh = 0;
  shown->usedTextureCount = 2, shown->Parts().usedTextures[0] = 3, shown->Parts().usedTextures[1] = 6;
  shown->selectedObject = -1;
  BankFolderIndex = 0;
  const BankLayout l = BankBrowserLayout(640, 480);
  EXPECT_TRUE(ClickAt(l.x0 + 8 + l.u / 2, l.objectsY + l.u / 2));  // object 0
  EXPECT_EQ(shown->selectedObject, 0);
  EXPECT_TRUE(ClickAt(l.x0 + 8 + (l.u + 8) + l.u * 0.3f, l.texturesY + l.u * 0.3f));  // swatch 1
  EXPECT_EQ(shown->selectedTexture, 1);
  EXPECT_FALSE(ClickAt(l.x0 + l.PW / 2, l.takeY + l.bar / 2));
  ASSERT_NE(ReplicateAdded, nullptr);
  EXPECT_EQ(Scene.Textures[ReplicateAdded->Faces[0].nT].Pixels[0], 90);
  std::swap(shown->scene, bank.scene);
}

// One frame of the browser over a bank of two cubes loaded from a saved scene:
// each thumbnail is drawn into surface 1 with the lit effect, and the frame
// goes back to the window.
TEST_F(BrowserClicks, ThumbnailsDrawIntoTheSurface) {
  TempDir dir;
  for (int s = 0; s < 2; ++s) {
    std::vector<unsigned char> rgba(32 * 32 * 4, (unsigned char)(80 + 90 * s));
    Scene.InitTexture(s, (char*)rgba.data(), 32, 32);
    AddAdded(MakeCube("PIECE", 1, s));
  }
  const std::string file = dir.File("two.qel");
  ASSERT_TRUE(Scene.Save(file.c_str(), false, 0, false, 0)) << Scene.SaveErrorText;
  Clear();
  BANK* b = new BANK;
  snprintf(b->path, sizeof b->path, "%s", file.c_str());
  BankFolder.push_back(b);
  BankFolderIndex = 0;
  xMouse = yMouse = -100;
  LEVELEDIT_TIME_DT = 1;
  ASSERT_NE(BankThumbnailEffect(), nullptr) << "the thumbnail effect compiles";
  Render.setupRenderTexture(1, 256, 256);  // as the editor's start-up makes it
  ASSERT_TRUE(Render.BEGIN());
  DuzodClearLog();
  EXPECT_TRUE(drawBankAdded());
  Render.Flush();
  Render.END();
  ASSERT_EQ(b->loaded, 1);
  ASSERT_EQ(b->scene->nbAdded, 2);
  int target = RENDER_TARGET_WINDOW;
  std::vector<int> drawnAt(2, 0);
  for (int i = 0; i < DuzodLogCount(); ++i) {
    const DuzodCall* call = DuzodLogAt(i);
    if (strcmp(call->name, "MTLSetRenderTarget") == 0) target = call->ints[0];
    if (strcmp(call->name, "MTLDrawPrimitivesRangePass") != 0 || call->pointer_count < 2) continue;
    for (int j = 0; j < 2; ++j)
      if (call->pointers[0] == b->scene->AddedVB[j] && call->pointers[1] == BankThumbnailEffect() && call->applied)
        drawnAt[j] = target;
  }
  EXPECT_EQ(drawnAt[0], 50039);
  EXPECT_EQ(drawnAt[1], 50039);
  EXPECT_EQ(target, RENDER_TARGET_WINDOW);
  EXPECT_FLOAT_EQ(b->angle, 0.2f);
  EXPECT_EQ(Render.textureContainer, Render.ownTextures);
}

}  // namespace
}  // namespace tabs_test
