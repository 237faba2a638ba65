// The image export, import and generated-content commands: the picture and
// video exports, the model imports, the Android package, the population from
// a bank object, navigation meshes and highlights, the impostor groups and the
// effect, media and behaviour templates pasted into the scene script.
#include <stdio.h>  // Required for: fopen(), fread(), snprintf()

#include "editor/commands/commands.h"
#include "editor/commands/scenetables.h"
#include "editor/core/undo/undo.h"          // Required for: Undo, nb_Undo
#include "editor/state/messages.h"          // Required for: POK_NAVIGATION_LATER()
#include "editor/dialogs/bridges.h"         // Required for: SaveVideoC(), GenerateMovieC(), GenerateAPKC()...
#include "editor/dialogs/commandbridges.h"  // Required for: Export2C(), ImporterC(), NavMeshTextureC()...
#include "editor/state/banks.h"             // Required for: Bank_Object
#include "editor/state/extra_files.h"       // Required for: export_file_format
#include "editor/text/edit.h"               // Required for: TextEditor
#include "foundation/globals.h"             // Required for: ExecutablePath
#include "mesh/object/object3d.h"
#include "modelling/generate/highlight.h"  // Required for: CHOOSE_LIGHT_FOR_HIGHLIGHT
#include "modelling/scene/populate.h"      // Required for: GeneratePopulated()
#include "modelling/scene/scaling.h"       // Required for: RestoreImpostors()
#include "modelling/scene/scenecuts.h"     // Required for: ResetToGround()
#include "scene/order.h"                   // Required for: ImpostorsGrouping()...
#include "scene/qel.h"
#include "scene/savestate.h"  // Required for: TOGGLE_ADDED
#include "scene/selection.h"  // Required for: TOGGLE_SELECTION, WorldObjectSelected

namespace {

// An id whose undo record cuts a table back to its former count and restores
// the current and previous indices.
enum { TABLE_CUT_UNDO = 534 };

int WorldCount() { return TableSize(Scene.nbWorld); }
int AddedCount() { return TableSize(Scene.nbAdded); }

// ---- Exports and imports ----

struct ExportRow {
  int id, format;
};
const ExportRow kExports[] = {{565, 10}, {574, 11}, {575, 12}, {578, 13}, {579, 14}, {633, 20}, {634, 21}};

int PictureExport(int id) {
  if (WorldCount() == 0 && AddedCount() == 0) return NothingToDo();
  for (const ExportRow& e : kExports)
    if (e.id == id) export_file_format = e.format;
  Export2C();
  return COMMON_END;
}

int MovieRendering(int) {
  export_file_format = 17;
  SaveVideoC();
  return COMMON_END;
}

int GenerateMovie(int) {
  GenerateMovieC();
  return COMMON_END;
}

int Import(int id) {
  if (Scene.SuperRendu) return InformationMessage("You can not import meshes in this render mode.");
  if (id == 16325)
    ImporterObjsC();
  else
    ImporterC();
  return COMMON_END;
}

// Only the signature of the player package is read: the package build itself
// belongs to its dialog.
bool PlayerPackagePresent() {
  char path[VELMORA_PATH_SIZE + 64];
  snprintf(path, sizeof path, "%s/GenerateAPK/QELPlayerBuild-fat-release.apk", ExecutablePath);
  FILE* f = fopen(path, "rb");
  if (!f) return false;
  char head[2] = {0, 0};
  const size_t n = fread(head, 1, 2, f);
  fclose(f);
  return n == 2 && head[0] == 'P' && head[1] == 'K';
}

int AndroidPackage(int) {
  if (!PlayerPackagePresent()) return InformationMessage("You must install Build APK for Android compilation.");
  GenerateAPKC();
  return COMMON_END;
}

// ---- Population, navigation meshes, highlights ----

int PopulateFromBank(int id) {
  CObject3D* bank = Bank_Object[id - 15723];
  if (!bank || TOGGLE_SELECTION) return NothingToDo();
  CObject3D* copy = bank->Duplicate2();
  if (!copy) return NothingToDo();
  const int slot = AddedCount(), focus = Scene.Focus, previous = Scene.FocusOld;
  const bool done = GeneratePopulated(TOGGLE_ADDED, Scene.Focus, copy);
  DeleteObject(copy);
  if (!done) return NothingToDo();
  // The result joins the added table and becomes current: the command's undo
  // record cuts the added table back and gives back the current objects.
  if (nb_Undo > 0 && Undo[0].kind == id) {
    Undo[0].kind = TABLE_CUT_UNDO;
    Undo[0].added = 1;
    Undo[0].savedCount = slot;
    Undo[0].copyCount = 0;
    Undo[0].index = focus;
    Undo[0].index2 = previous;
  }
  return COMMON_END;
}

// The navigation boxes are not built by the editor yet: the command says so
// rather than report work it did not do.
int NavigationMeshes(int) {
  POK_NAVIGATION_LATER();
  return COMMON_END;
}

int NavigationMeshesTexture(int) {
  NavMeshTextureC();
  return COMMON_END;
}

int Highlights(int id) {
  CHOOSE_LIGHT_FOR_HIGHLIGHT = id == 15630 ? 666 : id == 15631 ? 0 : 1;
  if (!TOGGLE_ADDED) return NothingToDo();
  const int n = Scene.Focus;
  if (n < 0 || n >= AddedCount() || !Scene.Added[n]) return COMMON_END;
  RETURNOFTHEREVENANT = 0;
  GenHighlightC();
  while (!RETURNOFTHEREVENANT)
    if (!DialogWaitPass()) break;  // asked to quit
  return COMMON_END;
}

// ---- Impostors ----

bool ImpostorRefused() { return !TOGGLE_ADDED || TOGGLE_SELECTION || Scene.SuperRendu; }

int GroupingSelected(int) {
  if (ImpostorRefused()) return NothingToDo();
  ImpostorsGrouping(Scene.Focus);
  return CommandTooltip("GROUPING FOR IMPOSTORS");
}

int GroupingAll(int) {
  if (Scene.SuperRendu) return NothingToDo();
  ImpostorsGroupingAll();
  return CommandTooltip("GROUPING ALL IMPOSTORS");
}

int GroupingSelect(int) {
  if (ImpostorRefused()) return NothingToDo();
  ImpostorsGroupingSelect();
  return CommandTooltip("SELECTION");
}

// One pass in index order: an object linked to one selected later in the pass
// stays unselected.
int SelectLinked(int) {
  if (!TOGGLE_ADDED) return NothingToDo();
  const int count = AddedCount();
  if (!TOGGLE_SELECTION) {
    if (Scene.Focus >= 0 && Scene.Focus < count) WorldObjectSelected[Scene.Focus] = 1;
    TOGGLE_SELECTION = 1;
  }
  for (int i = 0; i < count; ++i) {
    const CObject3D* o = Scene.Added[i];
    if (!o || WorldObjectSelected[i]) continue;
    if (o->Impostor >= 0 && o->Impostor < count && WorldObjectSelected[o->Impostor]) WorldObjectSelected[i] = 1;
  }
  return COMMON_END;
}

int ImpostorsToGround(int) {
  CommandTooltip("SET TO GROUND");
  ResetToGround();
  return COMMON_END;
}

int RestoreAll(int) {
  if (Scene.SuperRendu)
    NothingToDo();
  else
    RestoreImpostors(&Scene);
  return CommandTooltip("RESTORE ALL IMPOSTORS");
}

// ---- Script templates ----
//
// Each template is six parts: the text at the cursor, the lines added to the
// bodies of OPEN(), LOOP() and CLOSE(), the functions after OPEN() and the
// declarations before it (which go in before the line end ahead of "void",
// hence their first line feed).

// The quad shader of the screen effects: positions and mapping passed on, the
// colour from the [SHADER] lines each effect gives.
#define QUAD_SHADER_HEAD(NAME, V1, V2)                                                       \
  "char *" NAME " = \"[VERTEXFORMAT]\\n\"\n\"XYZ DIFFUSE TEX0\\n\"\n\"[DEFINES]\\n\"\n"           \
  "\"MATRIX VIEWPROJ;\\n\"\n\"PSVECTOR " V1 ";\\n\"\n\"PSVECTOR " V2 ";\\n\"\n\"[TECHNIQUE]\\n\"\n" \
  "\"All Cards\\n\"\n\"[PASS0]\\n\"\n\"[POSITION]\\n\"\n\"oPos = iPos *4 VIEWPROJ;\\n\"\n"          \
  "\"[DIFFUSE]\\n\"\n\"oDiffuse = iDiffuse;\\n\"\n\"[MAPPING0]\\n\"\n"                             \
  "\"oTexture0.xy = iTexture0.xy;\\n\"\n\"[SHADER]\\n\"\n\"u = coord(Tex0);\\n\"\n"

const char* const script_quick_fx1[6] = {
    "// Bloody Sunday: the screen pulses red, the pulse slowing down over time.\n",
    R"SCRIPT(    bloodyTime = 0.0;
    createShaderFromStringQuads(1,bloodyShader);
)SCRIPT",
    R"SCRIPT(    bloodyTime = bloodyTime + TIME_DT;
    setQuadShader(1);
    QuadBlendColor(0,0,0,getScreenWidth(),getScreenHeight(),1.0,0.0,0.0,bloodyPulse(bloodyTime));
)SCRIPT",
    "    freeShader(1);\n",
    R"SCRIPT(float bloodyPulse(float t)
{
    return 0.25 + 0.25 * sin(t * 3.0 / (1.0 + t * 0.1));
}
)SCRIPT",
    "\nfloat bloodyTime = 0.0;\n\n" QUAD_SHADER_HEAD("bloodyShader", "Time", "Red")
    "\"a = sin(u.yyyy * Red.xxxx + Time.xxxx);\\n\"\n\"Out = Red * a;\\n\"\n\"[END]\\n\";\n",
};

const char* const script_quick_fx2[6] = {
    "// Water falls: a sheet of water scrolls down over the screen.\n",
    R"SCRIPT(    fallsOffset = 0.0;
    createShaderFromStringQuads(2,fallsShader);
)SCRIPT",
    R"SCRIPT(    fallsOffset = fallsOffset + TIME_DT * 0.5;
    if (fallsOffset > 1.0)
    {
        fallsOffset = fallsOffset - 1.0;
    }
    setQuadShader(2);
    Quad(0,0,0,getScreenWidth(),getScreenHeight(),0.0,fallsOffset,1.0,fallsOffset + 1.0);
)SCRIPT",
    "    freeShader(2);\n",
    "",
    "\nfloat fallsOffset = 0.0;\n\n" QUAD_SHADER_HEAD("fallsShader", "Flow", "Blue")
    "\"a = sin(u.yyyy * Flow.xxxx);\\n\"\n\"Out = Blue + Blue * a;\\n\"\n\"[END]\\n\";\n",
};

const char* const script_quick_fx3[6] = {
    "// Plasma: a moving plasma drawn over the whole screen.\n",
    R"SCRIPT(    plasmaTime = 0.0;
    createShaderFromStringQuads(3,plasmaShader);
)SCRIPT",
    R"SCRIPT(    plasmaTime = plasmaTime + TIME_DT;
    setQuadShader(3);
    Quad(0,0,0,getScreenWidth(),getScreenHeight(),0.0,0.0,1.0,1.0);
)SCRIPT",
    "    freeShader(3);\n",
    "",
    "\nfloat plasmaTime = 0.0;\n\n" QUAD_SHADER_HEAD("plasmaShader", "Time", "Freq")
    "\"a = sin(u.xxxx * Freq.xxxx + Time.xxxx);\\n\"\n\"b = sin(u.yyyy * Freq.yyyy + Time.yyyy);\\n\"\n"
    "\"Out = a * b;\\n\"\n\"[END]\\n\";\n",
};

const char* const script_quick_fx4[6] = {
    "// Fired place: flames flicker at the bottom of the screen.\n",
    "    createShaderFromStringQuads(4,firedShader);\n",
    R"SCRIPT(    firedFlicker = 0.5 + 0.5 * floatrand();
    setQuadShader(4);
    firedHalf = getScreenHeight() / 2;
    QuadBlendColor(0,0,firedHalf,getScreenWidth(),firedHalf,1.0,firedFlicker * 0.5,0.0,firedFlicker);
)SCRIPT",
    "    freeShader(4);\n",
    "",
    "\nfloat firedFlicker = 0.0;\nint firedHalf = 0;\n\n" QUAD_SHADER_HEAD("firedShader", "Heat", "Flame")
    "\"a = sin(u.xxxx * Heat.xxxx);\\n\"\n\"p = a * u.yyyy;\\n\"\n\"Out = Flame * p;\\n\"\n\"[END]\\n\";\n",
};

#undef QUAD_SHADER_HEAD

const char* const script_quick_fx5[6] = {
    "// Foggy: a volumetric fog from 10 to 200 units, set up once and taken away at the end.\n",
    "    foggyInit();\n",
    "    foggyPlay();\n",
    "    foggyKill();\n",
    R"SCRIPT(int foggyInit()
{
    foggyNear = 10.0;
    foggyFar = 200.0;
    return 1;
}

int foggyPlay()
{
    setVolumetricFog(0,foggyNear,foggyFar);
    return 1;
}

int foggyKill()
{
    setVolumetricFog(-1,0.0,0.0);
    return 1;
}
)SCRIPT",
    "\nfloat foggyNear = 10.0;\nfloat foggyFar = 200.0;\n",
};

const char* const script_quick_video[6] = {
    "// Video: \"video.movie\" played frame by frame into texture 0.\n",
    "    loadVideo(0,\"video.movie\");\n    videoFrame = 0;\n",
    R"SCRIPT(    frameVideo(0,0,videoFrame);
    videoFrame = videoFrame + 1;
    if (videoFrame >= nbFramesVideo(0))
    {
        videoFrame = 0;
    }
)SCRIPT",
    "    freeVideo(0);\n",
    "",
    "\nint videoFrame = 0;\n",
};

const char* const script_quick_gif[6] = {
    "// GIF animation: \"anim.gif\" played at its own pace into texture 0.\n",
    "    loadGIF(0,\"anim.gif\");\n    gifTime = 0.0;\n",
    "    gifTime = gifTime + TIME_DT;\n    frameGIF(0,0,numframeGIF(0,gifTime));\n",
    "    freeGIF(0);\n",
    "",
    "\nfloat gifTime = 0.0;\n",
};

const char* const script_quick_height[6] = {
    "// Physics from a height map: world object 0, the height map's terrain, is the ground\n"
    "// of a physics environment that the first eight added objects fall into.\n",
    R"SCRIPT(    heightEnv = createEnvPhysicParams(0,0.5,0.8);
    for (heightProp=0;heightProp<8;heightProp++)
    {
        addProp(heightEnv,heightProp);
    }
)SCRIPT",
    "    calculateEnvPhysic(heightEnv,TIME_DT);\n",
    "    deleteEnvPhysic(heightEnv);\n",
    "",
    "\nint heightEnv = 0;\nint heightProp = 0;\n",
};

const char* const script_quick_bees[6] = {
    "// Bees: 16 clones fly about a hive, each drawn to the hive and shaken at random.\n",
    "    setNBClones(16);\n    beesReset();\n",
    "    beesFly(TIME_DT);\n",
    "    setNBClones(0);\n",
    R"SCRIPT(int beesReset()
{
    int i;
    for (i=0;i<16;i++)
    {
        beeX[i] = floatrand() * 4.0 - 2.0;
        beeY[i] = floatrand() * 2.0 + 1.0;
        beeZ[i] = floatrand() * 4.0 - 2.0;
    }
    return 1;
}

int beesFly(float dt)
{
    int i;
    for (i=0;i<16;i++)
    {
        beeX[i] = beeX[i] - beeX[i] * dt + (floatrand() - 0.5) * dt * 8.0;
        beeY[i] = beeY[i] + (2.0 - beeY[i]) * dt + (floatrand() - 0.5) * dt * 8.0;
        beeZ[i] = beeZ[i] - beeZ[i] * dt + (floatrand() - 0.5) * dt * 8.0;
        setClonePosition(i,beeX[i],beeY[i],beeZ[i]);
    }
    return 1;
}
)SCRIPT",
    "\nfloat beeX[16];\nfloat beeY[16];\nfloat beeZ[16];\n",
};

const char* const script_quick_fishes[6] = {
    "// Fishes: a school of 16 clones swims in circles, four to a lane.\n",
    "    setNBClones(16);\n    fishesTime = 0.0;\n",
    "    fishesTime = fishesTime + TIME_DT;\n    fishesSwim(fishesTime);\n",
    "    setNBClones(0);\n",
    R"SCRIPT(int fishesSwim(float t)
{
    int i;
    float a;
    float r;
    for (i=0;i<16;i++)
    {
        a = t * 0.5 + i * 0.39;
        r = 5.0 + (i - (i / 4) * 4) * 0.5;
        setClonePosition(i,r * cos(a),1.0 + (i / 4) * 0.5,r * sin(a));
    }
    return 1;
}
)SCRIPT",
    "\nfloat fishesTime = 0.0;\n",
};

struct TemplateRow {
  int id;
  const char* const* parts;
  const char* name;
};
const TemplateRow kTemplates[] = {
    {15665, script_quick_fx1, "BLOODY SUNDAY"}, {15666, script_quick_fx2, "WATER FALLS"},
    {15667, script_quick_fx3, "PLASMA EFFECT"}, {15668, script_quick_fx4, "FIRED PLACE"},
    {16036, script_quick_fx5, "FOGGY"},         {16211, script_quick_video, nullptr},
    {16212, script_quick_gif, nullptr},         {16494, script_quick_height, nullptr},
    {16495, script_quick_bees, nullptr},        {16496, script_quick_fishes, nullptr},
};

int PasteTemplate(int id) {
  for (const TemplateRow& t : kTemplates) {
    if (t.id != id) continue;
    TextEditor.Paste(t.parts, t.name);
  }
  return COMMON_END;
}

}  // namespace

void RegisterImageExportCommands() {
  for (const ExportRow& e : kExports) AddCommand(e.id, PictureExport);
  AddCommand(612, MovieRendering);
  AddCommand(57208, GenerateMovie);
  AddCommand(40121, Import);
  AddCommand(16325, Import);
  AddCommand(57110, AndroidPackage);
  AddCommands(15723, 15726, PopulateFromBank);
  AddCommand(57005, NavigationMeshes);
  AddCommand(57006, NavigationMeshesTexture);
  AddCommands(15630, 15632, Highlights);
  AddCommand(57213, GroupingSelected);
  AddCommand(15722, GroupingAll);
  AddCommand(15657, GroupingSelect);
  AddCommand(15005, SelectLinked);
  AddCommand(15721, ImpostorsToGround);
  AddCommand(57003, RestoreAll);
  for (const TemplateRow& t : kTemplates) AddCommand(t.id, PasteTemplate);
}
