// The information text of the selected object (world, world with a prepared
// copy, added), its size texts, and the environment, attribute and name edits
// with their log lines and replay.
#include <string>
#include <vector>

#include "editor/state/editlog.h"
#include "editor/state/extra_tabs.h"  // Required for: SCENE_CALCULATED
#include "editor/selection/information.h"
#include "editor/tabs/loadqel.h"
#include "editor/textcommands/textcommands.h"
#include "view_fixture.h"

namespace {

// Four vertices spanning (2, 3, 4) from the origin, two faces on slots 5 and 500.
CObject3D* Object(const char* name) {
  CObject3D* o = new CObject3D;
  o->Init(4, 2);
  const CVector p[4] = {{0, 0, 0}, {2, 0, 0}, {0, 3, 0}, {0, 0, 4}};
  for (int i = 0; i < 4; ++i) o->Vertices[i].Stok = p[i];
  o->Faces[0].Init(0, 1, 2);
  o->Faces[1].Init(0, 2, 3);
  o->Faces[0].nT = 5;
  o->Faces[1].nT = 500;
  snprintf(o->Name, sizeof o->Name, "%s", name);
  o->Coo = CVector{1, 2, 3};
  o->Rot = CVector{0, 90, 0};
  return o;
}

void Drop(CObject3D* o) {
  o->Free();
  delete o;
}

class Information : public ViewTest {
 protected:
  void SetUp() override {
    ViewTest::SetUp();
    ScriptEditLogReset();
    SCENE_CALCULATED = 0;
    Scene.Textures[5].Width = Scene.Textures[5].Height = 256;
    Scene.World[0] = Object("Ground");
    CObject3D* w = Scene.World[1] = Object("Crate");
    w->nPlanes = 6;
    w->Status4 = 2;
    w->Properties[0] = -666, w->Properties[1] = -1, w->Properties[2] = 3;
    w->Layer = 1;
    Scene.nbWorld = 2;
    CObject3D* a = Scene.Added[0] = Object("Lamp");
    a->Status4 = 0;
    a->Properties[0] = 3, a->Properties[1] = -1;
    a->Properties[16] = -666, a->Properties[17] = 0, a->Properties[18] = -5;
    a->Shading = 1 | 8;
    a->Layer = 3;
    Scene.nbAdded = 1;
    Scene.Focus = 1;
  }
  void TearDown() override {
    Scene.Textures[5].Width = Scene.Textures[5].Height = 0;
    SCENE_CALCULATED = 0;
    ScriptEditLogReset();
    ViewTest::TearDown();
  }

  static std::string Text() { return GetSelectedObjectInfos(); }
  static std::vector<std::string> Log() {
    std::vector<std::string> lines;
    for (int i = 0; i < nScriptEdit_Log; ++i) lines.push_back(ScriptEdit_Log[i]);
    return lines;
  }
};

TEST_F(Information, SizeTextsAtTheirBounds) {
  const struct {
    int n;
    const char* text;
  } rows[] = {{0, "0o"},           {1024, "1024o"},           {1025, "1.001Ko"},
              {1048576, "1024.000Ko"}, {1048577, "1.000Mo"}, {1073741824, "1024.000Mo"},
              {1073741825, "1.000Go"}};
  for (const auto& r : rows) {
    char buf[MEM_TEXT_SIZE];
    EXPECT_EQ(printMOKOGO(buf, r.n), (int)strlen(r.text)) << r.n;
    EXPECT_STREQ(buf, r.text) << r.n;
  }
}

TEST_F(Information, TextureMemoryWithItsMipChain) {
  const struct {
    int w, h, bytes;
  } rows[] = {{256, 256, 349520}, {1, 256, 0}, {256, 1, 0}, {2, 2, 16}, {4, 2, 32}, {8, 4, 160}};
  for (const auto& r : rows) EXPECT_EQ(sizetex(r.w, r.h), r.bytes) << r.w << "x" << r.h;
}

TEST_F(Information, SlotsAreCountedOnceAndOnlyBelow448) {
  CObject3D* o = Scene.World[1];
  o->Faces[1].nT = 5;  // the same slot twice
  EXPECT_STREQ(sizeVBTEX(o), "341.328Ko");
  o->Faces[0].nT = 447;  // an empty slot, and one above the table
  o->Faces[1].nT = 448;
  EXPECT_STREQ(sizeVBTEX(o), "0o");
  Scene.BumpMaps[447].Width = 1, Scene.BumpMaps[447].Height = 64;
  EXPECT_STREQ(sizeVBBUMP(o), "0o");
  Scene.BumpMaps[447].Width = Scene.BumpMaps[447].Height = 0;
  EXPECT_STREQ(sizeVBKO(o), "152o");
  EXPECT_STREQ(ss_mem_VB, "152o");
}

TEST_F(Information, WorldTextByteForByte) {
  EXPECT_EQ(Text(),
            "X:1.000 , Y:2.000 , Z:3.000 \r\nRX:0.000 , RY:90.000 , RZ:0.000 \r\nDX:2.000 , DY:3.000 , DZ:4.000 "
            "\r\nObject 1 [Crate]\r\nPlanes:6 Keys:0\r\nNf=2 Nv=4\r\nMEM:152o TEX:341.328Ko BUMP:0o\r\n"
            "Lights:(2)[DAYLIGHT][NO][LIGHT3]\r\nR=4.000\r\nSECOND SCENE");
  CObject3D* copy = new CObject3D;
  copy->Init(7, 5);
  Scene.WorldParts[1] = copy;
  EXPECT_EQ(Text(),
            "X:1.000 , Y:2.000 , Z:3.000 \r\nRX:0.000 , RY:90.000 , RZ:0.000 \r\nDX:2.000 , DY:3.000 , DZ:4.000 "
            "\r\nObject 1 [Crate]\r\nPlanes:6 Keys:0\r\nNf=2/5 Nv=4/7\r\nMEM:152o TEX:341.328Ko BUMP:0o\r\n"
            "Lights:(2)[DAYLIGHT][NO][LIGHT3]\r\nR=4.000\r\nSECOND SCENE");
  Scene.WorldParts[1] = nullptr;
  Drop(copy);
  EXPECT_EQ(Scene.World[1]->Maxi.z, 4.0f);
}

TEST_F(Information, AddedTextByteForByte) {
  TOGGLE_ADDED = 1;
  Scene.Focus = 0;
  CObject3D* lod = new CObject3D;
  lod->Init(10, 6);
  Scene.Added[0]->child = lod;
  const std::string text = Text();
  Scene.Added[0]->child = nullptr;
  Drop(lod);
  EXPECT_EQ(text,
            "X:1.000 , Y:2.000 , Z:3.000\r\nRX:0.000 , RY:90.000 , RZ:0.000\r\nDX:2.000 , DY:3.000 , DZ:4.000\r\n"
            "Object 0 [Lamp]\r\nKeys:0\r\nNf=2 Nv=4\r\nMEM:152o TEX:341.328Ko BUMP:0o\r\nTag:(Ground) [LIGHT3,NO]\r\n"
            "Lights:[DAYLIGHT,LIGHT0,NO]\r\nR=4.000\r\nPLAIN\r\nDONT CAST SHADOWS\r\nFOURTH SCENE\r\nLOD:(10,6) VB:392o");
}

TEST_F(Information, AddedWordsOfReferenceKindAndGroup) {
  TOGGLE_ADDED = 1;
  Scene.Focus = 0;
  CObject3D* a = Scene.Added[0];
  const struct {
    int ref, shading, layer;
    const char* part;
  } rows[] = {
      {-1, 0, 0, "Tag:(VOID)"},
      {2, 0, 0, "Tag:(NO REFERENCE)"},
      {1, 0, 0, "Tag:(Crate)"},
      {0, 2, 0, "\r\nEXTERIOR\r\nCAST SHADOWS\r\nFIRST SCENE\r\n"},
      {0, 3, 9, "\r\nUNKNOWN\r\nCAST SHADOWS\r\n\r\n"},
      {0, 0, -1, "\r\nEMPTY\r\nCAST SHADOWS\r\n\r\n"},
  };
  for (const auto& r : rows) {
    a->Status4 = r.ref, a->Shading = r.shading, a->Layer = r.layer;
    EXPECT_NE(Text().find(r.part), std::string::npos) << r.part;
  }
  Drop(Scene.World[0]);
  Scene.World[0] = nullptr;  // an empty referenced slot
  Scene.nbWorld = 2;
  a->Status4 = 0;
  EXPECT_NE(Text().find("Tag:(NO REFERENCE)"), std::string::npos);
}

TEST_F(Information, BoxRecomputedUnlessTheSceneIsCompiled) {
  CObject3D* o = Scene.World[1];
  o->nVertices = 0;
  EXPECT_NE(Text().find("DX:-20000000.000 , DY:-20000000.000 , DZ:-20000000.000 "), std::string::npos);
  EXPECT_EQ(o->Mini.x, 10000000.0f);
  o->nVertices = 4;
  SCENE_CALCULATED = 1;
  o->Mini = CVector{0, 0, 0}, o->Maxi = CVector{1, 1, 1};
  EXPECT_NE(Text().find("DX:1.000 , DY:1.000 , DZ:1.000 "), std::string::npos);
  EXPECT_EQ(o->Maxi.z, 1.0f);
}

TEST_F(Information, NoObjectGivesEmptyTextAndNullName) {
  const struct {
    int added, focus;
  } rows[] = {{0, -1}, {0, 2}, {1, 1}, {0, 0}};
  Drop(Scene.World[0]);
  Scene.World[0] = nullptr;  // row 4: an empty slot below the count
  for (const auto& r : rows) {
    TOGGLE_ADDED = r.added;
    Scene.Focus = r.focus;
    char text[64] = "x", name[16] = "x";
    SetTextForSelectedWorldObject(text, sizeof text, name, sizeof name);
    EXPECT_STREQ(text, "") << r.focus;
    EXPECT_STREQ(name, "(null)") << r.focus;
  }
}

TEST_F(Information, TextAndNameAreCutToTheirBuffers) {
  char text[40], name[4];
  SetTextForSelectedWorldObject(text, sizeof text, name, sizeof name);
  EXPECT_EQ(strlen(text), sizeof text - 1);
  EXPECT_STREQ(name, "Cra");
}

TEST_F(Information, EditsLogAndReplay) {
  CObject3D* o = Scene.World[1];
  o->Modified = 0;
  ModifySelectedWOAttributes(667);
  EXPECT_EQ(o->Status, 667);
  EXPECT_EQ(o->Modified, 0);  // no rebuild
  ModifySelectedWOEnv(true);
  EXPECT_EQ(o->Env, 1);
  EXPECT_EQ(o->Modified, 1);
  Scene.Focus = -1;  // logged without an object too
  ModifySelectedWOEnv(false);
  ModifySelectedWOAttributes(2);
  EXPECT_EQ(o->Env, 1);
  EXPECT_EQ(Log(), (std::vector<std::string>{"ATTR 667", "ENV 1", "ENV 0", "ATTR 2"}));
  Scene.Focus = 1;
  o->Status = 0;
  script_command("ATTR 667", &Scene);
  EXPECT_EQ(o->Status, 667);
}

TEST_F(Information, RenameIsCutAtTheNameField) {
  std::string longName(300, 'n');
  ModifySelectedWOName(longName.c_str());
  EXPECT_EQ(std::string(Scene.World[1]->Name), longName.substr(0, OBJECT_NAME_SIZE - 1));
  EXPECT_EQ(Log().size(), 0u);
  Scene.Focus = 5;
  ModifySelectedWOName("other");
  EXPECT_EQ(Scene.World[0]->Name, std::string("Ground"));
}

}  // namespace
