// The mesh builder script: tokens, registers, primitives and placement, value
// and colour registers through DIFFUSE, joins and cuts, and the refusals.
#include <gtest/gtest.h>
#include <math.h>

#include <string>

#include "mesh/builder/builder.h"
#include "mesh/object/object3d.h"

namespace {

// Runs a script on a fresh generator; the caller deletes the generator.
CGenerator* RunScript(std::string text, CObject3D* a = nullptr, CObject3D* b = nullptr) {
  CGenerator* g = NewGenerator(20000, 20000);
  g->ReadScript(&text[0], a, b);
  return g;
}

// The signed volume enclosed by the held faces (corners v0, v2, v1 wound outwards).
double Volume(const CGenerator* g) {
  double v = 0;
  for (int f = 0; f < g->nFaces; ++f) {
    const CFace& c = g->Faces[f];
    const CVector& a = g->Vertices[c.v0].Stok;
    const CVector& b = g->Vertices[c.v2].Stok;
    const CVector& d = g->Vertices[c.v1].Stok;
    v += (double(a.x) * (double(b.y) * d.z - double(b.z) * d.y) - double(a.y) * (double(b.x) * d.z - double(b.z) * d.x) +
          double(a.z) * (double(b.x) * d.y - double(b.y) * d.x)) / 6.0;
  }
  return v;
}

}  // namespace

TEST(BuilderScript, TokensAreSeparatedByOneBlankOrLineFeed) {
  char text[] = "a  b\nc";
  int pos = 0;
  EXPECT_STREQ(CGenerator::ParseScript(text, &pos), "a");
  EXPECT_STREQ(CGenerator::ParseScript(text, &pos), "");
  EXPECT_STREQ(CGenerator::ParseScript(text, &pos), "b");
  EXPECT_STREQ(CGenerator::ParseScript(text, &pos), "c");
  EXPECT_STREQ(CGenerator::ParseScript(text, &pos), "");  // past the end: empty, no move
  EXPECT_EQ(pos, 6);
  std::string longToken(3000, 'x');
  longToken += " y";
  pos = 0;
  EXPECT_EQ(std::string(CGenerator::ParseScript(&longToken[0], &pos)), std::string(1023, 'x'));
  EXPECT_STREQ(CGenerator::ParseScript(&longToken[0], &pos), "y");
  char op[] = "TESSELATE_SELECTED", end[] = "END", nope[] = "cube", res[] = "RGB2", other[] = "OBJ5";
  EXPECT_EQ(CGenerator::WitchOp(op), 17);
  EXPECT_EQ(CGenerator::WitchOp(end), -1);
  EXPECT_EQ(CGenerator::WitchOp(nope), 0);
  EXPECT_EQ(CGenerator::WitchRes(res), 3003);
  EXPECT_EQ(CGenerator::WitchRes(other), -1);
}

TEST(BuilderScript, PrimitivesPlacedAndJoinedReachTheGenerator) {
  CGenerator* g = RunScript("OBJ1 CUBE 1 1 1\nOBJ1 POS 0 2 0\nRES ADD OBJ1 OBJ2\nEND\n");
  ASSERT_EQ(g->nVertices, 24);
  ASSERT_EQ(g->nFaces, 12);
  CObject3D ref;
  ref.Cube2(1, 1, 1);
  for (int i = 0; i < 24; ++i) {
    EXPECT_FLOAT_EQ(g->Vertices[i].Stok.x, ref.Vertices[i].Stok.x);
    EXPECT_FLOAT_EQ(g->Vertices[i].Stok.y, ref.Vertices[i].Stok.y + 2);
  }
  ref.Free();
  DeleteGenerator(g);

  // Nothing in the result register, or words that name no object register.
  for (const char* text : {"OBJ1 CENTER\nEND\n", "X CUBE 1 1 1\nEND\n", "A0 RADIUS OBJ2\nRGB0 DIFFUSE\nEND",
                           "OBJ1  CUBE 1 1 1\nEND\n"}) {
    g = RunScript(text);
    EXPECT_EQ(g->nFaces, 0) << text;
    DeleteGenerator(g);
  }
  // A text without END ends at its end.
  g = RunScript("RES CUBE 2 2 2");
  EXPECT_EQ(g->nFaces, 12);
  DeleteGenerator(g);
}

TEST(BuilderScript, ValuesAndColoursAlongAnAxis) {
  // A2 = 6 / 4 = 1.5, A1 = 6: a vertex at y = 3.75 lies halfway.
  CGenerator* g = RunScript(
      "A0 MOV 2\nA1 MUL A0 3\nA2 DIV A1 4\nRGB0 1 0 0\nRGB1 0 0 1\nRES CUBE 1 7.5 1\n"
      "RES DIFFUSE Y A2 A1 RGB0 RGB1\nEND\n");
  ASSERT_EQ(g->nVertices, 24);
  for (int i = 0; i < 24; ++i) {
    const CVertex& v = g->Vertices[i];
    if (v.Stok.y > 0) {
      EXPECT_FLOAT_EQ(v.Diffuse.r, 0.5f);
      EXPECT_FLOAT_EQ(v.Diffuse.b, 0.5f);
    } else {
      EXPECT_EQ(v.Diffuse.r, 1.0f);
      EXPECT_EQ(v.Diffuse.b, 0.0f);
    }
    EXPECT_EQ(v.Diffuse.a, 1.0f);
  }
  DeleteGenerator(g);
  g = RunScript("RGB0 1 0 0\nRGB1 0 0 1\nRES CUBE 1 3 1\nRES DIFFUSE Y 0 1 RGB0 RGB1\nEND\n");
  for (int i = 0; i < g->nVertices; ++i)
    EXPECT_EQ(g->Vertices[i].Diffuse.b, g->Vertices[i].Stok.y > 0 ? 1.0f : 0.0f);
  DeleteGenerator(g);
}

TEST(BuilderScript, CutsKeepWhatLiesOutsideTheOther) {
  CObject3D a, b;
  a.Cube2(1, 1, 1);
  b.Cube2(1, 1, 1);
  b.Coo = CVector{0.5f, 0, 0};
  // One register twice: nothing changes.
  CGenerator* g = RunScript("SUB BOOLEEN OBJ1 OBJ1\nRES DUPLICATE OBJ1\nEND\n", &a, &b);
  EXPECT_EQ(g->nFaces, 12);
  DeleteGenerator(g);
  g = RunScript("SUB BOOLEEN OBJ1 OBJ2\nRES ADD OBJ1 OBJ2\nEND\n", &a, &b);
  EXPECT_NEAR(fabs(Volume(g)), 1.5, 1e-3);
  DeleteGenerator(g);
  g = RunScript("ADD BOOLEEN OBJ1 OBJ2\nRES ADD OBJ1 OBJ2\nEND\n", &a, &b);
  EXPECT_NEAR(fabs(Volume(g)), 0.5, 1e-3);
  DeleteGenerator(g);
  EXPECT_EQ(a.nFaces, 12);  // the operands are copied, never changed
  a.Free();
  b.Free();
}
