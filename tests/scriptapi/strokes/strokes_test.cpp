// The stroke built-ins on the recording render: the triangles each figure puts
// in the shared batch and draws in one call, the caps' slice counts, the
// textured forms' coordinates, the circles, the states every call leaves, the
// refusal on a script thread, and a scene script in the three executors.
#include <gtest/gtest.h>
#include <math.h>
#include <string.h>

#include <string>
#include <utility>
#include <vector>

#include "foundation/vector.h"
#include "platform/duzod/recording.h"
#include "play_harness.h"
#include "render/api.h"
#include "script/expression.h"  // Required for: SCRIPT_RUNTIME_ERROR
#include "script/refuse.h"
#include "script_args.h"
#include "scriptapi/script_interface.h"
#include "scriptapi/strokes/segments.h"
#include "scriptapi/strokes/shapes.h"
#include "scriptapi/strokes/strokes.h"

namespace {

using Args = ::ScriptArgs;
const float kNaN = NAN, kInf = INFINITY;

// One corner of a batch triangle, back in target pixels.
struct Corner {
  float x, y, z, s, t;
  float rgba[4];
};

class Strokes : public ::testing::Test {
 protected:
  void SetUp() override {
    play::Open();
    Render.SetParams(9, 13);
    Render.SetViewport(0, 0, 640, 480);
    Render.drawOn = 1;
    ASSERT_TRUE(Render.BEGIN());
    Reset();
  }
  void TearDown() override {
    Reset();
    Render.END();
  }
  void Reset() {
    ScriptMarkScriptThread(false);
    SCRIPT_RUNTIME_ERROR = nullptr;
    SCRIPT_RUNTIME_ERROR_FN = nullptr;
    Render.paramsObserver = nullptr;
    Render.Flush();
    Render.SetParams(1, 1);
    Render.SetParams(6, 0);
    Render.SetTexture(5);
    DuzodClearLog();
    States().clear();
    Render.paramsObserver = [](int kind, int value) {
      if (!Render.drawingBatch) States().push_back({kind, value});
    };
  }
  static std::vector<std::pair<int, int>>& States() {
    static std::vector<std::pair<int, int>> seen;
    return seen;
  }
  // The index counts of the device-issued draws of the triangle batch since the log was cleared.
  static std::vector<int> BatchDraws() {
    std::vector<int> out;
    for (int i = 0; i < DuzodLogCount(); ++i) {
      const DuzodCall* c = DuzodLogAt(i);
      if (c->applied && strncmp(c->name, "MTLDraw", 7) == 0 && c->pointer_count > 0 &&
          c->pointers[0] == &Render.triangleBatch)
        out.push_back(c->ints[0]);
    }
    return out;
  }
  static int AllDraws() {
    int n = 0;
    for (int i = 0; i < DuzodLogCount(); ++i)
      if (strncmp(DuzodLogAt(i)->name, "MTLDraw", 7) == 0) ++n;
    return n;
  }
  static Corner At(const CVertexBuffer& vb, int v) {
    Corner c;
    const float* p = vb.positions + 3 * v;
    c.x = p[0] + Render.screen.m[12], c.y = p[1] + Render.screen.m[13], c.z = p[2];
    c.s = vb.texcoords0[2 * v], c.t = vb.texcoords0[2 * v + 1];
    memcpy(c.rgba, vb.colours + 4 * v, sizeof c.rgba);
    return c;
  }
  static Corner Batch(int triangle, int k) { return At(Render.triangleBatch, 3 * triangle + k); }
  // Every call: depth and blending off first, then on, and off at its end.
  static void ExpectStatesOfADrawing() {
    ASSERT_GE(States().size(), 4u);
    EXPECT_EQ(States()[0], std::make_pair(1, 0));
    EXPECT_EQ(States()[1], std::make_pair(6, 1));
    EXPECT_EQ(States()[States().size() - 2], std::make_pair(6, 0));
    EXPECT_EQ(States().back(), std::make_pair(1, 0));
  }
};

// A line from (100, 200) to (300, 200): the body (A, D, C) and (A, B, D), then
// the caps' slices alternating end and start, trunc(max(R1, R2) / 8 + 4) each.
TEST_F(Strokes, ThickLinesAreOneDrawOfBodyAndCaps) {
  const struct {
    const char* name;
    bool two;
    float r1, r2;
    int slices;
  } rows[] = {
      {"R 0: four slices of no area", false, 0, 0, 4},
      {"R 8", false, 8, 8, 5},
      {"R 80", false, 80, 80, 14},
      {"tapered R 10 and R2 2", true, 10, 2, 5},
      {"tapered the other way", true, 2, 10, 5},
      {"R 16351 fills the batch", false, 16351, 16351, 2047},
      {"R 16352 stops at the batch", false, 16352, 16352, 2047},
      {"R infinite", false, kInf, kInf, 2047},
      {"R NaN", false, kNaN, kNaN, 4},
      {"R -40: no caps", false, -40, -40, 0},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.name);
    Reset();
    Args a;
    a.F(100).F(200).F(300).F(200).F(r.r1);
    if (r.two) a.F(r.r2);
    a.F(1).F(0.5f).F(0.25f).F(0.75f);
    EXPECT_EQ(r.two ? script_recg_drawline2(a) : script_recg_drawline(a), 0);
    EXPECT_EQ(BatchDraws(), std::vector<int>{3 * (2 + 2 * r.slices)});
    EXPECT_EQ(Render.triangleBatch.vertex_count, 0);  // emptied
    ExpectStatesOfADrawing();
    EXPECT_EQ(Render.textures[0], 1023);
    if (!(fabsf(r.r1) < 1000)) continue;
    // Body: A (100, 200 + R1), D (300, 200 - R2), C (300, 200 + R2), B (100, 200 - R1).
    const float body[6][2] = {{100, 200 + r.r1}, {300, 200 - r.r2}, {300, 200 + r.r2},
                              {100, 200 + r.r1}, {100, 200 - r.r1}, {300, 200 - r.r2}};
    for (int k = 0; k < 6; ++k) {
      const Corner c = Batch(k / 3, k % 3);
      EXPECT_NEAR(c.x, body[k][0], 1e-3f);
      EXPECT_NEAR(c.y, body[k][1], 1e-3f);
      EXPECT_FLOAT_EQ(c.z, 0.5f);
      EXPECT_FLOAT_EQ(c.s, 0);
      EXPECT_FLOAT_EQ(c.rgba[3], 0.75f);
    }
    // Caps: centred on their end, on its radius, beyond P2 and before P1.
    for (int i = 0; i < 2 * r.slices; ++i) {
      const bool end = i % 2 == 0;
      const float cx = end ? 300 : 100, radius = end ? r.r2 : r.r1;
      const Corner centre = Batch(2 + i, 0);
      EXPECT_NEAR(centre.x, cx, 1e-3f);
      EXPECT_NEAR(centre.y, 200, 1e-3f);
      for (int k = 1; k < 3; ++k) {
        const Corner c = Batch(2 + i, k);
        EXPECT_NEAR(hypotf(c.x - cx, c.y - 200), radius, 1e-3f);
        if (end) {
          EXPECT_GE(c.x, 300 - 1e-3f);
        } else {
          EXPECT_LE(c.x, 100 + 1e-3f);
        }
      }
    }
    if (r.slices > 0) {
      // The end cap runs from P2 - R2 n round to P2 + R2 n.
      EXPECT_NEAR(Batch(2, 1).y, 200 - r.r2, 1e-3f);
      EXPECT_NEAR(Batch(2 + 2 * (r.slices - 1), 2).y, 200 + r.r2, 1e-3f);
    }
  }
}

TEST_F(Strokes, CoincidentEndsTakeTheDirectionOneZero) {
  Args a;
  a.F(50).F(60).F(50).F(60).F(4).F(1).F(1).F(1).F(1);
  EXPECT_EQ(script_recg_drawline(a), 0);
  EXPECT_EQ(BatchDraws(), std::vector<int>{3 * (2 + 2 * 4)});
  // n = (0, 1): A (50, 64), D (50, 56).
  EXPECT_NEAR(Batch(0, 0).x, 50, 1e-4f);
  EXPECT_NEAR(Batch(0, 0).y, 64, 1e-4f);
  EXPECT_NEAR(Batch(0, 1).y, 56, 1e-4f);
}

// The texture laid along the line (s from 0 at P1 to 1 at P2) or across it,
// with the current texture kept.
TEST_F(Strokes, TexturedLinesLayTheirCoordinates) {
  const struct {
    const char* name;
    int (*fn)(Variable*);
    float st[6][2];  // (A, D, C), (A, B, D)
  } rows[] = {
      {"along", script_recg_drawlinetex, {{0, 0}, {1, 1}, {1, 0}, {0, 0}, {0, 1}, {1, 1}}},
      {"across", script_recg_drawlinetex2, {{0, 0}, {1, 1}, {0, 1}, {0, 0}, {1, 0}, {1, 1}}},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.name);
    Reset();
    Args a;
    a.F(10).F(20).F(110).F(20).F(4).F(0.5f).F(0.5f).F(0.5f).F(1);
    EXPECT_EQ(r.fn(a), 0);
    EXPECT_EQ(BatchDraws(), std::vector<int>{6});
    ExpectStatesOfADrawing();
    EXPECT_EQ(Render.textures[0], 5);
    for (int k = 0; k < 6; ++k) {
      const Corner c = Batch(k / 3, k % 3);
      EXPECT_FLOAT_EQ(c.s, r.st[k][0]) << k;
      EXPECT_FLOAT_EQ(c.t, r.st[k][1]) << k;
    }
    EXPECT_NEAR(Batch(0, 1).x, 110, 1e-4f);  // D
    EXPECT_NEAR(Batch(0, 1).y, 16, 1e-4f);
  }
}

// Extended by R beyond both ends, two triangles drawn at once without the batch;
// the last one is (A', B', D').
TEST_F(Strokes, ExtendedTexturedLinesDrawTwoTrianglesAtOnce) {
  const struct {
    const char* name;
    int (*fn)(Variable*);
    float st[3][2];
  } rows[] = {
      {"along", script_recg_drawlinetexR, {{0, 0}, {0, 1}, {1, 1}}},
      {"across", script_recg_drawlinetex2R, {{0, 0}, {1, 0}, {1, 1}}},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.name);
    Reset();
    Args a;
    a.F(10).F(20).F(110).F(20).F(4).F(1).F(1).F(1).F(1);
    EXPECT_EQ(r.fn(a), 0);
    EXPECT_TRUE(BatchDraws().empty());
    EXPECT_EQ(AllDraws(), 2);
    ExpectStatesOfADrawing();
    EXPECT_EQ(Render.textures[0], 5);
    const float xy[3][2] = {{6, 24}, {6, 16}, {114, 16}};
    for (int k = 0; k < 3; ++k) {
      const Corner c = At(Render.immediateQuad, k);
      EXPECT_NEAR(c.x, xy[k][0], 1e-4f) << k;
      EXPECT_NEAR(c.y, xy[k][1], 1e-4f) << k;
      EXPECT_FLOAT_EQ(c.s, r.st[k][0]) << k;
      EXPECT_FLOAT_EQ(c.t, r.st[k][1]) << k;
    }
  }
}

TEST_F(Strokes, TheOutlineQueuesSixtyFourLinesClosingOnItsStart) {
  Args a;
  a.F(320).F(240).F(50).F(0).F(1).F(0);
  ASSERT_EQ(Render.lines2DCount, 0);
  EXPECT_EQ(script_drawcircle(a), 0);
  // The state change at the end draws the queued lines: one draw of 128 vertices.
  std::vector<int> drawn;
  for (int i = 0; i < DuzodLogCount(); ++i)
    if (strcmp(DuzodLogAt(i)->name, "MTLDrawPrimitivesLines") == 0) drawn.push_back(DuzodLogAt(i)->ints[0]);
  ASSERT_EQ(drawn, std::vector<int>{128});
  const int before = 0;
  const float sx = Render.screen.m[12], sy = Render.screen.m[13];
  const float* first = Render.lines2D.positions + 3 * before;
  const float* last = Render.lines2D.positions + 3 * (before + 127);
  EXPECT_NEAR(first[0] + sx, 370, 1e-4f);
  EXPECT_NEAR(first[1] + sy, 240, 1e-4f);
  EXPECT_FLOAT_EQ(last[0], first[0]);
  EXPECT_FLOAT_EQ(last[1], first[1]);
  for (int v = before; v < before + 128; ++v) {
    const float* p = Render.lines2D.positions + 3 * v;
    EXPECT_NEAR(hypotf(p[0] + sx - 320, p[1] + sy - 240), 50, 1e-3f);
  }
  EXPECT_FLOAT_EQ(Render.lines2D.colours[4 * before + 1], 1);
  ExpectStatesOfADrawing();
  EXPECT_EQ(Render.textures[0], 1023);
}

TEST_F(Strokes, TheSolidCircleIsOneDrawOfSixtyFourTriangles) {
  Args a;
  a.F(320).F(240).F(50).F(1).F(0).F(0).F(0.5f);
  EXPECT_EQ(script_drawcirclesolid(a), 0);
  EXPECT_EQ(BatchDraws(), std::vector<int>{192});
  for (int t = 0; t < 64; ++t) {
    const Corner centre = Batch(t, 2), p = Batch(t, 0), q = Batch(t, 1);
    EXPECT_NEAR(centre.x, 320, 1e-4f);
    EXPECT_NEAR(centre.y, 240, 1e-4f);
    EXPECT_NEAR(hypotf(p.x - 320, p.y - 240), 50, 1e-3f);
    if (t < 63) {
      EXPECT_FLOAT_EQ(q.x, Batch(t + 1, 0).x);
    }
  }
  EXPECT_NEAR(Batch(63, 1).x, 370, 1e-4f);  // closes on P0
  EXPECT_FLOAT_EQ(Batch(0, 0).rgba[3], 0.5f);
  ExpectStatesOfADrawing();
  EXPECT_EQ(Render.textures[0], 1023);
}

// The batch drawn by hand: each triangle at the 2D offset, a full batch drawn
// before the next triangle.
TEST_F(Strokes, TheBatchDrawsWhenFull) {
  ASSERT_TRUE(InitTriMC());
  for (int i = 0; i < TRIMC_MAX_TRIANGLES + 1; ++i) TriMC(0, 0, 1, 0, 0, 1, 0, 0, 1, 0, 0, 1, 1, 1, 1, 1);
  EXPECT_EQ(BatchDraws(), std::vector<int>{3 * TRIMC_MAX_TRIANGLES});
  EXPECT_EQ(Render.triangleBatch.vertex_count, 3);
  DoTriMC();
  EXPECT_EQ(BatchDraws(), (std::vector<int>{3 * TRIMC_MAX_TRIANGLES, 3}));
  EXPECT_EQ(Render.triangleBatch.indices[3 * 4095 + 2], 3 * 4095 + 2);
}

TEST_F(Strokes, EveryDrawingIsRefusedOnAScriptThread) {
  const struct {
    const char* name;
    int (*fn)(Variable*);
  } rows[] = {
      {"drawLineStrength", script_recg_drawline},
      {"drawLineStrengthTwo", script_recg_drawline2},
      {"drawLineStrengthTexture", script_recg_drawlinetex},
      {"drawLineStrengthTextureCW", script_recg_drawlinetex2},
      {"drawLineStrengthTextureR", script_recg_drawlinetexR},
      {"drawLineStrengthTextureRCW", script_recg_drawlinetex2R},
      {"drawCircle", script_drawcircle},
      {"drawCircleSolid", script_drawcirclesolid},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.name);
    Reset();
    ScriptMarkScriptThread(true);
    const int lines = Render.lines2DCount;
    Args a;
    for (int k = 0; k < 10; ++k) a.F(10);
    EXPECT_EQ(r.fn(a), -1);
    EXPECT_STREQ(SCRIPT_RUNTIME_ERROR, "Not allowed on a script thread.");
    EXPECT_STREQ(SCRIPT_RUNTIME_ERROR_FN, r.name);
    EXPECT_EQ(AllDraws(), 0);
    EXPECT_EQ(Render.lines2DCount, lines);
    EXPECT_TRUE(States().empty());
    EXPECT_EQ(Render.textures[0], 5);
  }
}

// The working copy drawn black, radius 5, scaled to half the view: the quarter
// next to the 2D origin; nothing on a script thread or without segments.
TEST_F(Strokes, PatternDrawlinesDrawsTheWorkingCopy) {
  RecgReset();
  RecgLines[0][0] = CVector{0, 0, 0}, RecgLines[0][1] = CVector{1, 1, 0};
  RecgLines[1][0] = CVector{1, 0, 0}, RecgLines[1][1] = CVector{0, 1, 0};
  NB = 2;
  const float w = (float)(Render.GetWidth() / 2), h = (float)(Render.GetHeight() / 2);
  ASSERT_GT(w, 0);
  EXPECT_EQ(script_recg_drawlines(nullptr), 0);
  EXPECT_EQ(BatchDraws().size(), 2u);
  // The second line, from (w, 0) to (0, h): its body's first corner is 5 from (w, 0).
  const Corner a = Batch(0, 0);
  EXPECT_NEAR(hypotf(a.x - w, a.y), 5, 1e-3f);
  for (int t = 0; t < 2 + 2 * StrokeCapSlices(5, 5); ++t)
    for (int k = 0; k < 3; ++k) {
      const Corner c = Batch(t, k);
      EXPECT_GE(c.x, -5.001f);
      EXPECT_LE(c.x, w + 5.001f);
      EXPECT_GE(c.y, -5.001f);
      EXPECT_LE(c.y, h + 5.001f);
      EXPECT_EQ(std::vector<float>(c.rgba, c.rgba + 4), (std::vector<float>{0, 0, 0, 1}));
    }
  ExpectStatesOfADrawing();
  Reset();
  ScriptMarkScriptThread(true);
  EXPECT_EQ(script_recg_drawlines(nullptr), -1);
  EXPECT_STREQ(SCRIPT_RUNTIME_ERROR, "Not allowed on a script thread.");
  EXPECT_STREQ(SCRIPT_RUNTIME_ERROR_FN, "patternDrawlines");
  EXPECT_EQ(AllDraws(), 0);
  Reset();
  NB = 0;
  EXPECT_EQ(script_recg_drawlines(nullptr), 0);
  EXPECT_EQ(AllDraws(), 0);
  RecgReset();
}

// Each built-in from a scene script: 0 from each, the same in the three
// executors, and the batched figures drawn once each.
TEST_F(Strokes, APlayScriptCallsEveryStrokeInEachExecutor) {
  std::string differences;
  const play::Run run =
      play::RunAllModes(play::FixtureScript("scriptapi/strokes/strokes.qes"), [] {}, 1, &differences);
  EXPECT_EQ(differences, "");
  ASSERT_TRUE(run.compiled) << run.messages;
  EXPECT_EQ(play::EmittedTexts(run), std::vector<std::string>(9, "0"));
  // Three runs of OPEN's two lines, solid circle and two batched textured lines (the
  // harness draws LOOP outside a device frame: those draws are not issued).
  EXPECT_EQ(BatchDraws().size(), 15u);
}

}  // namespace
