// Play mode around the scene script: where a run-time error lands in the script
// editor, the shader-name check at play start, the run-time settings and the
// subsystems' calls at start and stop, what scripts made released, and the
// script slots that grow past their size.
#include <sys/stat.h>

#include "editor/state/extra_drawing.h"  // Required for: FRONT, BACK, MEGA_GLOW, ZOBIOS
#include "editor/state/extra_vguides.h"  // Required for: SETBACKGROUND
#include "editor/state/interface.h"      // Required for: TABCOMMAND
#include "editor/tabs/animplay.h"        // Required for: frozen
#include "editor/text/editinput.h"       // Required for: LEVELEDIT_TIME_DT
#include "physics/physic.h"              // Required for: CPhysic, PHYSIC_ENVIRONMENTS
#include "platform/kit/log.h"             // Required for: kit::LastLogLine()
#include "scene/secondaryscene.h"        // Required for: SCENES, SecondaryScene
#include "scriptapi/world/textlist.h"     // Required for: list_text
#include "fixture.h"
#include "play_fixture.h"
#include "render/vertexbuffer.h"
#include "sound/effects.h"
#include "sound/mixer.h"
#include "sound/oggplayer.h"
#include "sound/playstate.h"
#include "sound/songlist.h"
#include "sound_loopback.h"
#include "sound_songs.h"

// The script variable TEST_DOWN (the registry's own global).
extern float INTERSECT_DOWN;

namespace tabs_test {
namespace {

std::string Join(const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& l : lines) text += l + "\n";
  return text;
}

// A script whose LOOP runs `body` (from line 12 on) after emit(2) on line 11;
// a helper above OPEN already calls failnamed().
std::string LoopScript(const std::vector<std::string>& body) {
  std::vector<std::string> lines = {"float fa[3];", "int i;",     "void helper()", "{", "failnamed();", "}",
                                    "void OPEN()",  "{",          "}",             "void LOOP()", "{", "emit(2);"};
  lines.insert(lines.end(), body.begin(), body.end());
  for (const char* l : {"}", "void CLOSE()", "{", "emit(3);", "}"}) lines.push_back(l);
  return Join(lines);
}

std::vector<std::pair<int, float>> panelWrites;
void RecordPanel(const char* panel, int item, float value) {
  if (std::string(panel) == kAnimationPanel) panelWrites.push_back({item, value});
}

class PlayReport : public Play {
 protected:
  void SetUp() override {
    Play::SetUp();
    panelWrites.clear();
    SetPanelItemHook = RecordPanel;
  }
};

TEST_F(PlayReport, ARuntimeErrorLandsOnTheLineToBlame) {
  const struct {
    const char* name;
    std::vector<std::string> body;
    const char* debug;
    void (*call)();
    const char* report;
    int line;
  } rows[] = {
      {"a built-in failing in a function LOOP calls: blamed on LOOP, on the failing line in that function",
       {"helper();", "helper();"}, "", nullptr, "Faces index error. In calling function \"LOOP(...)\".", 4},
      {"an array-bounds error: on its line",
       {"i = 5;", "fa[i] = 1;"}, "", nullptr,
       "Indices are overpassing array boundary. In calling function \"LOOP(...)\".", 13},
      {"a built-in failing inside an if block: on its line, not LOOP's",
       {"i = 5;", "if (i == 5)", "{", "emit(8);", "fail();", "}"}, "", nullptr,
       "Faces index error. In calling function \"LOOP(...)\".", 16},
      {"an array-bounds error inside an else block: on its line",
       {"i = 5;", "if (i == 4)", "{", "emit(7);", "}", "else", "{", "fa[i] = 1;", "}"}, "", nullptr,
       "Indices are overpassing array boundary. In calling function \"LOOP(...)\".", 19},
      {"the line the error names: that line less one",
       {"call();"}, "",
       [] {
         ScriptRuntimeError("Lost.");
         SCRIPT_RUNTIME_ERROR_FN = "gone";
         SCRIPT_RUNTIME_ERROR_LINE = 6;
       },
       "Lost. In calling function \"gone(...)\".", 5},
      {"no function: the debug text and a full stop, on the failing line", {"faildebug();"}, "x = 3", nullptr,
       "x = 3.", 12},
      {"no function, a debug text of one character: the error", {"faildebug();"}, "x", nullptr, "Value error.", 12},
      {"a secondary scene's script", {"failsecondary();"}, "", nullptr,
       "Objects index error. (fail) SECONDARY FILE [tower.qel]", 0},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    Clear();
    CObject3D* o = MakeCube("ROCK", 1);
    o->Coo.Init(1, 0, 0);
    const int j = AddAdded(o);
    ANIM_SetNbFrames(4);
    SetScript(LoopScript(row.body));
    ASSERT_TRUE(AnimScript(1)) << (list_debug_strings.First ? list_debug_strings.First->data : "");
    debugText = row.debug;
    onCall = row.call;
    emitted.clear();
    infos.clear();
    panelWrites.clear();
    TextEditor.messages.Free();
    edscript = 0;
    Start();
    o->Coo.Init(5, 5, 5);
    ANIM_Play();
    // Play stopped on that frame, with the report in the editor.
    EXPECT_EQ(ANIM, 0);
    ASSERT_FALSE(infos.empty());
    EXPECT_EQ(infos.back(), "Runtime Error in Script");
    EXPECT_EQ(edscript, 1);
    ASSERT_EQ(TextEditor.messages.Count(), 1);
    EXPECT_STREQ(TextEditor.messages.Last->data.text, row.report);
    EXPECT_EQ(TextEditor.messages.Last->data.number, row.line);
    // The run's log holds the same report, with the line counted from 1.
    const char* logged = kit::LastLogLine("script");
    ASSERT_NE(logged, nullptr);
    EXPECT_EQ(std::string(logged), "script line " + std::to_string(row.line + 1) + ": " + row.report);
    EXPECT_EQ(TextEditor.cursorLine, row.line);
    EXPECT_EQ(TextEditor.cursorColumn, 0);
    EXPECT_EQ(SECONDARIES_RUNTIME_FLAG, nullptr);
    EXPECT_EQ(SCRIPT_RUNTIME_ERROR_DEBUG[0], 0);
    // The objects at their start pose, key 0 on the panel.
    EXPECT_FLOAT_EQ(Scene.Added[j]->Coo.x, 1);
    EXPECT_FLOAT_EQ(Scene.Added[j]->Coo.y, 0);
    EXPECT_EQ(Anim.key, 0);
    for (int item : {15, 3, 4}) {
      bool zeroed = false;
      for (const auto& w : panelWrites) zeroed = zeroed || (w.first == item && w.second == 0);
      EXPECT_TRUE(zeroed) << "item " << item;
    }
    // LOOP does not run again while the error is pending, and the stop runs no CLOSE.
    ANIM = 1;
    ANIM_Play();
    ANIM = 0;
    StopScriptAnim();
    EXPECT_EQ(emitted, row.line == 16 ? std::vector<int>({2, 8}) : std::vector<int>({2}));
  }
}

// The line the report picks for an error while LOOP runs: the line the
// interpreter was on; without one in the text, a line found by the blamed name.
TEST_F(PlayReport, TheReportLineFollowsTheBlamedName) {
  const struct {
    const char* name;
    const char* blamed;
    int bounds;
    int errorLine;
    int line;
  } rows[] = {
      {"the interpreter's line, wherever the name stands", "helper", 0, 3, 2},
      {"an array-bounds error on the interpreter's line", "", 1, 3, 2},
      {"no line: the last line of the first run holding HELPER after LOOP(", "helper", 0, 0, 14},
      {"a line past the text: as none", "helper", 0, 500, 14},
      {"no line: a run of two lines holding EMIT", "emit", 0, 0, 12},
      {"no line, and none holds the name after LOOP(: line 0", "gone", 0, 0, 0},
      {"no line, an array-bounds error: one line after LOOP(", "", 1, -1, 10},
  };
  SetScript(LoopScript({"emit(4);", "helper();", "helper();", "call();", "helper();"}));
  ASSERT_TRUE(AnimScript(1));
  TextEditor.setText(Text_script_anim);
  edscript = 1;
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    TextEditor.messages.Free();
    SCRIPT_RUNTIME_ERROR = "Objects index error.";
    SCRIPT_RUNTIME_ERROR_FN = row.blamed;
    SCRIPT_RUNTIME_ERROR_BOUNDS = row.bounds;
    SCRIPT_RUNTIME_ERROR_LINE = row.errorLine;
    function_in_execution = AnimProg->loop;
    ANIM = 1;
    ScriptManageDebugMode();
    ASSERT_EQ(TextEditor.messages.Count(), 1);
    EXPECT_EQ(TextEditor.messages.Last->data.number, row.line);
    EXPECT_EQ(TextEditor.cursorLine, row.line);
    EXPECT_EQ(ANIM, 0);
  }
  SCRIPT_RUNTIME_ERROR_BOUNDS = 0;
}

// A compile of the scene script puts every 2D text record's state at 1.
TEST_F(PlayReport, CompilingTheSceneScriptSetsEveryTextState) {
  for (TextRecord& r : list_text) r.state = 0;
  list_text[127].state = 7;
  SetScript(LoopScript({"emit(4);"}));
  ASSERT_TRUE(AnimScript(1));
  for (int n = 0; n < TEXT_RECORDS; ++n) ASSERT_EQ(list_text[n].state, 1) << n;
  for (TextRecord& r : list_text) r.state = 0;
}

TEST_F(PlayReport, AnUpperCaseShaderParameterIsReportedAgainstOpen) {
  CObject3D* o = MakeCube("ROCK", 1);
  AddAdded(o);
  static CVertexBuffer* fx;
  static CObject3D* target;
  fx = nullptr;
  target = o;
  SetScript(Join({"void OPEN()", "{", "call();", "}", "void LOOP()", "{", "emit(2);", "}", "void CLOSE()", "{", "}"}));
  ASSERT_TRUE(AnimScript(1));
  // OPEN attaches a shader whose parameter COLOR has no mixed-case form.
  onCall = [] {
    fx = new CVertexBuffer;
    fx->Init(3, 3);
    std::string text =
        "[VERTEXFORMAT]\nXYZ NORMAL TEX0\n[DEFINES]\nMATRIX WORLD;\nMATRIX VIEWPROJ;\nPSVECTOR COLOR;\n"
        "[TECHNIQUE]\nModel3\n[PASS0]\n[POSITION]\np = iPos *4 WORLD;\noPos = p *4 VIEWPROJ;\n[SHADER]\n"
        "Out = iDiffuse;\n[END]\n";
    const char* message = fx->SetVertexProgram(&text[0]);
    EXPECT_EQ(message, nullptr) << message;
    Scene.ScriptShaders[17] = fx;
    target->PassContexts[3] = fx;
  };
  edscript = 0;
  Start();
  EXPECT_EQ(ANIM, 0);
  ASSERT_FALSE(infos.empty());
  EXPECT_EQ(infos.back(), "Runtime Error in Script");
  ASSERT_EQ(TextEditor.messages.Count(), 1);
  EXPECT_STREQ(TextEditor.messages.Last->data.text,
               "Shader parameters 'COLOR' or 'AMBIENT' in upcase are now invalid. In calling function \"OPEN(...)\".");
  EXPECT_EQ(TextEditor.cursorLine, 0);  // the line of "void OPEN()"
  ANIM = 1;
  ANIM_Play();
  EXPECT_TRUE(emitted.empty());
  ANIM = 0;
  // The stop released the script's shader.
  EXPECT_EQ(Scene.ScriptShaders[17], nullptr);
}

TEST_F(Play, StoppingPutsTheFolderPlanesAndSelectionBack) {
  AddAdded(MakeCube("ROCK", 1));
  AddAdded(MakeCube("ROCK", 1));
  SetScript(Script("", "", ""));
  ASSERT_TRUE(AnimScript(1));
  const float front = SAVE_FRONT_VALUE, back = SAVE_BACK_VALUE;
  SAVE_FRONT_VALUE = 0.5f;
  SAVE_BACK_VALUE = 900.0f;
  Scene.Focus = 1;
  snprintf(current_path, sizeof current_path, "/scenes/castle");
  Start();
  FRONT = 2;
  BACK = 50;
  Render.zNear = 2;
  Scene.Focus = 0;
  snprintf(current_path, sizeof current_path, "/elsewhere");
  ANIM_Play();
  Stop();
  EXPECT_FLOAT_EQ(FRONT, 0.5f);
  EXPECT_FLOAT_EQ(BACK, 900.0f);
  EXPECT_FLOAT_EQ(Render.zNear, 0.5f);
  EXPECT_FLOAT_EQ(Render.zFar, 900.0f);
  EXPECT_EQ(Scene.Focus, 1);
  EXPECT_STREQ(current_path, "/scenes/castle");
  SAVE_FRONT_VALUE = front;
  SAVE_BACK_VALUE = back;
  current_path[0] = 0;
}

TEST_F(Play, PlayAndStopWithoutKeysGiveTheSceneBackAsItWas) {
  // Moved after its creation: the start pose the animation holds is older.
  const int world = AddWorld(MakeCube("BOX", 1));
  const int added = AddAdded(MakeCube("ROCK", 1));
  ANIM_SetNbFrames(0);
  Anim.startPosition[world].Init(0, 0, 0);
  Anim.startPositionAdded[added].Init(0, 0, 0);
  Scene.World[world]->Coo.Init(5, 0, 0);
  Scene.Added[added]->Coo.Init(0, 3, 0);
  const CVector multi = VECTOR_MULTI;
  VECTOR_MULTI.Init(0, 10, 0);
  SetScript(Script("", "", ""));
  ASSERT_TRUE(AnimScript(1));
  Start();
  // What play moves, as a script would.
  Scene.World[world]->Coo.Init(9, 9, 9);
  Scene.Added[added]->Coo.Init(9, 9, 9);
  Stop();
  EXPECT_FLOAT_EQ(Scene.World[world]->Coo.x, 5);
  EXPECT_FLOAT_EQ(Scene.World[world]->Coo.y, 0);
  EXPECT_FLOAT_EQ(Scene.Added[added]->Coo.x, 0);
  EXPECT_FLOAT_EQ(Scene.Added[added]->Coo.y, 3);
  // The shadow set-up of play leaves the editor's multiplier, which scenes store.
  EXPECT_FLOAT_EQ(VECTOR_MULTI.x, 0);
  EXPECT_FLOAT_EQ(VECTOR_MULTI.y, 10);
  EXPECT_FLOAT_EQ(VECTOR_MULTI.z, 0);
  VECTOR_MULTI = multi;
}

TEST_F(Play, PlayStartGivesTheScriptSettingsTheirStartValues) {
  struct FloatSetting {
    const char* name;
    float* value;
    float start;
  };
  const FloatSetting floats[] = {
      {"TEST_UP", &INTERSECT_UP, 1},
      {"TEST_DOWN", &INTERSECT_DOWN, 100},
      {"QUADS_R", &QUADS_R, 1},
      {"QUADS_A", &QUADS_A, 1},
      {"CONSTANT_STATIC_VELOCITY", &CONSTANT_STATIC_VELOCITY, 0.03f},
      {"CONSTANT_STATIC_TORQUE", &CONSTANT_STATIC_TORQUE, 0.03f},
      {"ENV_FRICTION", &ENV_FRICTION, 0.3f},
      {"ENV_RESPONSE", &ENV_RESPONSE, 0.3f},
      {"OBJ_RESPONSE", &OBJ_RESPONSE, 0.5f},
      {"OBJ_FRICTION", &OBJ_FRICTION, 0.3f},
      {"SCALE_DEFORM", &SCALE_DEFORM, 1},
      {"SHADOW_LENGTH_VALUE", &SHADOW_LENGTH_VALUE, 25},
      {"GLOW_PARAM_VALUE_MISC", &GLOW_PARAM_VALUE_MISC, 0.1f},
      {"GLOW_PARAM_VALUE_MISC_K", &GLOW_PARAM_VALUE_MISC_K, 48},
      // Those that only a compiled script resets.
      {"VALUE_PARTICULES_SCALE", &VALUE_PARTICULES_SCALE, 1},
      {"ZFARGLOW", &ZFARGLOW, 10000},
      {"MUL_MASS_SECONDARY", &MUL_MASS_SECONDARY, 1},
      {"K_MUL_MASS", &K_MUL_MASS, 10},
      {"DEFORMABLE_FRICTION_FIXED", &DEFORMABLE_FRICTION_FIXED, 0.1f},
      {"DEFORMABLE_FRICTION", &DEFORMABLE_FRICTION, 0.9f},
      {"MUL_ZFAR_REFL", &MUL_ZFAR_REFL, 1.5f},
      {"QUICKBALLS_f", &QUICKBALLS_f, 0.15f},
      {"QUICKBALLS_a", &QUICKBALLS_a, 1},
      {"ZFARPARTICLECALC", &ZFARPARTICLECALC, -1},
  };
  struct IntSetting {
    const char* name;
    int* value;
    int start;
  };
  const IntSetting ints[] = {
      {"PHYSIC_ITERATIONS", &PHYSIC_ITERATIONS, 10},
      {"PhysicMultithreadToggle", &PhysicMultithreadToggle, 1},
      {"STATIC_METHOD_VALUE", &STATIC_METHOD_VALUE, 1},
      {"MEGA_GLOW", &MEGA_GLOW, -1},
      {"MEGA_GLOW_FOCUS", &MEGA_GLOW_FOCUS, -1},
      {"SETBACKGROUND", &SETBACKGROUND, -1},
      {"TABCOMMAND", &TABCOMMAND, -1},
      {"TAG_ATTACH_CAMERA", &TAG_ATTACH_CAMERA, -1},
      {"TAG_ATTACH_TARGET", &TAG_ATTACH_TARGET, -1},
      {"ZOBIOS", &ZOBIOS, 0},
      {"TAG_CAMERA", &TAG_CAMERA, 0},
      {"FOG_set", &FOG_set, 0},
      {"SHADOWS_GLOW_ACTIVATED", &SHADOWS_GLOW_ACTIVATED, 0},
      {"TAG_ANIM_DRAWENV", &TAG_ANIM_DRAWENV, 1},
      {"MESH_STYLE_DEFORMABLE", &MESH_STYLE_DEFORMABLE, 0},
      {"SceneDeferredActive", &SceneDeferredActive, 1},
      {"FSRActivated", &FSRActivated, 0},
  };
  for (const auto& f : floats) *f.value = 777.0f;
  for (const auto& i : ints) *i.value = 777;
  BOOLEAN_LINKED_COLLISION = true;
  for (int& t : toggle_draw_particle) t = 0;
  frozen[3] = 1;
  Scene.AddedEnvironments[5] = 2;
  Sound[7] = &Sound;
  SetScript(Script("", "", ""));
  ASSERT_TRUE(AnimScript(1));
  Start();
  for (const auto& f : floats) EXPECT_FLOAT_EQ(*f.value, f.start) << f.name;
  for (const auto& i : ints) EXPECT_EQ(*i.value, i.start) << i.name;
  EXPECT_FALSE(BOOLEAN_LINKED_COLLISION);
  EXPECT_EQ(toggle_draw_particle[127], 1);
  EXPECT_EQ(frozen[3], 0);
  EXPECT_EQ(Scene.AddedEnvironments[5], -666);
  EXPECT_EQ(Sound[7], nullptr);
  Stop();
  EXPECT_EQ(SETBACKGROUND, -1);
  EXPECT_EQ(FONT, -1);
  EXPECT_EQ(ActualTextureScene, &Scene);
}

std::vector<std::string> calls;
template <const char* kName>
void Record() {
  calls.push_back(kName);
}
constexpr char kReset3DSounds[] = "Reset3DSounds", kProcess3DSounds[] = "Process3DSounds",
               kINITTHREADSQEL[] = "INITTHREADSQEL",
               kKILLTHREADSQEL[] = "KILLTHREADSQEL", kINIT_IMAGES[] = "INIT_IMAGES", kFREE_IMAGES[] = "FREE_IMAGES",
               kINIT_QUICKBALLS[] = "INIT_QUICKBALLS", kResetAddedMethods[] = "ResetAddedMethods",
               kProcessAddedMethods[] = "ProcessAddedMethods", kCleanBanksClones[] = "CleanBanksClones";

class PlayCalls : public Play {
 protected:
  void SetUp() override {
    Play::SetUp();
    calls.clear();
    Reset3DSoundsHook = Record<kReset3DSounds>;
    Process3DSoundsHook = Record<kProcess3DSounds>;
    INITTHREADSQELHook = Record<kINITTHREADSQEL>;
    KILLTHREADSQELHook = Record<kKILLTHREADSQEL>;
    INIT_IMAGESHook = Record<kINIT_IMAGES>;
    FREE_IMAGESHook = Record<kFREE_IMAGES>;
    INIT_QUICKBALLSHook = Record<kINIT_QUICKBALLS>;
    ResetAddedMethodsHook = Record<kResetAddedMethods>;
    ProcessAddedMethodsHook = Record<kProcessAddedMethods>;
    CleanBanksClonesHook = Record<kCleanBanksClones>;
  }
  void TearDown() override {
    Reset3DSoundsHook = Process3DSoundsHook = nullptr;
    INITTHREADSQELHook = KILLTHREADSQELHook = INIT_IMAGESHook = FREE_IMAGESHook = nullptr;
    INIT_QUICKBALLSHook = ResetAddedMethodsHook = ProcessAddedMethodsHook = CleanBanksClonesHook = nullptr;
    SoundUsedByOtherTabsHook = nullptr;
    SOUND_STARTED = 0;
    Play::TearDown();
  }
};

TEST_F(PlayCalls, TheSubsystemsAreCalledInThePlaysOrder) {
  SetScript(Script("", "", ""));
  ASSERT_TRUE(AnimScript(1));
  Start();
  EXPECT_EQ(calls, std::vector<std::string>({"Reset3DSounds", "INIT_QUICKBALLS", "INITTHREADSQEL", "INIT_IMAGES",
                                             "ResetAddedMethods"}));
  calls.clear();
  ANIM_Play();
  EXPECT_EQ(calls, std::vector<std::string>({"ProcessAddedMethods", "Process3DSounds"}));
  calls.clear();
  Stop();
  EXPECT_EQ(calls, std::vector<std::string>({"Reset3DSounds", "KILLTHREADSQEL", "ResetAddedMethods",
                                             "CleanBanksClones", "FREE_IMAGES", "KILLTHREADSQEL"}));
}

// Play start releases the sounds the script slots held (through the sound
// family's pass) before it forgets them.
TEST_F(PlayCalls, PlayStartReleasesTheSlotsSounds) {
  static int seen;
  seen = 0;
  static void* held;
  held = &seen;
  Sound[3] = held;
  ClearAllSoundsHook = [] { seen += Sound[3] == held ? 1 : 100; };
  SetScript(Script("", "", ""));
  ASSERT_TRUE(AnimScript(1));
  Start();
  EXPECT_EQ(seen, 1);
  EXPECT_EQ(Sound[3], nullptr);
  Stop();
  ClearAllSoundsHook = nullptr;
}

// The stop frees the music player (its songs go) and closes the sound device,
// unless no script started sound or another tab still holds some.
TEST_F(PlayCalls, SoundStopsWithPlayUnlessAnotherTabHoldsSome) {
  static bool otherTab;
  const struct {
    const char* name;
    int started;
    bool song;
    bool other;
    bool shutDown;
  } rows[] = {
      {"never started", 0, true, false, false},
      {"sound without a song", 1, false, false, true},
      {"sound and a song", 1, true, false, true},
      {"another tab holds sounds", 1, true, true, false},
  };
  setenv("ALSOFT_DRIVERS", "null", 1);
  SetSoundDeviceHook(soundtest::OpenLoopbackDevice);
  SoundUsedByOtherTabsHook = [] { return otherTab; };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    ASSERT_EQ(InitSound(), 1);
    if (row.song) {
      InitMods();
      Liste_mods[0] = soundtest::NewSong(4, 1);
      Liste_mods_nm = 1;
      plusieurs_mod = 1;
      SONG = Liste_mods[0];
      InitModPlayer();
    }
    SOUND_STARTED = row.started;
    otherTab = row.other;
    StopScriptAnimBasic();
    EXPECT_EQ(SoundContextOpen(), !row.shutDown);
    if (row.song) {
      EXPECT_EQ(SONG.load() == nullptr, row.shutDown);
    }
    if (SONG.load()) FreeModPlayer();
    DeInitSound();
  }
  SetSoundDeviceHook(nullptr);
}

// The streams stop before the device closes: a player without a song and
// the Ogg stream play on threads of their own.
TEST_F(PlayCalls, TheStreamsStopBeforeTheDeviceCloses) {
  setenv("ALSOFT_DRIVERS", "null", 1);
  SetSoundDeviceHook(soundtest::OpenLoopbackDevice);
  ASSERT_EQ(InitSound(), 1);
  InitMods();
  InitModPlayer();
  const std::vector<unsigned char> ogg = ReadFixture("sound/oggplayer_mono.ogg");
  ASSERT_EQ(OGG_PlayMem(reinterpret_cast<char*>(const_cast<unsigned char*>(ogg.data())), int(ogg.size()), 1), nullptr);
  SOUND_STARTED = 1;
  StopScriptAnimBasic();
  EXPECT_FALSE(SoundContextOpen());
  EXPECT_FALSE(ModPlayerRunning());
  EXPECT_EQ(OGG_Playing.load(), 0);
  if (ModPlayerRunning()) FreeModPlayer();
  if (OGG_Playing.load()) OGG_Stop();
  SetSoundDeviceHook(nullptr);
}

TEST_F(Play, WhatScriptsMadeIsReleasedAtStartAndStop) {
  ScriptObjects[0] = MakeCube("MADE", 1);
  ScriptObjects[SCRIPT_OBJECTS - 1] = MakeCube("MADE", 1);
  SetScript(Script("", "call();", ""));
  ASSERT_TRUE(AnimScript(1));
  Start();
  EXPECT_EQ(ScriptObjects[0], nullptr);
  EXPECT_EQ(ScriptObjects[SCRIPT_OBJECTS - 1], nullptr);
  // LOOP makes objects and physics environments; the stop releases them all.
  onCall = [] {
    ScriptObjects[17] = MakeCube("MADE", 1);
    if (!ScriptObject) ScriptObject = MakeCube("SINGLE", 1);
    if (!Scene.PhysicEnvironments[PHYSIC_ENVIRONMENTS - 1])
      Scene.PhysicEnvironments[PHYSIC_ENVIRONMENTS - 1] = new CPhysic;
    if (!Scene.PhysicEnvironments[0]) Scene.PhysicEnvironments[0] = new CPhysic;
    // What the stepping keeps of an environment, which the next run must not find.
    Scene.PhysicCallback[0] = AnimProg->loop;
    Scene.PhysicFollowed[0] = 3;
    Scene.PhysicAccumulator[0] = 2.5f;
    Scene.PhysicFollowTime[0] = 7;
    Scene.PhysicCallback[PHYSIC_ENVIRONMENTS - 1] = AnimProg->loop;
    if (!Scene.WorldPhysicEnv[0]) Scene.WorldPhysicEnv[0] = MakeCube("ENV", 1);
  };
  ANIM_Play();
  ASSERT_NE(ScriptObjects[17], nullptr);
  Stop();
  for (CObject3D* o : ScriptObjects) ASSERT_EQ(o, nullptr);
  EXPECT_EQ(ScriptObject, nullptr);
  for (int n = 0; n < PHYSIC_ENVIRONMENTS; ++n) {
    ASSERT_EQ(Scene.PhysicEnvironments[n], nullptr) << n;
    ASSERT_EQ(Scene.PhysicCallback[n], nullptr) << n;
    ASSERT_EQ(Scene.PhysicFollowed[n], -1) << n;
    ASSERT_EQ(Scene.PhysicAccumulator[n], 0) << n;
    ASSERT_EQ(Scene.PhysicFollowTime[n], 0) << n;
    ASSERT_EQ(Scene.WorldPhysicEnv[n], nullptr) << n;
  }
}

bool Registered(const SecondaryScene* s) {
  for (CElement<SecondaryScene*>* e = Scene.SecondaryScenes.First; e; e = e->next)
    if (e->data == s) return true;
  return false;
}

// A secondary scene in slot `slot`, drawn with the scene; lent by a tab, or
// loaded by a script (its own scene then).
SecondaryScene* Secondary(int slot, bool lent, QEL* scene) {
  SecondaryScene* s = new SecondaryScene;
  s->index = slot;
  s->scene = scene;
  s->lentByTab = lent ? 1 : 0;
  s->scriptLoaded = lent ? 0 : 1;
  SCENES[slot] = s;
  Scene.registerSecondaryScene(s);
  return s;
}

TEST_F(Play, SecondaryScenesLeaveTheSceneAtTheStopAndScriptLoadedOnesGoAfterAnError) {
  QEL* lentScene = new QEL;  // a tab's scene, not freed with the record
  SetScript(Script("", "fail();", ""));
  ASSERT_TRUE(AnimScript(1));
  // A stop: both leave the drawing lists; the records stay for their owners.
  SecondaryScene* lent = Secondary(3, true, lentScene);
  SecondaryScene* loaded = Secondary(8191, false, new QEL);
  Start();
  StopScriptAnim();
  EXPECT_FALSE(Registered(lent));
  EXPECT_FALSE(Registered(loaded));
  EXPECT_EQ(SCENES[3], lent);
  EXPECT_EQ(SCENES[8191], loaded);
  // A run-time error: the script's own scene is freed, the lent tab's record kept.
  Scene.registerSecondaryScene(lent);
  Scene.registerSecondaryScene(loaded);
  ANIM = 1;
  Start();
  ANIM_Play();
  EXPECT_EQ(infos.back(), "Runtime Error in Script");
  EXPECT_EQ(SCENES[8191], nullptr);
  EXPECT_EQ(SCENES[3], lent);
  EXPECT_FALSE(Registered(lent));
  freeSecondaryScene(3);
  EXPECT_EQ(SCENES[3], nullptr);
  delete lentScene;
}

TEST_F(SceneScript, ASceneSavedWhilePlayingComesBackAtRest) {
  CObject3D* rock = MakeCube("ROCK", 1);
  rock->Coo.Init(1, 2, 3);
  const int r = AddAdded(rock);
  const int tag = AddAdded(MakeCube("TAG", 1));
  const int nav = AddAdded(MakeCube("NAV", 1));
  const int nav7 = AddAdded(MakeCube("NAV7", 1));
  ANIM_SetNbFrames(3);  // the start pose is recorded
  rock->Coo.Init(9, 9, 9);
  memset(Scene.AddedVisible, 0, sizeof Scene.AddedVisible);
  Scene.AnimUpdated = 1;
  ScenePlayMarker = 15;
  LEVELEDIT_TIME_DT = 0;
  ANIM_DT = 4;
  SetAnimUpdate();
  EXPECT_FLOAT_EQ(Scene.Added[r]->Coo.x, 1);
  EXPECT_FLOAT_EQ(Scene.Added[r]->Coo.z, 3);
  EXPECT_EQ(Scene.AddedVisible[r], 1);
  EXPECT_EQ(Scene.AddedVisible[tag], 0);
  EXPECT_EQ(Scene.AddedVisible[nav], 0);
  EXPECT_EQ(Scene.AddedVisible[nav7], 1);
  EXPECT_FLOAT_EQ(LEVELEDIT_TIME_DT, 1);
  EXPECT_FLOAT_EQ(ANIM_DT, 0);
  EXPECT_EQ(Scene.AnimUpdated, 0);
  ScenePlayMarker = 0;
}

TEST_F(SceneScript, TextsLongerThanTheirSlotAreKeptWhole) {
  std::string big;
  while (big.size() <= 3u * 1024 * 1024) big += "// a comment line of the scene script, long enough to add up\n";
  free(Scene.ScriptTexts[0]);
  Scene.ScriptTexts[0] = strdup(big.c_str());
  free(Scene.ScriptTexts[2]);
  Scene.ScriptTexts[2] = strdup((big + "// slot two").c_str());
  SetAnimUpdate();
  EXPECT_EQ(strlen(Text_script_anim), big.size());
  EXPECT_EQ(std::string(Text_script_anim_stack[0]), big);
  EXPECT_EQ(std::string(Text_script_anim_stack[2]), big + "// slot two");
  EXPECT_GE(Text_script_anim.capacity(), big.size() + 1);
  // The backup keeps it whole as well.
  Text_script_anim.Set(big.c_str());
  FreeScriptProgram(CompileAndVerifyErrorsScript(Text_script_anim));
  CleanDebug();
  EXPECT_EQ(ReadFile(folder + "/bak/castle.qel.backup.script.txt"), big);
  // A short text after a long one reads as itself.
  Text_script_anim.Set("void OPEN()\n{\n}\n");
  EXPECT_STREQ(Text_script_anim, "void OPEN()\n{\n}\n");
}

TEST_F(SceneScript, TheBackupFolderIsMadeWhenMissing) {
  ASSERT_EQ(rmdir((folder + "/bak").c_str()), 0);
  const std::string text = Script("emit(1);", "", "");
  SetScript(text);
  ASSERT_TRUE(AnimScript(1));
  struct stat st;
  ASSERT_EQ(stat((folder + "/bak").c_str(), &st), 0);
  EXPECT_TRUE(S_ISDIR(st.st_mode));
  EXPECT_EQ(st.st_mode & 0777, 0700u);
  EXPECT_EQ(ReadFile(folder + "/bak/castle.qel.backup.script.txt"), text);
}

TEST_F(SceneScript, ASceneLoadCompilesTheOtherSlotsThatHoldText) {
  SetScript(Script("emit(0);", "", ""));
  snprintf(Text_script_anim_stack[1], SCRIPT_TEXT_SIZE, "%s", Script("emit(1);", "", "").c_str());
  Text_script_anim_stack[2][0] = 0;
  snprintf(Text_script_anim_stack[3], SCRIPT_TEXT_SIZE, "%s", Script("", "no_such_call();", "").c_str());
  ASSERT_TRUE(AnimScript(666));
  CleanDebug();
  EXPECT_EQ(AnimProgCheck[0], AnimProg);
  EXPECT_EQ(init_anim_prog_check[0], 1);
  EXPECT_NE(AnimProgCheck[1], nullptr);
  EXPECT_EQ(init_anim_prog_check[1], 1);
  EXPECT_EQ(AnimProgCheck[2], nullptr);
  EXPECT_EQ(init_anim_prog_check[2], 0);
  EXPECT_EQ(AnimProgCheck[3], nullptr);
  EXPECT_EQ(init_anim_prog_check[3], 0);
}

}  // namespace
}  // namespace tabs_test
namespace tabs_test {
namespace {

std::string WithCrLf(const std::string& text) {
  std::string out;
  for (char c : text) out += c == '\n' ? std::string("\r\n") : std::string(1, c);
  return out;
}

// A scene script with CR LF line ends (as scene files may hold) is reported on
// the same lines as with LF ends: a compile message and a run-time error.
TEST_F(PlayReport, LinesOfATextWithCrLfEndsAreTheLinesShown) {
  const std::string text = LoopScript({"i = 5;", "if (i == 5)", "{", "fa[i] = 1;", "}"});
  const std::string wrong = LoopScript({"i = 5;", "if (i == 5)", "{", "nothing_of_that_name(1);", "}"});
  for (const std::string& t : {text, WithCrLf(text)}) {
    SCOPED_TRACE(t.find('\r') == std::string::npos ? "LF" : "CR LF");
    Clear();
    ANIM_SetNbFrames(4);
    SetScript(t);
    ASSERT_TRUE(AnimScript(1));
    TextEditor.messages.Free();
    edscript = 0;
    Start();
    ANIM_Play();
    ASSERT_EQ(TextEditor.messages.Count(), 1);
    EXPECT_EQ(TextEditor.messages.Last->data.number, 15);

    SetScript(t == text ? wrong : WithCrLf(wrong));
    EXPECT_FALSE(AnimScript(1));
    ASSERT_NE(list_debug_strings.First, nullptr);
    int line = -1;
    EXPECT_EQ(sscanf(list_debug_strings.First->data, "In line %d", &line), 1);
    EXPECT_EQ(line, 15) << list_debug_strings.First->data;
    CleanDebug();
  }
}

}  // namespace
}  // namespace tabs_test
