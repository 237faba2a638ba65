// The image export, import and generated-content commands: the picture and
// video exports, the model imports, the Android package, the population from
// a bank object, navigation meshes and highlights, the impostor groups and the
// effect, media and behaviour templates pasted into the scene script.
#include <stdio.h>  // Required for: fopen(), fread(), snprintf()

#include "editor/commands/commands.h"
#include "editor/core/undo/undo.h"           // Required for: Undo, nb_Undo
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

int Count(int n) { return n < 0 ? 0 : n > SCENE_OBJECTS ? (int)SCENE_OBJECTS : n; }
int WorldCount() { return Count(Scene.nbWorld); }
int AddedCount() { return Count(Scene.nbAdded); }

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

// The navigation boxes are not built by the editor yet: the command refuses
// rather than report work it did not do.
int NavigationMeshes(int) { return NothingToDo(); }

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

const char* const script_quick_fx1[6] = {
    "// Bloody Sunday: the screen pulses red, the pulse slowing down over time.\n",
    "    bloodyTime = 0.0;\n    createShaderFromStringQuads(1,bloodyShader);\n",
    "    bloodyTime = bloodyTime + TIME_DT;\n    setQuadShader(1);\n"
    "    QuadBlendColor(0,0,0,getScreenWidth(),getScreenHeight(),1.0,0.0,0.0,bloodyPulse(bloodyTime));\n",
    "    freeShader(1);\n",
    "float bloodyPulse(float t)\n{\n    return 0.25 + 0.25 * sin(t * 3.0 / (1.0 + t * 0.1));\n}\n",
    "\nfloat bloodyTime = 0.0;\n\n"
    "char *bloodyShader = \"[VERTEXFORMAT]\\n\"\n\"XYZ DIFFUSE TEX0\\n\"\n\"[DEFINES]\\n\"\n\"MATRIX VIEWPROJ;\\n\"\n"
    "\"PSVECTOR Time;\\n\"\n\"PSVECTOR Red;\\n\"\n\"[TECHNIQUE]\\n\"\n\"All Cards\\n\"\n\"[PASS0]\\n\"\n\"[POSITION]\\n\"\n"
    "\"oPos = iPos *4 VIEWPROJ;\\n\"\n\"[DIFFUSE]\\n\"\n\"oDiffuse = iDiffuse;\\n\"\n\"[MAPPING0]\\n\"\n"
    "\"oTexture0.xy = iTexture0.xy;\\n\"\n\"[SHADER]\\n\"\n\"u = coord(Tex0);\\n\"\n"
    "\"a = sin(u.yyyy * Red.xxxx + Time.xxxx);\\n\"\n\"Out = Red * a;\\n\"\n\"[END]\\n\";\n",
};

const char* const script_quick_fx2[6] = {
    "// Water falls: a sheet of water scrolls down over the screen.\n",
    "    fallsOffset = 0.0;\n    createShaderFromStringQuads(2,fallsShader);\n",
    "    fallsOffset = fallsOffset + TIME_DT * 0.5;\n    if (fallsOffset > 1.0)\n    {\n"
    "        fallsOffset = fallsOffset - 1.0;\n    }\n    setQuadShader(2);\n"
    "    Quad(0,0,0,getScreenWidth(),getScreenHeight(),0.0,fallsOffset,1.0,fallsOffset + 1.0);\n",
    "    freeShader(2);\n",
    "",
    "\nfloat fallsOffset = 0.0;\n\n"
    "char *fallsShader = \"[VERTEXFORMAT]\\n\"\n\"XYZ DIFFUSE TEX0\\n\"\n\"[DEFINES]\\n\"\n\"MATRIX VIEWPROJ;\\n\"\n"
    "\"PSVECTOR Flow;\\n\"\n\"PSVECTOR Blue;\\n\"\n\"[TECHNIQUE]\\n\"\n\"All Cards\\n\"\n\"[PASS0]\\n\"\n\"[POSITION]\\n\"\n"
    "\"oPos = iPos *4 VIEWPROJ;\\n\"\n\"[DIFFUSE]\\n\"\n\"oDiffuse = iDiffuse;\\n\"\n\"[MAPPING0]\\n\"\n"
    "\"oTexture0.xy = iTexture0.xy;\\n\"\n\"[SHADER]\\n\"\n\"u = coord(Tex0);\\n\"\n"
    "\"a = sin(u.yyyy * Flow.xxxx);\\n\"\n\"Out = Blue + Blue * a;\\n\"\n\"[END]\\n\";\n",
};

const char* const script_quick_fx3[6] = {
    "// Plasma: a moving plasma drawn over the whole screen.\n",
    "    plasmaTime = 0.0;\n    createShaderFromStringQuads(3,plasmaShader);\n",
    "    plasmaTime = plasmaTime + TIME_DT;\n    setQuadShader(3);\n"
    "    Quad(0,0,0,getScreenWidth(),getScreenHeight(),0.0,0.0,1.0,1.0);\n",
    "    freeShader(3);\n",
    "",
    "\nfloat plasmaTime = 0.0;\n\n"
    "char *plasmaShader = \"[VERTEXFORMAT]\\n\"\n\"XYZ DIFFUSE TEX0\\n\"\n\"[DEFINES]\\n\"\n\"MATRIX VIEWPROJ;\\n\"\n"
    "\"PSVECTOR Time;\\n\"\n\"PSVECTOR Freq;\\n\"\n\"PSVECTOR Half;\\n\"\n\"[TECHNIQUE]\\n\"\n\"All Cards\\n\"\n"
    "\"[PASS0]\\n\"\n\"[POSITION]\\n\"\n\"oPos = iPos *4 VIEWPROJ;\\n\"\n\"[DIFFUSE]\\n\"\n\"oDiffuse = iDiffuse;\\n\"\n"
    "\"[MAPPING0]\\n\"\n\"oTexture0.xy = iTexture0.xy;\\n\"\n\"[SHADER]\\n\"\n\"u = coord(Tex0);\\n\"\n"
    "\"a = sin(u.xxxx * Freq.xxxx + Time.xxxx);\\n\"\n\"b = sin(u.yyyy * Freq.yyyy + Time.yyyy);\\n\"\n"
    "\"p = a * b;\\n\"\n\"Out = Half + Half * p;\\n\"\n\"[END]\\n\";\n",
};

const char* const script_quick_fx4[6] = {
    "// Fired place: flames flicker at the bottom of the screen.\n",
    "    createShaderFromStringQuads(4,firedShader);\n",
    "    firedFlicker = 0.5 + 0.5 * floatrand();\n    setQuadShader(4);\n"
    "    QuadBlendColor(0,0,getScreenHeight() / 2,getScreenWidth(),getScreenHeight() / 2,1.0,firedFlicker * 0.5,0.0,"
    "firedFlicker);\n",
    "    freeShader(4);\n",
    "",
    "\nfloat firedFlicker = 0.0;\n\n"
    "char *firedShader = \"[VERTEXFORMAT]\\n\"\n\"XYZ DIFFUSE TEX0\\n\"\n\"[DEFINES]\\n\"\n\"MATRIX VIEWPROJ;\\n\"\n"
    "\"PSVECTOR Heat;\\n\"\n\"PSVECTOR Flame;\\n\"\n\"[TECHNIQUE]\\n\"\n\"All Cards\\n\"\n\"[PASS0]\\n\"\n\"[POSITION]\\n\"\n"
    "\"oPos = iPos *4 VIEWPROJ;\\n\"\n\"[DIFFUSE]\\n\"\n\"oDiffuse = iDiffuse;\\n\"\n\"[MAPPING0]\\n\"\n"
    "\"oTexture0.xy = iTexture0.xy;\\n\"\n\"[SHADER]\\n\"\n\"u = coord(Tex0);\\n\"\n"
    "\"a = sin(u.xxxx * Heat.xxxx);\\n\"\n\"p = a * u.yyyy;\\n\"\n\"Out = Flame * p;\\n\"\n\"[END]\\n\";\n",
};

const char* const script_quick_fx5[6] = {
    "// Foggy: a volumetric fog from 10 to 200 units, set up once and taken away at the end.\n",
    "    foggyInit();\n",
    "    foggyPlay();\n",
    "    foggyKill();\n",
    "int foggyInit()\n{\n    foggyNear = 10.0;\n    foggyFar = 200.0;\n    return 1;\n}\n\n"
    "int foggyPlay()\n{\n    setVolumetricFog(0,foggyNear,foggyFar);\n    return 1;\n}\n\n"
    "int foggyKill()\n{\n    setVolumetricFog(-1,0.0,0.0);\n    return 1;\n}\n",
    "\nfloat foggyNear = 10.0;\nfloat foggyFar = 200.0;\n",
};

const char* const script_quick_video[6] = {
    "// Video: \"video.movie\" played frame by frame into texture 0.\n",
    "    loadVideo(0,\"video.movie\");\n    videoFrame = 0;\n",
    "    frameVideo(0,0,videoFrame);\n    videoFrame = videoFrame + 1;\n    if (videoFrame >= nbFramesVideo(0))\n    {\n"
    "        videoFrame = 0;\n    }\n",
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
    "// of a physics environment that every added object falls into.\n",
    "    heightEnv = createEnvPhysicParams(0,0.5,0.8);\n    for (heightProp=0;heightProp<8;heightProp++)\n    {\n"
    "        addProp(heightEnv,heightProp);\n    }\n",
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
    "int beesReset()\n{\n    int i;\n    for (i=0;i<16;i++)\n    {\n        beeX[i] = floatrand() * 4.0 - 2.0;\n"
    "        beeY[i] = floatrand() * 2.0 + 1.0;\n        beeZ[i] = floatrand() * 4.0 - 2.0;\n    }\n    return 1;\n}\n\n"
    "int beesFly(float dt)\n{\n    int i;\n    for (i=0;i<16;i++)\n    {\n"
    "        beeX[i] = beeX[i] - beeX[i] * dt + (floatrand() - 0.5) * dt * 8.0;\n"
    "        beeY[i] = beeY[i] + (2.0 - beeY[i]) * dt + (floatrand() - 0.5) * dt * 8.0;\n"
    "        beeZ[i] = beeZ[i] - beeZ[i] * dt + (floatrand() - 0.5) * dt * 8.0;\n"
    "        setClonePosition(i,beeX[i],beeY[i],beeZ[i]);\n    }\n    return 1;\n}\n",
    "\nfloat beeX[16];\nfloat beeY[16];\nfloat beeZ[16];\n",
};

const char* const script_quick_fishes[6] = {
    "// Fishes: a school of 16 clones swims in a circle, each keeping to its lane.\n",
    "    setNBClones(16);\n    fishesTime = 0.0;\n",
    "    fishesTime = fishesTime + TIME_DT;\n    fishesSwim(fishesTime);\n",
    "    setNBClones(0);\n",
    "int fishesSwim(float t)\n{\n    int i;\n    float a;\n    float r;\n    for (i=0;i<16;i++)\n    {\n"
    "        a = t * 0.5 + i * 0.39;\n        r = 5.0 + (i - (i / 4) * 4) * 0.5;\n"
    "        setClonePosition(i,r * cos(a),1.0 + (i / 4) * 0.5,r * sin(a));\n    }\n    return 1;\n}\n",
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
