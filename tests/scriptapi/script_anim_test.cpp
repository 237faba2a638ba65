// The script API's start-up globals: built before main, in their start state.
#include <gtest/gtest.h>
#include <string.h>

#include "render/vertexbuffer.h"
#include "script/numeric.h"
#include "scriptapi/script_anim.h"

namespace {

bool IsIdentity(const CMatrix& m) {
  for (int r = 0; r < 4; ++r)
    for (int c = 0; c < 4; ++c)
      if (m.m[4 * r + c] != (r == c ? 1.0f : 0.0f)) return false;
  return true;
}

unsigned Bits(float f) {
  unsigned u;
  memcpy(&u, &f, 4);
  return u;
}

TEST(ScriptAnimStartup, MatricesAreIdentity) {
  ASSERT_TRUE(ScriptAnimReady());
  for (const CMatrix* m : {&WORLD_VIEW_PROJ_VIEWPORT, &WORLD_VIEW_PROJ, &WORLD_VIEW, &VIEW_PROJ_VIEWPORT, &VIEW_PROJ,
                           &saREFLECTION, &DA_mat, &BAKMVIEW})
    EXPECT_TRUE(IsIdentity(*m));
  for (int i = 0; i < SCENE_STACK_MATRICES; ++i) ASSERT_TRUE(IsIdentity(SceneStackMatrices[i])) << i;
}

TEST(ScriptAnimStartup, GeneratorsHoldTheirArraysEmpty) {
  struct Case {
    const CGenerator* g;
    int vertices, faces;
  } cases[] = {{&PhysicGEN, 150000, 50000}, {&CP_GSP, 30000, 30000}};
  for (const Case& c : cases) {
    EXPECT_NE(c.g->Vertices, nullptr);
    EXPECT_NE(c.g->Faces, nullptr);
    EXPECT_EQ(c.g->nVerticesMax, c.vertices);
    EXPECT_EQ(c.g->nFacesMax, c.faces);
    EXPECT_EQ(c.g->nVertices, 0);
    EXPECT_EQ(c.g->nFaces, 0);
    EXPECT_EQ(c.g->SearchStart, -1);
  }
  EXPECT_EQ(genPob, nullptr);
}

TEST(ScriptAnimStartup, VectorsBuffersAndFastTrig) {
  for (const CVector* v : {&CentreENV, &GFOBD_Pointer, &PositionFBX}) {
    EXPECT_EQ(v->x, 0.0f);
    EXPECT_EQ(v->y, 0.0f);
    EXPECT_EQ(v->z, 0.0f);
  }
  for (const CVector4* q : {&quarter_raw0, &quarter_raw1, &quarter_raw2, &quarter_raw3}) {
    EXPECT_EQ(q->x, 0.0f);
    EXPECT_EQ(q->y, 0.0f);
    EXPECT_EQ(q->z, 0.0f);
    EXPECT_EQ(q->w, 0.0f);
  }
  EXPECT_EQ(COLOR_PARTICLES.x, 1.0f);
  EXPECT_EQ(COLOR_PARTICLES.z, 1.0f);
  EXPECT_TRUE(IsIdentity(vbQZ.matrix));
  EXPECT_EQ(basefxblackmorph.stream_slots[0], -1);

  // 4/pi and the float of -0.4052847, as python's struct packs them.
  EXPECT_EQ(Bits(qFASTTRIGO_B), 0x3fa2f983u);
  EXPECT_EQ(Bits(qFASTTRIGO_C), 0xbecf817au);
  // The script numerics' parabola uses the same two constants.
  for (float x : {0.3f, 1.0f, 2.5f}) {
    float y = (x * 0.31830987f) * 3.1415927f;
    EXPECT_EQ(sinquick(x), y * (qFASTTRIGO_B + qFASTTRIGO_C * y)) << x;
  }
}

}  // namespace
