// Script panels: .panel scripts of the resources become panels whose OPEN()
// builds them through the side-panel API table and whose LOOP() runs on a
// click (a refused script's panel says why in its title bar); and the queue of
// editor command lines those scripts fill.
#include <dirent.h>  // Required for: opendir(), readdir(), closedir()
#include <stdio.h>   // Required for: fread(), snprintf()
#include <stdlib.h>  // Required for: malloc(), free()
#include <string.h>  // Required for: strlen(), strstr(), memcpy()

#include <memory>  // Required for: std::unique_ptr
#include <vector>  // Required for: std::vector

#include "editor/text/editinput.h"
#include "editor/toolkit/fonte.h"
#include "editor/toolkit/panel.h"
#include "foundation/globals.h"
#include "foundation/regularfile.h"  // Required for: OpenRegularFile()
#include "render/api.h"
#include "scene/savestate.h"
#include "scene/selection.h"
#include "script/expression.h"       // Required for: SCRIPT_RUNTIME_ERROR
#include "script/program.h"
#include "script/registry.h"  // Required for: RegistryPendingFailure()
#include "script/scriptlog.h"
#include "script/virtualtextfile.h"

Program* PANEL_progs[PANEL_MAX_SCRIPTS] = {};
WPanel* PANEL_panels[PANEL_MAX_SCRIPTS] = {};
int nPANELprog = 0;
WPanel* PANEL = nullptr;
int NPANEL = -1;
int VAR_COMMAND = 0, VAR_PARAM = 0;
char script_panel_command[PANEL_QUEUE_LINES][PANEL_QUEUE_LINE];
int nscript_panel_commands = 0;
int nscript_panel_dropped = 0;

PanelHooks PANEL_HOOKS = {};

void InstallPanelHooks(const PanelHooks* hooks) { PANEL_HOOKS = hooks ? *hooks : PanelHooks{}; }

namespace {

// Texts given to the panels by the scripts live as long as the program.
std::vector<std::unique_ptr<char[]>> scriptTexts;

const char* Keep(const char* text) {
  if (!text) text = "";
  const size_t n = strlen(text);
  std::unique_ptr<char[]> copy(new char[n + 1]);
  memcpy(copy.get(), text, n + 1);
  scriptTexts.push_back(std::move(copy));
  return scriptTexts.back().get();
}

// The title of a refused script's panel: the file name and the message of the
// first line of the script log ("In line N, ... -> [message]"; the log line
// names the line); the file name with "refused" when the log holds nothing.
const char* RefusalTitle(const char* name, const char* first) {
  char title[320];
  const char* open = first ? strstr(first, " -> [") : nullptr;
  if (open) {
    const char* message = open + 5;
    size_t n = strlen(message);
    if (n && message[n - 1] == ']') --n;
    snprintf(title, sizeof title, "%s: %.*s", name, (int)n, message);
  } else {
    snprintf(title, sizeof title, "%s: refused", name);
  }
  return Keep(title);
}

WItem* ItemByCommand(int command) {
  if (!PANEL) return nullptr;
  for (int i = 0; i < PANEL->itemCount; ++i)
    if (PANEL->items[i].command == command) return &PANEL->items[i];
  return nullptr;
}

int kProps[12] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11};
int kPanelObjNull = PANEL_OBJNULL, kPanelWorld = PANEL_WORLD, kPanelSelectFaces = PANEL_SELECTFACES,
    kPanelSelectVertex = PANEL_SELECTVERTEX, kPanelLights = PANEL_LIGHTS, kPanelAdded = PANEL_ADDED,
    kPanelNKeys = PANEL_NKEYS, kPanelObj = PANEL_OBJ, kPanelSelPrev = PANEL_SELPREV, kPanelMapperEdit = PANEL_MAPPEREDIT,
    kPanelSpray = PANEL_SPRAY, kPanelBones = PANEL_BONES, kPanelNoding = PANEL_NODING, kPanelNotBones = PANEL_NOTBONES,
    kPanelSprayBump = PANEL_SPRAYBUMP, kPanelVoid = -1;
int kEmpty = 0, kPlain = 1, kExterior = 2, kProject = 55, kBreakable = 0, kUnbreakable = 1, kFixed = 2, kGlass = 4,
    kBox = 0, kMesh = 5, kFullMesh = 6, kCylX = 1, kCylY = 2, kCylZ = 3, kSphere = 4;
float kPi = 3.1415925f;

int PanelOk(Variable*) {
  Bouton[0] = 0;
  return 0;
}

int PanelInit(Variable* a) {
  if (PANEL) PANEL->init(Keep(a[0].text), 1, 0, &Render, &font, &fontzg);
  return 0;
}

int PanelAdd(Variable* a) {
  if (PANEL) PANEL->add(Keep(a[0].text), a[1].ival, (unsigned int)a[2].ival);
  return 0;
}

int PanelAddRange(Variable* a) {
  if (PANEL) PANEL->add(Keep(a[0].text), a[1].ival, a[2].ival, a[3].ival, a[4].ival, a[5].ival);
  return 0;
}

int PanelModify(Variable* a) {
  if (WItem* it = ItemByCommand(a[0].ival)) {
    it->value = a[1].ival;
    it->first = a[2].ival;
    it->second = a[3].ival;
    it->third = a[4].ival;
  }
  return 0;
}

int PanelGetValue(Variable* a) {
  const WItem* it = ItemByCommand(a[0].ival);
  if (!it) return 0;
  switch (a[1].ival) {
    case 0: return it->value;
    case 1: return it->first;
    case 2: return it->second;
    case 3: return it->third;
    default: return 0;
  }
}

// New property text of the current added object: str before or after the old
// one, CR LF between; cut to 2,047 characters.
void SetAddedText(const char* str, bool atBegin) {
  if (!PANEL_HOOKS.CurrentAddedProperty) return;
  char** prop = PANEL_HOOKS.CurrentAddedProperty();
  if (!prop) return;
  enum { kSize = 2048 };
  char* text = (char*)malloc(kSize);
  if (!text) return;
  if (!str) str = "";
  if (!*prop)
    snprintf(text, kSize, "%s\r\n", str);
  else if (atBegin)
    snprintf(text, kSize, "%s\r\n%s", str, *prop);
  else
    snprintf(text, kSize, "%s\r\n%s", *prop, str);
  free(*prop);
  *prop = text;
}

int PanelAddAtBegin(Variable* a) {
  SetAddedText(a[0].text, true);
  return 0;
}

int PanelResetAdded(Variable*) {
  if (!PANEL_HOOKS.CurrentAddedProperty) return 0;
  if (char** prop = PANEL_HOOKS.CurrentAddedProperty()) {
    free(*prop);
    *prop = nullptr;
  }
  return 0;
}

int PanelAddAdded(Variable* a) {
  SetAddedText(a[0].text, false);
  return 0;
}

int PanelSetAddedStatus(Variable* a) {
  if (PANEL_HOOKS.SetCurrentAddedStatus) PANEL_HOOKS.SetCurrentAddedStatus(a[0].ival);
  return 0;
}

int PanelSetAddedProp(Variable* a) {
  if (PANEL_HOOKS.SetCurrentAddedProp) PANEL_HOOKS.SetCurrentAddedProp(a[0].ival & 255);
  return 0;
}

int PanelDo(Variable*) { return 0; }

int PanelSendMessage(Variable* a) {
  command_act = a[0].ival + 1000000;
  return 0;
}

int PanelGenScriptClean(Variable*) {
  script_panel_genscriptclean();
  return 0;
}

int PanelGenScriptAdd(Variable* a) {
  script_panel_genscriptaddop(a[0].text);
  return 0;
}

int PanelGenScriptDo(Variable*) {
  if (!PANEL_HOOKS.script_command) return 0;
  if (PANEL_HOOKS.backup_undo) PANEL_HOOKS.backup_undo(-666, 0);
  for (int i = 0; i < nscript_panel_commands; ++i) PANEL_HOOKS.script_command(script_panel_command[i]);
  if (PANEL_HOOKS.ResetGenerationParameters) PANEL_HOOKS.ResetGenerationParameters();
  return 0;
}

// The mesh built-ins' stand-ins, for a program that gives no filled table
// (the editor installs the one that calls the scene scripts' own functions).
float PanelStandIn637(Variable*) { return (float)RegistryPendingFailure("getWeight"); }
int PanelStandIn612(Variable*) { return RegistryPendingFailure("newObject"); }
int PanelStandIn613(Variable*) { return RegistryPendingFailure("newObjectWorld"); }
int PanelStandIn614(Variable*) { return RegistryPendingFailure("newObjectAdded"); }
int PanelStandIn615(Variable*) { return RegistryPendingFailure("modifyObject"); }
int PanelStandIn620(Variable*) { return RegistryPendingFailure("newSphere"); }
int PanelStandIn621(Variable*) { return RegistryPendingFailure("newCube"); }
int PanelStandIn622(Variable*) { return RegistryPendingFailure("newGrid"); }
int PanelStandIn623(Variable*) { return RegistryPendingFailure("newTore"); }
int PanelStandIn630(Variable*) { return RegistryPendingFailure("selectObject"); }
int PanelStandIn631(Variable*) { return RegistryPendingFailure("selectWorldObject"); }
int PanelStandIn632(Variable*) { return RegistryPendingFailure("setTagShadow"); }
int PanelStandIn634(Variable*) { return RegistryPendingFailure("getnbVertices"); }
int PanelStandIn635(Variable*) { return RegistryPendingFailure("getnbFaces"); }
int PanelStandIn636(Variable*) { return RegistryPendingFailure("setStatus"); }
int PanelStandIn638(Variable*) { return RegistryPendingFailure("getIndex"); }
int PanelStandIn639(Variable*) { return RegistryPendingFailure("setWeight"); }
int PanelStandIn640(Variable*) { return RegistryPendingFailure("setIndex"); }
int PanelStandIn641(Variable*) { return RegistryPendingFailure("inverseOrientation"); }
int PanelStandIn642(Variable*) { return RegistryPendingFailure("setEnvMap"); }
int PanelStandIn643(Variable*) { return RegistryPendingFailure("getNormalFace"); }
int PanelStandIn644(Variable*) { return RegistryPendingFailure("getFaceV0"); }
int PanelStandIn645(Variable*) { return RegistryPendingFailure("getFaceV1"); }
int PanelStandIn646(Variable*) { return RegistryPendingFailure("getFaceV2"); }
int PanelStandIn647(Variable*) { return RegistryPendingFailure("getVertex"); }
int PanelStandIn648(Variable*) { return RegistryPendingFailure("getNormal"); }
int PanelStandIn649(Variable*) { return RegistryPendingFailure("getMap"); }
int PanelStandIn650(Variable*) { return RegistryPendingFailure("getVertexMap"); }
int PanelStandIn651(Variable*) { return RegistryPendingFailure("setVertice"); }
int PanelStandIn652(Variable*) { return RegistryPendingFailure("setVertex"); }
int PanelStandIn653(Variable*) { return RegistryPendingFailure("relaxation"); }
int PanelStandIn654(Variable*) { return RegistryPendingFailure("relaxationMesh"); }
int PanelStandIn655(Variable*) { return RegistryPendingFailure("relaxationMeshMelt"); }
int PanelStandIn656(Variable*) { return RegistryPendingFailure("setVerticeMap"); }
int PanelStandIn657(Variable*) { return RegistryPendingFailure("setVertexMap"); }
int PanelStandIn658(Variable*) { return RegistryPendingFailure("setFace"); }
int PanelStandIn659(Variable*) { return RegistryPendingFailure("setFaceQuad"); }
int PanelStandIn660(Variable*) { return RegistryPendingFailure("setFaceRef"); }
int PanelStandIn661(Variable*) { return RegistryPendingFailure("setFaceTag"); }
int PanelStandIn662(Variable*) { return RegistryPendingFailure("setFaceTexture"); }
int PanelStandIn663(Variable*) { return RegistryPendingFailure("setFaceTexture2"); }
int PanelStandIn664(Variable*) { return RegistryPendingFailure("getFaceTexture"); }
int PanelStandIn665(Variable*) { return RegistryPendingFailure("getFaceTexture2"); }
int PanelStandIn666(Variable*) { return RegistryPendingFailure("prepareObject"); }
int PanelStandIn667(Variable*) { return RegistryPendingFailure("default"); }
int PanelStandIn668(Variable*) { return RegistryPendingFailure("backupObject"); }
int PanelStandIn669(Variable*) { return RegistryPendingFailure("retrieveObject"); }
int PanelStandIn670(Variable*) { return RegistryPendingFailure("calculateNormals"); }
int PanelStandIn671(Variable*) { return RegistryPendingFailure("tagCoplanar"); }
int PanelStandIn672(Variable*) { return RegistryPendingFailure("tagRecurs"); }
int PanelStandIn673(Variable*) { return RegistryPendingFailure("tesselate"); }
int PanelStandIn674(Variable*) { return RegistryPendingFailure("centered"); }
int PanelStandIn675(Variable*) { return RegistryPendingFailure("boundCentered"); }
int PanelStandIn676(Variable*) { return RegistryPendingFailure("tesselateSelected"); }
int PanelStandIn677(Variable*) { return RegistryPendingFailure("RTPatch"); }
int PanelStandIn686(Variable*) { return RegistryPendingFailure("setName"); }
int PanelStandIn687(Variable*) { return RegistryPendingFailure("initKeys"); }
int PanelStandIn688(Variable*) { return RegistryPendingFailure("setVertexKey"); }
int PanelStandIn689(Variable*) { return RegistryPendingFailure("resetTag"); }
int PanelStandIn690(Variable*) { return RegistryPendingFailure("getTag"); }
int PanelStandIn691(Variable*) { return RegistryPendingFailure("getRef"); }
int PanelStandIn678(Variable*) { return RegistryPendingFailure("setCoo"); }
int PanelStandIn679(Variable*) { return RegistryPendingFailure("setRot"); }

#define PANEL_INT(name, global) {TR_INT_CONSTANT, name, &(global), nullptr, nullptr, nullptr, nullptr}
#define PANEL_FN(signature, function) {TR_FUNCTION, signature, nullptr, nullptr, function, nullptr, nullptr}

}  // namespace

const TranslationVars TranslatePanel[TRANSLATE_PANEL_SIZE] = {
    {TR_INT_CONSTANT, "", nullptr, nullptr, nullptr, nullptr, nullptr},
    PANEL_INT("COMMAND", VAR_COMMAND),
    PANEL_INT("PARAM", VAR_PARAM),
    PANEL_INT("PROP_TEXT", kProps[0]),
    PANEL_INT("PROP_BUTTON", kProps[1]),
    PANEL_INT("PROP_SEPARATOR", kProps[2]),
    PANEL_INT("PROP_3BUTTONS", kProps[3]),
    PANEL_INT("PROP_2BUTTONS", kProps[4]),
    PANEL_INT("PROP_CTEXT", kProps[5]),
    PANEL_INT("PROP_CSTEXT", kProps[6]),
    PANEL_INT("PROP_BUTTON_CHECK", kProps[7]),
    PANEL_INT("PROP_3BUTTONS_CHECK", kProps[8]),
    PANEL_INT("PROP_2BUTTONS_CHECK", kProps[9]),
    PANEL_INT("PROP_SLIDER", kProps[10]),
    PANEL_INT("PROP_SWITCH", kProps[11]),
    PANEL_INT("PANEL_OBJNULL", kPanelObjNull),
    PANEL_INT("PANEL_WORLD", kPanelWorld),
    PANEL_INT("PANEL_SELECTFACES", kPanelSelectFaces),
    PANEL_INT("PANEL_SELECTVERTEX", kPanelSelectVertex),
    PANEL_INT("PANEL_LIGHTS", kPanelLights),
    PANEL_INT("PANEL_ADDED", kPanelAdded),
    PANEL_INT("PANEL_NKEYS", kPanelNKeys),
    PANEL_INT("PANEL_OBJ", kPanelObj),
    PANEL_INT("PANEL_SELPREV", kPanelSelPrev),
    PANEL_INT("PANEL_MAPPEREDIT", kPanelMapperEdit),
    PANEL_INT("PANEL_SPRAY", kPanelSpray),
    PANEL_INT("PANEL_BONES", kPanelBones),
    PANEL_INT("PANEL_NODING", kPanelNoding),
    PANEL_INT("PANEL_NOTBONES", kPanelNotBones),
    PANEL_INT("PANEL_SPRAYBUMP", kPanelSprayBump),
    PANEL_INT("PANEL_VOID", kPanelVoid),
    PANEL_INT("EMPTY", kEmpty),
    PANEL_INT("PLAIN", kPlain),
    PANEL_INT("EXTERIOR", kExterior),
    PANEL_INT("PROJECT", kProject),
    PANEL_INT("BREAKABLE", kBreakable),
    PANEL_INT("UNBREAKABLE", kUnbreakable),
    PANEL_INT("FIXED", kFixed),
    PANEL_INT("GLASS", kGlass),
    PANEL_INT("BOX", kBox),
    PANEL_INT("MESH", kMesh),
    PANEL_INT("FULLMESH", kFullMesh),
    PANEL_INT("BOX", kBox),
    PANEL_INT("CYL_X", kCylX),
    PANEL_INT("CYL_Y", kCylY),
    PANEL_INT("CYL_Z", kCylZ),
    PANEL_INT("SPHERE", kSphere),
    PANEL_INT("MESH", kMesh),
    PANEL_INT("FULLMESH", kFullMesh),
    {TR_FLOAT_CONSTANT, "PI", nullptr, &kPi, nullptr, nullptr, nullptr},
    {TR_END, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr},
    PANEL_FN("int ok()", PanelOk),
    PANEL_FN("int init(char *name)", PanelInit),
    PANEL_FN("int add(char *name,int type,int drawing)", PanelAdd),
    PANEL_FN("int add(char *name,int type,int var,int range0,int range1,int drawing)", PanelAddRange),
    PANEL_FN("int modify(int index,int act,int st1,int st2,int st3)", PanelModify),
    PANEL_FN("int getValue(int index,int value)", PanelGetValue),
    PANEL_FN("int AddAddedStringAtBegin(char *str)", PanelAddAtBegin),
    PANEL_FN("int ResetAddedString()", PanelResetAdded),
    PANEL_FN("int AddAddedString(char *str)", PanelAddAdded),
    PANEL_FN("int SetAddedStatus(int n)", PanelSetAddedStatus),
    PANEL_FN("int SetAddedProp(int n)", PanelSetAddedProp),
    PANEL_FN("int Do(int fn_id)", PanelDo),
    PANEL_FN("int SendMessage(int msg_id)", PanelSendMessage),
    PANEL_FN("int GenScriptClean()", PanelGenScriptClean),
    PANEL_FN("int GenScriptAdd(char *op)", PanelGenScriptAdd),
    PANEL_FN("int GenScriptDo()", PanelGenScriptDo),
    // Mesh built-ins shared with the scene scripts.
    {TR_FUNCTION, "int newObject(int nv,int nf)", nullptr, nullptr, PanelStandIn612, nullptr, nullptr},
    {TR_FUNCTION, "int newObjectWorld(int nv,int nf)", nullptr, nullptr, PanelStandIn613, nullptr, nullptr},
    {TR_FUNCTION, "int newObjectAdded(int nv,int nf)", nullptr, nullptr, PanelStandIn614, nullptr, nullptr},
    {TR_FUNCTION, "int modifyObject(int wo,int nv,int nf)", nullptr, nullptr, PanelStandIn615, nullptr, nullptr},
    {TR_FUNCTION, "int newSphere(float r,int def)", nullptr, nullptr, PanelStandIn620, nullptr, nullptr},
    {TR_FUNCTION, "int newCube(float x,float y,float z)", nullptr, nullptr, PanelStandIn621, nullptr, nullptr},
    {TR_FUNCTION, "int newGrid(float x,float y,int def)", nullptr, nullptr, PanelStandIn622, nullptr, nullptr},
    {TR_FUNCTION, "int newTore(float r1,float r2,int def)", nullptr, nullptr, PanelStandIn623, nullptr, nullptr},
    {TR_FUNCTION, "int selectObject(int wo)", nullptr, nullptr, PanelStandIn630, nullptr, nullptr},
    {TR_FUNCTION, "int selectWorldObject(int wo)", nullptr, nullptr, PanelStandIn631, nullptr, nullptr},
    {TR_FUNCTION, "int setTagShadow(int onoff)", nullptr, nullptr, PanelStandIn632, nullptr, nullptr},
    {TR_FUNCTION, "int getnbVertices()", nullptr, nullptr, PanelStandIn634, nullptr, nullptr},
    {TR_FUNCTION, "int getnbFaces()", nullptr, nullptr, PanelStandIn635, nullptr, nullptr},
    {TR_FUNCTION, "int setStatus()", nullptr, nullptr, PanelStandIn636, nullptr, nullptr},
    {TR_FUNCTION, "float getWeight(int nv,int i)", nullptr, nullptr, nullptr, PanelStandIn637, nullptr},
    {TR_FUNCTION, "int getIndex(int nv,int i)", nullptr, nullptr, PanelStandIn638, nullptr, nullptr},
    {TR_FUNCTION, "int setWeight(int nv,int i,float value)", nullptr, nullptr, PanelStandIn639, nullptr, nullptr},
    {TR_FUNCTION, "int setIndex(int nv,int i,int value)", nullptr, nullptr, PanelStandIn640, nullptr, nullptr},
    {TR_FUNCTION, "int inverseOrientation()", nullptr, nullptr, PanelStandIn641, nullptr, nullptr},
    {TR_FUNCTION, "int setEnvMap(int onoff)", nullptr, nullptr, PanelStandIn642, nullptr, nullptr},
    {TR_FUNCTION, "int getNormalFace(int n,vector v)", nullptr, nullptr, PanelStandIn643, nullptr, nullptr},
    {TR_FUNCTION, "int getFaceV0(int n)", nullptr, nullptr, PanelStandIn644, nullptr, nullptr},
    {TR_FUNCTION, "int getFaceV1(int n)", nullptr, nullptr, PanelStandIn645, nullptr, nullptr},
    {TR_FUNCTION, "int getFaceV2(int n)", nullptr, nullptr, PanelStandIn646, nullptr, nullptr},
    {TR_FUNCTION, "int getVertex(int n,vector v)", nullptr, nullptr, PanelStandIn647, nullptr, nullptr},
    {TR_FUNCTION, "int getNormal(int n,vector n)", nullptr, nullptr, PanelStandIn648, nullptr, nullptr},
    {TR_FUNCTION, "int getMap(int n,vector m)", nullptr, nullptr, PanelStandIn649, nullptr, nullptr},
    {TR_FUNCTION, "int getVertexMap(int n,char* _x,char* _y)", nullptr, nullptr, PanelStandIn650, nullptr, nullptr},
    {TR_FUNCTION, "int setVertice(int n,vector v)", nullptr, nullptr, PanelStandIn651, nullptr, nullptr},
    {TR_FUNCTION, "int setVertex(int n,vector v)", nullptr, nullptr, PanelStandIn652, nullptr, nullptr},
    {TR_FUNCTION, "int relaxation(int N,float len)", nullptr, nullptr, PanelStandIn653, nullptr, nullptr},
    {TR_FUNCTION, "int relaxationMesh(int N)", nullptr, nullptr, PanelStandIn654, nullptr, nullptr},
    {TR_FUNCTION, "int relaxationMeshMelt(int N)", nullptr, nullptr, PanelStandIn655, nullptr, nullptr},
    {TR_FUNCTION, "int setVerticeMap(int n,float u,float v)", nullptr, nullptr, PanelStandIn656, nullptr, nullptr},
    {TR_FUNCTION, "int setVertexMap(int n,float u,float v)", nullptr, nullptr, PanelStandIn657, nullptr, nullptr},
    {TR_FUNCTION, "int setFace(int n,int i0,int i1,int i2)", nullptr, nullptr, PanelStandIn658, nullptr, nullptr},
    {TR_FUNCTION, "int setFaceQuad(int n,int i0,int i1,int i2,int i3)", nullptr, nullptr, PanelStandIn659, nullptr,
     nullptr},
    {TR_FUNCTION, "int setFaceRef(int n,int ref)", nullptr, nullptr, PanelStandIn660, nullptr, nullptr},
    {TR_FUNCTION, "int setFaceTag(int n,int tag)", nullptr, nullptr, PanelStandIn661, nullptr, nullptr},
    {TR_FUNCTION, "int setFaceTexture(int n,int nt)", nullptr, nullptr, PanelStandIn662, nullptr, nullptr},
    {TR_FUNCTION, "int setFaceTexture2(int n,int nt)", nullptr, nullptr, PanelStandIn663, nullptr, nullptr},
    {TR_FUNCTION, "int getFaceTexture(int n)", nullptr, nullptr, PanelStandIn664, nullptr, nullptr},
    {TR_FUNCTION, "int getFaceTexture2(int n)", nullptr, nullptr, PanelStandIn665, nullptr, nullptr},
    {TR_FUNCTION, "int prepareObject()", nullptr, nullptr, PanelStandIn666, nullptr, nullptr},
    {TR_FUNCTION, "int default()", nullptr, nullptr, PanelStandIn667, nullptr, nullptr},
    {TR_FUNCTION, "int backupObject()", nullptr, nullptr, PanelStandIn668, nullptr, nullptr},
    {TR_FUNCTION, "int retrieveObject()", nullptr, nullptr, PanelStandIn669, nullptr, nullptr},
    {TR_FUNCTION, "int calculateNormals()", nullptr, nullptr, PanelStandIn670, nullptr, nullptr},
    {TR_FUNCTION, "int tagCoplanar(int nf,int tag)", nullptr, nullptr, PanelStandIn671, nullptr, nullptr},
    {TR_FUNCTION, "int tagRecurs(int nf,int tag)", nullptr, nullptr, PanelStandIn672, nullptr, nullptr},
    {TR_FUNCTION, "int tesselate()", nullptr, nullptr, PanelStandIn673, nullptr, nullptr},
    {TR_FUNCTION, "int centered()", nullptr, nullptr, PanelStandIn674, nullptr, nullptr},
    {TR_FUNCTION, "int boundCentered()", nullptr, nullptr, PanelStandIn675, nullptr, nullptr},
    {TR_FUNCTION, "int tesselateSelected(int tag)", nullptr, nullptr, PanelStandIn676, nullptr, nullptr},
    {TR_FUNCTION, "int RTPatch(int sign)", nullptr, nullptr, PanelStandIn677, nullptr, nullptr},
    {TR_FUNCTION, "int setName(char *s)", nullptr, nullptr, PanelStandIn686, nullptr, nullptr},
    {TR_FUNCTION, "int initKeys(int nkeys)", nullptr, nullptr, PanelStandIn687, nullptr, nullptr},
    {TR_FUNCTION, "int setVertexKey(int n,int k,vector v)", nullptr, nullptr, PanelStandIn688, nullptr, nullptr},
    {TR_FUNCTION, "int resetTag()", nullptr, nullptr, PanelStandIn689, nullptr, nullptr},
    {TR_FUNCTION, "int getTag(int n)", nullptr, nullptr, PanelStandIn690, nullptr, nullptr},
    {TR_FUNCTION, "int getRef(int n)", nullptr, nullptr, PanelStandIn691, nullptr, nullptr},
    {TR_FUNCTION, "int setCoo(float x,float y,float z)", nullptr, nullptr, PanelStandIn678, nullptr, nullptr},
    {TR_FUNCTION, "int setRot(float x,float y,float z)", nullptr, nullptr, PanelStandIn679, nullptr, nullptr},
    {TR_END, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr},
};

const TranslationClass Classpanel[1] = {{-1, 0, nullptr}};

const TranslationVars* (*PanelTableHook)() = nullptr;

const TranslationVars* PanelScriptTable() {
  const TranslationVars* t = PanelTableHook ? PanelTableHook() : nullptr;
  return t ? t : TranslatePanel;
}

void script_panel_genscriptclean() {
  nscript_panel_commands = 0;
  if (PANEL_HOOKS.ResetGenerationParameters) PANEL_HOOKS.ResetGenerationParameters();
}

// Queues one line, cut to 127 characters; a full queue drops it.
static void QueueLine(const char* text, size_t n) {
  if (nscript_panel_commands >= PANEL_QUEUE_LINES) {
    ++nscript_panel_dropped;
    return;
  }
  if (n > PANEL_QUEUE_LINE - 1) n = PANEL_QUEUE_LINE - 1;
  char* line = script_panel_command[nscript_panel_commands++];
  memcpy(line, text, n);
  line[n] = 0;
}

void script_panel_genscriptaddop(const char* text) {
  if (!text) return;
  if (!strchr(text, '\n')) {
    QueueLine(text, strlen(text));
    return;
  }
  // A CR is a blank too (script literals end lines with CR LF), and no line keeps the CR before its LF.
  const char* p = text;
  while (*p) {
    while (*p == '\t' || *p == '\n' || *p == '\r' || *p == ' ') ++p;
    const char* end = strchr(p, '\n');
    const size_t n = end ? (size_t)(end - p) : strlen(p);
    const size_t kept = n > 0 && p[n - 1] == '\r' ? n - 1 : n;
    if (kept > 0) QueueLine(p, kept);
    p += n;
  }
}

WPanel* newPanel() {
  WPanel* p = Panels.InsertLast();
  Panels.CachedIndex = -1;
  return p;
}

int LoadPanel(const char* name) {
  if (!name || nPANELprog >= PANEL_MAX_SCRIPTS) return 0;
  char path[VELMORA_PATH_SIZE + 512];
  if (snprintf(path, sizeof path, "%s/Panels/%s", resourcedir, name) >= (int)sizeof path) return 0;
  FILE* f = OpenRegularFile(path);
  if (!f) return 0;
  static char buffer[PANEL_SCRIPT_BUFFER];
  // The text must fit the buffer once wrapped in "{\n" and "\n}\n".
  const size_t room = PANEL_SCRIPT_BUFFER - 6;
  char* text = (char*)malloc(room + 1);
  size_t n = text ? fread(text, 1, room + 1, f) : 0;
  fclose(f);
  if (!text || n > room) {
    free(text);
    return 0;
  }
  text[n] = 0;
  snprintf(buffer, sizeof buffer, "{\n%s\n}\n", text);
  free(text);
  VirtualTextFile file;
  file.Mem(buffer);
  Program* prog = new Program(16);
  PANEL_progs[nPANELprog] = prog;
  prog->SetNBArrays(16, 512);
  // The script log collects the messages; any of them refuses the script.
  const int mode = active_mode_debug;
  ActiveDebug(DEBUG_LIST);
  SetDebugFileName("");
  bool ok = prog->ReadProgramFromFile(&file);
  prog->Log(false);
  if (ok) ok = prog->Prepare(PanelScriptTable(), Classpanel) && list_debug_strings.Count() == 0;
  prog->Log(true);
  file.Free();
  WPanel* panel = newPanel();
  PANEL = panel;
  PANEL_panels[nPANELprog] = panel;
  if (ok && prog->open) {
    prog->open->Execute(nullptr, nullptr);
    // OPEN ended on a run-time error (a stop of an endless loop among them):
    // the log names the script, and a panel left untitled says why.
    if (const char* error = SCRIPT_RUNTIME_ERROR) {
      char line[640];
      snprintf(line, sizeof line, "Panel script %s stopped in %s: %s", name,
               SCRIPT_RUNTIME_ERROR_FN && SCRIPT_RUNTIME_ERROR_FN[0] ? SCRIPT_RUNTIME_ERROR_FN : "OPEN", error);
      LIB3DLog(line);
      if (!panel->title) {
        char title[320];
        snprintf(title, sizeof title, "%s: %s", name, error);
        panel->init(Keep(title), 1, 0, &Render, &font, &fontzg);
      }
    }
  } else {
    // A refused script still becomes a panel: its title bar and the log say why.
    // What the reader took of it was never prepared: no click may run it.
    prog->Release();
    delete prog;
    PANEL_progs[nPANELprog] = nullptr;
    const CElement<char*>* first = list_debug_strings.First;
    panel->init(RefusalTitle(name, first ? first->data : nullptr), 1, 0, &Render, &font, &fontzg);
    char line[DEBUG_LINE_SIZE + 512];
    if (!first) {
      snprintf(line, sizeof line, "Panel script %s refused", name);
      LIB3DLog(line);
    }
    for (const CElement<char*>* e = first; e; e = e->next) {
      snprintf(line, sizeof line, "Panel script %s refused: %s", name, e->data);
      LIB3DLog(line);
    }
  }
  CleanDebug();
  ActiveDebug(mode);
  panel->scriptPanel = 1;
  ++nPANELprog;
  return 1;
}

void InitGenericPanels() {
  char folder[VELMORA_PATH_SIZE + 64];
  if (snprintf(folder, sizeof folder, "%s/Panels", resourcedir) >= (int)sizeof folder) return;
  DIR* d = opendir(folder);
  if (!d) return;
  while (dirent* e = readdir(d))
    if (strstr(e->d_name, ".panel")) LoadPanel(e->d_name);
  closedir(d);
}

void command_generic_panel(WPanel* panel, int result) {
  if (!Bouton[0] || result == -1) return;
  VAR_COMMAND = (result >> 8) & 255;
  VAR_PARAM = result & 255;
  NPANEL = -1;
  for (int i = 0; i < nPANELprog; ++i)
    if (PANEL_panels[i] == panel) NPANEL = i;
  PANEL = panel;
  if (NPANEL < 0) return;
  if (PANEL_HOOKS.POK_WAIT) PANEL_HOOKS.POK_WAIT();
  Program* prog = PANEL_progs[NPANEL];
  if (!prog || !prog->loop) return;
  if (!TOGGLE_SELECTION) {
    prog->loop->Execute(nullptr, nullptr);
    return;
  }
  const int kept = PANEL_HOOKS.GetCurrentObject ? PANEL_HOOKS.GetCurrentObject() : 0;
  int count = PANEL_HOOKS.SelectionObjectCount ? PANEL_HOOKS.SelectionObjectCount() : 0;
  const int total = (int)(sizeof WorldObjectSelected / sizeof WorldObjectSelected[0]);
  if (count > total) count = total;
  for (int j = 0; j < count; ++j) {
    if (!WorldObjectSelected[j]) continue;
    if (PANEL_HOOKS.SetCurrentObject) PANEL_HOOKS.SetCurrentObject(j);
    prog->loop->Execute(nullptr, nullptr);
  }
  if (PANEL_HOOKS.SetCurrentObject) PANEL_HOOKS.SetCurrentObject(kept);
}

void FreeGenericPanels() {
  for (int i = 0; i < nPANELprog; ++i) {
    if (PANEL_progs[i]) {
      PANEL_progs[i]->Release();
      delete PANEL_progs[i];
    }
    PANEL_progs[i] = nullptr;
  }
  nPANELprog = 0;
}
