// Shared set-up of the scene file tests: little-endian words in a byte image,
// one heap scene per suite loaded from a memory image, the settings and
// environment values the known writer files hold, and the check against them.
#pragma once

#include <gtest/gtest.h>
#include <string.h>  // Required for: memcpy()

#include <string>
#include <vector>

#include "../support/fixture.h"    // Required for: ReadFixture()
#include "../support/temp_dir.h"   // Required for: ReadBytes()
#include "foundation/globals.h"  // Required for: MyFILEBuffer, SetQELTemporaryFile()
#include "scene/qel.h"         // Required for: QEL, VECTOR_MULTI

using Bytes = std::vector<unsigned char>;

inline void PutInt(Bytes& b, size_t at, int v) { memcpy(&b[at], &v, 4); }
inline int GetInt(const Bytes& b, size_t at) {
  int v;
  memcpy(&v, &b[at], 4);
  return v;
}

// One scene for the suite (building one takes a while); suites reset the
// fields they read in their own SetUp, after this one.
class SceneFileTest : public ::testing::Test {
 protected:
  inline static QEL* shared = nullptr;
  QEL* q = nullptr;
  static void TearDownTestSuite() {
    delete shared;
    shared = nullptr;
  }
  void SetUp() override {
    if (!shared) shared = new QEL;
    q = shared;
  }
  void TearDown() override { MyFILEBuffer = nullptr; }
  // Loads the bytes as a scene file held in memory.
  bool LoadImage(Bytes& b, unsigned options = 0) {
    SetQELTemporaryFile(b.empty() ? nullptr : (char*)b.data(), (int)b.size());
    return q->Load("image.qel", options);
  }
};

// The settings and environment values the known writer files hold.
inline void FillKnownSettings(QEL* q) {
  q->Focus = 2;
  q->FocusOld = -1;
  q->SuperRendu = 0;
  q->LightTool = 1;
  q->SelectionMode = 0;
  q->CamXDep = 1024;
  q->CamYDep = -512;
  q->CamZoom = 7.5f;
  q->GlowLevel = 3;
  q->ObjectMode = 1;
  for (int k = 0; k < 4; ++k) {
    q->TabObjects[k] = k + 1;
    q->TabModes[k] = (unsigned char)(k & 1);
  }
  int masks[4] = {15, 7, 15, 1};
  memcpy(q->GroupMasks, masks, sizeof masks);
  q->SceneID = 2;
  q->MetaballsPercent = 27;
  q->MetaballsPotential = 35;
  q->MetaVegetation = 0;
  q->Ambient.Init(0.25f, 0.5f, 0.75f, 1.0f);
  q->AmbientSecond.Init(0.125f, 0.25f, 0.5f, 1.0f);
  q->DayLightColor.Init(1.0f, 1.0f, 0.5f, 1.0f);
  q->FourthColor.Init(0.0f, 0.5f, 0.0f, 0.25f);
  q->DayLightVector.Init(0.5f, -0.25f, 1.0f);
  VECTOR_MULTI.Init(2.0f, 10.0f, 0.5f);
}

// Saves the scene to `path` and expects the bytes of the known file `fixture`,
// all but the header's text (bytes 4 to 259).
inline void ExpectSavedAsKnown(QEL* q, const std::string& path, const char* fixture) {
  ASSERT_TRUE(q->Save(path.c_str(), false, 0, false, 0x1000)) << q->SaveErrorText;
  Bytes got = ReadBytes(path);
  Bytes want = ReadFixture(fixture);
  ASSERT_EQ(got.size(), want.size());
  for (size_t i = 0; i < got.size(); ++i)
    if ((i < 4 || i >= 260) && got[i] != want[i]) {
      ADD_FAILURE() << "byte " << i;
      break;
    }
}
