// What the command bodies share: the tooltip and messages they end with, the
// choice dialog they wait on and the texture wait.
#include <stdio.h>   // Required for: snprintf()
#include <string.h>  // Required for: strcmp()
#include <unistd.h>  // Required for: usleep()

#include "editor/commands/commands.h"
#include "editor/dialogs/bridges.h"  // Required for: RETURNOFTHEREVENANT, choice_value, DialogWaitPass()
#include "editor/state/editlog.h"    // Required for: ScriptEditLogAdd(), ScriptEditLogRemove()
#include "editor/state/messages.h"   // Required for: EditorInfos(), WAIT_TOOLTIP
#include "platform/duzod/bridge.h"   // Required for: ToolTipC()
#include "scene/qel.h"               // Required for: Scene

char choicevalue_str[1024] = {0};

int CommandTooltip(const char* text) {
  ToolTipC(text);
  WAIT_TOOLTIP = 50.0f;
  return COMMON_END;
}

int InformationMessage(const char* text) {
  EditorInfos(text);
  return COMMON_END;
}

int commandKeywordLine = -1;

void CommandLine(const char* line) {
  if (!line) return;
  const int at = commandKeywordLine;
  commandKeywordLine = -1;
  if (at >= 0 && at == nScriptEdit_Log - 1) {
    if (!strcmp(ScriptEdit_Log[at], line)) return;
    ScriptEditLogRemove(at, 1);
  }
  ScriptEditLogAdd(line);
}

void DropCommandLine() {
  const int at = commandKeywordLine;
  commandKeywordLine = -1;
  if (at >= 0 && at == nScriptEdit_Log - 1) ScriptEditLogRemove(at, 1);
}

int NothingToDo() { return InformationMessage("There is nothing to do with your selection."); }

bool ChoiceDialog(const char* title, void (*open)()) {
  snprintf(choicevalue_str, sizeof choicevalue_str, "%s", title ? title : "");
  RETURNOFTHEREVENANT = 0;
  choice_value = 0.0f;
  const int calls = DialogCallCount();
  if (open) open();
  // A window the bridge showed answers through its buttons at later passes.
  const DialogCall* call = DialogCallCount() > calls ? DialogCallAt(DialogCallsKept() - 1) : nullptr;
  if (call && call->shown)
    while (!RETURNOFTHEREVENANT && DialogWaitPass()) {
    }
  // The least forms answer before they return; one that left no answer opened
  // nothing that could still answer, so the dialog counts as closed rather
  // than pumping events for ever.
  if (!RETURNOFTHEREVENANT) RETURNOFTHEREVENANT = 2;
  return choice_value > 0.0f;
}

void TextureWait() {
  while (Scene.ProcessDeferredTextures()) usleep(1000);
}
