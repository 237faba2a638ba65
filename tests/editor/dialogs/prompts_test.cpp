// The displacement, scaling, dimension, cutting, flatten and rounding
// dialogs, the value prompts and the pose dialogs: their defaults, what their
// OK and Cancel change, and the pose matrices.
#include <math.h>
#include <stdio.h>
#include <string.h>

#include <map>
#include <algorithm>
#include <string>
#include <vector>

#include "dialogs_fixture.h"
#include "foundation/globals.h"
#include "modelling/bones/bonetree.h"
#include "editor/commands/commands.h"  // Required for: ChoiceDialog()
#include "editor/state/editlog.h"
#include "editor/state/extra_modes.h"  // Required for: SCULPT_OBJECT, SCULPT_OBJECT_WO
#include "editor/state/modes.h"        // Required for: SCULPT_MANIA
#include "editor/dialogs/bridges.h"
#include "editor/dialogs/commandbridges.h"
#include "editor/dialogs/displacement.h"
#include "editor/dialogs/poses.h"
#include "editor/dialogs/prompts.h"
#include "editor/state/messages.h"  // Required for: str_Attention
#include "editor/textcommands/textcommands.h"  // Required for: script_command()
#include "foundation/hostwindows.h"  // Required for: ViewFocusCalls
#include "foundation/random.h"
#include "mesh/object/object3d.h"
#include "platform/duzod/startup.h"  // Required for: MainFrame
#include "platform/kit/drive.h"
#include "platform/kit/window.h"
#include "render/api.h"
#include "scene/qel.h"
#include "scene/savestate.h"  // Required for: TOGGLE_ADDED

namespace {

class PromptsTest : public DialogTest {
 protected:
  void SetUp() override {
    DialogTest::SetUp();
    if (HasFatalFailure()) return;
    ScriptEditLogReset();
    TOGGLE_ADDED = 0;
    Scene.Focus = Scene.FocusOld = -1;
    str_Attention[0] = 0;
    savedLights = Render.lightCount;
    savedFallOff = VECTOR_MULTI.y;
  }
  void TearDown() override {
    SCULPT_MANIA = 0;
    for (CObject3D** table : {Scene.World, Scene.Added})
      for (int i = 0; i < 16; i++)
        if (table[i]) {
          table[i]->Free();
          delete table[i];
          table[i] = nullptr;
        }
    for (AddedPlacement*& p : Scene.AddedPlacements[0]) {
      delete p;
      p = nullptr;
    }
    Scene.nbWorld = Scene.nbAdded = 0;
    TOGGLE_ADDED = 0;
    nolightsd = nolightsdaa = LINK_XYZ = 0;
    Render.lightCount = savedLights;
    VECTOR_MULTI.y = savedFallOff;
    ScriptEditLogReset();
    DialogTest::TearDown();
  }

  // An object whose vertices lie at the given local points.
  static CObject3D* Made(const std::vector<CVector>& points) {
    CObject3D* o = new CObject3D;
    o->Init((int)points.size(), 1);
    for (size_t v = 0; v < points.size(); v++) o->Vertices[v].Stok = points[v];
    o->Faces[0].Init(0, 0, 0);
    o->Modified = 0;
    return o;
  }
  CObject3D* AddWorld(const std::vector<CVector>& points) { return Scene.World[Scene.nbWorld++] = Made(points); }
  CObject3D* AddAdded(const std::vector<CVector>& points) { return Scene.Added[Scene.nbAdded++] = Made(points); }

  std::vector<std::string> Log() const {
    std::vector<std::string> lines;
    for (int i = 0; i < nScriptEdit_Log; i++) lines.push_back(ScriptEdit_Log[i]);
    return lines;
  }
  kit::TextField* Field(const char* outlet, const char* name) const { return Get<kit::TextField>(outlet, name); }
  kit::Slider* SliderOf(const char* outlet, const char* name = "slider") const {
    return Get<kit::Slider>(outlet, name);
  }
  // Moves a slider as a drag would end, its action sent.
  void Slide(const char* outlet, const char* name, double v) {
    kit::Slider* s = SliderOf(outlet, name);
    ASSERT_NE(s, nullptr) << outlet << " " << name;
    s->value = v;
    s->SendAction();
  }

  // The shown window's controls by outlet, from the driver's control tree:
  // kind, quoted text and the value (frames left out).
  static std::map<std::string, std::string> Tree(const char* outlet) {
    static char text[1 << 16];
    kit::ControlTree(text, sizeof text);
    std::map<std::string, std::string> controls;
    bool inside = false;
    const std::string header = std::string("window ") + outlet + " ";
    for (const char* line = text; *line;) {
      const char* end = strchr(line, '\n');
      const std::string l(line, end ? end : line + strlen(line));
      line = end ? end + 1 : line + l.size();
      if (l.compare(0, 7, "window ") == 0) {
        inside = l.compare(0, header.size(), header) == 0;
        continue;
      }
      if (!inside || l.compare(0, 2, "  ") != 0) continue;
      char kind[32] = "", name[64] = "";
      if (sscanf(l.c_str(), " %31s %63s", kind, name) != 2) continue;
      const size_t open = l.find('"');
      size_t close = open + 1;
      while (close < l.size() && l[close] != '"') close += l[close] == '\\' ? 2 : 1;
      // Past the text: the four numbers of the frame, then the value.
      size_t at = close + 1;
      for (int k = 0; k < 4 && at < l.size(); k++) {
        at = l.find_first_not_of(' ', at);
        at = l.find(' ', at);
        if (at == std::string::npos) at = l.size();
      }
      controls[name] = std::string(kind) + " " + l.substr(open, close - open + 1) + l.substr(at);
    }
    return controls;
  }

  int savedLights = 0;
  float savedFallOff = 10;
};

struct Expected {
  const char* control;
  const char* shown;  // kind, "text" and value as the control tree gives them
};

void ExpectShown(const std::map<std::string, std::string>& tree, const std::vector<Expected>& rows,
                 const char* where) {
  for (const Expected& e : rows) {
    const auto it = tree.find(e.control);
    ASSERT_NE(it, tree.end()) << where << ": " << e.control;
    EXPECT_EQ(it->second, e.shown) << where << ": " << e.control;
  }
}

}  // namespace

// Each window as its interface file loads it and as its bridge opens it on
// an empty scene (the preparation messages of dim, cut, factor, falloff and
// walk run there).
TEST_F(PromptsTest, DefaultsAfterLoadingAndOpening) {
  VECTOR_MULTI.y = 10;
  Tree_elbow_L = Tree_elbow_R = Tree_knee_L = Tree_knee_R = -1;
  struct Row {
    const char* outlet;
    void (*bridge)();
    std::vector<Expected> awake, opened;
  } rows[] = {
      {"displace", DisplaceC,
       {{"sx", "field \"0.0\""}, {"sy", "field \"0.0\""}, {"sz", "field \"0.0\""},
        {"except", "check \"Lights stay in place\" 0"}, {"only", "check \"Only the lights\" 0"}},
       {}},
      {"scalingxyz", ScalingXYZC,
       {{"sliderX", "slider \"\" 1"}, {"sliderY", "slider \"\" 1"}, {"sliderZ", "slider \"\" 1"},
        {"valueX", "label \"1.000\""}, {"valueZ", "label \"1.000\""}, {"xyz", "check \"Link X, Y and Z\" 0"},
        {"option1", "check \"Added objects: positions only\" 0"}, {"option2", "check \"Vegetation: positions only\" 0"}},
       {}},
      {"dim", DimensionsC, {{"textX", "field \"0.0000\""}, {"textZ", "field \"0.0000\""}}, {}},
      {"cut", Cutting3X3C,
       {{"bordx", "field \"0.0\""}, {"bordz", "field \"0.0\""}, {"dimx", "field \"0.0\""}, {"dimz", "field \"0.0\""}},
       {{"bordx", "field \"0.0\""}, {"dimx", "field \"0.0000\""}, {"dimz", "field \"0.0000\""}}},
      {"flatten", FlattenC, {{"value", "label \"Value: 0.500\""}, {"slider", "slider \"\" 500"}}, {}},
      {"tessround", TessRoundC, {{"value", "label \"Value: 0.000\""}, {"slider", "slider \"\" 0"}}, {}},
      {"scale", ScaleC, {{"nfo", "field \"1.000\""}}, {}},
      {"llen", LenghtC, {{"nfo", "field \"1.000\""}}, {}},
      {"high", GenHighlightC, {{"nfo", "field \"2.000\""}}, {}},
      {"sc", SculptValidateC, {{"doOk", "button \"OK\" 0"}}, {}},
      {"factor", FactorParamC, {{"slider", "slider \"\" 0"}, {"smooth", "check \"Smooth\" 0"}}, {}},
      {"falloff", ParamsValueDLC, {{"value", "label \"Value: 0.000\""}, {"slider", "slider \"\" 1000"}},
       {{"value", "label \"Value: 1.000\""}, {"slider", "slider \"\" 1000"}}},
      {"gen", GenerateHazardMorphC, {{"count", "field \"2\""}, {"alter", "field \"20\""}}, {}},
      {"walk", WalkPosesC,
       {{"sh_L", "field \"0\""}, {"sh_R", "field \"0\""}, {"hip_L", "field \"0\""}, {"hip_R", "field \"0\""},
        {"NB", "field \"3\""}, {"step", "field \"1.0\""}, {"angle", "field \"2.5\""}, {"sexy", "field \"0.0\""}},
       {{"sh_L", "field \"-1\""}, {"sh_R", "field \"-1\""}, {"hip_L", "field \"-1\""}, {"hip_R", "field \"-1\""},
        {"NB", "field \"3\""}}},
  };
  for (const Row& r : rows) {
    kit::DialogWindow* w = Window(r.outlet);
    ASSERT_NE(w, nullptr) << r.outlet;
    ASSERT_NE(Controller(r.outlet), nullptr) << r.outlet;
    kit::OrderFront(w);  // shown as loaded, no preparation
    ExpectShown(Tree(r.outlet), r.awake, r.outlet);
    kit::CloseWindow(w);
    MainFrame = 1;
    r.bridge();
    EXPECT_TRUE(w->visible) << r.outlet;
    EXPECT_EQ(MainFrame, 0) << r.outlet;
    ExpectShown(Tree(r.outlet), r.opened.empty() ? r.awake : r.opened, r.outlet);
    const int focus = ViewFocusCalls;
    ASSERT_TRUE(kit::DriverPressCancel(w)) << r.outlet;
    Pump();
    EXPECT_FALSE(w->visible) << r.outlet;
    EXPECT_EQ(ViewFocusCalls, focus + 1) << r.outlet << ": Cancel gives the view back";
  }
  const kit::Slider* factor = SliderOf("factor");
  EXPECT_EQ(factor->minValue, 0);
  EXPECT_EQ(factor->maxValue, 255);
  const kit::Slider* falloff = SliderOf("falloff");
  EXPECT_EQ(falloff->maxValue, 5000);
  EXPECT_EQ(SliderOf("tessround")->minValue, -1000);
  EXPECT_EQ(SliderOf("scalingxyz", "sliderY")->maxValue, 4);
}

// The scene moves by the typed vector: objects, set placements and lights,
// or the lights alone, or all but the lights; the logged line replays it.
TEST_F(PromptsTest, DisplacementMovesWhatItsOptionsSay) {
  CObject3D* world = AddWorld({{0, 0, 0}});
  CObject3D* added = AddAdded({{0, 0, 0}});
  Scene.AddedPlacements[0][1] = new AddedPlacement{{2, 0, 0}, {0, 0, 0}, {1, 1, 1}};
  Render.lightCount = 2;
  Render.SetLightPoint(0, CVector{10, 0, 0}, 0.5f, 0.25f, 1, 0.3f, 40);
  Render.SetLightPoint(1, CVector{-10, 5, 0}, 1, 1, 1, 0.1f, 50);
  struct Case {
    const char* name;
    bool except, only;
    const char* line;
    float objects, lights;  // the x each has moved by
  } cases[] = {
      {"no option: everything", false, false, "SCENEDISPLACE 1.000 0.000 0.000 TAG 0 0", 1, 1},
      {"only: the lights alone", false, true, "SCENEDISPLACE 1.000 0.000 0.000 TAG 1 0", 0, 1},
      {"except: all but the lights", true, false, "SCENEDISPLACE 1.000 0.000 0.000 TAG 0 1", 1, 0},
      {"both: only wins", true, true, "SCENEDISPLACE 1.000 0.000 0.000 TAG 1 1", 0, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    world->Coo.Init(0, 0, 0);
    added->Coo.Init(0, 3, 0);
    Scene.AddedPlacements[0][1]->Position.Init(2, 0, 0);
    Render.lights[0].pos[0] = 10;
    Render.lights[1].pos[0] = -10;
    ScriptEditLogReset();
    DisplaceC();
    if (c.except) {
      ASSERT_TRUE(Press("displace", "except"));
    }
    if (c.only) {
      ASSERT_TRUE(Press("displace", "only"));
    }
    EXPECT_EQ(nolightsd, c.except ? 1 : 0);
    EXPECT_EQ(Get<kit::CheckBox>("displace", "only")->state, c.only ? 1 : 0);
    Field("displace", "sx")->SetString("1");
    Field("displace", "sy")->SetString("0");
    Field("displace", "sz")->SetString("x");
    ASSERT_TRUE(Press("displace", "doOk"));
    EXPECT_FALSE(Window("displace")->visible);
    EXPECT_EQ(Log(), std::vector<std::string>{c.line});
    EXPECT_FLOAT_EQ(world->Coo.x, c.objects);
    EXPECT_FLOAT_EQ(added->Coo.x, c.objects);
    EXPECT_FLOAT_EQ(added->Coo.y, 3);
    EXPECT_FLOAT_EQ(Scene.AddedPlacements[0][1]->Position.x, 2 + c.objects);
    EXPECT_FLOAT_EQ(Render.lights[0].pos[0], 10 + c.lights);
    EXPECT_FLOAT_EQ(Render.lights[1].pos[0], -10 + c.lights);
    EXPECT_FLOAT_EQ(Render.lights[1].pos[1], 5);
    EXPECT_FLOAT_EQ(Render.lights[0].color[1], 0.25f);
    EXPECT_FLOAT_EQ(Render.lights[0].attenuation, 0.3f);
    EXPECT_FLOAT_EQ(Render.lights[0].range, 40);
    // The logged line replays the same move from the same start.
    world->Coo.Init(0, 0, 0);
    added->Coo.Init(0, 3, 0);
    Scene.AddedPlacements[0][1]->Position.Init(2, 0, 0);
    Render.lights[0].pos[0] = 10;
    Render.lights[1].pos[0] = -10;
    script_command(c.line, &Scene);
    EXPECT_FLOAT_EQ(world->Coo.x, c.objects) << "replayed";
    EXPECT_FLOAT_EQ(added->Coo.x, c.objects) << "replayed";
    EXPECT_FLOAT_EQ(Scene.AddedPlacements[0][1]->Position.x, 2 + c.objects) << "replayed";
    EXPECT_FLOAT_EQ(Render.lights[0].pos[0], 10 + c.lights) << "replayed";
    nolightsd = nolightsdaa = 0;
    Get<kit::CheckBox>("displace", "except")->state = Get<kit::CheckBox>("displace", "only")->state = 0;
  }
  // Cancel moves nothing and logs nothing.
  ScriptEditLogReset();
  world->Coo.Init(0, 0, 0);
  DisplaceC();
  Field("displace", "sx")->SetString("5");
  ASSERT_TRUE(Press("displace", "doForget"));
  EXPECT_FLOAT_EQ(world->Coo.x, 0);
  EXPECT_TRUE(Log().empty());
}

// Linked sliders follow their mean; the scaling itself is not there yet, so
// OK changes nothing and says so.
TEST_F(PromptsTest, ScalingSlidersAndTheSceneScaledByThem) {
  CObject3D* o = AddWorld({{1, 2, 3}});
  o->Coo.Init(1, 0, -1);
  ScalingXYZC();
  Slide("scalingxyz", "sliderX", 1);
  Slide("scalingxyz", "sliderY", 2.5);
  EXPECT_STREQ(Field("scalingxyz", "valueY")->value, "2.500") << "unlinked: each its own";
  EXPECT_STREQ(Field("scalingxyz", "valueX")->value, "1.000");
  ASSERT_TRUE(Press("scalingxyz", "xyz"));
  EXPECT_EQ(LINK_XYZ, 1);
  EXPECT_EQ(Get<kit::CheckBox>("scalingxyz", "xyz")->state, 1);
  SliderOf("scalingxyz", "sliderX")->value = 1;
  SliderOf("scalingxyz", "sliderY")->value = 2;
  Slide("scalingxyz", "sliderZ", 3);
  for (const char* label : {"valueX", "valueY", "valueZ"}) EXPECT_STREQ(Field("scalingxyz", label)->value, "2.000");
  for (const char* s : {"sliderX", "sliderY", "sliderZ"}) EXPECT_NEAR(SliderOf("scalingxyz", s)->value, 2, 1e-6);
  ASSERT_TRUE(Press("scalingxyz", "option1"));
  EXPECT_EQ(tag_preserveA, 1);
  ASSERT_TRUE(Press("scalingxyz", "option1"));
  EXPECT_EQ(tag_preserveA, 0);
  // The three linked sliders at 2: every world object and its place doubled;
  // no edit-log line.
  ASSERT_TRUE(Press("scalingxyz", "doOk"));
  EXPECT_STREQ(str_Attention, "");
  EXPECT_FALSE(Window("scalingxyz")->visible);
  EXPECT_FLOAT_EQ(o->Vertices[0].Stok.x, 2);
  EXPECT_FLOAT_EQ(o->Vertices[0].Stok.y, 4);
  EXPECT_FLOAT_EQ(o->Vertices[0].Stok.z, 6);
  EXPECT_FLOAT_EQ(o->Coo.z, -2);
  EXPECT_EQ(o->Modified, 1);
  EXPECT_TRUE(Log().empty());
}

// The selected object's x and z sizes show; OK resizes about the centre and
// centres the mesh on its origin. An axis without extent is left as it is.
TEST_F(PromptsTest, DimensionsResizeTheSelectedObject) {
  struct Case {
    const char* name;
    std::vector<CVector> points;
    bool added;
    const char* x;
    const char* z;
    const char *shownX, *shownZ;
    std::vector<CVector> after;
  } cases[] = {
      {"4 wide to 2: x halves about the centre, centred",
       {{1, 7, 0}, {5, 8, 2}, {3, 9, 1}}, false, "2", "2", "4.0000", "2.0000",
       {{-1, 7, -1}, {1, 8, 1}, {0, 9, 0}}},
      {"an added object when added objects are active",
       {{0, 0, 0}, {2, 0, 4}}, true, "4", "1", "2.0000", "4.0000", {{-2, 0, -0.5f}, {2, 0, 0.5f}}},
      {"no extent on x: x kept, z resized",
       {{3, 0, 0}, {3, 1, 2}}, false, "5", "4", "0.0000", "2.0000", {{3, 0, -2}, {3, 1, 2}}},
      {"a field that does not read keeps its axis",
       {{0, 0, 0}, {2, 0, 2}}, false, "wide", "1", "2.0000", "2.0000", {{0, 0, -0.5f}, {2, 0, 0.5f}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TOGGLE_ADDED = c.added;
    CObject3D* o = c.added ? AddAdded(c.points) : AddWorld(c.points);
    Scene.Focus = c.added ? Scene.nbAdded - 1 : Scene.nbWorld - 1;
    DimensionsC();
    EXPECT_STREQ(Field("dim", "textX")->value, c.shownX);
    EXPECT_STREQ(Field("dim", "textZ")->value, c.shownZ);
    Field("dim", "textX")->SetString(c.x);
    Field("dim", "textZ")->SetString(c.z);
    ASSERT_TRUE(Press("dim", "doOk"));
    EXPECT_FALSE(Window("dim")->visible);
    for (size_t v = 0; v < c.after.size(); v++) {
      EXPECT_NEAR(o->Vertices[v].Stok.x, c.after[v].x, 1e-5) << v;
      EXPECT_NEAR(o->Vertices[v].Stok.y, c.after[v].y, 1e-5) << v;
      EXPECT_NEAR(o->Vertices[v].Stok.z, c.after[v].z, 1e-5) << v;
    }
    EXPECT_EQ(o->Modified, 1);
  }
  EXPECT_FALSE(ResizeObject(nullptr, 1, 1));
  CObject3D* empty = AddWorld({});
  EXPECT_FALSE(ResizeObject(empty, 1, 1));
  EXPECT_EQ(empty->Modified, 0);
}

// The cut takes the selected world object's bounds when it opens; the cut
// itself is not there yet.
// The cut takes the selected object's bounds when it opens; OK cuts the object
// into nine tiles appended to the added objects, the object itself kept.
TEST_F(PromptsTest, CuttingTakesTheBoundsAndCutsNineTiles) {
  CObject3D* o = new CObject3D;
  o->Cube(4, 2, 5);  // x from -2 to 2, z from -2.5 to 2.5
  o->Modified = 0;
  Scene.World[Scene.nbWorld++] = o;
  Scene.Focus = 0;
  Cutting3X3C();
  EXPECT_STREQ(Field("cut", "dimx")->value, "4.0000");
  EXPECT_STREQ(Field("cut", "dimz")->value, "5.0000");
  EXPECT_STREQ(Field("cut", "bordx")->value, "0.0");
  EXPECT_FLOAT_EQ(mini_cut.y, -1);
  EXPECT_FLOAT_EQ(maxi_cut.z, 2.5f);
  ASSERT_TRUE(Press("cut", "doOk"));
  EXPECT_STREQ(str_Attention, "");
  EXPECT_FALSE(Window("cut")->visible);
  EXPECT_EQ(Scene.nbAdded, 9) << "one tile a cell of the 3 x 3 grid";
  EXPECT_EQ(Scene.nbWorld, 1);
  EXPECT_EQ(o->Modified, 1);
  float x0 = 1e9f, x1 = -1e9f;
  for (int t = 0; t < Scene.nbAdded; t++)
    for (int v = 0; v < Scene.Added[t]->nVertices; v++) {
      x0 = std::min(x0, Scene.Added[t]->Vertices[v].Stok.x + Scene.Added[t]->Coo.x);
      x1 = std::max(x1, Scene.Added[t]->Vertices[v].Stok.x + Scene.Added[t]->Coo.x);
    }
  EXPECT_NEAR(x0, -2, 1e-3) << "the tiles cover the object";
  EXPECT_NEAR(x1, 2, 1e-3);
  // Without a selected object nothing is cut.
  Scene.Focus = -1;
  Cutting3X3C();
  ASSERT_TRUE(Press("cut", "doOk"));
  EXPECT_STREQ(str_Attention, kNothing);
  EXPECT_EQ(Scene.nbAdded, 9);
}

// Flatten hands the slider's amount to the flatten edit, which logs it; the
// rounding dialog only answers its command's wait.
TEST_F(PromptsTest, FlattenAndRoundingAmounts) {
  AddWorld({{0, 0, 0}, {1, 0, 0}, {0, 0, 1}});
  CObject3D* o = AddWorld({{0, 5, 0}});
  Scene.FocusOld = 0;
  Scene.Focus = 1;
  FlattenDialog = 0;
  FlattenC();
  EXPECT_EQ(FlattenDialog, 1);
  Slide("flatten", "slider", 250.9);
  EXPECT_STREQ(Field("flatten", "value")->value, "Value: 0.250");
  ASSERT_TRUE(Press("flatten", "doOk"));
  EXPECT_FALSE(Window("flatten")->visible);
  ASSERT_EQ(Log().size(), 1u);
  EXPECT_EQ(Log()[0].rfind("FLATTEN 0.25", 0), 0u) << Log()[0];
  EXPECT_EQ(o->Modified, 1);

  struct Case {
    const char* name;
    double slider;
    const char* button;
    const char* label;
    int accepted, scale;
  } cases[] = {
      {"OK takes the whole amount", 200.7, "doOk", "Value: 10.000", 1, 200},
      {"a negative amount", -999.5, "doOk", "Value: -49.950", 1, -999},
      {"Cancel refuses, the amount kept", 300, "doForget", "Value: 15.000", 0, -999},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TessRoundDialog = 1;
    TessRoundC();
    Slide("tessround", "slider", c.slider);
    EXPECT_STREQ(Field("tessround", "value")->value, c.label);
    ASSERT_TRUE(Press("tessround", c.button));
    EXPECT_EQ(TessRoundDialog, 0);
    EXPECT_EQ(pv_var, c.accepted);
    EXPECT_EQ(pv_var_scale, c.scale);
    EXPECT_FALSE(Window("tessround")->visible);
  }
  // Load opens the raw browser and waits for it: a queued cancel closes it.
  TessRoundC();
  ASSERT_TRUE(DialogAnswerCancel());
  ASSERT_TRUE(Press("tessround", "doLoad"));
  EXPECT_EQ(RAW_LOAD, 0);
  EXPECT_FALSE(Window("loadraw")->visible);
  EXPECT_TRUE(Window("tessround")->visible);
  const DialogCall* call = DialogCallAt(DialogCallsKept() - 1);
  ASSERT_NE(call, nullptr);
  EXPECT_STREQ(call->bridge, "LoadRAWC");
  EXPECT_TRUE(call->shown);
}

// The value prompts answer the command waiting on RETURNOFTHEREVENANT: the
// number on OK, -1 on Cancel; the highlight and sculpt dialogs only answer.
TEST_F(PromptsTest, ValuePromptsAnswerTheirWaitingCommand) {
  struct Case {
    const char* name;
    void (*bridge)();
    const char* outlet;
    const char* typed;  // null: left as it is
    const char* button;
    float value;  // choice_value after
    int flag;
    bool nothing;  // shows the nothing-to-do message
  } cases[] = {
      {"scale OK", ScaleC, "scale", "2.5", "doOk", 2.5f, 1, false},
      {"scale OK with 0: the command then does nothing, as on Cancel", ScaleC, "scale", "0", "doOk", 0, 1, false},
      {"scale Cancel", ScaleC, "scale", "7", "doForget", -1, 2, false},
      {"length OK", LenghtC, "llen", "12.25 m", "doOk", 12.25f, 1, false},
      {"length OK without a number keeps the value", LenghtC, "llen", "abc", "doOk", 9, 1, false},
      {"length Cancel", LenghtC, "llen", nullptr, "doForget", -1, 2, false},
      {"highlight OK waits for its outline", GenHighlightC, "high", "3", "doOk", 9, 1, true},
      {"highlight Cancel", GenHighlightC, "high", nullptr, "doForget", 9, 2, false},
      {"sculpt OK", SculptValidateC, "sc", nullptr, "doOk", 9, 1, false},
      {"sculpt Cancel answers 1 too", SculptValidateC, "sc", nullptr, "doForget", 9, 1, false},
  };
  AddWorld({{0, 0, 0}});
  AddAdded({{0, 0, 0}});
  Scene.Focus = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RETURNOFTHEREVENANT = 0;
    choice_value = 9;
    str_Attention[0] = 0;
    c.bridge();
    EXPECT_EQ(RETURNOFTHEREVENANT, 0) << "open: still waiting";
    if (c.typed) Field(c.outlet, "nfo")->SetString(c.typed);
    ASSERT_TRUE(Press(c.outlet, c.button));
    EXPECT_EQ(RETURNOFTHEREVENANT, c.flag);
    EXPECT_FLOAT_EQ(choice_value, c.value);
    EXPECT_STREQ(str_Attention, c.nothing ? kNothing : "");
    EXPECT_FALSE(Window(c.outlet)->visible);
    EXPECT_EQ(Scene.nbAdded, 1);
  }
  // A queued answer acts on the real window at the next pumps, as a waiting
  // command's loop runs them.
  RETURNOFTHEREVENANT = 0;
  choice_value = 0;
  ASSERT_TRUE(DialogAnswerValue(4.5f));
  ScaleC();
  for (int pass = 0; pass < 50 && !RETURNOFTHEREVENANT; pass++) Pump(1);
  EXPECT_EQ(RETURNOFTHEREVENANT, 1);
  EXPECT_FLOAT_EQ(choice_value, 4.5f);
  EXPECT_FALSE(Window("scale")->visible);

  // The commands' choice dialog waits for the window's answer.
  struct Waited {
    void (*bridge)();
    bool cancel;
    bool answered;
    float value;
    int flag;
  } waits[] = {{ScaleC, false, true, 4.5f, 1},
               {ScaleC, false, false, 0, 1},  // 0 ends the command as Cancel does
               {LenghtC, true, false, -1, 2},
               {SculptValidateC, true, false, 0, 1}};
  for (const Waited& w : waits) {
    ASSERT_TRUE(w.cancel ? DialogAnswerCancel() : DialogAnswerValue(w.value));
    EXPECT_EQ(ChoiceDialog("Choose Scale !", w.bridge), w.answered);
    EXPECT_FLOAT_EQ(choice_value, w.value);
    EXPECT_EQ(RETURNOFTHEREVENANT, w.flag);
  }
}

// The sculpt dialog: OK sculpts a new object, Cancel the selected world object.
TEST_F(PromptsTest, SculptDialogStartsANewOrTheSelectedObject) {
  AddWorld({{0, 0, 0}, {1, 0, 0}, {2, 0, 0}});
  Scene.Focus = 0;
  const struct {
    const char* button;
    int source, vertices;
  } cases[] = {{"doOk", -1, 0}, {"doForget", 0, 3}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.button);
    SCULPT_MANIA = 0;
    SculptValidateC();
    ASSERT_TRUE(Press("sc", c.button));
    EXPECT_EQ(SCULPT_MANIA, 1);
    EXPECT_EQ(SCULPT_OBJECT_WO, c.source);
    ASSERT_NE(SCULPT_OBJECT, nullptr);
    EXPECT_EQ(SCULPT_OBJECT->nVertices, c.vertices);
  }
}

// The bone-tree object's factor and smoothing: the box acts at once, so a
// double click then Cancel leaves the flag as it was.
TEST_F(PromptsTest, FactorEditsTheSelectedWorldObject) {
  CObject3D* o = AddWorld({{0, 0, 0}});
  o->Factor = 100;
  o->Smooth = 1;
  Scene.Focus = 0;
  FactorParamC();
  EXPECT_EQ(SliderOf("factor")->value, 100);
  EXPECT_EQ(Get<kit::CheckBox>("factor", "smooth")->state, 1);
  ASSERT_TRUE(Press("factor", "smooth"));
  EXPECT_EQ(o->Smooth, 0);
  EXPECT_EQ(Get<kit::CheckBox>("factor", "smooth")->state, 0);
  ASSERT_TRUE(Press("factor", "smooth"));
  SliderOf("factor")->value = 30;
  ASSERT_TRUE(Press("factor", "doForget"));
  EXPECT_EQ(o->Smooth, 1);
  EXPECT_EQ(o->Factor, 100);

  FactorParamC();
  ASSERT_TRUE(Press("factor", "smooth"));
  SliderOf("factor")->value = 200.8;
  ASSERT_TRUE(Press("factor", "doOk"));
  EXPECT_EQ(o->Factor, 200);
  EXPECT_EQ(o->Smooth, 0);

  // Without a selected world object nothing is touched.
  Scene.Focus = 3;
  FactorParamC();
  ASSERT_TRUE(Press("factor", "smooth"));
  ASSERT_TRUE(Press("factor", "doOk"));
  EXPECT_EQ(o->Factor, 200);
  EXPECT_EQ(o->Smooth, 0);
}

// The fall-off shows as the slider times 100; OK stores the slider / 100 and
// ends the command's wait, as Cancel does without storing.
TEST_F(PromptsTest, FallOffShowsAndStoresTheDynamicLightsFallOff) {
  VECTOR_MULTI.y = 10;
  ParamsValueDialog = 1;
  ParamsValueDLC();
  EXPECT_EQ(SliderOf("falloff")->value, 1000);
  EXPECT_STREQ(Field("falloff", "value")->value, "Value: 1.000");
  Slide("falloff", "slider", 2500);
  EXPECT_STREQ(Field("falloff", "value")->value, "Value: 2.500");
  ASSERT_TRUE(Press("falloff", "doForget"));
  EXPECT_EQ(ParamsValueDialog, 0);
  EXPECT_FLOAT_EQ(VECTOR_MULTI.y, 10);

  ParamsValueDialog = 1;
  ParamsValueDLC();
  EXPECT_EQ(SliderOf("falloff")->value, 1000) << "reopened from the fall-off";
  Slide("falloff", "slider", 2500);
  ASSERT_TRUE(Press("falloff", "doOk"));
  EXPECT_EQ(ParamsValueDialog, 0);
  EXPECT_FLOAT_EQ(VECTOR_MULTI.y, 25);
  EXPECT_FALSE(Window("falloff")->visible);
}

// The pose matrices: matrix 0 the identity, wind turns of whole degrees
// within the alteration, random moves in x and z within alter / 100.
TEST_F(PromptsTest, PoseMatrices) {
  auto identity = [](const CMatrix& m) {
    CMatrix i;
    i.Id();
    return memcmp(i.m, m.m, sizeof m.m) == 0;
  };
  // Wind with alter 1 takes 2: every angle is -1, 0 or 1 degree.
  initrandom();
  const std::vector<CMatrix> wind = PoseMatrices(1, 40, 1);
  ASSERT_EQ(wind.size(), 41u);
  EXPECT_TRUE(identity(wind[0]));
  for (size_t k = 1; k < wind.size(); k++) {
    bool found = false;
    for (int x = -1; x <= 1 && !found; x++)
      for (int y = -1; y <= 1 && !found; y++)
        for (int z = -1; z <= 1 && !found; z++) {
          CMatrix r;
          r.Id();
          r.RotationDegre((float)x, (float)y, (float)z);
          found = memcmp(r.m, wind[k].m, sizeof r.m) == 0;
        }
    EXPECT_TRUE(found) << "matrix " << k;
  }
  // Random motion with alter 20: up to 0.2 in x and z, none in y, no turn.
  const std::vector<CMatrix> moves = PoseMatrices(0, 200, 20);
  ASSERT_EQ(moves.size(), 201u);
  float most = 0;
  for (size_t k = 1; k < moves.size(); k++) {
    const CVector t = moves[k].Translation();
    EXPECT_LE(fabsf(t.x), 0.2f + 1e-6f);
    EXPECT_LE(fabsf(t.z), 0.2f + 1e-6f);
    EXPECT_EQ(t.y, 0);
    CMatrix turn = moves[k];
    turn.m[12] = turn.m[14] = 0;
    EXPECT_TRUE(identity(turn)) << k;
    most = fmaxf(most, fmaxf(fabsf(t.x), fabsf(t.z)));
  }
  EXPECT_GT(most, 0.15f);
  // The same cursor gives the same poses.
  initrandom();
  const std::vector<CMatrix> again = PoseMatrices(1, 40, 1);
  EXPECT_EQ(memcmp(again[40].m, wind[40].m, sizeof again[40].m), 0);

  struct Count {
    int count;
    size_t size;
  } counts[] = {{0, 1}, {-5, 1}, {3, 4}, {1 << 30, POSE_COUNT_MAX + 1}};
  for (const Count& c : counts) {
    const std::vector<CMatrix> m = PoseMatrices(2, c.count, 1 << 30);
    ASSERT_EQ(m.size(), c.size) << c.count;
    EXPECT_TRUE(identity(m[0])) << c.count;
  }

  // No selected object: nothing to pose.
  GenerateHazardMorphC();
  Field("gen", "count")->SetString("-4");
  ASSERT_TRUE(Press("gen", "doOk"));
  EXPECT_STREQ(str_Attention, kNothing);
  EXPECT_FALSE(Window("gen")->visible);
}

// The poses go to the generator of the opening command: random motion on the
// selected object of the table in use, wind on the selected added object;
// count + 1 vertex keys each.
TEST_F(PromptsTest, PoseGeneratorsGiveTheSelectedObjectsTheirKeys) {
  auto square = [] {
    CObject3D* o = new CObject3D;
    o->Cube(1, 2, 1);
    return o;
  };
  const struct {
    const char* name;
    int mode;
    bool added;
  } cases[] = {{"random motion on a world object", 0, false},
               {"random motion on an added object", 0, true},
               {"wind", 1, true},
               {"the second wind", 2, true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    CObject3D* o = square();
    (c.added ? Scene.Added[Scene.nbAdded++] : Scene.World[Scene.nbWorld++]) = o;
    Scene.Focus = c.added ? Scene.nbAdded - 1 : Scene.nbWorld - 1;
    TOGGLE_ADDED = c.added;
    REGARDSTOWINDMORPH = c.mode;
    str_Attention[0] = 0;
    GenerateHazardMorphC();
    Field("gen", "count")->SetString("3");
    ASSERT_TRUE(Press("gen", "doOk"));
    EXPECT_STREQ(str_Attention, "");
    EXPECT_EQ(o->nKeys, 4) << "key 0 and the three poses";
    EXPECT_EQ(o->Modified, 1);
  }
  REGARDSTOWINDMORPH = 0;
}

// The walk shows the node numbers of each side and keeps them on OK; the
// cycle count is at least 2.
TEST_F(PromptsTest, WalkKeepsEachNodeOnItsSide) {
  Tree_elbow_L = 4, Tree_elbow_R = 5, Tree_knee_L = 6, Tree_knee_R = 7;
  WalkPosesC();
  EXPECT_STREQ(Field("walk", "sh_L")->value, "4");
  EXPECT_STREQ(Field("walk", "sh_R")->value, "5");
  EXPECT_STREQ(Field("walk", "hip_L")->value, "6");
  EXPECT_STREQ(Field("walk", "hip_R")->value, "7");
  ASSERT_TRUE(Press("walk", "doOk"));
  EXPECT_EQ(Tree_elbow_L, 4);
  EXPECT_EQ(Tree_elbow_R, 5);
  EXPECT_EQ(Tree_knee_L, 6);
  EXPECT_EQ(Tree_knee_R, 7);
  EXPECT_STREQ(str_Attention, kNothing);
  EXPECT_FALSE(Window("walk")->visible);

  WalkPosesC();
  Field("walk", "hip_R")->SetString("12");
  Field("walk", "sh_L")->SetString("none");
  ASSERT_TRUE(Press("walk", "doOk"));
  EXPECT_EQ(Tree_knee_R, 12);
  EXPECT_EQ(Tree_elbow_L, 4);

  const int cycles[][2] = {{1, 2}, {2, 2}, {3, 3}, {10, 10}, {-4, 2}};
  for (const auto& c : cycles) EXPECT_EQ(WalkCycles(c[0]), c[1]) << c[0];
  Tree_elbow_L = Tree_elbow_R = Tree_knee_L = Tree_knee_R = -1;
}

// The walk over the selected world object's tree: keys written from the
// current key when the four nodes are bones of it; else the message.
TEST_F(PromptsTest, WalkWritesTheTreesKeysOrNamesTheNodes) {
  CObject3D* o = AddWorld({{0, 0, 0}, {0, 2, 0}});
  Scene.Focus = 0;
  CTree* tree = new CTree;
  CNode* root = new CNode(nullptr, 0);
  root->SetPivot(0, 1, 0);
  const float pivots[4][3] = {{-0.5f, 1.5f, 0}, {0.5f, 1.5f, 0}, {-0.3f, 0.5f, 0}, {0.3f, 0.5f, 0}};
  CNode* bones[4];
  for (int k = 0; k < 4; k++) {
    bones[k] = new CNode(root, k + 1);
    bones[k]->SetPivot(pivots[k][0], pivots[k][1], pivots[k][2]);
    root->Add(bones[k]);
    bones[k]->Prev = root;
  }
  tree->Root = root;
  Scene.WorldTrees[0] = tree;
  KEYFRAMER_KEYNUM = 0;
  POK_INFO_Text[0] = 0;
  WalkPosesC();
  Field("walk", "sh_L")->SetString("1");
  Field("walk", "sh_R")->SetString("2");
  Field("walk", "hip_L")->SetString("3");
  Field("walk", "hip_R")->SetString("4");
  ASSERT_TRUE(Press("walk", "doOk"));
  EXPECT_STREQ(str_Attention, "");
  EXPECT_STREQ(POK_INFO_Text, "");
  bool keyed = false;
  for (CNode* b : bones)
    for (int k = 0; k < 6; k++) keyed = keyed || b->KeyEuler[k].Norme() > 1e-3f;
  EXPECT_TRUE(keyed) << "the cycle's keys were written";
  // A knee that names no bone: the message.
  WalkPosesC();
  Field("walk", "hip_R")->SetString("9");
  ASSERT_TRUE(Press("walk", "doOk"));
  EXPECT_STREQ(POK_INFO_Text, "Knees and elbows must be defined correctly.");
  Scene.WorldTrees[0] = nullptr;
  tree->Free();
  delete tree;
  (void)o;
  Tree_elbow_L = Tree_elbow_R = Tree_knee_L = Tree_knee_R = -1;
}
