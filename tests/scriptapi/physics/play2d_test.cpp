// The 2D world built-ins from scene scripts played in the three executors: the
// family's 2D play script, and the shared 2D drop scene built and stepped by a
// script, which ends with the bytes of the same drop driven on the engine.
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "physics_scenes2d.h"
#include "play_harness.h"
#include "script/expression.h"  // Required for: ScriptFloatLiteral
#include "scene_tables.h"
#include "world2d_fixture.h"

namespace physics_test {
namespace {

namespace s2 = physics_scenes2d;

// The worlds fresh and slot 3 a 16 x 16 image with an opaque 8 x 8 square.
void SpriteScene() {
  Fresh2DWorlds();
  PatternTexture(3, 16, 16, 0);
  for (int y = 4; y < 12; ++y)
    for (int x = 4; x < 12; ++x) Scene.Textures[3].Pixels[(size_t(y) * 16 + x) * 4 + 3] = 255;
}

TEST(Physics2DPlay, TheWorldsScript) {
  const PhysicsSettings settings;
  QEL* const textures = ActualTextureScene;
  ActualTextureScene = &Scene;
  std::string differences;
  const play::Run run =
      play::RunAllModes(play::FixtureScript("scriptapi/physics/world2d.qes"), SpriteScene, 1, &differences);
  EXPECT_EQ(differences, "");
  ASSERT_TRUE(run.compiled) << run.messages;
  const std::vector<std::string> t = play::EmittedTexts(run);
  ASSERT_EQ(t.size(), 94u) << ::testing::PrintToString(t);
  // OPEN: the floor's number and stored ends, the ball and the box, the ball's
  // radius, the joint numbers in classes 0 and 1 and the count of class 1.
  const std::vector<std::string> open = {"0", "0", "0", "0", "0", "0", "0", "0", "0", "1", "~-10", "~10", "0", "1"};
  EXPECT_EQ(std::vector<std::string>(t.begin(), t.begin() + 14), open);
  EXPECT_EQ(t[22], "1");
  EXPECT_EQ(t[23], "~0.5");
  EXPECT_EQ(std::vector<std::string>(t.begin() + 37, t.begin() + 47),
            (std::vector<std::string>{"0", "1", "0", "0", "1", "2", "3", "4", "5", "6"}));
  // LOOP: the spring's type and anchor, its bodies (the ball, then the box),
  // the deletions down to one link, the pair on the floor.
  EXPECT_EQ(std::vector<std::string>(t.begin() + 47, t.begin() + 64),
            (std::vector<std::string>{"2", "~1.5", "~1.5", "0", "~0.5", "0", "0", "0", "0", "0", "0", "3", "0", "0",
                                      "0", "1", "0"}));
  const float ballY = strtof(t[65].c_str() + 1, nullptr), boxY = strtof(t[74].c_str() + 1, nullptr);
  EXPECT_NEAR(ballY, 0.5f, 0.02f);
  EXPECT_NEAR(boxY, 0.3f, 0.02f);
  EXPECT_EQ(t[79], "~0.3");   // the box's own first end, centred
  EXPECT_EQ(t[80], "~-0.3");
  EXPECT_EQ(t[82], "~0");     // reset's angular velocity
  EXPECT_NE(t[85], "0");      // the sprite's segments
  EXPECT_EQ(t[86], "0");
  EXPECT_EQ(t[87], "0");
  EXPECT_EQ(ph, nullptr);     // an empty place left no current body
  // CLOSE: the static body deleted, world 2 filled and emptied, then the refusal.
  EXPECT_EQ(std::vector<std::string>(t.begin() + 88, t.end()),
            (std::vector<std::string>{"0", "0", "0", "0", "0", "-1"}));
  ASSERT_EQ(run.phases.size(), 3u);
  EXPECT_EQ(run.phases[0].error, "");
  EXPECT_EQ(run.phases[1].error, "");
  EXPECT_EQ(run.phases[2].error, "Overbounds (getJointType in CLOSE) 9 of [0..1]");
  EXPECT_EQ(PH2Ds[2].dynamicCount, 0);
  EXPECT_EQ(PH2Ds[1].staticCount, 0);
  EXPECT_EQ(PH2D, &PH2Ds[1]);
  ActualTextureScene = textures;
  FreeTextureSlots();
  Fresh2DWorlds();
  settings.Restore();
}

// A script literal for v, and the float the script reads from it: the first
// fixed-point text that reads back as v, else the longest one's reading.
float Readable(float v, std::string* text) {
  char t[64] = "";
  for (int digits = 1; digits <= 12; ++digits) {
    snprintf(t, sizeof t, "%.*f", digits, double(v));
    if (ScriptFloatLiteral(t, 0, int(strlen(t))) == v) break;
  }
  *text = t;
  return ScriptFloatLiteral(t, 0, int(strlen(t)));
}

// The scene with every value as the script reads it.
s2::Scene2D AsRead(const s2::Scene2D& s) {
  s2::Scene2D r = s;
  std::string text;
  for (s2::Body2D& b : r.bodies)
    for (float* f : {&b.size, &b.mass, &b.x, &b.y, &b.angle, &b.vx, &b.vy}) *f = Readable(*f, &text);
  return r;
}

std::string Literal(float v) {
  std::string text;
  Readable(v, &text);
  return text;
}

// A script building the drop scene s in world 0 by the built-ins, stepped one
// frame per LOOP.
std::string DropScript(const s2::Scene2D& s) {
  std::string open = "setGravity(" + Literal(s2::kGravity) + ");\nsetIter(" + std::to_string(s2::kSubSteps) +
                     ");\nn = addStatic();\nsetStaticInstance(n);\n";
  float seg[4][4];
  s2::BoxSegments(seg);
  for (const auto& e : seg)
    open += "add(" + Literal(e[2]) + ", " + Literal(e[3]) + ", " + Literal(e[0]) + ", " + Literal(e[1]) + ");\n";
  open += "setFriction(" + Literal(s2::kFriction) + ");\nsetRestitution(" + Literal(s2::kRestitution) + ");\n";
  for (const s2::Body2D& d : s.bodies) {
    open += d.shape == s2::kBall ? "n = addDynamicBall(" + Literal(d.size) + ");\n" : "n = addDynamic();\n";
    open += "setDynamicInstance(n);\n";
    if (d.shape == s2::kSquare) {
      const float h = d.size;
      const float pts[5][2] = {{-h, -h}, {-h, h}, {h, h}, {h, -h}, {-h, -h}};
      for (int k = 0; k < 4; ++k)
        open += "add(" + Literal(pts[k + 1][0]) + ", " + Literal(pts[k + 1][1]) + ", " + Literal(pts[k][0]) + ", " +
                Literal(pts[k][1]) + ");\n";
    }
    open += "setMass(" + Literal(d.mass) + ");\nsetFriction(" + Literal(s2::kFriction) + ");\nsetRestitution(" +
            Literal(s2::kRestitution) + ");\nsetProp(" + Literal(d.x) + ", " + Literal(d.y) + ", " +
            Literal(-d.angle) + ");\nsetPropVel(" + Literal(d.vx) + ", " + Literal(d.vy) + ", 0.0);\n";
  }
  return play::Script(open, "process(" + Literal(s2::kFrame) + ");\n", "", "int n;\n");
}

// The bytes of every dynamic body's pose, motion and rest flag.
std::vector<unsigned char> Bytes(const CPhysic2D& w) {
  std::vector<unsigned char> out;
  for (int i = 0; i < w.dynamicCount; ++i) {
    const CPhysicObject2D& b = *w.dynamics[i];
    const float f[7] = {b.position.x, b.position.y, b.angle, b.velocity.x, b.velocity.y, b.angularVelocity, b.mass};
    const unsigned char* p = reinterpret_cast<const unsigned char*>(f);
    out.insert(out.end(), p, p + sizeof f);
    out.push_back(b.resting);
  }
  return out;
}

TEST(Physics2DPlay, TheDropSceneBuiltByAScriptEndsAsTheEngineDrivenOne) {
  const PhysicsSettings settings;
  // The shared scene with its values and frame time as a script reads them.
  const s2::Scene2D scene = AsRead(s2::Drop(36, 12, 90));
  std::string text;
  const float frame = Readable(s2::kFrame, &text);
  ASSERT_EQ(Readable(s2::kGravity, &text), s2::kGravity);
  ASSERT_EQ(Readable(s2::kFriction, &text), s2::kFriction);
  ASSERT_EQ(Readable(s2::kRestitution, &text), s2::kRestitution);
  s2::Ours2D engine;
  s2::BuildOurs2D(scene, engine);
  ASSERT_TRUE(engine.built);
  for (int f = 0; f < scene.frames; ++f) engine.world->process(frame);
  const std::vector<unsigned char> end = Bytes(*engine.world);

  // The script's world after its first frame (against the engine's: the
  // literals read back exactly) and after the last, in each executor.
  std::vector<std::vector<unsigned char>> seen;
  const std::string script = DropScript(scene);
  for (int mode = 0; mode < 3; ++mode) {
    int frames = 0;
    const play::Run run = play::RunScript(
        script, [] { Fresh2DWorlds(); }, mode, scene.frames, [&](Program*) {
          ++frames;
          if (frames == 1 || frames == scene.frames) seen.push_back(Bytes(PH2Ds[0]));
        });
    ASSERT_TRUE(run.compiled) << run.messages;
    for (const play::Phase& p : run.phases) EXPECT_EQ(p.error, "") << p.name << " mode " << mode;
  }
  ASSERT_EQ(seen.size(), 6u);
  // The engine's state after its first frame, for the first check.
  s2::Ours2D first;
  s2::BuildOurs2D(scene, first);
  first.world->process(frame);
  const std::vector<unsigned char> one = Bytes(*first.world);
  for (int mode = 0; mode < 3; ++mode) {
    EXPECT_TRUE(seen[size_t(2 * mode)] == one) << "first frame, mode " << mode;
    EXPECT_TRUE(seen[size_t(2 * mode + 1)] == end) << "last frame, mode " << mode;
  }
  Fresh2DWorlds();
  settings.Restore();
}

}  // namespace
}  // namespace physics_test
