// The editor's command entry: the frame around every command body, in its
// fixed order, and the toolbar's button states by command.
#include "editor/commands/dispatcher.h"

#include <limits.h>  // Required for: INT_MAX
#include <math.h>    // Required for: truncf()
#include <stdio.h>   // Required for: snprintf()
#include <string.h>  // Required for: strcmp()

#include <new>  // Required for: std::bad_alloc

#include "editor/commands/commands.h"
#include "editor/commands/creation.h"   // Required for: CreateObjectWorldFunction()
#include "editor/commands/placement.h"  // Required for: ProcessGenerateParameters()
#include "editor/core/interface/toolbar.h"
#include "editor/state/editlog.h"   // Required for: ScriptEditLogAdd()
#include "editor/core/undo/keywords.h"  // Required for: script_getId(), script_log()
#include "editor/core/undo/undo.h"      // Required for: backup_undo(), FinishUndoLines(), execute_undo()
#include "editor/core/undo/undoframe.h"  // Required for: UndoCommandBegin(), UndoCommandEnd(), UndoFrameSettle()
#include "editor/menus/panelmodes.h"    // Required for: ResetAlphaSelect()
#include "editor/state/extra_drawing.h"  // Required for: LOCAL_CREATE_OBJECT, counter_scale_translation_rotation
#include "editor/state/extra_startup.h"  // Required for: TOGGLE_SHOWTEXTURES_DRAW
#include "editor/state/messages.h"       // Required for: WAIT_TOOLTIP
#include "editor/state/modes.h"          // Required for: TOGGLE_TEMPNOADDED, TOGGLE_AMPOULES, TOGGLE_GREEN
#include "editor/state/queues.h"         // Required for: FLAG_NEWOBJECT
#include "editor/state/view.h"           // Required for: Decalage
#include "editor/text/editinput.h"       // Required for: TabKeys
#include "editor/viewport/viewport.h"    // Required for: ClearMappingPOB()
#include "foundation/globals.h"          // Required for: SCENEMODULE, array_elements
#include "mesh/object/object3d.h"
#include "editor/commands/booleans.h"  // Required for: IfBooleanFunctions(), BooleanFunctions()
#include "modelling/scene/overlaps.h"      // Required for: CleanNaNCoo()
#include "platform/duzod/bridge.h"       // Required for: ToolTipC(), UpdateToolbarC()
#include "platform/duzod/input.h"        // Required for: KEY_LEFT_SHIFT
#include "scene/anim.h"                  // Required for: Anim
#include "scene/qel.h"                   // Required for: Scene
#include "scene/lighting/calculate.h"   // Required for: processing_world_illumination
#include "scene/savestate.h"             // Required for: TOGGLE_ADDED

int recurs = 0;
int FUSIONMERGE_OPTION = 0;
char ELEMENT_LABELS[ELEMENT_SOCKETS][ELEMENT_LABEL_SIZE];

namespace {

enum { RUN = 666, TOOLBAR = 1, SET_STATE = 12 };
enum { ELEMENT_FIRST = 1500, ELEMENT_LAST = 1531 };
enum { SINGLE_SIDED_SNAPSHOT = 15331, DELETE = 40110, IN_SELECTION = 40233, UNDO = 40086 };
const float kTooltipTime = 50.0f;

struct IdRange {
  int first, last;
};

// The commands that need every texture of a freshly loaded scene in place.
const IdRange kTextureWait[] = {
    {441, 441},     {15010, 15010}, {15111, 15111}, {15321, 15322}, {15727, 15727}, {15751, 15761}, {15774, 15774},
    {15776, 15796}, {15817, 15818}, {15824, 15827}, {15839, 15839}, {15849, 15849}, {15864, 15864}, {15889, 15889},
    {16019, 16019}, {16033, 16034}, {16037, 16037}, {16040, 16040}, {16046, 16048}, {16053, 16057}, {16059, 16061},
    {16063, 16063}, {16076, 16076}, {16079, 16080}, {16087, 16088}, {16095, 16095}, {16217, 16226}, {16234, 16238},
    {16264, 16265}, {16287, 16291}, {16304, 16324}, {16334, 16341}, {16364, 16364}, {16399, 16404}, {16426, 16427},
    {16452, 16465}, {16480, 16480}, {16490, 16490}, {40003, 40004}, {40082, 40083}, {40116, 40118}, {40183, 40183},
    {46012, 46012}, {57002, 57002}, {57012, 57012}, {57016, 57016}, {57022, 57023}, {57027, 57027}, {57120, 57123},
    {57200, 57200}, {57211, 57211}, {57277, 57277}, {57285, 57285}};

// The ranges whose commands have bodies, and the single ids beside them.
const IdRange kBodies[] = {{230, 1473},     {15000, 16497}, {40002, 40305}, {46000, 46103},
                           {57000, 57287},  {58000, 58004}, {45000, 45001}, {45100, 45101}};

struct IdText {
  int id;
  const char* text;
};

const IdText kAlign[] = {{347, "ALIGN /X"},   {40225, "ALIGN /X"}, {348, "ALIGN /Y"},
                         {40226, "ALIGN /Y"}, {349, "ALIGN /Z"},   {40227, "ALIGN /Z"}};

const IdText kAxisModes[] = {
    {40045, "TRANSLATION /X"}, {40051, "TRANSLATION /X"}, {40047, "TRANSLATION /Y"}, {40048, "TRANSLATION /Y"},
    {40049, "TRANSLATION /Z"}, {40050, "TRANSLATION /Z"}, {40062, "ROTATION /X"},    {40063, "ROTATION /X"},
    {40064, "ROTATION /Y"},    {40065, "ROTATION /Y"},    {40066, "ROTATION /Z"},    {40067, "ROTATION /Z"},
    {40075, "SCALE /X"},       {40076, "SCALE /X"},       {40077, "SCALE /Y"},       {40078, "SCALE /Y"},
    {40079, "SCALE /Z"},       {40080, "SCALE /Z"}};

// The six blending and taping toggles take no snapshot.
const int kToggles[] = {40234, 40236, 40239, 40240, 40241, 40242};

template <size_t N>
bool InRanges(const IdRange (&ranges)[N], int id) {
  for (const IdRange& r : ranges)
    if (id >= r.first && id <= r.last) return true;
  return false;
}

template <size_t N>
const char* TextOf(const IdText (&table)[N], int id) {
  for (const IdText& t : table)
    if (t.id == id) return t.text;
  return nullptr;
}

bool Toggle(int id) {
  for (int t : kToggles)
    if (t == id) return true;
  return false;
}

void Tooltip(const char* text) {
  ToolTipC(text);
  WAIT_TOOLTIP = kTooltipTime;
}

int Clamped(int n) { return n < 0 ? 0 : n > SCENE_OBJECTS ? SCENE_OBJECTS : n; }

void ShortEnd() {
  recurs = 0;
  // A command that changed nothing keeps no record; one that did keeps what
  // it changed of the scene's own values.
  UndoCommandEnd();
  // Lines logged after this point belong to whatever runs next.
  FinishUndoLines();
  SetEnablingStateToolBar();
}

void CommonEnd() {
  TOGGLE_SHOWTEXTURES_DRAW = 1;
  if (!Scene.SuperRendu) {
    int repaired = 0;
    const int worlds = Clamped(Scene.nbWorld), addeds = Clamped(Scene.nbAdded);
    for (int i = 0; i < worlds; i++)
      if (CObject3D* o = Scene.World[i]; o && o->Modified) repaired += CleanNaNCoo(o);
    for (int i = 0; i < addeds; i++)
      if (CObject3D* o = Scene.Added[i]; o && o->Modified) repaired += CleanNaNCoo(o);
    if (repaired) InformationMessage("Selected Object has incorrect vertex data (NaN)...has been corrected.");
  }
  ShortEnd();
}

void End(int how) {
  if (how == SHORT_END)
    ShortEnd();
  else
    CommonEnd();
}

// Each coordinate truncated toward zero to a multiple of 0.1, in floats.
float Tenth(float v) { return truncf(v * 10.0f) * 0.1f; }

// The element sockets: an empty one refuses with its name; in added-object
// mode (without the empty-space menu) nothing happens. Otherwise the element
// becomes a new world object at the generator's placement, after the undo
// snapshot (elements have no body: the common end follows).
int Element(int id) {
  const int i = id - ELEMENT_FIRST;
  if (!strcmp(ELEMENT_LABELS[i], "<none>")) {
    char text[ATTENTION_SIZE];
    if (i < n_array_elements && array_elements && array_elements[i])
      snprintf(text, sizeof text, "The socket in \"data/elements/%s\" is empty...", array_elements[i]);
    else
      snprintf(text, sizeof text, "The socket in \"data/elements/%d\" is empty...", i);
    InformationMessage(text);
    return SHORT_END;
  }
  if (TOGGLE_TEMPNOADDED == 0 && TOGGLE_ADDED != 0) return SHORT_END;
  Tooltip("CREATE ELEMENT");
  TOGGLE_TEMPNOADDED = 0;
  const CVector p = ProcessGenerateParameters();
  backup_undo(id, 0);
  InsertElement(id, p);
  return COMMON_END;
}

// The boolean commands run whole in BooleanFunctions; their line is logged
// only when one ran.
void Boolean(int id) {
  FUSIONMERGE_OPTION = TabKeys[KEY_LEFT_SHIFT];
  if (!BooleanFunctions(id, 0)) {
    InformationMessage("Bad selection for boolean operation.");
    return;
  }
  const int row = script_getId(id);
  if (row > 0) ScriptEditLogAdd(script_log(row, ""));
}

void RunBody(int id);

// The records opened before the running command's own (its undo frame open).
int openedBefore = INT_MAX;

// A command whose work ran out of memory: its frame closed, what it changed
// taken back through the record it opened, and the user told.
void OutOfMemory(int opened) {
  commandKeywordLine = -1;
  try {
    ShortEnd();
    // A command that changed nothing drops its record only once settled.
    UndoFrameSettle();
    if (nb_Undo > 0 && Undo[0].kind != -1 && Undo[0].serial > opened) {
      execute_undo();
      marvelous_undo();
    }
  } catch (const std::bad_alloc&) {
    recurs = 0;  // nothing more can be given back
  }
  InformationMessage("There is not enough memory for this operation: the scene is as it was before it.");
}

void Run(int id) {
  if (SCENEMODULE && is_owner_command(id, 0)) {
    InformationMessage("You can not apply this operation while in -Module- mode.");
    ShortEnd();
    return;
  }
  // A failed allocation ends the command, never the editor.
  openedBefore = INT_MAX;
  try {
    RunBody(id);
  } catch (const std::bad_alloc&) {
    OutOfMemory(openedBefore);
  }
}

void RunBody(int id) {
  ClearMappingPOB();
  if (id != IN_SELECTION) {
    ResetAlphaSelect();
    if (WaitsForTextures(id)) TextureWait();
  }
  switch (is_animation_modifier(id, 0)) {
    case 111: FLAG_NEWOBJECT = 888; break;
    case 55: FLAG_NEWOBJECT = 999; break;
    default: break;
  }
  LOCAL_CREATE_OBJECT = CVector{Tenth(Decalage.x), Tenth(Decalage.y), Tenth(Decalage.z)};
  // The undo itself takes no record and keeps none.
  if (id != UNDO) UndoCommandBegin(id);
  openedBefore = UndoOpenedCount;
  commandKeywordLine = -1;

  if (id >= ELEMENT_FIRST && id <= ELEMENT_LAST) {
    if (Element(id) == SHORT_END) {
      ShortEnd();
      return;
    }
  } else if (id == DELETE) {
    if (!TOGGLE_AMPOULES && !TOGGLE_GREEN) backup_undo(id, 0);
  } else if (IfBooleanFunctions(id, 0)) {
    Boolean(id);
    ShortEnd();
    return;
  } else if (id != SINGLE_SIDED_SNAPSHOT && !Toggle(id)) {
    const int before = nScriptEdit_Log;
    backup_undo(id, 0);
    commandKeywordLine = nScriptEdit_Log == before + 1 ? before : -1;
  }

  if (CreateObjectWorldFunction(id, 0)) {
    if (Anim.nbFrames == 1) FLAG_NEWOBJECT = 888;
    ShortEnd();
    return;
  }
  if (const char* text = AlignTooltip(id)) Tooltip(text);
  if (!(counter_scale_translation_rotation > 0)) {
    if (const char* text = AxisModeTooltip(id)) Tooltip(text);
    counter_scale_translation_rotation = kTooltipTime;
  }
  const CommandBody body = DispatchedId(id) ? FindCommand(id) : nullptr;
  End(body ? body(id) : COMMON_END);
}

// Target 1 sets and refreshes the toolbar whatever runs; other targets do nothing here.
void Toolbar(int target, int msg, int id, int value) {
  if (target != TOOLBAR) return;
  const int row = getIndexTB(id);
  if (msg == SET_STATE && row >= 0 && row < TOOLBAR_BUTTONS) buttons[row][TB_STATE] = value;
  UpdateToolbarC();
}

}  // namespace

bool WaitsForTextures(int id) { return InRanges(kTextureWait, id); }

int TextureWaitIdCount() {
  int n = 0;
  for (const IdRange& r : kTextureWait) n += r.last - r.first + 1;
  return n;
}

const char* AlignTooltip(int id) { return TextOf(kAlign, id); }

const char* AxisModeTooltip(int id) { return TextOf(kAxisModes, id); }

bool DispatchedId(int id) { return InRanges(kBodies, id); }

void EditorSendMessage(int target, int msg, int id, int value) {
  // No command runs beside the scene calculation.
  if (target == 0 && processing_world_illumination > 0) return;
  if (target != 0 || recurs) {
    Toolbar(target, msg, id, value);
    return;
  }
  recurs = 1;
  if (msg != RUN) {
    ShortEnd();
    return;
  }
  Run(id);
}
