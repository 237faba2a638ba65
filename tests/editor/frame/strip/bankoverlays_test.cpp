// The bank and replicate overlays: an empty set, the click lock of the first
// frames, the panel and thumbnail layout, the previews (white where a texture
// is missing), closing, swallowing, "Clean" with the bank files, and the order
// when both overlays are requested.
#include "editor/frame/bankoverlays.h"

#include <gtest/gtest.h>
#include <stdio.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>

#include "editor/state/banks.h"
#include "frame_fixture.h"
#include "render/vertexbuffer.h"

namespace {

// Layout at a 560 x 600 view: unit u, thumbnail side B, half band G, bar height t.
const float kW = 560, kU = 0.14666668f * kW, kB = 0.13333334f * kW, kG = 0.07333334f * kW;
const float kT = 0.016666668f * kW;
const float kCx = 300;

class BankOverlays : public FrameTest {
 protected:
  char folder[64] = "/tmp/velmora_banksXXXXXX";
  char savedPath[sizeof ExecutablePath] = {};

  void SetUp() override {
    FrameTest::SetUp();
    ASSERT_NE(mkdtemp(folder), nullptr);
    memcpy(savedPath, ExecutablePath, sizeof savedPath);
    snprintf(ExecutablePath, sizeof ExecutablePath, "%s", folder);
    VIEW_BANK_OBJECTS = VIEW_REPLICATE_ADDED = 0;
    wait_draw_rep_bank = 0;
  }
  void TearDown() override {
    // Close whatever is open so that its previews go.
    for (CObject3D** p : {&Bank_Object[0], &Bank_Object[1], &Bank_Object[2], &Bank_Object[3], &ReplicateAdded,
                          &ReplicateAdded2, &ReplicateAdded3, &ReplicateAdded4}) {
      DeleteObject(*p);
      *p = nullptr;
    }
    VIEW_BANK_OBJECTS = 0;
    ViewReplicatesAdded();
    ViewBankObjects();
    for (CVertexBuffer* vb : vbsshow) EXPECT_EQ(vb, nullptr);
    VIEW_BANK_OBJECTS = VIEW_REPLICATE_ADDED = 0;
    for (int k = 0; k < 4; ++k) unlink(BankFile(k).c_str());
    rmdir(folder);
    memcpy(ExecutablePath, savedPath, sizeof savedPath);
    FrameTest::TearDown();
  }

  std::string BankFile(int k) { return std::string(folder) + "/bank" + std::to_string(k) + ".tmp"; }
  bool Exists(const std::string& path) {
    struct stat st;
    return stat(path.c_str(), &st) == 0;
  }
  void WriteBankFiles() {
    for (int k = 0; k < 4; ++k) {
      FILE* f = fopen(BankFile(k).c_str(), "wb");
      ASSERT_NE(f, nullptr);
      fputs("bank", f);
      fclose(f);
    }
  }
  // A cube of side s on texture slot `texture`, owned by the banks (not the test).
  CObject3D* Object(float s, int texture) {
    CObject3D* o = new CObject3D;
    o->Cube(s, s, s);
    for (int f = 0; f < o->nFaces; ++f) o->Faces[f].nT = (short)texture;
    return o;
  }
  // Frames of an overlay with the button up, until its click lock has run out.
  void WaitLock(bool (*overlay)()) {
    Bouton[0] = 0;
    for (int frame = 0; frame < 100; ++frame) ASSERT_FALSE(overlay());
    ASSERT_EQ(wait_draw_rep_bank, 0);
  }
};

TEST_F(BankOverlays, WithoutObjectsBothOverlaysCloseAtOnce) {
  VIEW_REPLICATE_ADDED = 1;
  EXPECT_TRUE(ViewReplicatesAdded());
  EXPECT_STREQ(POK_INFO_Text, "");
  VIEW_BANK_OBJECTS = 1;
  EXPECT_TRUE(ViewBankObjects());
  EXPECT_EQ(VIEW_BANK_OBJECTS, 0);
  EXPECT_STREQ(POK_INFO_Text, "No Bank Objects in memory.");
  EXPECT_TRUE(Quads().empty());
}

TEST_F(BankOverlays, PressesInTheFirstNinetyNineFramesAreIgnored) {
  Bank_Object[0] = Object(1, 0);
  xMouse = 280, yMouse = 300;  // on the thumbnail band
  for (int frame = 1; frame <= 99; ++frame) {
    Bouton[0] = 1;
    ASSERT_FALSE(ViewBankObjects()) << frame;
    ASSERT_EQ(Bouton[0], 1) << "not swallowed in frame " << frame;
  }
  EXPECT_TRUE(ViewBankObjects());  // frame 100 judges the press: on the band it closes
  EXPECT_EQ(Bouton[0], 0);
  for (CVertexBuffer* vb : vbsshow) EXPECT_EQ(vb, nullptr);
  ASSERT_NE(Bank_Object[0], nullptr);
}

TEST_F(BankOverlays, BanksOneAndThreeGiveAPanelOfThreeUnitsAndTwoCells) {
  Texture(0, 16, 16);
  Bank_Object[1] = Object(1, 0);
  Bank_Object[3] = Object(2, 0);
  VIEW_BANK_OBJECTS = 1;
  EXPECT_FALSE(ViewBankObjects());
  EXPECT_NE(vbsshow[1], nullptr);
  EXPECT_NE(vbsshow[3], nullptr);
  EXPECT_EQ(vbsshow[0], nullptr);
  EXPECT_NEAR(Bank_Object[3]->Radius, 1.7320508f, 1e-5f);
  EXPECT_EQ(wait_draw_rep_bank, 99);
  const std::vector<EditQuad> q = Quads();
  ASSERT_EQ(q.size(), 5u);  // title bar, "Clean", panel, two thumbnails (the test's font draws nothing)
  const float P = 3 * kU, L = (kW - P) / 2;
  EXPECT_FLOAT_EQ(q[0].x, L);
  EXPECT_FLOAT_EQ(q[0].y, kCx - 0.09f * kW);
  EXPECT_FLOAT_EQ(q[0].w, P);
  EXPECT_FLOAT_EQ(q[0].h, kT);
  EXPECT_FLOAT_EQ(q[0].a, 0.8f);
  EXPECT_FLOAT_EQ(q[1].w, kB);  // "Clean", red with the mouse away
  EXPECT_FLOAT_EQ(q[1].g, 0);
  EXPECT_FLOAT_EQ(q[2].w, P);
  EXPECT_FLOAT_EQ(q[2].y, kCx - kG);
  EXPECT_FLOAT_EQ(q[2].h, kB);
  const float band = (kW - 2 * kU) / 2;
  for (int j = 0; j < 2; ++j) {
    SCOPED_TRACE(j);
    EXPECT_EQ(q[3 + j].texture, -1);
    EXPECT_FLOAT_EQ(q[3 + j].x, band + j * kU);
    EXPECT_FLOAT_EQ(q[3 + j].y, kCx - kG);
    EXPECT_FLOAT_EQ(q[3 + j].w, kB);
  }
  // The mouse over "Clean" lights it orange.
  xMouse = (int)(L + 10), yMouse = (int)(kCx - kG - kT / 2);
  ViewBankObjects();
  EXPECT_FLOAT_EQ(Quads()[1].g, 0.5f);
}

TEST_F(BankOverlays, ABankUsingAMissingTextureShowsWhiteAndKeepsItsSlots) {
  Texture(2, 16, 16);
  Bank_Object[0] = Object(1, 2);
  Bank_Object[1] = Object(1, 2);
  Bank_Object[1]->Faces[3].nT = 6;  // not in the scene
  ViewBankObjects();
  const struct {
    int bank, slot;
  } cases[] = {{0, 2}, {1, 1023}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.bank);
    ASSERT_NE(vbsshow[c.bank], nullptr);
    int groups = 0;
    for (CElement<CIndicesSE>* e = vbsshow[c.bank]->groups.First; e; e = e->next, ++groups)
      EXPECT_EQ(e->data.nT, c.slot);
    EXPECT_GT(groups, 0);
  }
  EXPECT_EQ(Bank_Object[1]->Faces[0].nT, 2);
  EXPECT_EQ(Bank_Object[1]->Faces[3].nT, 6);
}

TEST_F(BankOverlays, APressElsewhereIsSwallowedAndTheOverlayStays) {
  ReplicateAdded2 = Object(1, 0);
  WaitLock(ViewReplicatesAdded);
  CVertexBuffer* preview = vbsshow[1];
  ASSERT_NE(preview, nullptr);
  const struct {
    const char* name;
    int x, y;
  } cases[] = {{"the view's corner", 10, 10}, {"the panel left of the thumbnail band", 210, 300},
               {"the title bar beside Clean", 300, 254}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    xMouse = c.x, yMouse = c.y;
    Bouton[0] = 1;
    EXPECT_FALSE(ViewReplicatesAdded());
    EXPECT_EQ(Bouton[0], 0);
    EXPECT_EQ(vbsshow[1], preview);  // built once per opening
  }
  xMouse = 280, yMouse = 300;
  Bouton[0] = 1;
  EXPECT_TRUE(ViewReplicatesAdded());
  EXPECT_EQ(vbsshow[1], nullptr);
  EXPECT_NE(ReplicateAdded2, nullptr);
}

TEST_F(BankOverlays, CleanRemovesABanksFileOnlyWhenTheBankHeldAnObject) {
  WriteBankFiles();
  Bank_Object[1] = Object(1, 0);
  Bank_Object[3] = Object(1, 0);
  WaitLock(ViewBankObjects);
  const float L = (kW - 3 * kU) / 2;
  xMouse = (int)(L + 10), yMouse = (int)(kCx - kG - kT / 2);
  Bouton[0] = 1;
  EXPECT_TRUE(ViewBankObjects());
  EXPECT_EQ(Bouton[0], 0);
  for (int k = 0; k < 4; ++k) {
    SCOPED_TRACE(k);
    EXPECT_EQ(Bank_Object[k], nullptr);
    EXPECT_EQ(Exists(BankFile(k)), k == 0 || k == 2);
    EXPECT_EQ(vbsshow[k], nullptr);
  }
  // The banks are empty now: the next opening says so.
  EXPECT_TRUE(ViewBankObjects());
  EXPECT_STREQ(POK_INFO_Text, "No Bank Objects in memory.");
}

TEST_F(BankOverlays, CleanEmptiesTheReplicatesAndTouchesNoFile) {
  WriteBankFiles();
  ReplicateAdded = Object(2, 0);
  ReplicateAdded4 = Object(1, 0);
  WaitLock(ViewReplicatesAdded);
  const float L = (kW - 3 * kU) / 2;
  xMouse = (int)(L + 10), yMouse = (int)(kCx - kG - kT / 2);
  Bouton[0] = 1;
  EXPECT_TRUE(ViewReplicatesAdded());
  EXPECT_EQ(ReplicateAdded, nullptr);
  EXPECT_EQ(ReplicateAdded4, nullptr);
  for (int k = 0; k < 4; ++k) EXPECT_TRUE(Exists(BankFile(k))) << k;
}

TEST_F(BankOverlays, WithBothRequestedTheBankOverlayShowsFirst) {
  Bank_Object[2] = Object(1, 0);
  ReplicateAdded3 = Object(1, 0);
  VIEW_REPLICATE_ADDED = 1;
  EXPECT_FALSE(ViewReplicatesAdded());  // the replicates open first...
  ASSERT_NE(vbsshow[2], nullptr);
  VIEW_BANK_OBJECTS = 1;
  Quads();
  EXPECT_FALSE(ViewReplicatesAdded());  // ...and wait once the banks are asked for
  EXPECT_TRUE(Quads().empty());
  EXPECT_FALSE(ViewBankObjects());
  EXPECT_EQ(wait_draw_rep_bank, 99);  // the bank overlay builds its own previews
  EXPECT_EQ(Quads().size(), 4u);
  WaitLock(ViewBankObjects);
  xMouse = 280, yMouse = 300;
  Bouton[0] = 1;
  ASSERT_TRUE(ViewBankObjects());
  VIEW_BANK_OBJECTS = 0;  // as the frame does when the overlay closes
  EXPECT_FALSE(ViewReplicatesAdded());
  EXPECT_EQ(wait_draw_rep_bank, 99);
  EXPECT_NE(vbsshow[2], nullptr);
}

}  // namespace
