// The calculated scene's pass on the recording device: the glow version, the
// mirrored scene and its visibility bytes, the scene drawing's four rows, the
// script hooks (small compiled scripts), the object filters and the draw flags
// left for the later passes.
#include <gtest/gtest.h>
#include <string.h>

#include <string>
#include <vector>

#include "../frame/frame_fixture.h"
#include "editor/state/extra_files.h"  // Required for: SHOW_DETAILS
#include "editor/viewport/passes.h"
#include "script/program.h"
#include "script/scriptlog.h"
#include "script/virtualtextfile.h"

namespace {

// The plane y = 0 with its normal down: the camera above lies on its negative
// side, where a mirror gives a reflection.
const float kDown[4] = {0, -1, 0, 0};

// What the scripts' mark(v) calls saw: v, then whether the drawing was mirrored.
std::vector<std::string> marks;
int Mark(Variable* args) {
  marks.push_back(std::to_string(args[0].ival) + (Scene.inverseCulling ? "m" : ""));
  return 0;
}
const TranslationVars kApi[] = {
    {TR_INT_CONSTANT, "", nullptr, nullptr, nullptr, nullptr, nullptr},
    {TR_END, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr},
    {TR_FUNCTION, "int mark(int v)", nullptr, nullptr, Mark, nullptr, nullptr},
    {TR_END, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr},
};
const TranslationClass kClasses[] = {{-1, 0, nullptr}};

// Per scene drawing: whether it ran mirrored, whether the day light lit the
// ambient image (no shadows asked) and the scene's ambient colour, sampled from
// the states it sets.
struct DrawSeen {
  bool mirrored = false;
  bool dayLightOn = false;
  CRGBA ambient = {};
};
std::vector<QEL::DrawPassNote>* seenNotes = nullptr;
std::vector<DrawSeen> seen;
// Set: the mirrored drawing clears the first world and added visibility bytes.
bool clearInMirror = false;
void WatchStates(int, int) {
  if (!seenNotes || !Scene.drawingFrame || seenNotes->empty()) return;
  seen.resize(seenNotes->size());
  DrawSeen& s = seen.back();
  s.mirrored |= Scene.inverseCulling != 0;
  s.dayLightOn |= Scene.dayLightOff == 0;
  s.ambient = Scene.Ambient;
  if (clearInMirror && Scene.inverseCulling) Scene.WorldVisible[0] = Scene.AddedVisible[0] = 0;
}

class CalcScene : public FrameTest {
 protected:
  std::vector<QEL::DrawPassNote> notes;
  QEL* actual = nullptr;
  std::unique_ptr<Program> prog;

  void SetUp() override {
    FrameTest::SetUp();
    Render.stencilOn = 0;  // the reflection without stencil marks or surface
    Scene.shadowsMethod = 1;
    Scene.shadowMappingPrecision = 0;
    Scene.shaders_init();
    Scene.SuperRendu = 1;
    Scene.Ambient.Init(0.2f, 0.4f, 0.6f);
    Scene.ZFar = 500;
    Scene.DayLightVector = CVector{0, -1, 0.2f};
    Camera = CVector{0, 5, -10};
    Target = CVector{0, 0, 0};
    MVIEW.View(Camera, Target - Camera, 0);
    Render.LoadViewMatrix(MVIEW);
    Scene.drawPassLog = &notes;
    seenNotes = &notes;
    seen.clear();
    marks.clear();
    clearInMirror = false;
    Render.paramsObserver = WatchStates;
    actual = ActualScene;
    ActualScene = &Scene;
  }
  void TearDown() override {
    Render.paramsObserver = nullptr;
    seenNotes = nullptr;
    ActualScene = actual;
    function_before_draw = function_after_draw = nullptr;
    prog.reset();
    Scene.drawPassLog = nullptr;
    Scene.shaders_kill();
    Scene.inverseCulling = 0;
    Scene.DayLightSpot = 0;
    Scene.WaterEffect[0] = 0;
    Scene.mirrorObject = -1;
    Scene.reflectionPlaneOn = 0;
    Scene.DrawClones[2] = 0;
    STENCILSHADOW_MANIA = 0;
    LOWRENDERBOOL = 0;
    SHADOWS_GLOW = 0;
    FILTER_FULL = FILTER_VOID = 1;
    SHOW_DETAILS = 0;
    FrameTest::TearDown();
  }

  // A cube world object of side s at p; with a plane, an exterior mirror.
  int World(CVector p, float s, int status, const float* plane = nullptr) {
    CObject3D* o = PlacedCube("w", p, s, status);
    if (plane) {
      memcpy(o->Params, plane, 4 * sizeof(float));
      o->nPlanes = 1;
    }
    const int w = AddWorld(o);
    Scene.WorldVB[w] = Render.CreateMultiGroupFrom(o, 0x900D);
    Scene.WorldLightingMode[w] = 1;
    Scene.WorldVisible[w] = 1;
    return w;
  }
  int Added(const char* name, CVector p) {
    CObject3D* o = PlacedCube(name, p, 1);
    const int n = AddAdded(o);
    Scene.AddedGround[n] = -1;
    Scene.AddedVisible[n] = 1;
    return n;
  }
  // Hooks that mark 1 before and 2 after the drawing.
  void Hooks() {
    const char* text =
        "{\nint before()\n{\nmark(1);\nreturn 0;\n}\nint after()\n{\nmark(2);\nreturn 0;\n}\n"
        "void OPEN()\n{\n}\nvoid LOOP()\n{\n}\nvoid CLOSE()\n{\n}\n}\n";
    ActiveDebug(DEBUG_LIST);
    SetDebugFileName("");
    CleanDebug();
    prog = std::make_unique<Program>();
    prog->compile_mode = SCRIPT_COMPILE_TREE;
    VirtualTextFile file;
    file.Mem(text);
    ASSERT_TRUE(prog->ReadProgramFromFile(&file));
    file.Free();
    const bool ok = prog->Prepare(kApi, kClasses);
    std::string messages;
    for (CElement<char*>* e = list_debug_strings.First; e; e = e->next) messages += std::string(e->data) + "\n";
    CleanDebug();
    ActiveDebug(DEBUG_OFF);
    ASSERT_TRUE(ok) << messages;
    for (Fonction* f = prog->functions; f; f = f->next) {
      if (f->name && strcmp(f->name, "before") == 0) function_before_draw = f;
      if (f->name && strcmp(f->name, "after") == 0) function_after_draw = f;
    }
    ASSERT_NE(function_before_draw, nullptr);
    ASSERT_NE(function_after_draw, nullptr);
  }
  std::string Passes() const {
    std::string out;
    for (const auto& n : notes) out += std::string(out.empty() ? "" : " ") + n.pass;
    return out;
  }
  std::string Marks() const {
    std::string out;
    for (const std::string& m : marks) out += (out.empty() ? "" : " ") + m;
    return out;
  }
};

// The glow version: one drawing (its row: shadow -1, low quality, shadows only
// with SHADOWS_GLOW), no reflection, no hook, no key-morph objects; drawn with
// half the ambient; the ambient and far distance come back exactly.
TEST_F(CalcScene, GlowVersionAgainstTheMainView) {
  World(CVector{0, -1, 0}, 4, 2, kDown);
  const int keyed = World(CVector{3, 0, 3}, 1, 1);
  Scene.World[keyed]->nKeys = 1;
  CVertexBuffer sentinel;
  Hooks();
  struct Row {
    bool mainView;
    int glowShadows;
    const char* passes;
    const char* marks;
    bool keyMorph;
  } rows[] = {
      {false, 0, "DrawSHDMAP", "", false},
      {false, 2, "DrawSHDMAP", "", false},
      {true, 0, "DrawSHDMAP DrawSHDMAP", "1m 2m 1", true},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(testing::Message() << r.mainView << " " << r.glowShadows);
    notes.clear();
    seen.clear();
    marks.clear();
    SHADOWS_GLOW = r.glowShadows;
    Scene.ZFar = 321.5f;
    Scene.currentKeyMorphEffect() = &sentinel;
    DrawCalculatedScene(r.mainView);
    EXPECT_EQ(Passes(), r.passes);
    EXPECT_EQ(Marks(), r.marks);
    EXPECT_EQ(Scene.currentKeyMorphEffect() != &sentinel, r.keyMorph);
    EXPECT_EQ(Scene.Ambient.r, 0.2f);
    EXPECT_EQ(Scene.Ambient.g, 0.4f);
    EXPECT_EQ(Scene.Ambient.b, 0.6f);
    EXPECT_EQ(Scene.ZFar, 321.5f);
    // The ambient the last drawing ran with.
    ASSERT_FALSE(seen.empty());
    const float f = r.mainView ? 1.0f : 0.5f;
    EXPECT_FLOAT_EQ(seen.back().ambient.r, 0.2f * f);
    EXPECT_FLOAT_EQ(seen.back().ambient.g, 0.4f * f);
    EXPECT_FLOAT_EQ(seen.back().ambient.b, 0.6f * f);
    if (!r.mainView) {
      ASSERT_EQ(notes.size(), 1u);
      EXPECT_EQ(notes[0].shadow, -1);
      EXPECT_EQ(notes[0].precision, 2);  // low quality
      ASSERT_EQ(seen.size(), 1u);
      EXPECT_FALSE(seen[0].mirrored);
      EXPECT_EQ(seen[0].dayLightOn, r.glowShadows == 0);
    }
  }
  Scene.currentKeyMorphEffect() = nullptr;
}

// The four rows of the scene drawing: the mirrored one, then the main one with
// or without stencil shadows; low quality as LOWRENDERBOOL says.
TEST_F(CalcScene, DrawingRows) {
  struct Row {
    bool mirror;
    int stencil;
    unsigned char low;
    std::vector<int> shadows;
    std::vector<bool> mirrored, dayLightOn;
  } rows[] = {
      {true, 0, 0, {0, 0}, {true, false}, {true, true}},
      {true, 3, 1, {0, 3}, {true, false}, {true, false}},
      {false, 0, 1, {0}, {false}, {true}},
      {false, 2, 0, {2}, {false}, {false}},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(testing::Message() << r.mirror << " " << r.stencil);
    EmptyEditorScene();
    Scene.Renderer = &Render;
    Scene.shaders_init();
    Scene.SuperRendu = 1;
    World(CVector{0, -1, 0}, 4, r.mirror ? 2 : 1, kDown);
    notes.clear();
    seen.clear();
    STENCILSHADOW_MANIA = r.stencil;
    LOWRENDERBOOL = r.low;
    DrawCalculatedScene(true);
    ASSERT_EQ(notes.size(), r.shadows.size());
    ASSERT_EQ(seen.size(), r.shadows.size());
    for (size_t k = 0; k < notes.size(); ++k) {
      SCOPED_TRACE(k);
      EXPECT_EQ(notes[k].shadow, r.shadows[k]);
      EXPECT_EQ(notes[k].precision, r.low ? 2 : 0);
      EXPECT_EQ(seen[k].mirrored, r.mirrored[k]);
      EXPECT_EQ(seen[k].dayLightOn, r.dayLightOn[k]);
    }
    EXPECT_EQ(Scene.inverseCulling, 0);
  }
}

// The before-draw hook runs before the mirrored and before the main drawing,
// once without a reflection; the after-draw hook only inside the reflection.
TEST_F(CalcScene, HooksWithAndWithoutReflection) {
  Hooks();
  for (int mirror = 0; mirror < 2; ++mirror) {
    SCOPED_TRACE(mirror);
    EmptyEditorScene();
    Scene.Renderer = &Render;
    Scene.shaders_init();
    Scene.SuperRendu = 1;
    World(CVector{0, -1, 0}, 4, mirror ? 2 : 1, kDown);
    marks.clear();
    DrawCalculatedScene(true);
    EXPECT_EQ(Marks(), mirror ? "1m 2m 1" : "1");
  }
}

// The visibility bytes around the mirrored drawing: saved and written back when
// stopped, left alone while playing; marker objects hidden only when stopped.
TEST_F(CalcScene, VisibilityAroundTheReflection) {
  struct Row {
    int anim;
    unsigned char water;
    unsigned char worldAfter, addedAfter;
  } rows[] = {
      {0, 0, 1, 1},
      {0, 1, 1, 1},
      {1, 0, 0, 0},  // playing: nothing saved, so nothing written back
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(testing::Message() << r.anim << " " << (int)r.water);
    EmptyEditorScene();
    Scene.Renderer = &Render;
    Scene.shaders_init();
    Scene.SuperRendu = 1;
    World(CVector{0, -1, 0}, 4, 2, kDown);
    Added("a", CVector{0, 1, 0});
    const int tag = Added("TAG", CVector{1, 1, 0});
    const int cam = Added("CAMERA 2", CVector{1, 1, 1});
    const int bot = Added("BOTTLE", CVector{1, 1, 2});
    ANIM = r.anim;
    Scene.DrawClones[2] = 0;  // as the frame sets it before the drawing
    Scene.WaterEffect[0] = r.water;
    clearInMirror = true;
    notes.clear();
    DrawCalculatedScene(true);
    clearInMirror = false;
    EXPECT_EQ(Passes(), "DrawSHDMAP DrawSHDMAP");
    EXPECT_EQ(Scene.WorldVisible[0], r.worldAfter);
    EXPECT_EQ(Scene.AddedVisible[0], r.addedAfter);
    EXPECT_EQ(Scene.AddedVisible[tag], r.anim ? 1 : 0);
    EXPECT_EQ(Scene.AddedVisible[cam], r.anim ? 1 : 0);
    EXPECT_EQ(Scene.AddedVisible[bot], 1);
    EXPECT_EQ(Scene.DrawClones[2], r.anim ? 1 : 0);
    ANIM = 0;
  }
}

// The object filters give the drawing's flags; after the pass, stopped: every
// flag 1; playing: the world flags from nodes, keys and visibility, and each
// added object its world object under it and that object's flag.
TEST_F(CalcScene, DrawFlagsBeforeAndAfter) {
  struct Row {
    int full, empty, anim;
    int emptyAfter, plainAfter, keyedAfter, onEmptyAfter, onPlainAfter, aloneAfter;
  } rows[] = {
      {1, 1, 0, 1, 1, 1, 1, 1, 1},
      {0, 0, 0, 1, 1, 1, 1, 1, 1},
      {0, 0, 1, 1, 0, 0, 1, 0, 1},  // playing: the plain object is hidden, and what stands on it
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(testing::Message() << r.full << r.empty << r.anim);
    EmptyEditorScene();
    Scene.Renderer = &Render;
    Scene.shaders_init();
    Scene.SuperRendu = 1;
    const int e = World(CVector{-20, 0, 10}, 4, 0);
    const int p = World(CVector{20, 0, 10}, 4, 1);
    const int k = World(CVector{0, 0, 40}, 2, 1);
    Scene.World[k]->nKeys = 1;
    if (r.anim) Scene.WorldVisible[p] = 0;
    const int onE = Added("a", CVector{-20, 0, 10});
    const int onP = Added("b", CVector{20, 0, 10});
    const int alone = Added("c", CVector{0, 300, 0});
    FILTER_FULL = r.full;
    FILTER_VOID = r.empty;
    ANIM = r.anim;
    DrawCalculatedScene(true);
    EXPECT_EQ(Scene.World[e]->Drawn, r.emptyAfter);
    EXPECT_EQ(Scene.World[p]->Drawn, r.plainAfter);
    EXPECT_EQ(Scene.World[k]->Drawn, r.keyedAfter);
    EXPECT_EQ(Scene.World[p]->Drawable, r.plainAfter);
    EXPECT_EQ(Scene.Added[onE]->Drawn, r.onEmptyAfter);
    EXPECT_EQ(Scene.Added[onP]->Drawn, r.onPlainAfter);
    EXPECT_EQ(Scene.Added[alone]->Drawn, r.aloneAfter);
    EXPECT_EQ(Scene.Added[onP]->Drawable, r.onPlainAfter);
    if (r.anim) {
      EXPECT_EQ(Scene.Added[onE]->Status4, e);
      EXPECT_EQ(Scene.Added[onP]->Status4, p);
      EXPECT_EQ(Scene.Added[alone]->Status4, -1);
    }
    EXPECT_EQ(SUPERRENDU, 1);
    EXPECT_EQ(TAG_VIEW_WIREFRAME, 0);
    ANIM = 0;
  }
}

// The flags the drawing sees: both filters 0 leave every world object undrawn,
// and bone nodes or morph keys keep an object from the drawing.
TEST_F(CalcScene, FlagsTheDrawingSees) {
  struct Row {
    int full, empty;
    int emptyFlag, plainFlag;
  } rows[] = {{1, 1, 1, 1}, {0, 0, 0, 0}, {0, 1, 1, 0}, {1, 0, 0, 1}};
  for (const Row& r : rows) {
    SCOPED_TRACE(testing::Message() << r.full << r.empty);
    EmptyEditorScene();
    Scene.Renderer = &Render;
    Scene.shaders_init();
    Scene.SuperRendu = 1;
    const int e = World(CVector{-20, 0, 10}, 4, 0);
    const int p = World(CVector{20, 0, 10}, 4, 1);
    const int k = World(CVector{0, 0, 40}, 2, 1);
    Scene.World[k]->nKeys = 1;
    FILTER_FULL = r.full;
    FILTER_VOID = r.empty;
    // The drawing's flags, read by the first state change inside it.
    static int flags[3];
    flags[0] = flags[1] = flags[2] = -1;
    Render.paramsObserver = [](int, int) {
      if (Scene.drawingFrame && flags[0] < 0)
        for (int i = 0; i < 3; ++i) flags[i] = Scene.World[i]->Drawable;
    };
    DrawCalculatedScene(true);
    Render.paramsObserver = WatchStates;
    EXPECT_EQ(flags[e], r.emptyFlag);
    EXPECT_EQ(flags[p], r.plainFlag);
    EXPECT_EQ(flags[k], 0);
  }
}

// The viewport ends on the window's last sized projection, or on the whole
// window when its projection was unsized.
TEST_F(CalcScene, ViewportResetToTheLastProjection) {
  World(CVector{0, -1, 0}, 4, 2, kDown);
  struct Row {
    int w, h;  // 0: the unsized projection
    float vw, vh;
  } rows[] = {{300, 200, 300, 200}, {0, 0, VIEW_W, VIEW_H}};
  for (const Row& r : rows) {
    SCOPED_TRACE(r.w);
    if (r.w) Render.SetProjection(r.w, r.h);
    else Render.SetProjection();
    Render.SetViewport(0, 0, 10, 10);
    DrawCalculatedScene(true);
    EXPECT_EQ(Render.viewport[0], 0.0f);
    EXPECT_EQ(Render.viewport[1], 0.0f);
    EXPECT_EQ(Render.viewport[2], r.vw);
    EXPECT_EQ(Render.viewport[3], r.vh);
  }
}

// Through the frame: the pass runs for a calculated scene and draws it.
TEST_F(CalcScene, FrameRunsThePass) {
  World(CVector{0, -1, 0}, 4, 1);
  Frame(true);
  bool ran = false;
  for (int i = 0; i < trace.count; ++i)
    if (strcmp(trace.lines[i].name, "DrawCalculatedScene") == 0) ran = trace.lines[i].ran;
  EXPECT_TRUE(ran);
  EXPECT_EQ(Passes(), "DrawSHDMAP");
  EXPECT_EQ(SUPERRENDU, 1);
}

}  // namespace

// The scene drawing's frame state only lowers its view flag, so the pass's draw
// flags raise it again: an object left hidden by an earlier frame is drawn,
// and one the exterior filter hides is not.
TEST_F(CalcScene, ObjectsHiddenByAnEarlierFrameAreDrawnAgain) {
  const struct {
    int filterFull, drawn;
  } rows[] = {{1, 1}, {0, 0}};
  for (const auto& r : rows) {
    SCOPED_TRACE(r.filterFull);
    EmptyEditorScene();
    Scene.Renderer = &Render;
    Scene.shaders_init();
    Scene.SuperRendu = 1;
    const int w = World(CVector{0, 0, 5}, 2, 2);
    Scene.World[w]->Status5 = 0;  // as an earlier frame out of view left it
    FILTER_FULL = r.filterFull;
    StartRecordingDraws();
    DrawCalculatedScene(true);
    int n = 0;
    for (const SeenDraw& d : SeenDraws()) n += d.geometry == Scene.WorldVB[w];
    EXPECT_EQ(n, r.drawn);
    FILTER_FULL = 1;
  }
}
