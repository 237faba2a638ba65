// The texture parameter dialogs (bump tessellation, bump to object, procedural
// texture, reflection, clouds, implicit surface, mapping scaling), the spray
// set-up and the procedural mesh dialog, through their bridges and the driver.
#include <stdlib.h>
#include <string.h>

#include <algorithm>
#include <string>
#include <vector>

#include "dialogs_fixture.h"
#include "editor/state/editlog.h"  // Required for: ScriptEdit_Log
#include "editor/dialogs/bridges.h"
#include "editor/dialogs/commandbridges.h"
#include "editor/dialogs/pmeshes.h"
#include "editor/dialogs/spray.h"
#include "editor/dialogs/texparams.h"
#include "editor/state/banks.h"          // Required for: Bank_Object
#include "editor/state/extra_creation.h"  // Required for: obj_generated
#include "editor/state/extra_drawing.h"   // Required for: BANK_OBJ_NUMBER
#include "editor/state/modes.h"           // Required for: SPRAY_MANIA
#include "editor/textcommands/textcommands.h"  // Required for: script_command()
#include "foundation/hostwindows.h"  // Required for: POK_INFO_Text
#include "foundation/random.h"       // Required for: initrandom(), staticrandom()
#include "mesh/object/object3d.h"
#include "platform/kit/drive.h"   // Required for: ControlTree()
#include "platform/kit/window.h"  // Required for: ToolTipText()
#include "scene/qel.h"
#include "scene/savestate.h"  // Required for: TOGGLE_ADDED
#include "scene/selection.h"  // Required for: TOGGLE_SELECTION, WorldObjectSelected

extern int TEXTURE_NT;

namespace {

class TexParams : public DialogTest {
 protected:
  void SetUp() override {
    DialogTest::SetUp();
    if (HasFatalFailure()) return;
    TOGGLE_ADDED = TOGGLE_SELECTION = 0;
    memset(WorldObjectSelected, 0, sizeof WorldObjectSelected);
    ScriptEditLogReset();
    POK_INFO_Text[0] = 0;
  }
  void TearDown() override {
    for (int i = 0; i < Scene.nbWorld; i++) {
      DeleteObject(Scene.World[i]);
      Scene.World[i] = nullptr;
    }
    Scene.nbWorld = 0;
    for (int i = 0; i < Scene.nbAdded; i++) {
      DeleteObject(Scene.Added[i]);
      Scene.Added[i] = nullptr;
    }
    Scene.nbAdded = 0;
    for (CObject3D*& b : Bank_Object) b = nullptr;
    DeleteObject(obj_generated);
    obj_generated = nullptr;
    for (int s = 0; s < SCENE_SLOTS; s++)
      if (!Scene.Textures[s].Pixels) Scene.Textures[s].Present = 0;
    free(Scene.BumpMaps[5].Pixels);
    Scene.BumpMaps[5] = TextureSlot{};
    for (int s = 0; s < SCENE_SLOTS; s++) Scene.EraseBump(s);  // the spray set-up's
    TOGGLE_ADDED = TOGGLE_SELECTION = 0;
    memset(WorldObjectSelected, 0, sizeof WorldObjectSelected);
    SPRAY_MANIA = 0;
    SPRAY_VALUE_calc = SPRAY_VALUE_create = SPRAY_VALUE_adding = 0;
    BumpIter = 2, BumpScale = 100, BumpBorders = 0;
    GC_W = GC_H = 64, GC_Min = 70, GC_Max = 130, GC_Seed = 666, GC_repeat = 0, GC_frame = 1;
    WATER = 0;
    setprops_texture_nt = 0;
    pmesh_var_keepmapping = 0;
    ScriptEditLogReset();
    DialogTest::TearDown();
  }

  // A w x d grid of quads in the world table (two faces a cell).
  CObject3D* AddGrid(int w, int d, bool added = false) {
    CObject3D* o = AddGridObject(w, d);
    (added ? Scene.Added[Scene.nbAdded++] : Scene.World[Scene.nbWorld++]) = o;
    return o;
  }
  static CObject3D* AddGridObject(int w, int d) {
    CObject3D* o = new CObject3D;
    o->Init((w + 1) * (d + 1), 2 * w * d);
    for (int z = 0; z <= d; z++)
      for (int x = 0; x <= w; x++) o->Vertices[x + z * (w + 1)].Stok.Init((float)x, 0, (float)z);
    int f = 0;
    for (int z = 0; z < d; z++)
      for (int x = 0; x < w; x++) {
        const int a = x + z * (w + 1);
        o->Faces[f++].Init(a, a + w + 1, a + 1);
        o->Faces[f++].Init(a + 1, a + w + 1, a + w + 2);
      }
    o->SetFaces();
    return o;
  }

  // The controls of a shown window, one line each without its frame: kind,
  // outlet, quoted text and what follows the frame (value, state).
  static std::vector<std::string> Tree(const char* outlet) {
    static char text[1 << 16];
    kit::ControlTree(text, sizeof text);
    std::vector<std::string> lines;
    bool in = false;
    for (char* line = strtok(text, "\n"); line; line = strtok(nullptr, "\n")) {
      std::string s = line;
      if (s.rfind("window ", 0) == 0) {
        in = s.rfind(std::string("window ") + outlet + " ", 0) == 0;
        continue;
      }
      if (!in) continue;
      size_t q = s.find('"');
      size_t e = q + 1;
      while (e < s.size() && s[e] != '"') e += s[e] == '\\' ? 2 : 1;
      std::string head = s.substr(2, e + 1 - 2), rest = s.substr(e + 1);
      for (int k = 0; k < 4; k++) {  // the frame
        const size_t sp = rest.find(' ', 1);
        rest = sp == std::string::npos ? "" : rest.substr(sp);
      }
      if (head.find(" - ") != std::string::npos) continue;  // unnamed labels
      lines.push_back(head + rest);
    }
    return lines;
  }
  // The information window goes, so that clicks reach the dialog under it.
  void Dismiss() {
    if (kit::DialogWindow* w = Window("infos"))
      if (w->visible) kit::CloseWindow(w);
  }
  std::string Log(int i) const { return i >= 0 && i < nScriptEdit_Log ? ScriptEdit_Log[i] : ""; }
  kit::Slider* SliderOf(const char* outlet, const char* name) { return Get<kit::Slider>(outlet, name); }
  void Slide(const char* outlet, const char* name, double v) {
    kit::Slider* s = SliderOf(outlet, name);
    s->value = v;
    s->SendAction();
  }
};

}  // namespace

TEST_F(TexParams, EveryDialogOpensWithItsDefaults) {
  struct Case {
    const char* outlet;
    void (*open)();
    std::vector<std::string> controls;
  } cases[] = {
      {"tessbump",
       TessBumpC,
       {"field iter \"2\"", "field scale \"100\"", "check borders \"Borders\" 0", "button doForget \"Cancel\" 0",
        "button doOk \"OK\" 0"}},
      {"dumpbump3d",
       DumpBump3DC,
       {"radio sz8 \"8\" 0", "radio sz16 \"16\" 0", "radio sz32 \"32\" 1", "radio sz64 \"64\" 0",
        "radio sz128 \"128\" 0", "slider slider \"\" 0", "label cut \"Cut: 0\"", "button doForget \"Cancel\" 0",
        "button doOk \"OK\" 0"}},
      {"procs",
       ProceduralC,
       {"textview eq \"#######################################\\n// inputs: float x,y\"",
        "radio size512 \"512\" 0", "radio size1024 \"1024\" 0", "radio size2048 \"2048\" 1",
        "radio size4096 \"4096\" 0", "button doForget \"Cancel\" 0", "button doOk \"OK\" 0"}},
      {"reflect", ReflectC, {"label value \"Value: 1.000\"", "slider slider \"\" 100", "button doForget \"Cancel\" 0",
        "button doOk \"OK\" 0"}},
      {"clouds",
       CloudsC,
       {"field vW \"64\"", "field vH \"64\"", "field vMin \"70\"", "field vMax \"130\"", "field seed \"666\"",
        "button seedy \"Random seed\" 0", "check repeat \"Repeat\" 0", "check frame \"Frame\" 1",
        "image image \"\"", "button doGen \"Generate\" 0", "button doApply \"Apply\" 0",
        "button doForget \"Cancel\" 0", "button doOk \"OK\" 0"}},
      {"equation",
       EquationC,
       {"field eq \"x*x + y*y + z*z\"", "textview func \"float func(float x,float y,float z)\\n{\\n\\treturn 1.0;\\n}\\n\"",
        "slider slider1 \"\" 1", "label val1 \"1.000\"", "slider slider2 \"\" 0.5", "label val2 \"0.500\"",
        "button doForget \"Cancel\" 0", "button doOk \"OK\" 0"}},
      {"scalingmapping",
       ScalingMappingC,
       {"slider slider \"\" 1", "label value \"1.000\"", "button doForget \"Cancel\" 0", "button doOk \"OK\" 0"}},
      {"spray",
       SprayC,
       {"check calc \"Rebuild the mesh and its painting mapping\" 0", "check create \"New texture\" 0",
        "check adding \"Blank bump map\" 0", "button doForget \"Cancel\" 0", "button doOk \"OK\" 0"}},
      {"pmeshes",
       PMeshesC,
       {"slider slider1 \"\" 550", "label text1 \"1.000\"", "slider slider2 \"\" 150", "label text2 \"1.500\"",
        "slider slider3 \"\" 0", "label text3 \"0.000\"", "button keep \"Keep mapping\" 0",
        "button doForget \"Cancel\" 0", "button doOk \"OK\" 0"}},
  };
  Scene.Textures[0].Opacity = 100;  // the slot the reflection shows without an object
  for (const Case& c : cases) {
    c.open();
    ASSERT_TRUE(Window(c.outlet)->visible) << c.outlet;
    EXPECT_EQ(Tree(c.outlet), c.controls) << c.outlet;
    kit::CloseWindow(Window(c.outlet));
  }
  struct Range {
    const char* outlet;
    const char* slider;
    double lo, hi;
  } ranges[] = {{"dumpbump3d", "slider", 0, 255}, {"reflect", "slider", 0, 100},   {"equation", "slider1", 0.5, 7.5},
                {"equation", "slider2", 0, 1},    {"scalingmapping", "slider", 0, 4}, {"pmeshes", "slider1", 0, 1000},
                {"pmeshes", "slider2", 0, 600},   {"pmeshes", "slider3", 0, 1000}};
  for (const Range& r : ranges) {
    EXPECT_EQ(SliderOf(r.outlet, r.slider)->minValue, r.lo) << r.outlet << "." << r.slider;
    EXPECT_EQ(SliderOf(r.outlet, r.slider)->maxValue, r.hi) << r.outlet << "." << r.slider;
  }
  const kit::ImageView* image = Get<kit::ImageView>("clouds", "image");
  ASSERT_EQ(image->width, 16);
  ASSERT_EQ(image->height, 16);
  EXPECT_EQ(image->imageScaling, 1);
  for (int k = 0; k < 16 * 16 * 4; k++) ASSERT_EQ(image->pixels[k], k % 4 == 3 ? 255 : 128) << k;
}

TEST_F(TexParams, BumpTessellationAnswersThroughItsFlag) {
  TessBumpDialog = 1;
  TessBumpC();
  Get<kit::TextField>("tessbump", "iter")->SetString("3");
  Get<kit::TextField>("tessbump", "scale")->SetString("40");
  ASSERT_TRUE(Press("tessbump", "borders"));
  EXPECT_EQ(BumpBorders, 1);
  EXPECT_EQ(Get<kit::CheckBox>("tessbump", "borders")->state, 1);
  ASSERT_TRUE(Press("tessbump", "doOk"));
  EXPECT_EQ(TessBumpDialog, 0);
  EXPECT_EQ(BumpIter, 3);
  EXPECT_EQ(BumpScale, 40);
  EXPECT_FALSE(Window("tessbump")->visible);
  // Cancel: the fields show the values in force and the levels mark the cancel.
  TessBumpDialog = 1;
  TessBumpC();
  Get<kit::TextField>("tessbump", "iter")->SetString("9");
  ASSERT_TRUE(Press("tessbump", "doForget"));
  EXPECT_EQ(TessBumpDialog, 0);
  EXPECT_EQ(BumpIter, -1);
  EXPECT_EQ(BumpScale, 40);
  EXPECT_STREQ(Get<kit::TextField>("tessbump", "iter")->value, "3");
  EXPECT_EQ(nScriptEdit_Log, 0);
}

TEST_F(TexParams, BumpHeightFieldAveragesItsBlocks) {
  // 512 x 512, its 64 x 64 blocks alternating p and p + 2 (mean p + 1), p by column.
  std::vector<unsigned char> ramp(512 * 512), white(512 * 512, 255), narrow(4 * 512, 155);
  for (int y = 0; y < 512; y++)
    for (int x = 0; x < 512; x++) ramp[x + 512 * y] = (unsigned char)(100 + 10 * (x / 64) + 2 * ((x + y) & 1));
  struct Case {
    const char* name;
    const unsigned char* map;
    int w, cut;
    float (*mean)(int a);  // of 255 - pixel over column a's blocks, -1 for no pixel
  } cases[] = {
      {"grid 8 on 512 x 512", ramp.data(), 512, 0, [](int a) { return 154.0f - 10 * a; }},
      {"cut above some means", ramp.data(), 512, 100, [](int a) { return 154.0f - 10 * a; }},
      {"a cut of 0 keeps a white map flat", white.data(), 512, 0, [](int) { return 0.0f; }},
      {"map narrower than the grid", narrow.data(), 4, 0, [](int a) { return a % 2 ? 100.0f : -1.0f; }},
  };
  for (const Case& c : cases) {
    CObject3D* o = BumpHeightField(c.map, c.w, 512, 8, c.cut, 7);
    ASSERT_NE(o, nullptr) << c.name;
    ASSERT_EQ(o->nVertices, 64) << c.name;
    ASSERT_EQ(o->nFaces, 98) << c.name;
    auto height = [&c](int a) {
      const float m = c.mean(a);
      return m < 0 || m < c.cut ? 0.0f : -m / 64;
    };
    // The object is centred: positions are compared with vertex 0's.
    const CVector base = o->Vertices[0].Stok;
    for (int a = 0; a < 8; a++)
      for (int b = 0; b < 8; b++) {
        const CVertex& v = o->Vertices[a + 8 * b];
        EXPECT_NEAR(v.Stok.y - base.y, height(a) - height(0), 1e-4) << c.name << " " << a << "," << b;
        EXPECT_NEAR(v.Stok.x - base.x, (float)a, 1e-4) << c.name;
        EXPECT_NEAR(v.Stok.z - base.z, (float)b, 1e-4) << c.name;
        EXPECT_FLOAT_EQ(v.Map.x, a / 7.0f) << c.name;
        EXPECT_FLOAT_EQ(v.Map.y, b / 7.0f) << c.name;
      }
    for (int f = 0; f < o->nFaces; f++) {
      ASSERT_EQ(o->Faces[f].nT, 7) << c.name;
      ASSERT_TRUE(FaceCornersValid(*o, o->Faces[f])) << c.name;
    }
    DeleteObject(o);
  }
  EXPECT_EQ(BumpHeightField(ramp.data(), 512, 512, 1, 0, 0), nullptr);
  EXPECT_EQ(BumpHeightField(nullptr, 512, 512, 8, 0, 0), nullptr);
}

TEST_F(TexParams, BumpToObjectMakesTheCurrentWorldObject) {
  AddGrid(1, 1);
  Scene.Focus = 0;
  TEXTURE_NT = 5;
  // No bump map on the slot: nothing made.
  DumpBump3DC();
  ASSERT_TRUE(Press("dumpbump3d", "doOk"));
  EXPECT_STREQ(POK_INFO_Text, kNothing);
  EXPECT_EQ(Scene.nbWorld, 1);
  Dismiss();

  TextureSlot& b = Scene.BumpMaps[5];
  b.Width = b.Height = 64;
  b.Pixels = (unsigned char*)malloc(64 * 64);
  memset(b.Pixels, 255, 64 * 64);
  b.Present = 1;
  DumpBump3DC();
  ASSERT_TRUE(Press("dumpbump3d", "sz16"));
  EXPECT_EQ(size_rendering_object, 16);
  EXPECT_EQ(Get<kit::RadioButton>("dumpbump3d", "sz16")->state, 1);
  EXPECT_EQ(Get<kit::RadioButton>("dumpbump3d", "sz32")->state, 0);
  Slide("dumpbump3d", "slider", 12.7);
  EXPECT_STREQ(Get<kit::TextField>("dumpbump3d", "cut")->value, "Cut: 12");
  ASSERT_TRUE(Press("dumpbump3d", "doOk"));
  ASSERT_EQ(Scene.nbWorld, 2);
  EXPECT_EQ(Scene.Focus, 1);
  EXPECT_EQ(Scene.FocusOld, 0);
  EXPECT_EQ(Scene.CamZoom, 10.0f);
  const CObject3D* o = Scene.World[1];
  EXPECT_EQ(o->nVertices, 256);
  EXPECT_EQ(o->nFaces, 450);
  EXPECT_EQ(o->Faces[0].nT, 5);
  EXPECT_EQ(o->Status, 0);
  EXPECT_EQ(o->Coo.x, 0.0f);
  EXPECT_STREQ(POK_INFO_Text, "An object has been created with the values of the bump map.");
  EXPECT_FALSE(Window("dumpbump3d")->visible);
  // A slot outside the table: nothing.
  EXPECT_FALSE(DumpBump3D(&Scene, SCENE_SLOTS, 16, 0));
  EXPECT_FALSE(DumpBump3D(&Scene, 5, 12, 0));
  EXPECT_EQ(Scene.nbWorld, 2);
}

TEST_F(TexParams, CloudsMapMirrorsAroundItsMiddle) {
  // An odd width: the middle column keeps its generated values.
  std::vector<unsigned char> plain(9 * 8), tiled(9 * 8), raw(9 * 8, 0);
  ASSERT_TRUE(MakeCloudsMap(plain.data(), 9, 8, 5, 0));
  ASSERT_TRUE(MakeCloudsMap(tiled.data(), 9, 8, 5, 1));
  for (int y = 0; y < 8; y++) EXPECT_EQ(tiled[4 + 9 * y], plain[4 + 9 * y]) << y;
  for (int y = 0; y < 4; y++)
    for (int x = 0; x < 4; x++) {
      EXPECT_EQ(tiled[x + 9 * y], plain[x + 9 * y]);
      EXPECT_EQ(tiled[(8 - x) + 9 * y], plain[x + 9 * y]);
      EXPECT_EQ(tiled[x + 9 * (7 - y)], plain[x + 9 * y]);
      EXPECT_EQ(tiled[(8 - x) + 9 * (7 - y)], plain[x + 9 * y]);
    }
  // The seed is the number of table values drawn before the generator runs.
  initrandom();
  for (int k = 0; k < 5; k++) staticrandom();
  genereclouds(raw.data(), 9, 0, 0, 8, 7);
  EXPECT_EQ(raw, plain);
  // Out of bounds: refused, the map untouched.
  EXPECT_FALSE(MakeCloudsMap(raw.data(), 1, 8, 5, 0));
  EXPECT_FALSE(MakeCloudsMap(raw.data(), 4097, 2, 5, 0));
  EXPECT_EQ(raw, plain);
  struct Band {
    int v, lo, hi, out;
  } bands[] = {{70, 70, 130, 0}, {130, 70, 130, 0}, {100, 70, 130, 255}, {85, 70, 130, 127},
               {115, 70, 130, 128}, {71, 70, 72, 255}, {50, 130, 70, 0}};
  for (const Band& b : bands) EXPECT_EQ(CloudBand(b.v, b.lo, b.hi), b.out) << b.v << " " << b.lo << " " << b.hi;
}

TEST_F(TexParams, CloudsObjectHasAQuadPerUsedCell) {
  // One raised value at (1, 1) of a 3 x 3 map: cells (1, 1), (2, 1) and (2, 2)
  // see it, cell (1, 2) does not; heights are minus the value / 32.
  unsigned char map[9] = {0, 0, 0, 0, 64, 0, 0, 0, 0};
  CObject3D o;
  ASSERT_TRUE(BuildCloudsObject(&o, map, 3, 3));
  EXPECT_EQ(o.nVertices, 12);
  EXPECT_EQ(o.nFaces, 6);
  float lo = 1e9f, hi = -1e9f;
  for (int v = 0; v < o.nVertices; v++) lo = std::min(lo, o.Vertices[v].Stok.y), hi = std::max(hi, o.Vertices[v].Stok.y);
  EXPECT_FLOAT_EQ(hi - lo, 2.0f);
  for (int f = 0; f < o.nFaces; f++) EXPECT_TRUE(FaceCornersValid(o, o.Faces[f])) << f;
  o.Free();
  unsigned char flat[9] = {};
  CObject3D e;
  ASSERT_TRUE(BuildCloudsObject(&e, flat, 3, 3));
  EXPECT_EQ(e.nFaces, 0);
  e.Free();
}

TEST_F(TexParams, CloudsDialogGivesTheObjectOfItsLine) {
  RETURNOFTHEREVENANT = 0;
  CloudsC();
  ASSERT_TRUE(Press("clouds", "doGen"));
  ASSERT_NE(GC_Raw, nullptr);
  const kit::ImageView* image = Get<kit::ImageView>("clouds", "image");
  ASSERT_EQ(image->width, 64);
  ASSERT_EQ(image->height, 64);
  int lit = 0;
  for (int k = 0; k < 64 * 64; k++) {
    ASSERT_EQ(image->pixels[4 * k], CloudBand(GC_Raw[k], 70, 130)) << k;
    ASSERT_EQ(image->pixels[4 * k + 3], 255);
    lit += image->pixels[4 * k] != 0;
  }
  EXPECT_GT(lit, 0);
  ASSERT_TRUE(Press("clouds", "doOk"));
  EXPECT_EQ(RETURNOFTHEREVENANT, 1);
  EXPECT_EQ(GC_Raw, nullptr);
  EXPECT_EQ(GC_Img, nullptr);
  ASSERT_NE(obj_generated, nullptr);
  ASSERT_EQ(nScriptEdit_Log, 1);
  EXPECT_EQ(Log(0), "CLOUDS DIM 64 64 70 130 PARAMS 666 0 1");
  // The logged line replays into the same mesh.
  CObject3D* a = obj_generated;
  obj_generated = nullptr;
  ASSERT_EQ(script_command(Log(0).c_str(), &Scene), 1);
  ASSERT_EQ(Scene.nbWorld, 1);
  Scene.World[Scene.nbWorld++] = a;  // released with the scene
  const CObject3D* b = Scene.World[0];
  ASSERT_EQ(a->nVertices, b->nVertices);
  ASSERT_EQ(a->nFaces, b->nFaces);
  ASSERT_GT(a->nFaces, 0);
  for (int i = 0; i < a->nVertices; i++) {
    ASSERT_EQ(a->Vertices[i].Stok.x, b->Vertices[i].Stok.x) << i;
    ASSERT_EQ(a->Vertices[i].Stok.y, b->Vertices[i].Stok.y) << i;
    ASSERT_EQ(a->Vertices[i].Stok.z, b->Vertices[i].Stok.z) << i;
  }
}

TEST_F(TexParams, CloudsFieldsFlagsAndRefusals) {
  CloudsC();
  // Frame off: the picture is the map itself.
  ASSERT_TRUE(Press("clouds", "frame"));
  EXPECT_EQ(GC_frame, 0);
  EXPECT_EQ(Get<kit::CheckBox>("clouds", "frame")->state, 0);
  Get<kit::TextField>("clouds", "vW")->SetString("16");
  Get<kit::TextField>("clouds", "vH")->SetString("8");
  Get<kit::TextField>("clouds", "seed")->SetString("3");
  ASSERT_TRUE(Press("clouds", "doGen"));
  ASSERT_EQ(GC_W, 16);
  ASSERT_EQ(GC_H, 8);
  EXPECT_EQ(memcmp(GC_Raw, GC_Img, 16 * 8), 0);
  unsigned char* kept = GC_Raw;
  std::vector<unsigned char> before(GC_Raw, GC_Raw + 16 * 8);
  // Sizes out of 2 to 4,096: the old map stays.
  for (const char* w : {"1", "4097", "-5"}) {
    POK_INFO_Text[0] = 0;
    Get<kit::TextField>("clouds", "vW")->SetString(w);
    ASSERT_TRUE(Press("clouds", "doGen"));
    EXPECT_STREQ(POK_INFO_Text, kNothing) << w;
    Dismiss();
    EXPECT_EQ(GC_Raw, kept) << w;
    EXPECT_EQ(GC_W, 16) << w;
  }
  // Apply re-bands the map at its own size with the new band.
  ASSERT_TRUE(Press("clouds", "frame"));
  Get<kit::TextField>("clouds", "vW")->SetString("32");
  Get<kit::TextField>("clouds", "vMin")->SetString("0");
  Get<kit::TextField>("clouds", "vMax")->SetString("255");
  ASSERT_TRUE(Press("clouds", "doApply"));
  EXPECT_EQ(GC_W, 16);
  EXPECT_EQ(GC_Min, 0);
  EXPECT_EQ(std::vector<unsigned char>(GC_Raw, GC_Raw + 16 * 8), before);
  for (int k = 0; k < 16 * 8; k++) ASSERT_EQ(GC_Img[k], CloudBand(GC_Raw[k], 0, 255)) << k;
  EXPECT_EQ(Get<kit::ImageView>("clouds", "image")->width, 16);
  // The seed button draws a value into the field; repeat flips.
  ASSERT_TRUE(Press("clouds", "seedy"));
  EXPECT_EQ(std::to_string(GC_Seed), Get<kit::TextField>("clouds", "seed")->value);
  ASSERT_TRUE(Press("clouds", "repeat"));
  EXPECT_EQ(GC_repeat, 1);
  // OK logs what the map was made with, not the later seed and repeat.
  ASSERT_TRUE(Press("clouds", "doOk"));
  ASSERT_EQ(nScriptEdit_Log, 1);
  EXPECT_EQ(Log(0), "CLOUDS DIM 16 8 0 255 PARAMS 3 0 1");
  // Cancel frees the map; OK before any Generate builds nothing.
  DeleteObject(obj_generated);
  obj_generated = nullptr;
  CloudsC();
  ASSERT_TRUE(Press("clouds", "doForget"));
  EXPECT_EQ(RETURNOFTHEREVENANT, 2);
  CloudsC();
  ASSERT_TRUE(Press("clouds", "doGen"));
  ASSERT_TRUE(Press("clouds", "doForget"));
  EXPECT_EQ(GC_Raw, nullptr);
  CloudsC();
  ASSERT_TRUE(Press("clouds", "doOk"));
  EXPECT_EQ(RETURNOFTHEREVENANT, 1);
  EXPECT_EQ(obj_generated, nullptr);
  EXPECT_EQ(nScriptEdit_Log, 1);
}

TEST_F(TexParams, ReflectionEditsTheChosenSlot) {
  CObject3D* o = AddGrid(2, 1);  // four faces
  Scene.Focus = 0;
  for (int f = 0; f < 4; f++) o->Faces[f].nT = (short)(10 + f);
  o->Faces[2].tag2 = 1;
  Scene.Textures[12].Opacity = 40;
  Scene.Textures[13].Opacity = 75;
  struct Case {
    const char* name;
    int water;
    bool tagged;
    int slot;
    const char* shown;
  } cases[] = {
      {"first tagged face", 0, true, 12, "Value: 0.400"},
      {"no tagged face keeps the last slot", 0, false, 12, "Value: 0.400"},
      {"water takes the last face", 1, false, 13, "Value: 0.750"},
  };
  for (const Case& c : cases) {
    o->Faces[2].tag2 = c.tagged ? 1 : 0;
    WATER = (unsigned char)c.water;
    endappreflect = 1;
    ReflectC();
    EXPECT_EQ(endappreflect, 0) << c.name;
    EXPECT_EQ(setprops_texture_nt, c.slot) << c.name;
    EXPECT_STREQ(Get<kit::TextField>("reflect", "value")->value, c.shown) << c.name;
    ASSERT_TRUE(Press("reflect", "doForget")) << c.name;
    EXPECT_EQ(endappreflect, 1) << c.name;
  }
  WATER = 0;
  ReflectC();
  Slide("reflect", "slider", 55.9);
  EXPECT_STREQ(Get<kit::TextField>("reflect", "value")->value, "Value: 0.550");
  ASSERT_TRUE(Press("reflect", "doOk"));
  EXPECT_EQ(endappreflect, 1);
  EXPECT_EQ(Scene.Textures[13].Opacity, 55);
  ASSERT_GE(nScriptEdit_Log, 1);
  EXPECT_EQ(Log(0), "FACES SETREFLECT 13 55");
}

TEST_F(TexParams, MappingScalingScalesTheEditedTable) {
  CObject3D* a = AddGrid(1, 1);
  CObject3D* b = AddGrid(1, 1);
  for (CObject3D* o : {a, b})
    for (int v = 0; v < o->nVertices; v++) o->Vertices[v].Map = CVector2{0.5f, 0.25f};
  ScalingMappingC();
  Slide("scalingmapping", "slider", 2);
  EXPECT_STREQ(Get<kit::TextField>("scalingmapping", "value")->value, "2.000");
  TOGGLE_SELECTION = 1;
  WorldObjectSelected[1] = 1;
  ASSERT_TRUE(Press("scalingmapping", "doOk"));
  EXPECT_EQ(Log(0), "MAPPERFULLSCENESCALING 2.000");
  EXPECT_EQ(a->Vertices[0].Map.x, 0.5f);
  EXPECT_EQ(b->Vertices[3].Map.x, 1.0f);
  EXPECT_EQ(b->Vertices[3].Map.y, 0.5f);
  TOGGLE_SELECTION = 0;
  ScalingMappingC();
  Slide("scalingmapping", "slider", 0);
  ASSERT_TRUE(Press("scalingmapping", "doOk"));
  EXPECT_EQ(Log(1), "MAPPERFULLSCENESCALING 0.000");
  EXPECT_EQ(a->Vertices[2].Map.x, 0.0f);
  EXPECT_EQ(b->Vertices[2].Map.y, 0.0f);
  // A negative factor changes and logs nothing.
  a->Vertices[0].Map = CVector2{1, 1};
  MapperFullSceneScaling(-1);
  EXPECT_EQ(a->Vertices[0].Map.x, 1.0f);
  EXPECT_EQ(nScriptEdit_Log, 2);
}

TEST_F(TexParams, ProceduralBakesAndTheEquationBuildsItsSurface) {
  SceneSlotsBind(&Scene);
  AddGrid(1, 1);
  Scene.Focus = 0;
  const int faces = Scene.World[0]->nFaces;
  ProceduralC();
  ASSERT_TRUE(Press("procs", "size512"));
  EXPECT_EQ(gen3dsize, 512);
  EXPECT_EQ(Get<kit::RadioButton>("procs", "size512")->state, 1);
  EXPECT_EQ(Get<kit::RadioButton>("procs", "size2048")->state, 0);
  // A script that does not compile leaves the object alone.
  Get<kit::TextView>("procs", "eq")->SetString("int Color( { return 0; }");
  ASSERT_TRUE(Press("procs", "doOk"));
  EXPECT_STREQ(string_procedural, "int Color( { return 0; }");
  EXPECT_STREQ(POK_INFO_Text, "Script is incorrect.");
  EXPECT_EQ(Scene.World[0]->nFaces, faces);
  for (int f = 0; f < faces; ++f) EXPECT_EQ(Scene.World[0]->Faces[f].nT, 0);
  POK_INFO_Text[0] = 0;
  Dismiss();
  // A script that compiles bakes into a new slot that every face takes.
  ProceduralC();
  ASSERT_TRUE(Press("procs", "size512"));
  Get<kit::TextView>("procs", "eq")->SetString("int Color()\n{\nreturn rgb(10,20,30);\n}\nint Bump()\n{\nreturn 0;\n}\n");
  ASSERT_TRUE(Press("procs", "doOk"));
  CObject3D* baked = Scene.World[0];
  ASSERT_GT(baked->nFaces, 0);
  const int slot = baked->Faces[0].nT;  // the first free slot: 0 held nothing
  ASSERT_GE(slot, 0);
  for (int f = 0; f < baked->nFaces; ++f) EXPECT_EQ(baked->Faces[f].nT, slot);
  EXPECT_NE(Scene.Textures[slot].Pixels, nullptr);
  EXPECT_STREQ(POK_INFO_Text, "");
  Dismiss();
  EquationC();
  Slide("equation", "slider2", 0.25);
  EXPECT_STREQ(Get<kit::TextField>("equation", "val2")->value, "0.250");
  EXPECT_STREQ(Get<kit::TextField>("equation", "val1")->value, "1.000");
  // A formula that does not compile: the message, no object.
  Get<kit::TextField>("equation", "eq")->SetString("x*x + (");
  ASSERT_TRUE(Press("equation", "doOk"));
  EXPECT_STREQ(POK_INFO_Text, "Surfaces equation must be on the form f(x,y,z) where f(x,y,z)=0.");
  EXPECT_FALSE(Window("equation")->visible);
  EXPECT_EQ(Scene.nbWorld, 1);
  POK_INFO_Text[0] = 0;
  // The sphere x*x + y*y + z*z - 9 = 0.5 (radius about 3.08) sampled every 0.5:
  // a new welded world object, the current one, about that sphere.
  EquationC();
  Get<kit::TextField>("equation", "eq")->SetString("x*x + y*y + z*z - 9");
  Slide("equation", "slider1", 0.5);
  Slide("equation", "slider2", 0.5);
  ASSERT_TRUE(Press("equation", "doOk"));
  EXPECT_STREQ(POK_INFO_Text, "");
  ASSERT_EQ(Scene.nbWorld, 2);
  EXPECT_EQ(Scene.Focus, 1);
  const CObject3D* surface = Scene.World[1];
  ASSERT_GT(surface->nFaces, 100);
  for (int v = 0; v < surface->nVertices; v++)
    EXPECT_NEAR(surface->Vertices[v].Stok.Norme(), sqrtf(9.5f), 0.35f) << v;
  EXPECT_EQ(nScriptEdit_Log, 0);
  SceneSlotsBind(nullptr);
}

TEST_F(TexParams, SprayPreparesTheSelectedObject) {
  SceneSlotsBind(&Scene);
  // No object: nothing, the tool stays off.
  Scene.Focus = 0;
  SprayC();
  ASSERT_TRUE(Press("spray", "doOk"));
  EXPECT_EQ(SPRAY_MANIA, 0);
  // No option: the object as it was, the tool on.
  CObject3D* o = AddGrid(2, 2);
  SPRAY_INIT(0, 0, 0);
  EXPECT_EQ(Scene.World[0], o);
  EXPECT_EQ(o->nFaces, 8);
  EXPECT_EQ(SPRAY_MANIA, 1);
  // Create twice: two slots, the first texture stays.
  SprayC();
  ASSERT_TRUE(Press("spray", "create"));
  EXPECT_EQ(SPRAY_VALUE_create, 1);
  EXPECT_EQ(Get<kit::CheckBox>("spray", "create")->state, 1);
  ASSERT_TRUE(Press("spray", "doOk"));
  const int first = o->Faces[0].nT;
  ASSERT_GE(first, 0);
  EXPECT_TRUE(Scene.Textures[first].Present);
  EXPECT_TRUE(Scene.BumpMaps[first].Present);
  ASSERT_NE(Scene.Textures[first].Pixels, nullptr);
  EXPECT_EQ(Scene.Textures[first].Width, 1024);
  EXPECT_EQ(Scene.Textures[first].Pixels[3], 255);
  SPRAY_INIT(0, 1, 1);
  const int second = o->Faces[7].nT;
  EXPECT_NE(second, first);
  EXPECT_TRUE(Scene.Textures[first].Present);
  EXPECT_EQ(Scene.BumpMaps[second].Width, 1024);
  // Every slot in use: the message, no texture, the tool still on.
  for (int s = 0; s < SCENE_SLOTS; s++) Scene.Textures[s].Present = 1;
  SPRAY_MANIA = 0;
  SPRAY_INIT(0, 1, 0);
  EXPECT_STREQ(POK_INFO_Text, kNothing);
  EXPECT_EQ(o->Faces[0].nT, second);
  EXPECT_EQ(SPRAY_MANIA, 1);
  // Rebuild: a new mesh in the slot with its faces cleared for painting.
  o->Coo.Init(3, 4, 5);
  SPRAY_INIT(1, 0, 0);
  CObject3D* r = Scene.World[0];
  ASSERT_NE(r, nullptr);
  EXPECT_GT(r->nFaces, 0);
  EXPECT_EQ(r->Coo.x, 3.0f);
  for (int f = 0; f < r->nFaces; f++) {
    EXPECT_EQ(r->Faces[f].tag, 0);
    EXPECT_EQ(r->Faces[f].nL, 0);
    EXPECT_EQ(r->Faces[f].nLV, 1);
  }
  for (int s = 0; s < SCENE_SLOTS; s++) Scene.Textures[s].Present = Scene.Textures[s].Pixels != nullptr;
  for (int s : {first, second}) {
    Scene.EraseTexture(s);
    Scene.EraseBump(s);
  }
  SceneSlotsBind(nullptr);
}

TEST_F(TexParams, ProceduralMeshStoresItsSlidersAndNamesTheBank) {
  CObject3D* target = AddGrid(40, 30);  // 2,400 faces
  Scene.Focus = 0;
  CObject3D bank;
  Bank_Object[1] = &bank;
  BANK_OBJ_NUMBER = 1;
  // Cancel logs no line and changes nothing.
  PMeshesC();
  ASSERT_TRUE(Press("pmeshes", "doForget"));
  EXPECT_EQ(nScriptEdit_Log, 0);
  EXPECT_EQ(Scene.World[0], target);
  PMeshesC();
  ASSERT_TRUE(Press("pmeshes", "keep"));
  EXPECT_EQ(pmesh_var_keepmapping, 1);
  ASSERT_TRUE(Press("pmeshes", "doOk"));
  EXPECT_EQ(pmesh_var_scale, 550);
  EXPECT_EQ(pmesh_var_grid, 150);
  EXPECT_EQ(pmesh_var_decal, 0);
  // The edit log's line carries the settings the OK used.
  ASSERT_EQ(nScriptEdit_Log, 1);
  EXPECT_EQ(Log(0), "PROCEDURALBANK2 1 550 150 0");
  // More than 2,000 faces: the tooltip, the target left as it was.
  EXPECT_STREQ(kit::ToolTipText(), "PROCEDURAL MESH WITH BANK 2");
  EXPECT_EQ(Scene.World[0], target);
  EXPECT_EQ(target->nFaces, 2400);
  EXPECT_STREQ(POK_INFO_Text, "");
  Dismiss();
  // Moved sliders show their scaled values and are stored truncated.
  PMeshesC();
  Slide("pmeshes", "slider1", 1000);
  Slide("pmeshes", "slider3", 250.8);
  EXPECT_STREQ(Get<kit::TextField>("pmeshes", "text1")->value, "10.000");
  EXPECT_STREQ(Get<kit::TextField>("pmeshes", "text3")->value, "0.502");
  ASSERT_TRUE(Press("pmeshes", "doOk"));
  EXPECT_EQ(pmesh_var_scale, 1000);
  EXPECT_EQ(pmesh_var_decal, 250);
  EXPECT_EQ(Log(nScriptEdit_Log - 1), "PROCEDURALBANK2 1 1000 150 250");
  // A small target takes the bank object's relief: a finer mesh in its slot.
  DeleteObject(Scene.World[0]);
  Scene.World[0] = AddGridObject(4, 4);
  CObject3D pattern;
  pattern.Cube(0.5f, 0.25f, 0.5f);
  Bank_Object[1] = &pattern;
  CObject3D* small = Scene.World[0];
  PMeshesC();
  ASSERT_TRUE(Press("pmeshes", "keep"));  // remapped: the grid has no mapping of its own
  EXPECT_EQ(pmesh_var_keepmapping, 0);
  ASSERT_TRUE(Press("pmeshes", "doOk"));
  ASSERT_NE(Scene.World[0], nullptr);
  EXPECT_NE(Scene.World[0], small) << "the result took the slot";
  EXPECT_GT(Scene.World[0]->nFaces, 32);
  EXPECT_STREQ(POK_INFO_Text, "");
  Dismiss();
  pattern.Free();
  Bank_Object[1] = &bank;
  // An empty bank or a bank out of range: no tooltip, no message.
  for (int n : {0, 4, -1}) {
    kit::ShowToolTip("", 0, 0);
    POK_INFO_Text[0] = 0;
    EXPECT_FALSE(ApplyProceduralMesh(&Scene, n)) << n;
    EXPECT_STREQ(kit::ToolTipText(), "") << n;
    EXPECT_STREQ(POK_INFO_Text, "") << n;
  }
  Bank_Object[1] = nullptr;
}
