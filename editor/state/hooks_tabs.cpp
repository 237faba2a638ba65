// The scene tabs' entry slots, empty until the program's entry fills them.
#include "editor/state/hooks_tabs.h"

#include "script/translation.h"  // Required for: TranslationVars, TR_END

namespace {

// No constants and no built-ins: entry 0, then the two end marks.
const TranslationVars kNoApi[] = {
    {TR_INT_CONSTANT, "", nullptr, nullptr, nullptr, nullptr, nullptr},
    {TR_END, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr},
    {TR_END, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr},
};

}  // namespace

TranslateTableFunction TranslateTableHook = nullptr;
const TranslationVars* TranslateTable() {
  const TranslationVars* t = TranslateTableHook ? TranslateTableHook() : nullptr;
  return t ? t : kNoApi;
}

TabsStepFunction ResetScriptAnimationHook = nullptr;
TabsStepFunction ResetToolBarAndFunctionsHook = nullptr;
TabsStepFunction onInteractionsHook = nullptr;
TabsStepFunction UpdateTreeNamesAndNumsHook = nullptr;
TabsStepFunction UpdateAddedSuperRenduHook = nullptr;
TabsStepFunction FreeReworkedMeshHook = nullptr;
TabsStepFunction CacheVideoFreeHook = nullptr;

PanelItemFunction SetPanelItemHook = nullptr;
void TabsSetPanelItem(const char* panel, int item, float value) {
  if (SetPanelItemHook && panel) SetPanelItemHook(panel, item, value);
}

PanelItemButtonsFunction ReleasePanelItemButtonsHook = nullptr;
void TabsReleasePanelItemButtons(const char* panel, int item) {
  if (ReleasePanelItemButtonsHook && panel) ReleasePanelItemButtonsHook(panel, item);
}

SubdivideFunction SubdivideObjectHook = nullptr;
CObject3D* TabsSubdivide(CObject3D* object, int level) {
  return SubdivideObjectHook && object ? SubdivideObjectHook(object, level) : nullptr;
}
