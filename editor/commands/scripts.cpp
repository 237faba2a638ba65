// The script commands: the scene-script editor's toggle, compile and debug, the
// generation script of the edit log, the selection context of an added object,
// the whole-script templates, the shader openers and the snippets pasted into
// the scene-script editor.
#include "editor/commands/scripts.h"

#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

#include <string>

#include "editor/commands/commands.h"
#include "editor/state/editlog.h"     // Required for: ScriptEdit_Log, nScriptEdit_Log
#include "editor/dialogs/bridges.h"       // Required for: the dialog bridges, finish_loadsave, filename_load
#include "editor/dialogs/commandbridges.h"  // Required for: the command dialogs
#include "editor/state/extra_scripts.h"   // Required for: Text_script
#include "editor/state/interface.h"       // Required for: ALPHA_COUNTER_TEXTEDITOR, TABCOMMAND
#include "editor/tabs/report.h"           // Required for: LogScene(), LogSceneIncludes()
#include "editor/tabs/scriptedit.h"       // Required for: Text_script_anim, AnimScript(), EditScriptAnimation*()
#include "editor/text/edit.h"             // Required for: TextEditor
#include "editor/text/editinput.h"        // Required for: SCRIPT_PROG_USE_BYTECODE_FOR_DEBUG
#include "editor/text/shaderhost.h"       // Required for: edscript, OpenSHADERS(), NUM_ALPHA_COUNTER_TEXTEDITOR
#include "foundation/globals.h"           // Required for: ANIM, current_path
#include "mesh/object/object3d.h"
#include "platform/duzod/input.h"         // Required for: ReadEvents()
#include "scene/qel.h"
#include "scene/savestate.h"              // Required for: TOGGLE_ADDED
#include "scene/selection.h"              // Required for: WorldObjectSelected

namespace {

const size_t GENERATION_SCRIPT_BYTES = 1048576;  // the dialog's text is never smaller

// Whole-script templates. Each is a complete scene script: OPEN runs once when
// play starts, LOOP every frame, CLOSE when play stops.

const char kFpsTemplate[] = R"SCRIPT(// First-person game: the camera walks with the arrow keys and turns with the mouse.
float walk = 0.0;
float turn = 0.0;
float speed = 4.0;
vector eye;
vector look;

void OPEN()
{
    // Nothing but the scene and the player's view.
    setParam(CAMERA,OFF);
    setParam(SHOWINFOS,OFF);
    setParam(OBJINFOS,OFF);
    setParam(SHOWGRID,OFF);
    eye.x = 0.0;
    eye.y = 1.7;
    eye.z = 0.0;
    mouseCursor(0);
}

void LOOP()
{
    float dx;
    float dz;
    // Turning: the mouse's distance from the centre, then back to the centre.
    turn = turn + (xMouse() - 320) * 0.002;
    mouseCenter();
    dx = 0.0;
    dz = 0.0;
    if (keyboardGet(UP) != 0)
    {
        dz = speed * TIME_DT;
    }
    if (keyboardGet(DOWN) != 0)
    {
        dz = 0.0 - speed * TIME_DT;
    }
    if (keyboardGet(LEFT) != 0)
    {
        dx = 0.0 - speed * TIME_DT;
    }
    if (keyboardGet(RIGHT) != 0)
    {
        dx = speed * TIME_DT;
    }
    walk = walk + dz;
    eye.x = eye.x + dx;
    eye.z = walk;
    look.x = eye.x + turn;
    look.y = eye.y;
    look.z = eye.z + 1.0;
    setCameraTarget(eye,look,0.0);
}

void CLOSE()
{
    mouseCursor(1);
}
)SCRIPT";

const char kPhysicsTemplate[] = R"SCRIPT(// Physics in real time: the world objects are the ground, the added objects fall on it.
int env = 0;

void OPEN()
{
    // The environment of world object 0 holds every added object as a prop.
    env = createEnvPhysic(0);
    addProp(env,0);
}

void LOOP()
{
    // One step of the rigid bodies for the frame's time.
    calculateEnvPhysic(env,TIME_DT);
}

void CLOSE()
{
    deleteEnvPhysic(env);
}
)SCRIPT";

const char kShaderToyTemplate[] = R"SCRIPT(// 2D shader in the ShaderToy style: a full-screen quad whose pixel shader draws
// a plasma from the time; ray-marched or fractal pictures are written in the
// same [SHADER] section, reading Time and Freq the same way.
float t = 0.0;

char *shadertoy = "[VERTEXFORMAT]\n"
"XYZ DIFFUSE TEX0\n"
"[DEFINES]\n"
"MATRIX VIEWPROJ;\n"
"PSVECTOR Time;\n"
"PSVECTOR Freq;\n"
"PSVECTOR Half;\n"
"[TECHNIQUE]\n"
"All Cards\n"
"[PASS0]\n"
"[POSITION]\n"
"oPos = iPos *4 VIEWPROJ;\n"
"[DIFFUSE]\n"
"oDiffuse = iDiffuse;\n"
"[MAPPING0]\n"
"oTexture0.xy = iTexture0.xy;\n"
"[SHADER]\n"
"u = coord(Tex0);\n"
"a = sin(u.xxxx * Freq.xxxx + Time.xxxx);\n"
"b = sin(u.yyyy * Freq.yyyy + Time.yyyy);\n"
"p = a * b;\n"
"Out = Half + Half * p;\n"
"[END]\n";

void OPEN()
{
    setParam(CAMERA,OFF);
    setParam(SHOWGRID,OFF);
    createShaderFromStringQuads(0,shadertoy);
}

void LOOP()
{
    t = t + TIME_DT;
    // The quads drawn next use the plasma.
    setQuadShader(0);
}

void CLOSE()
{
    freeShader(0);
}
)SCRIPT";

const char kAlphaBetaTemplate[] = R"SCRIPT(// Alpha-beta game search: a board of nine cells, two players, the best move
// found by the built-in search over the functions below.
int board[9];
int player = 1;
int best = -1;

// The value of the board for the player to move.
int evaluate()
{
    int i;
    int v;
    v = 0;
    for (i=0;i<9;i++)
    {
        v = v + board[i] * player;
    }
    return v;
}

// The free cells are the moves.
int moves()
{
    int i;
    int n;
    n = 0;
    for (i=0;i<9;i++)
    {
        if (board[i] == 0)
        {
            n++;
        }
    }
    return n;
}

int domove(int m)
{
    board[m] = player;
    player = 0 - player;
    return 1;
}

int bestmove(int m)
{
    best = m;
    return 1;
}

int nomove()
{
    best = -1;
    return 1;
}

void OPEN()
{
    int i;
    for (i=0;i<9;i++)
    {
        board[i] = 0;
    }
    registerAlphaBeta("evaluate","moves","domove","bestmove","nomove");
}

void LOOP()
{
    // Four plies deep for the player to move.
    callAlphaBeta(player,4);
}

void CLOSE()
{
}
)SCRIPT";

const char kModuleTemplate[] = R"SCRIPT(// Scene module: loaded into a secondary scene by the editor, it runs beside the
// edited scene and leaves it untouched when it stops.
int frames = 0;

void OPEN()
{
    frames = 0;
    setParam(SHOWINFOS,OFF);
}

void LOOP()
{
    frames++;
    // Escape ends the module.
    if (keyboardGet(ESCAPE) != 0)
    {
        stopQEL();
    }
}

void CLOSE()
{
    setParam(SHOWINFOS,ON);
}
)SCRIPT";

const char kFpsVrTemplate[] = R"SCRIPT(// First-person game with VR: each eye is drawn by the function named below, the
// walk follows the arrow keys.
vector eye;
vector look;

int draweye()
{
    // One eye of the headset: the view is shifted by the eye's offset.
    look.x = eye.x + getVRDecal() * 0.01;
    look.y = eye.y;
    look.z = eye.z + 1.0;
    setCameraTarget(eye,look,0.0);
    return 1;
}

void OPEN()
{
    setParam(CAMERA,OFF);
    setParam(SHOWGRID,OFF);
    eye.y = 1.7;
    if (isVR() != 0)
    {
        setVRSingleEyeDraw("draweye");
        setVRScaling(1.0);
    }
}

void LOOP()
{
    if (keyboardGet(UP) != 0)
    {
        eye.z = eye.z + 3.0 * TIME_DT;
    }
    if (keyboardGet(DOWN) != 0)
    {
        eye.z = eye.z - 3.0 * TIME_DT;
    }
    draweye();
}

void CLOSE()
{
}
)SCRIPT";

const char kFpsNetworkTemplate[] = R"SCRIPT(// First-person game with VR and networking: the first player serves, the others
// connect; each frame the position of the local player is sent and the others'
// are received.
int port = 5000;
int server = 0;
char host[256];
char position[256];
char remote[256];
vector eye;
vector look;

int draweye()
{
    look.x = eye.x;
    look.y = eye.y;
    look.z = eye.z + 1.0;
    setCameraTarget(eye,look,0.0);
    return 1;
}

void OPEN()
{
    setParam(CAMERA,OFF);
    eye.y = 1.7;
    if (isVR() != 0)
    {
        setVRSingleEyeDraw("draweye");
    }
    // No server found on the network: this player serves.
    netbroadcastclient();
    if (netbroadcastget(host) == 0)
    {
        server = 1;
        netserver(port);
    }
    else
    {
        netconnect(port,host);
    }
}

void LOOP()
{
    if (keyboardGet(UP) != 0)
    {
        eye.z = eye.z + 3.0 * TIME_DT;
    }
    sprintf(position,"%f %f %f",eye.x,eye.y,eye.z);
    netsendStr("position","position",256);
    netrecvStr("position","remote");
    draweye();
}

void CLOSE()
{
    netclose();
}
)SCRIPT";

const char kOpenWorldTemplate[] = R"SCRIPT(// First-person game in a valley: the walker stays on the ground of world object
// 0, with fog in the distance and water in the low parts.
vector eye;
vector look;
float ground = 0.0;

void OPEN()
{
    setParam(CAMERA,OFF);
    setParam(SHOWGRID,OFF);
    setColorFog(180,190,200);
    setVolumetricFog(0,50.0,400.0);
    setWaterEffect(1);
    setWaterEffectLevel(0.0);
    eye.x = 0.0;
    eye.y = 10.0;
    eye.z = 0.0;
}

void LOOP()
{
    if (keyboardGet(UP) != 0)
    {
        eye.z = eye.z + 6.0 * TIME_DT;
    }
    if (keyboardGet(DOWN) != 0)
    {
        eye.z = eye.z - 6.0 * TIME_DT;
    }
    // The eyes 1.7 above the valley's ground under the walker.
    ground = getWorldDistanceToGround(0);
    eye.y = eye.y - ground + 1.7;
    look.x = eye.x;
    look.y = eye.y;
    look.z = eye.z + 1.0;
    setCameraTarget(eye,look,0.0);
}

void CLOSE()
{
    unsetFog();
    setWaterEffect(0);
}
)SCRIPT";

const char kAddedClassTemplate[] = R"SCRIPT(// Additionals class for secondary scenes: the added objects of secondary scene 1
// are drawn into the main scene at a place of their own.
int scene = 1;
vector place;

void OPEN()
{
    secondarySceneLoad(scene,"additionals.qel");
    secondarySceneOPEN(scene);
    place.x = 0.0;
    place.y = 0.0;
    place.z = 10.0;
}

void LOOP()
{
    // The secondary scene's first added object, drawn where place says.
    drawSecondaryAddedSetWO(scene,0);
    drawAddedSetPositionV(place);
    drawAddedCalculateMatrix();
    drawAddedDraw();
}

void CLOSE()
{
}
)SCRIPT";

const char kDialogTemplate[] = R"SCRIPT(// Load and save dialog: a list of the files of the scene's folder, a name field
// and two buttons drawn over the scene.
char filename[256];
int chosen = -1;

void OPEN()
{
    setParam(SHOWINFOS,OFF);
    strcpy(filename,"save.dat");
}

void LOOP()
{
    // The dialog's frame and texts.
    drawTextParam("Load / Save",20.0,20.0,1.0,1.0,1.0,1.0);
    drawTextParam(filename,20.0,50.0,1.0,1.0,0.5,1.0);
    if (keyboardGet(RETURN) != 0)
    {
        chosen = 1;
    }
    if (keyboardGet(ESCAPE) != 0)
    {
        chosen = 0;
    }
}

void CLOSE()
{
}
)SCRIPT";

const char kNetworkClassTemplate[] = R"SCRIPT(// Network class: a server or a client for the other scripts, sending and
// receiving named texts.
int port = 5010;
int connected = 0;
char peer[256];
char message[1024];

// Serves when no server answers the broadcast, else connects to it.
int netstart()
{
    netbroadcastclient();
    if (netbroadcastget(peer) == 0)
    {
        netserver(port);
    }
    else
    {
        netconnect(port,peer);
    }
    connected = netok();
    return connected;
}

int netput(char *text)
{
    strcpy(message,text);
    netsendStr("message","message",1024);
    return 1;
}

int netget()
{
    netrecvStr("message","message");
    return 1;
}

void OPEN()
{
    netstart();
}

void LOOP()
{
    if (connected != 0)
    {
        netget();
    }
}

void CLOSE()
{
    netclose();
}
)SCRIPT";

struct ScriptText {
  int id;
  const char* text;
};

const ScriptText kTemplates[] = {
    {15101, kFpsTemplate},      {15102, kPhysicsTemplate},      {15103, kShaderToyTemplate},
    {15104, kAlphaBetaTemplate}, {15105, kModuleTemplate},       {15106, kFpsVrTemplate},
    {15107, kFpsNetworkTemplate}, {15108, kOpenWorldTemplate},   {16367, kAddedClassTemplate},
    {16368, kDialogTemplate},   {16423, kNetworkClassTemplate},
};

// Snippets pasted at the script editor's cursor: lines for a function's body.
const ScriptText kSnippets[] = {
    // Shaders from "shader.shd" and how the added object uses them.
    {15304, "createShader(0,\"shader.shd\");\nsetAddedShaderContextLightAndAmbient(0,0);\n"},
    {15305, "createShader(0,\"shader.shd\");\nsetAddedShaderContextLightAndAmbient(0,0);\nsetAddedEnvTexture(0,0);\n"},
    {15306, "createShader(0,\"shader.shd\");\nsetAddedShaderContextAmbient(0,0);\n"
            "setAddedShaderContextLightShadowOne(0,0);\n"},
    {15307, "createShader(0,\"shader.shd\");\nsetAddedShaderContextAmbient(0,0);\n"
            "setAddedShaderContextLightShadowOne(0,0);\nsetAddedEnvTexture(0,0);\n"},
    {15308, "createShader(0,\"shader.shd\");\nsetAddedShaderContextAmbient(0,0);\n"
            "setAddedShaderContextLightShadowFourty(0,0);\n"},
    {15309, "createShader(0,\"shader.shd\");\nsetAddedShaderContextAmbient(0,0);\n"
            "setAddedShaderContextLightShadowFourty(0,0);\nsetAddedEnvTexture(0,0);\n"},
    // Procedural shaders: the parameters the shader reads each frame.
    {15310, "setAddedVSParam(0,0.0,0.0,0.0,1.0);\nsetAddedPSParam(0,1.0,1.0,1.0,1.0);\n"},
    {15323, "setAddedShaderContextLightShadowOne(0,0);\nsetAddedPSParam(0,1.0,1.0,1.0,1.0);\n"},
    {15324, "setAddedShaderContextLightShadowFourty(0,0);\nsetAddedPSParam(0,1.0,1.0,1.0,1.0);\n"},
    // Clones of an object.
    {15311, "resetClones();\nsetNBClones(16);\nsetCloneWOAsAdditionnal(0,0);\nsetClonePosition(0,0.0,0.0,0.0);\n"},
    {15312, "resetClones();\nsetNBClones(16);\nsetCloneWO(0,0);\nsetClonePosition(0,0.0,0.0,0.0);\n"},
    {15313, "resetClones();\nsetNBClones(16);\nsetCloneWOAsMorph(0,0);\nsetClonePosition(0,0.0,0.0,0.0);\n"},
    // Drawing an object where the script says.
    {15325, "drawAddedSetWO(0);\ndrawAddedSetPosition(0.0,0.0,0.0);\ndrawAddedCalculateMatrix();\ndrawAddedDraw();\n"},
    {15326, "drawAddedSetDiffuseWO(0);\ndrawAddedSetPosition(0.0,0.0,0.0);\ndrawAddedCalculateMatrix();\n"
            "drawAddedDraw();\n"},
    {15327, "drawTreeSetWO(0);\ndrawTreeSetPosition(0.0,0.0,0.0);\ndrawTreeCalculateMatrix();\n"},
    {15328, "drawAddedSetWO(0);\ndrawAddedAnimMatrix(0);\ndrawAddedDraw();\n"},
    {15329, "drawAddedSetDiffuseWO(0);\ndrawAddedAnimMatrix(0);\ndrawAddedDraw();\n"},
    {15330, "drawTreeSetWO(0);\ndrawTreePropMatrix(0);\n"},
    // Visibility and animation of one object.
    {15515, "toggleWorldVisible(0,ON);\n"},
    {15516, "toggleAddedVisible(0,ON);\n"},
    {15517, "toggleWorldAnim(0,ON);\n"},
    {15518, "toggleAddedAnim(0,ON);\n"},
    {15505, "toggleWorldVisible(0,OFF);\n"},
    {15506, "toggleAddedVisible(0,OFF);\n"},
    {15507, "toggleWorldAnim(0,OFF);\n"},
    {15508, "toggleAddedAnim(0,OFF);\n"},
    // Sound.
    {15762, "initSound();\n"},
    {15763, "initSound();\ninitMusicPlayer();\nloadMusic(0,\"music.mod\");\nplayMusic(0);\n"},
    {15764, "initSound();\nloadOGG(\"music.ogg\",1);\n"},
    {15765, "killSound();\n"},
    // Camera.
    {16283, "focusAdded(0);\n"},
    {16284, "focusXYZ(0.0,0.0,0.0);\n"},
    {16285, "cameraPosition(0.0,0.5,10.0,0.0);\n"},
    {16286, "cameraTrack(0.0,0.0,0.0);\n"},
    // Secondary scenes.
    {16439, "secondarySceneLoad(1,\"secondary.qel\");\nsecondarySceneOPEN(1);\n"},
    {16440, "secondarySceneLoadFromScript(1,\"secondary.qel\",1);\nsecondarySceneOPEN(1);\n"},
    {16441, "secondarySceneLoadSharedTextures(1,\"secondary.qel\");\nsecondarySceneOPEN(1);\n"},
};

const char* TextOf(const ScriptText* table, size_t n, int id) {
  for (size_t i = 0; i < n; i++)
    if (table[i].id == id) return table[i].text;
  return nullptr;
}

int ToggleScriptEditor(int) {
  TABCOMMAND = 0;
  ALPHA_COUNTER_TEXTEDITOR = edscript ? -(int)NUM_ALPHA_COUNTER_TEXTEDITOR : (int)NUM_ALPHA_COUNTER_TEXTEDITOR;
  const bool wasOpen = edscript != 0;
  edscript = !edscript;
  if (wasOpen)
    EditScriptAnimationClose();
  else
    EditScriptAnimation();
  return COMMON_END;
}

int CompileScript(int) {
  if (edscript) {
    EditScriptAnimationClose();
    return COMMON_END;
  }
  // A failed compile shows its errors, never the success sentence.
  if (!AnimScript(1)) {
    LogScriptErrors();
    return COMMON_END;
  }
  return InformationMessage(SCRIPT_PROG_USE_BYTECODE_FOR_DEBUG ? "Animation Script has been compiled in **Debug** mode."
                                                              : "Animation Script has been compiled.");
}

int DebugScript(int) {
  if (ANIM) return InformationMessage("You can not access to this function when animation is playing.");
  EditScriptAnimationDebug();
  return COMMON_END;
}

int OpenComment(int) {
  CommentC();
  return COMMON_END;
}

// Every edit-log line followed by CR LF. The buffer is sized to the log (at
// least the dialog's 1 MB), so no line is cut.
int GenerationScript(int) {
  size_t need = 1;
  for (int i = 0; i < nScriptEdit_Log; i++)
    if (ScriptEdit_Log[i]) need += strlen(ScriptEdit_Log[i]) + 2;
  const size_t size = need > GENERATION_SCRIPT_BYTES ? need : GENERATION_SCRIPT_BYTES;
  char* text = (char*)calloc(size, 1);
  if (text) {
    size_t n = 0;
    for (int i = 0; i < nScriptEdit_Log; i++) {
      const char* line = ScriptEdit_Log[i];
      if (!line) continue;
      const size_t k = strlen(line);
      memcpy(text + n, line, k);
      n += k;
      text[n++] = 13;
      text[n++] = 10;
    }
    text[n] = 0;
    free(Text_script);
    Text_script = text;
  } else if (Text_script) {
    Text_script[0] = 0;
  }
  ScriptEditC();
  return COMMON_END;
}

int OpenMeshScripts(int) {
  ListMeshesC();
  return COMMON_END;
}

int OpenGeneralView(int) {
  GeneralViewC();
  return COMMON_END;
}

int CreateShader(int) {
  std::string path = std::string(current_path) + "/shader.shd";
  OpenSHADERS(path.c_str());
  return COMMON_END;
}

// The scene report, the include list, and the include list with the release copy.
int SceneReport(int id) {
  if (id == 15841)
    LogScene("scene_infos.txt");
  else
    LogSceneIncludes("includes_infos.txt", id == 16493);
  return COMMON_END;
}

// The indices of the selected world objects, one space apart, in a line of the
// current added object's script.
int SelectionContext(int) {
  const int n = Scene.Focus;
  if (!TOGGLE_ADDED || n < 0 || n >= Scene.nbAdded || n >= SCENE_OBJECTS || !Scene.Added[n]) return COMMON_END;
  CObject3D* o = Scene.Added[n];
  std::string sel;
  for (int i = 0; i < Scene.nbWorld && i < SCENE_OBJECTS; i++) {
    if (!WorldObjectSelected[i]) continue;
    if (!sel.empty()) sel += ' ';
    sel += std::to_string(i);
  }
  std::string text;
  if (o->AnimString) text = std::string(o->AnimString) + "\r\n";
  text += "INIT : CONTEXT (" + sel + ")\r\n";
  char* copy = (char*)malloc(text.size() + 1);
  if (!copy) return COMMON_END;
  memcpy(copy, text.c_str(), text.size() + 1);
  free(o->AnimString);
  o->AnimString = copy;
  return COMMON_END;
}

// The scene script becomes the template, without an undo record; the editor
// forgets its own undo steps, then compiles it.
int ScriptTemplate(int id) {
  const char* text = TextOf(kTemplates, sizeof kTemplates / sizeof *kTemplates, id);
  if (!text) return COMMON_END;
  snprintf(Text_script_anim, sizeof Text_script_anim, "%s", text);
  TextEditor.zero();
  TextEditor.setText(Text_script_anim);
  TextEditor.clearUndo();
  EditScriptAnimationClose();
  return COMMON_END;
}

int PasteSnippet(int id) {
  const char* text = TextOf(kSnippets, sizeof kSnippets / sizeof *kSnippets, id);
  if (text) TextEditor.Paste(text);
  return COMMON_END;
}

int LoadShader(int) { return LoadShaderFromBrowser(); }

}  // namespace

int LoadShaderFromBrowser() {
  LoadSHADERSC();
  while (finish_loadsave == 0)
    if (!DialogWaitPass()) finish_loadsave = -1;  // asked to quit: cancelled
  if (finish_loadsave > 0) OpenSHADERS(filename_load);
  return COMMON_END;
}

void RegisterScriptCommands() {
  AddCommand(453, ToggleScriptEditor);
  AddCommand(616, CompileScript);
  AddCommand(601, DebugScript);
  AddCommand(451, OpenComment);
  AddCommand(40002, GenerationScript);
  AddCommand(492, OpenMeshScripts);
  AddCommand(523, OpenGeneralView);
  AddCommand(705, LoadShader);
  AddCommand(15850, CreateShader);
  AddCommand(15841, SceneReport);
  AddCommand(16492, SceneReport);
  AddCommand(16493, SceneReport);
  AddCommand(354, SelectionContext);
  for (const ScriptText& t : kTemplates) AddCommand(t.id, ScriptTemplate);
  for (const ScriptText& s : kSnippets) AddCommand(s.id, PasteSnippet);
}
