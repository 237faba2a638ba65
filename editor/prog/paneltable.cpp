#include "editor/prog/paneltable.h"

#include <string.h>  // Required for: strcmp()

#include "editor/prog/translate.h"
#include "editor/toolkit/panel.h"  // Required for: TranslatePanel, TRANSLATE_PANEL_SIZE

const TranslationVars* FilledPanelTable() {
  static TranslationVars table[TRANSLATE_PANEL_SIZE];
  static bool filled = false;
  if (filled) return table;
  int end = 0, section = 0;
  for (; end < TRANSLATE_PANEL_SIZE; end++) {
    table[end] = TranslatePanel[end];
    if (TranslatePanel[end].kind == TR_END && ++section == 2) break;
  }
  // Only the shared rows: the panel's own rows keep their functions.
  for (int i = end - PANEL_SHARED_ROWS; i >= 0 && i < end; i++) {
    if (TranslatePanel[i].kind != TR_FUNCTION || !TranslatePanel[i].text) continue;
    for (int k = 0; k < REGISTRY_SIZE; k++) {
      const TranslationVars& row = Translate[k];
      if (row.kind != TR_FUNCTION || !row.text || strcmp(row.text, TranslatePanel[i].text) != 0) continue;
      table[i].int_function = row.int_function;
      table[i].float_function = row.float_function;
      table[i].program_function = row.program_function;
      break;
    }
  }
  filled = true;
  return table;
}
