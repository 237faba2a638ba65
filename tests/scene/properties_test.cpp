// Object property keywords: compaction, number reading, impostor, drawing,
// level-of-detail and light lines, and the word test.
#include <string>

#include "scene/properties.h"
#include "scene_fixture.h"

using Keywords = SceneTest;

TEST(PropertyText, Compaction) {
  struct Row {
    const char* text;
    const char* want;  // null: the result is null
  } rows[] = {
      {"", nullptr},
      {"\n\n\n", ""},
      {"A\n\nB\n", "A\nB\n"},
      {"A\nB", "A\nB"},  // no empty line: the text itself, last line without a line feed
      {"\n\nX", "X\n"},
  };
  for (const Row& r : rows) {
    char* out = ConvertAnimString(strdup(r.text));
    if (!r.want) {
      EXPECT_EQ(out, nullptr) << r.text;
    } else {
      ASSERT_NE(out, nullptr);
      EXPECT_STREQ(out, r.want);
    }
    free(out);
  }
  EXPECT_EQ(ConvertAnimString(nullptr), nullptr);
}

TEST(PropertyText, LongLinesAreCopiedWhole) {
  std::string longLine(300, 'x');
  std::string text = "DRAWLAST\n\n" + longLine + "\n\nNOCOLLIDE\n";
  char* out = ConvertAnimString(strdup(text.c_str()));
  EXPECT_EQ(std::string(out), "DRAWLAST\n" + longLine + "\nNOCOLLIDE\n");
  free(out);
}

TEST(PropertyText, NumbersKeepTheirSignAndLeadingPoint) {
  struct Row {
    const char* text;
    int read;
    float value;
  } rows[] = {{"LOD .5", 1, 0.5f}, {"x -2", 1, -2.0f}, {"a-b 3", 1, 3.0f}, {"RANGE 20.00", 1, 20.0f},
              {"no number", 0, 7.0f}, {"", 0, 7.0f}, {"-.25", 1, -0.25f}};
  for (const Row& r : rows) {
    float v = 7.0f;
    EXPECT_EQ(str_get_float(r.text, &v) == 1, r.read == 1) << r.text;
    EXPECT_EQ(v, r.value) << r.text;
  }
  int n = 5;
  EXPECT_EQ(str_get_int("NT -12", &n), 1);
  EXPECT_EQ(n, -12);
  EXPECT_LT(str_get_int("none", &n), 1);
  EXPECT_EQ(n, -12);
  EXPECT_EQ(str_icmp_match("AB RANGE 3", " RANGE"), 8);
  EXPECT_EQ(str_icmp_match("AB", "ABC"), -1);
}

struct Expect {
  int impostor = -1;
  int drawOrder = 0, drawFlat = 0, noCollide = 0, onlyShadow = 0;
  float lod = 1.0f, noLodDraw = -1.0f;
};

TEST_F(Keywords, MembersSetByLines) {
  AddAdded(MakeCube("Rock", 1));
  AddAdded(MakeCube("Tree", 1));
  AddAdded(MakeCube("Rock", 1));
  struct Row {
    const char* text;
    Expect e;
  } rows[] = {
      {"IMPOSTORNAME \"Rock\"", {2}},  // the later of two objects with that name
      {"IMPOSTORNAME \"Nobody\"", {}},
      {"IMPOSTORNAME Rock", {}},  // no double quote
      {"IMPOSTOR 12", {12}},
      {"IMPOSTOR:12", {12}},
      {" IMPOSTOR 12", {}},
      {"LOD:.5", {-1, 0, 0, 0, 0, 0.5f}},
      {"LOD 0.5", {-1, 0, 0, 0, 0, 0.5f}},
      {"LOD 0.5\nNOLODDRAW", {-1, 0, 0, 0, 0, 1.0f, 1.0f}},
      {"DRAWFLATAFTER", {-1, 1, 1}},
      {"DRAWFIRST\nDRAWLAST", {-1, 1}},
      {"DRAW BEFORE", {-1, -1}},
      {"X:DRAWLAST", {}},
      {"DRAWLAST:", {-1, 1}},
      {"NO COLLIDE\nONLYSHADOW", {-1, 0, 0, 1, 1}},
  };
  for (const Row& r : rows) {
    CObject3D* o = q->Added[1];
    free(o->AnimString);
    o->AnimString = strdup(r.text);
    FSM_Execute(q, 1);
    EXPECT_EQ(o->Impostor, r.e.impostor) << r.text;
    EXPECT_EQ(o->DrawOrder, r.e.drawOrder) << r.text;
    EXPECT_EQ(o->DrawFlat, r.e.drawFlat) << r.text;
    EXPECT_EQ(o->NoCollide, r.e.noCollide) << r.text;
    EXPECT_EQ(o->OnlyShadow, r.e.onlyShadow) << r.text;
    EXPECT_EQ(o->Lod, r.e.lod) << r.text;
    EXPECT_EQ(o->NoLodDraw, r.e.noLodDraw) << r.text;
  }
}

TEST_F(Keywords, EmptyTextsAreReleasedAndEveryRunStartsFromTheReset) {
  int i = AddAdded(MakeCube("o", 1));
  CObject3D* o = q->Added[i];
  o->AnimString = strdup("DRAWLAST\nNOCOLLIDE");
  FSM_Execute(q, i);
  EXPECT_EQ(o->DrawOrder, 1);
  for (const char* text : {"", "\n\n"}) {
    free(o->AnimString);
    o->AnimString = strdup(text);
    FSM_Execute(q, i);
    EXPECT_EQ(o->AnimString, nullptr);
    EXPECT_EQ(o->DrawOrder, 0);
    EXPECT_EQ(o->NoCollide, 0);
    EXPECT_EQ(o->Lights[0].Att, -1.0f);
  }
  FSM_Execute(q, 5000);  // names no added object
  FSM_Execute(q, -1);
}

TEST_F(Keywords, ReadingStopsAtALongLineButTheTextIsKept) {
  int i = AddAdded(MakeCube("o", 1));
  std::string text = "DRAWLAST\n\n" + std::string(300, 'y') + "\nNOCOLLIDE\n";
  q->Added[i]->AnimString = strdup(text.c_str());
  FSM_Execute(q, i);
  EXPECT_EQ(q->Added[i]->DrawOrder, 1);
  EXPECT_EQ(q->Added[i]->NoCollide, 0);
  EXPECT_EQ(std::string(q->Added[i]->AnimString), "DRAWLAST\n" + std::string(300, 'y') + "\nNOCOLLIDE\n");
}

TEST_F(Keywords, LightLines) {
  int source = AddAdded(MakeCube("Lamp", 2));  // vertex y from -1 to 1
  int i = AddAdded(MakeCube("o", 4));          // vertex y from -2 to 2
  CObject3D* o = q->Added[i];
  auto run = [&](const char* text) {
    free(o->AnimString);
    o->AnimString = strdup(text);
    FSM_Execute(q, i);
  };
  run("INIT : SPOTMAP BOTTOM 1.00 0.50 0.25 RANGE 20.00 ATT 0.900 NT 511 RAD 2.000 LOWD PENUMBRA3");
  const CObjectLight& L = o->Lights[0];
  EXPECT_EQ(L.Type, -666);
  EXPECT_EQ(L.Color.r, 1.0f);
  EXPECT_EQ(L.Color.g, 0.5f);
  EXPECT_EQ(L.Color.b, 0.25f);
  EXPECT_EQ(L.Color.a, 1.0f);
  EXPECT_EQ(L.Range, 20.0f);
  EXPECT_EQ(L.Att, 0.5f);  // a spotlight with a map ignores ATT
  EXPECT_EQ(o->LightNT[0], 511);
  EXPECT_EQ(L.Rad, 2.0f);
  EXPECT_EQ(L.Quality, 2);
  EXPECT_EQ(L.Falloff, 0.55f);
  EXPECT_EQ(L.Penumbra, 3);
  EXPECT_EQ(L.Place, 3);
  EXPECT_EQ(L.Pos.x, 0.0f);
  EXPECT_FLOAT_EQ(L.Pos.y, 2.4f);

  run("INIT : LIGHT COORD (1 2 3) 0.5 0.5 0.5");
  EXPECT_EQ(o->Lights[0].Type, 0);
  EXPECT_EQ(o->Lights[0].Pos.x, 1.0f);
  EXPECT_EQ(o->Lights[0].Pos.y, 2.0f);
  EXPECT_EQ(o->Lights[0].Pos.z, 3.0f);
  EXPECT_EQ(o->Lights[0].Color.g, 0.5f);
  EXPECT_EQ(o->Lights[0].Att, 0.5f);
  EXPECT_EQ(o->Lights[0].Range, 12.0f);

  run("INIT SPOTLIGHT 1 1 1");  // no colon: no light
  EXPECT_LT(o->Lights[0].Att, 0.0f);

  run("INIT : SPOTLIGHT TOP 1 0 0 ATT 0.7 DISTANT\nINIT : LIGHT SELFLIGHT 0 1 0 ATT 0.3\nINIT : LIGHT 0 0 1");
  EXPECT_EQ(o->Lights[0].Type, 1);
  EXPECT_FLOAT_EQ(o->Lights[0].Pos.y, -2.4f);
  EXPECT_FLOAT_EQ(o->Lights[0].Att, 0.7f);
  EXPECT_EQ(o->Lights[0].Quality, 9);
  EXPECT_EQ(o->Lights[1].World, 0);
  EXPECT_FLOAT_EQ(o->Lights[1].Att, 0.3f);
  EXPECT_EQ(o->Lights[1].Color.g, 1.0f);  // the third line found no free slot

  run("INIT : LIGHT 0.2 NOTTHIS NO SHADOW");  // one colour number: the rest start from white
  EXPECT_FLOAT_EQ(o->Lights[0].Color.r, 0.2f);
  EXPECT_EQ(o->Lights[0].Color.g, 1.0f);
  EXPECT_EQ(o->Lights[0].Shadow, 0);
  EXPECT_EQ(o->NotThis, 1);

  // Positions come from the impostor source unless NOIMPOSTORBASED says otherwise.
  run("IMPOSTORNAME \"Lamp\"\nINIT : LIGHT BOTTOM 1 1 1");
  EXPECT_EQ(o->Impostor, source);
  EXPECT_FLOAT_EQ(o->Lights[0].Pos.y, 1.4f);
  run("IMPOSTORNAME \"Lamp\"\nNOIMPOSTORBASED\nINIT : LIGHT BOTTOM 1 1 1");
  EXPECT_EQ(o->Impostor, source);
  EXPECT_FLOAT_EQ(o->Lights[0].Pos.y, 2.4f);
}

TEST_F(Keywords, WordTest) {
  int a = AddAdded(MakeCube("a", 1));
  int b = AddAdded(MakeCube("b", 1));
  q->Added[a]->AnimString = strdup("TEAM RED");
  EXPECT_EQ(FSM_Cmp(q, a, "RED"), 1);
  EXPECT_EQ(FSM_Cmp(q, a, "BLUE"), 0);
  EXPECT_EQ(FSM_Cmp(q, b, "RED"), 0);
  EXPECT_EQ(FSM_Cmp(q, 99, "RED"), 0);
}
