// The frame step: play and stop on F3 (refused with temporary bone nodes, not
// started by a script that does not compile), the queues run once each, the
// freehand stroke's points and build, the movie capture's timing and header,
// and the space-bar release's dialogs.
#include <gtest/gtest.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

#include <string>
#include <tuple>
#include <vector>

#include "editor/core/undo/undo.h"
#include "editor/dialogs/bridges.h"
#include "editor/frame/commandline.h"
#include "editor/frame/framestep.h"
#include "editor/frame/startup.h"
#include "editor/menus/menus.h"
#include "editor/state/capture.h"
#include "editor/state/editlog.h"
#include "editor/state/extra_drawing.h"
#include "editor/state/extra_startup.h"
#include "scriptapi/modelling/meshhost.h"
#include "editor/state/interface.h"
#include "editor/state/messages.h"
#include "editor/state/modes.h"
#include "editor/state/queues.h"
#include "editor/state/view.h"
#include "editor/tabs/scriptedit.h"
#include "editor/text/edit.h"
#include "editor/text/editinput.h"
#include "editor/text/shaderhost.h"
#include "editor/toolkit/panel.h"
#include "fixture.h"
#include "foundation/globals.h"
#include "mesh/object/object3d.h"
#include "platform/duzod/input.h"
#include "platform/kit/log.h"
#include "render/texturestrip.h"
#include "scene/anim.h"
#include "scene/editorhooks.h"
#include "scene/qel.h"
#include "scene/savestate.h"
#include "script/program.h"
#include "startup_fixture.h"
#include "temp_dir.h"

namespace {

const char kTempNodes[] = "You cannot run animation with Temporary Nodes Active.";
const char kNothing[] = "There is nothing to do with your selection.";

int PlayItem() {
  WItem* it = GetPanelItem(GetPanelByName("Render Parameters / Animations"), 15);
  return it ? it->value : -1;
}

void AddWorldCube() {
  CObject3D* o = new CObject3D;
  o->Cube(1, 1, 1);
  snprintf(o->Name, sizeof o->Name, "cube");
  Scene.World[Scene.nbWorld++] = o;
}

std::vector<std::tuple<int, int, int, int>> sent;
void Record(int target, int message, int id, int value) { sent.emplace_back(target, message, id, value); }

class FrameStep : public EditorRun {
 protected:
  void SetUp() override {
    EditorRun::SetUp();
    ASSERT_TRUE(Start());
    sent.clear();
    SendMessageHook = Record;
  }
  void TearDown() override {
    SendMessageHook = nullptr;
    for (int& n : TempNodesCount) n = 0;
    EditorRun::TearDown();
  }
};

TEST_F(FrameStep, F3TwicePlaysThenStops) {
  h.Drive("frame 2 key F3\nframe 4 key F3\n");
  Frames(3);
  EXPECT_EQ(ANIM, 1);
  EXPECT_EQ(PlayItem(), 1);
  EXPECT_EQ(AddedDriver[7], -666);
  Frames(2);
  EXPECT_EQ(ANIM, 0);
  EXPECT_EQ(PlayItem(), 0);
  EXPECT_EQ(TabKeys[262], 0);
}

TEST_F(FrameStep, TemporaryBoneNodesRefuseBothPresses) {
  AddWorldCube();
  TempNodesCount[0] = 1;
  h.Drive("frame 2 key F3\nframe 4 key F3\n");
  Frames(5);
  EXPECT_EQ(ANIM, 0);
  EXPECT_EQ(InfoCount(kTempNodes), 2);
  // While faces are selected the key waits.
  TempNodesCount[0] = 0;
  Scene.FacesMode = 1;
  TabKeys[262] = 1;
  Frames(1);
  EXPECT_EQ(ANIM, 0);
  EXPECT_EQ(TabKeys[262], 1);
  Scene.FacesMode = 0;
  TabKeys[262] = 0;
}

TEST_F(FrameStep, ScriptThatDoesNotCompileDoesNotStartPlay) {
  edscript = 1;
  TextEditor.setText("void OPEN()\n{\n  int a = ;\n}\n");
  TabKeys[262] = 1;
  Frames(1);
  EXPECT_EQ(ANIM, 0);
  EXPECT_EQ(LastInfo(), "Error(s) in script.");
  EXPECT_EQ(edscript, 1);  // the editors stay open

  // A script that compiles closes the editor and reopens it at the stop.
  ResetScriptAnimation();
  TextEditor.setText(Text_script_anim);
  TabKeys[262] = 1;
  Frames(1);
  EXPECT_EQ(ANIM, 1);
  EXPECT_EQ(edscript, 0);
  EXPECT_EQ(RELOAD_EDITSCRIPT_STOPANIM, 1);
  TabKeys[262] = 1;
  Frames(1);
  EXPECT_EQ(ANIM, 0);
  EXPECT_EQ(edscript, 1);
  EXPECT_EQ(RELOAD_EDITSCRIPT_STOPANIM, 0);
  edscript = 0;
}

bool HasFunction(const char* name) {
  for (Fonction* f = AnimProg ? AnimProg->functions : nullptr; f; f = f->next)
    if (f->name && !strcmp(f->name, name)) return true;
  return false;
}

// With the script editor closed, F3 plays the script as last edited: edits
// made since the last compile are compiled first, and play is refused when
// they do not compile; an unedited script is not compiled again.
TEST_F(FrameStep, F3CompilesTheScriptEditedSinceTheLastCompile) {
  // The script editor given text and closed with F6, as a user edits.
  auto EditAndClose = [this](const std::string& text) {
    edscript = 1;
    TextEditor.setText(text.c_str());
    TabKeys[265] = 1;
    Frames(1);
    EXPECT_EQ(edscript, 0);
  };
  // F3 in one frame; the play state after it.
  auto F3 = [this] {
    TabKeys[262] = 1;
    Frames(1);
    return ANIM;
  };
  edscript = 0;
  const std::string tail = "void OPEN()\n{\n}\nvoid LOOP()\n{\n}\nvoid CLOSE()\n{\n}\n";
  Text_script_anim.Set(tail.c_str());
  ASSERT_TRUE(AnimScript(1));
  EditAndClose("void BROKEN()\n{\n  int a = ;\n}\n" + tail);
  EXPECT_EQ(F3(), 0);
  EXPECT_EQ(LastInfo(), "Error(s) in script.");

  EditAndClose("void EDITED()\n{\n}\n" + tail);
  EXPECT_EQ(F3(), 1);
  EXPECT_TRUE(HasFunction("EDITED"));
  EXPECT_EQ(F3(), 0);
  const Program* compiled = AnimProg;
  EXPECT_EQ(F3(), 1);
  EXPECT_EQ(AnimProg, compiled);
  EXPECT_EQ(F3(), 0);

  // A script never compiled (the program dropped), edited: compiled at F3.
  AnimScript(0);
  EditAndClose("void FRESH()\n{\n}\n" + tail);
  EXPECT_EQ(F3(), 1);
  EXPECT_TRUE(HasFunction("FRESH"));
  EXPECT_EQ(F3(), 0);
  ResetScriptAnimation();
  AnimScript(0);
}

// Each queue runs its command once; a side-panel script's command as well.
TEST_F(FrameStep, QueuesRunOnce) {
  do_ID = 40172;
  COMMAND_CREATE_FUNCTION = 40173;
  Frames(2);
  ASSERT_EQ(sent.size(), 2u);
  EXPECT_EQ(sent[0], std::make_tuple(0, 666, 40172, 0));
  EXPECT_EQ(sent[1], std::make_tuple(0, 666, 40173, 0));
  EXPECT_EQ(do_ID, -1);
  EXPECT_EQ(COMMAND_CREATE_FUNCTION, -1);

  sent.clear();
  command_act = 1000000 + 40210;
  Frames(3);
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0], std::make_tuple(0, 666, 40210, 0));
  EXPECT_EQ(command_act, -1);

  // The toolbar refresh code only refreshes; codes past 51 only clear.
  sent.clear();
  command_act = -1975;
  Frames(1);
  EXPECT_EQ(command_act, -1);
  command_act = 52;
  Frames(1);
  EXPECT_EQ(command_act, -1);
  EXPECT_TRUE(sent.empty());
}

// A loaded scene during play stops it the short way: the editors stay closed.
TEST_F(FrameStep, AnotherSceneLoadedStopsPlay) {
  TabKeys[262] = 1;
  Frames(1);
  ASSERT_EQ(ANIM, 1);
  RELOAD_EDITSCRIPT_STOPANIM = 1;
  load_another_qel = 666;
  Frames(1);
  EXPECT_EQ(ANIM, 0);
  EXPECT_EQ(load_another_qel, 0);
  EXPECT_EQ(edscript, 0);
  RELOAD_EDITSCRIPT_STOPANIM = 0;
}

// The stroke's points: the first where it starts, then one each time the mouse
// is more than 50 pixels from the last point.
TEST_F(FrameStep, StrokeAddsPointsPastFiftyPixels) {
  TOGGLE_ARTIST_MESH = 1;
  Bouton[0] = 1;
  const struct {
    int x, y, points;
  } moves[] = {{100, 100, 1}, {150, 100, 1}, {150, 101, 2}, {150, 150, 2}, {200, 151, 3}};
  for (const auto& m : moves) {
    xMouse = m.x, yMouse = m.y;
    EXPECT_TRUE(FreehandStroke());
    EXPECT_EQ(shape_artistmesh.Count(), m.points) << m.x << "," << m.y;
  }
  EXPECT_EQ(TOGGLE_ARTIST_MESH, 2);
  // Three points build nothing on release.
  const int undo = nb_Undo;
  Bouton[0] = 0;
  EXPECT_TRUE(FreehandStroke());
  EXPECT_EQ(TOGGLE_ARTIST_MESH, 0);
  EXPECT_EQ(shape_artistmesh.Count(), 0);
  EXPECT_EQ(nb_Undo, undo);
  EXPECT_EQ(InfoCount(kNothing), 0);
}

TEST_F(FrameStep, FourPointStrokeReachesTheMeshBuilder) {
  // A mesh script that makes one cube a stroke.
  TempDir bundle;
  char saved[sizeof resourcedir];
  memcpy(saved, resourcedir, sizeof saved);
  const std::string scripts = bundle.path + "/Scripts";
  ASSERT_EQ(system(("mkdir -p '" + scripts + "'").c_str()), 0);
  FILE* f = fopen((scripts + "/cube.mesh").c_str(), "wb");
  ASSERT_NE(f, nullptr);
  fputs("Cube(1, 1, 1);\r\n", f);
  fclose(f);
  snprintf(resourcedir, sizeof resourcedir, "%s", bundle.path.c_str());
  ASSERT_EQ(LoadMeshScripts("cube.mesh"), 1);
  const struct {
    bool added, permission;
    int built;
  } cases[] = {{false, false, 1}, {true, false, 0}, {true, true, 1}};
  for (const auto& c : cases) {
    kit::ClearLog();
    TOGGLE_ADDED = c.added;
    TOGGLE_TEMPNOADDED = c.permission;
    TOGGLE_ARTIST_MESH = 1;
    Bouton[0] = 1;
    for (int i = 0; i < 4; i++) {
      xMouse = 100 + 60 * i, yMouse = 100;
      FreehandStroke();
    }
    const int undo = nb_Undo, objects = Scene.nbWorld;
    Bouton[0] = 0;
    EXPECT_TRUE(FreehandStroke());
    EXPECT_EQ(Scene.nbWorld, objects + c.built) << c.added << c.permission;
    EXPECT_EQ(nb_Undo, undo + c.built) << c.added << c.permission;
    EXPECT_EQ(TOGGLE_TEMPNOADDED, 0);
  }
  TOGGLE_ADDED = 0;
  FreeMeshScripts();
  memcpy(resourcedir, saved, sizeof saved);
  // Outside a stroke the mouse goes to the view.
  TOGGLE_ARTIST_MESH = 0;
  EXPECT_FALSE(FreehandStroke());
}

TEST(MovieTiming, FramesPerKeyFollowTheSpeed) {
  const struct {
    int speed, perKey;
  } cases[] = {{0, 5}, {50, 5}, {100, 5}, {250, 2}, {500, 1}, {1000, 1}, {-40, 5}};
  for (const auto& c : cases) {
    const CaptureTiming t = MovieCaptureTiming(c.speed, 12);
    EXPECT_EQ(t.framesPerKey, c.perKey) << c.speed;
    EXPECT_EQ(t.frames, c.perKey * 12 - 1) << c.speed;
    EXPECT_FLOAT_EQ(t.timeStep, 1.0f / c.perKey) << c.speed;
    EXPECT_TRUE(t.frameTime > 0 && t.frameTime < 1e9f) << c.speed;
  }
  EXPECT_FLOAT_EQ(MovieCaptureTiming(100, 3).frameTime, 0.2f * 100.0f / 10.0f);
}

std::vector<unsigned char> OpenFileBytes(FILE* f) {
  std::vector<unsigned char> bytes;
  if (!f || fflush(f) != 0) return bytes;
  char link[64], path[4096];
  snprintf(link, sizeof link, "/proc/self/fd/%d", fileno(f));
  const ssize_t n = readlink(link, path, sizeof path - 1);
  if (n <= 0) return bytes;
  path[n] = 0;
  if (FILE* r = fopen(path, "rb")) {
    unsigned char b[64];
    for (size_t k; (k = fread(b, 1, sizeof b, r)) > 0;) bytes.insert(bytes.end(), b, b + k);
    fclose(r);
  }
  return bytes;
}

// The header a python struct.pack("<5si", b"MOVIE", 14) gives: speed 100, three keys.
TEST_F(FrameStep, MovieRequestStartsPlayWithTheHeader) {
  Anim.speed = 100;
  Anim.nbFrames = 3;
  export_as_sequence = 0;
  snprintf(SAVE_ANIM_DIRECTX_RENDERING_str, sizeof SAVE_ANIM_DIRECTX_RENDERING_str, "%s/clip.movie",
           h.base().c_str());
  SAVE_ANIM_DIRECTX_RENDERING = -1;
  Frames(1);
  EXPECT_EQ(ANIM, 1);
  EXPECT_GE(SAVE_ANIM_DIRECTX_RENDERING, 1);
  EXPECT_FLOAT_EQ(SAVE_ANIM_DIRECTX_RENDERING_INCDT, 0.2f);
  ASSERT_NE(FILE_EXPORT_MOVIE, nullptr);
  EXPECT_EQ(OpenFileBytes(FILE_EXPORT_MOVIE), ReadFixture("startup/movie_header_14.bin"));
  TabKeys[262] = 1;
  Frames(1);
  ASSERT_EQ(ANIM, 0);

  // A file that cannot be made: the message, and no play (the capture's file
  // left from above goes with the new start).
  snprintf(SAVE_ANIM_DIRECTX_RENDERING_str, sizeof SAVE_ANIM_DIRECTX_RENDERING_str, "%s/none/clip.movie",
           h.base().c_str());
  SAVE_ANIM_DIRECTX_RENDERING = -1;
  Frames(1);
  EXPECT_EQ(ANIM, 0);
  EXPECT_EQ(SAVE_ANIM_DIRECTX_RENDERING, 0);
  EXPECT_EQ(FILE_EXPORT_MOVIE, nullptr);
  EXPECT_EQ(LastInfo(), "Problem accessing file.");

  // While playing a request is dropped without a file.
  TabKeys[262] = 1;
  Frames(1);
  ASSERT_EQ(ANIM, 1);
  SAVE_ANIM_DIRECTX_RENDERING = -1;
  Frames(1);
  EXPECT_EQ(SAVE_ANIM_DIRECTX_RENDERING, 0);
  EXPECT_EQ(FILE_EXPORT_MOVIE, nullptr);
  TabKeys[262] = 1;
  Frames(1);
  EXPECT_EQ(ANIM, 0);
  Anim.speed = 0;
  Anim.nbFrames = 0;
}

// Space released over the view opens the current object's attributes, or the
// bone factors of a world object with a tree.
TEST_F(FrameStep, SpaceReleaseOpensTheObjectsDialog) {
  AddWorldCube();
  Scene.Focus = 0;
  DialogCallsClear();
  h.Drive("frame 1 move 300 200\nframe 2 key Space\n");
  Frames(4);
  ASSERT_GE(DialogCallsKept(), 1);
  const DialogCall* c = DialogCallAt(DialogCallsKept() - 1);
  EXPECT_STREQ(c->bridge, "AttributesC");
  EXPECT_EQ(c->args[0], 0);
  EXPECT_EQ(c->args[1], 0);
  EXPECT_EQ(KeyCodeUp, -666);
  EXPECT_EQ(TA_last, 1);
}

// F6 opens and closes the script editor with its fade; F5 steps the shadow
// setting 0, 1, 2, 0; a deferred message shows once.
TEST_F(FrameStep, FunctionKeysAndTheDeferredMessage) {
  edscript = 0;
  TabKeys[265] = 1;
  Frames(1);
  EXPECT_EQ(edscript, 1);
  EXPECT_GT(ALPHA_COUNTER_TEXTEDITOR, 0);  // fading in (the drawn frame took one step)
  TabKeys[265] = 1;
  Frames(1);
  EXPECT_EQ(edscript, 0);
  EXPECT_LT(ALPHA_COUNTER_TEXTEDITOR, 0);
  EXPECT_EQ(TabKeys[265], 0);

  // F5 steps the shadow mode and makes every object cast shadows; the other
  // bits of the status word stay.
  AddWorldCube();
  Scene.World[Scene.nbWorld - 1]->Status2 = 8 | 16;
  STENCILSHADOW_MANIA = 0;
  for (int want : {1, 2, 0}) {
    TabKeys[264] = 1;
    Frames(1);
    EXPECT_EQ(STENCILSHADOW_MANIA, want);
    EXPECT_EQ(Scene.World[Scene.nbWorld - 1]->Status2, 16);
  }

  snprintf(str_Attention, sizeof str_Attention, "Later.");
  DEFER = 1;
  Frames(2);
  EXPECT_EQ(DEFER, 0);
  EXPECT_EQ(InfoCount("Later."), 1);
}

// The command line's lines as the edit log took them.
std::vector<std::string> LoggedLines() {
  std::vector<std::string> lines;
  for (int i = 0; i < nScriptEdit_Log; i++) lines.push_back(ScriptEdit_Log[i] ? ScriptEdit_Log[i] : "");
  return lines;
}

// The command line closed and empty, without history.
void CloseCommandLine() {
  TABCOMMAND = 0;
  ALPHACOMMAND = INCALPHACOMMAND = 0;
  str_commandline[0] = 0;
  str_commandline_pos = 0;
  prevcommandlines.Free();
  prevcommandlines_pos = 0;
}

// Keys faster than the frames: a Return let go before the next read, a burst
// of keys within one read and a text of several characters each run the whole
// line they type.
TEST_F(FrameStep, KeysFasterThanTheFramesReachTheCommandLine) {
  CloseCommandLine();
  std::string drive = "frame 2 key F8\n";
  for (const char* k : {"a", "d", "d", "Space", "c", "u", "b", "e", "Space", "2", "Space", "2", "Space", "2"})
    drive += "frame 20 tap " + std::string(k) + "\n";
  drive += "frame 20 tap Return\n";
  drive += "frame 50 text ADD CUBE 3 3 3\nframe 51 tap Return\n";
  // One key a pass, Return let go within its pass.
  int pass = 80;
  for (const char* k : {"a", "d", "d", "Space", "c", "u", "b", "e", "Space", "4", "Space", "4", "Space", "4"})
    drive += "frame " + std::to_string(pass++) + " key " + k + "\n";
  drive += "frame " + std::to_string(pass) + " tap Return\n";
  h.Drive(drive.c_str());
  Frames(pass + 5);
  EXPECT_EQ(LoggedLines(), (std::vector<std::string>{"ADD CUBE 2 2 2", "ADD CUBE 3 3 3", "ADD CUBE 4 4 4"}));
  EXPECT_EQ(prevcommandlines.Count(), 3);
  EXPECT_STREQ(str_commandline, "");
  CloseCommandLine();
}

// Closing, the line lets the keys go: a key typed while it fades out is not
// in the next line, and a Ctrl+C right after F8 copies.
TEST_F(FrameStep, AClosingCommandLineLetsTheKeysGo) {
  CloseCommandLine();
  h.Drive(
      "frame 2 key F8\nframe 20 key F8\nframe 21 key w\n"
      "frame 22 down CtrlLeft\nframe 23 key c\nframe 24 up CtrlLeft\n"
      "frame 40 key F8\nframe 55 text ADD CUBE 1 1 1\nframe 56 key Return\n");
  Frames(24);
  const char* tip = kit::LastLogLine("tooltip");
  EXPECT_STREQ(tip ? tip : "", "tooltip COPY");
  Frames(60);  // the text goes one character a pass, its Return after it
  EXPECT_EQ(LoggedLines(), (std::vector<std::string>{"ADD CUBE 1 1 1"}));
  CloseCommandLine();
}

// The script editor's End, Home and forward Delete move and delete: they type
// no character of their own.
TEST_F(FrameStep, TheScriptEditorsEndHomeAndDeleteTypeNothing) {
  edscript = 0;
  Text_script_anim.Set("abc\nlast\n");
  h.Drive(
      "frame 2 key F6\nframe 12 key End\nframe 14 key x\nframe 16 key Home\nframe 18 key Delete\n"
      "frame 20 key y\n");
  Frames(22);
  EXPECT_EQ(edscript, 1);
  EXPECT_EQ(std::string(TextEditor.getText()), "ybcx\nlast\n");
  edscript = 0;
  ResetScriptAnimation();
}

// F1 shows the strip with the used slots in order; F2 hides the panel column.
TEST_F(FrameStep, F1AndF2ChangeTheLayout) {
  const int strip = TOGGLE_SHOWTEXTURES, column = TOGGLE_SHOWRIGHTWINDOW;
  TOGGLE_SHOWTEXTURES = 0;
  Scene.Textures[3].Present = 1;
  Scene.Textures[9].Present = 1;
  TabKeys[260] = 1;
  Frames(1);
  EXPECT_EQ(TOGGLE_SHOWTEXTURES, 1);
  EXPECT_EQ(TOGGLE_SHOWTEXTURES_DRAW, 1);
  // Slot 0 holds the start-up's plain texture.
  EXPECT_EQ(NBRE_TEXTURES_TRENDER, 3);
  EXPECT_EQ(CORRESPONDACE_TEXTURE[0], 0);
  EXPECT_EQ(CORRESPONDACE_TEXTURE[1], 3);
  EXPECT_EQ(CORRESPONDACE_TEXTURE[2], 9);
  EXPECT_EQ(RENDERY, EditorHarness::HEIGHT - SIZE_TRENDER_Y);
  Scene.Textures[3].Present = Scene.Textures[9].Present = 0;

  TOGGLE_SHOWRIGHTWINDOW = 1;
  TabKeys[261] = 1;
  Frames(1);
  EXPECT_EQ(TOGGLE_SHOWRIGHTWINDOW, 0);
  EXPECT_EQ(RENDERX, EditorHarness::WIDTH);
  TOGGLE_SHOWTEXTURES = strip;
  TOGGLE_SHOWRIGHTWINDOW = column;
}

}  // namespace
