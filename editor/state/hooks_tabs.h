// Slots for what the scene tabs, play mode and scene loading call in code they
// cannot link (the program's full script table; functions of the core, the
// panels and the mesh tools that the program's entry installs). The callers
// test the slot: unset, the step does nothing. The functions keep their own
// names in their libraries; only the slots live here.
#pragma once

struct TranslationVars;
class CObject3D;

// The script API table scene scripts are bound to (editor/prog's Translate).
// Unset: a table with no constants and no built-ins.
typedef const TranslationVars* (*TranslateTableFunction)();
extern TranslateTableFunction TranslateTableHook;
const TranslationVars* TranslateTable();

typedef void (*TabsStepFunction)();
// The default scene script written into Text_script_anim.
extern TabsStepFunction ResetScriptAnimationHook;
// The toolbar and tool functions back to their rest state after a load.
extern TabsStepFunction ResetToolBarAndFunctionsHook;
// One mouse pass of the 3D view.
extern TabsStepFunction onInteractionsHook;
// The bone-tree node names and numbers of the panels refreshed.
extern TabsStepFunction UpdateTreeNamesAndNumsHook;
// The added objects' buffers of the calculated render rebuilt.
extern TabsStepFunction UpdateAddedSuperRenduHook;
// The sculpt tools' cached reworked mesh released.
extern TabsStepFunction FreeReworkedMeshHook;
// The cached videos of scripts released.
extern TabsStepFunction CacheVideoFreeHook;
// Runs the function in the slot, if any.
inline void TabsRun(TabsStepFunction f) {
  if (f) f();
}

// Item `item` of the right-hand panel named `panel` takes value (nothing when
// either is missing).
typedef void (*PanelItemFunction)(const char* panel, int item, float value);
extern PanelItemFunction SetPanelItemHook;
void TabsSetPanelItem(const char* panel, int item, float value);
// The buttons of item `item` of the panel named `panel` released (nothing when
// either is missing).
typedef void (*PanelItemButtonsFunction)(const char* panel, int item);
extern PanelItemButtonsFunction ReleasePanelItemButtonsHook;
void TabsReleasePanelItemButtons(const char* panel, int item);

// A new subdivided copy of the object (level 1 the fine subdivision, 2 the
// coarse one); null when none is made.
typedef CObject3D* (*SubdivideFunction)(CObject3D* object, int level);
extern SubdivideFunction SubdivideObjectHook;
CObject3D* TabsSubdivide(CObject3D* object, int level);
