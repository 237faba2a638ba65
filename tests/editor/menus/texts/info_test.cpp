// The "Informations" texts and the selection report: the cadence of the full
// update, the number forms, the shadow line, the zero forms and the bounds.
#include <string>

#include "mesh/object/object3d.h"
#include "texts_fixture.h"

namespace {

class InfoTexts : public PanelTextsTest {
 protected:
  // One full update: the fifth call.
  static void FullUpdate() {
    for (int i = 0; i < 5; i++) ManagePanel1();
  }
};

TEST(CountForms, AsThePanelsPrintThem) {
  const struct {
    const char* (*form)(int);
    int n;
    const char* text;
  } cases[] = {{s1convert, 999, "999"},         {s1convert, 1000, "1.0 K"},   {s1convert, 1500, "1.5 K"},
               {s2convert, 999999, "1000.0 K"}, {s3convert, 1000000, "1.00 M"}, {s4convert, 9999, "9999"},
               {s4convert, 12000, "12.000 K"},  {s1convert, -5, "-5"}};
  for (const auto& c : cases) EXPECT_STREQ(c.form(c.n), c.text) << c.n;
}

TEST(SizeForms, PicturesAndByteCounts) {
  EXPECT_STREQ(strsize(8, 8), "256.0 o");
  EXPECT_STREQ(strsize(16, 16), "1.0 Ko");
  EXPECT_STREQ(strsize(1024, 1024), "4.0 Mo");
  EXPECT_STREQ(strsize(16384, 16384), "1.0 Go");
  EXPECT_STREQ(strsize(1000.0), "1000.0o");
  EXPECT_STREQ(strsize(2048.0), "  2Ko");
  EXPECT_STREQ(strsize(3.0 * 1048576), "  3Mo");
  EXPECT_STREQ(strsize(2.0 * 1073741824), "  2Go");
}

TEST_F(InfoTexts, TheFullUpdateRunsOnTheFifthCall) {
  PANEL1_nbwo[0] = 0;
  for (int i = 0; i < 4; i++) ManagePanel1();
  EXPECT_STREQ(PANEL1_nbwo, "");
  EXPECT_STRNE(PANEL1_txt4, "");  // the cheap lines run every call
  ManagePanel1();
  EXPECT_EQ(std::string(PANEL1_nbwo).rfind("Objects:0  Added:0  Lights:", 0), 0u);
}

TEST_F(InfoTexts, WithoutObjectsTheZeroFormsShow) {
  FullUpdate();
  EXPECT_STREQ(PANEL1_wo, "Vertices: 0 (max:0)");
  EXPECT_STREQ(PANEL1_wof, "Faces: 0 (max:0)");
  EXPECT_STREQ(PANEL1_woadd, "Vertices: 0 (full): 0 (max:0)");
  EXPECT_STREQ(PANEL1_woaddf, "Faces: 0 (full): 0 (max:0)");
  EXPECT_STREQ(PANEL1_posbound, "Coo: ...   Dim: ...");
  EXPECT_STREQ(PANEL1_nbfacesselected, "Selected Faces:0  Vertices:0");
  EXPECT_STREQ(PANEL1_twice, "None - No Multiple Selection");
}

TEST_F(InfoTexts, TheShadowLineNamesQualityAndMethod) {
  const struct {
    int method, quality, impostors;
    const char* text;
  } cases[] = {{0, 0, 1, "No Shadows / Edges Stencil"},
               {1, 1, 0, "Simple Shadows / Shadow Mapping / No Imps"},
               {2, 2, 1, "Multiple Shadows / Full Shadow Maps"},
               {3, 2, 0, "Multiple Shadows / Soft Shadows / No Imps"},
               {4, 1, 1, "Multiple Shadows / Soft Shadows / No Imps"},  // unchanged from the row before
               {-1, 1, 1, "Multiple Shadows / Soft Shadows / No Imps"}};
  const int quality = STENCILSHADOW_MANIA, impostors = Scene.ImpostorsOn;
  for (const auto& c : cases) {
    Scene.shadowsMethod = c.method;
    STENCILSHADOW_MANIA = c.quality;
    Scene.ImpostorsOn = (unsigned char)c.impostors;
    FullUpdate();
    EXPECT_STREQ(PANEL1_txt2, c.text) << c.method;
  }
  STENCILSHADOW_MANIA = quality;
  Scene.ImpostorsOn = (unsigned char)impostors;
}

TEST_F(InfoTexts, TheCurrentObjectIsCountedAndPlaced) {
  CObject3D o;
  o.Init(3, 1);
  o.Vertices[0].Stok.Init(0, 0, 0);
  o.Vertices[1].Stok.Init(2, 0, 0);
  o.Vertices[2].Stok.Init(0, 4, 1);
  o.Vertices[1].tag = 1;
  o.Faces[0].tag2 = 1;
  o.Coo.Init(1, 2, 3);
  Scene.nbWorld = 1;
  Scene.World[0] = &o;
  Scene.Focus = 0;
  FullUpdate();
  EXPECT_STREQ(PANEL1_posbound, "Coo: 1.000 2.000 3.000   Dim: 2.00 4.00 1.00");
  EXPECT_STREQ(PANEL1_nbfacesselected, "Selected Faces:1  Vertices:1");
  EXPECT_STREQ(PANEL1_obj, "Selected object: (nv=3,nf=1)");
  EXPECT_STREQ(PANEL1_wo, "Vertices: (3/0) (max:3/0)");
  EXPECT_STREQ(PANEL1_twice, "No Morph/Tree Object - No Multiple Selection");
  Scene.World[0] = nullptr;
  Scene.nbWorld = 0;
  FullUpdate();
  EXPECT_STREQ(PANEL1_obj, "Selected object: (nv=3,nf=1)");  // kept without a current object
  o.Free();
}

// Eight full updates give one report; 2,000 selected vertices take it to its
// limit. With an unnamed object the appends stop at exactly 4,096 characters;
// named "cube" it goes past them and then ends with "\n...".
TEST_F(InfoTexts, AReportPastItsLimitEndsWithDots) {
  CObject3D o;
  snprintf(o.Name, sizeof o.Name, "cube");
  o.Init(2000, 0);
  for (int v = 0; v < 2000; v++) o.Vertices[v].tag = 1;
  Scene.nbWorld = 1;
  Scene.World[0] = &o;
  Scene.Focus = 0;
  Scene.VertexTagsMode = 1;
  sbook[0] = 0;
  for (int i = 0; i < 7; i++) FullUpdate();
  EXPECT_STREQ(sbook, "");
  FullUpdate();
  const std::string report = sbook;
  EXPECT_EQ(report.rfind("Selected World : 0\nName: cube\n", 0), 0u);
  EXPECT_NE(report.find("Vertices Selection\nVertices list of 2000\nAlready selected :\n0 1 2 "), std::string::npos);
  EXPECT_GT(report.size(), (size_t)SBOOK_LIMIT);
  EXPECT_LT(report.size(), (size_t)SBOOK_SIZE);
  EXPECT_EQ(report.substr(report.size() - 4), "\n...");
  o.Name[0] = 0;
  for (int i = 0; i < 8; i++) FullUpdate();
  EXPECT_EQ(strlen(sbook), (size_t)SBOOK_LIMIT);
  EXPECT_NE(sbook[SBOOK_LIMIT - 1], '.');
  Scene.World[0] = nullptr;
  o.Free();
}

TEST_F(InfoTexts, LongTextsAreCutToTheirBuffer) {
  PanelStatusLineHook = [] {
    static std::string line(1000, 'x');
    return line.c_str();
  };
  FullUpdate();
  EXPECT_EQ(strlen(PANEL1_macro), (size_t)PANEL_TEXT_SIZE - 1);
}

TEST_F(InfoTexts, MultipleSelectionIsCountedInItsTable) {
  CObject3D a, b;
  Scene.nbWorld = 2;
  Scene.World[0] = &a;
  Scene.World[1] = &b;
  TOGGLE_SELECTION = 1;
  WorldObjectSelected[1] = 1;
  FullUpdate();
  EXPECT_STREQ(PANEL1_sels, "1 World Selected");
  Scene.World[1] = nullptr;
}

}  // namespace
