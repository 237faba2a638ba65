// The script toolbar: one strip of image tools cut from a PNG picture, push or
// check tools, enabled and checked by id, reporting to one script function;
// and the toolbar's state that each scene tab keeps.
#pragma once

struct Variable;

int script_newtoolbar(Variable* args);
int script_freetoolbar(Variable* args);
int script_settool(Variable* args);
int script_enabletool(Variable* args);
int script_toggletool(Variable* args);
int script_enabledtool(Variable* args);
int script_checkedtool(Variable* args);
int script_fntoolbar(Variable* args);

// What a tab keeps of the interface built-ins, the toolbar and the custom
// progress display: its bytes, saved into a tab's block and put back (flag 1),
// or the start values for a fresh tab (flag 0).
long MediaTabBytes();
void SaveMediaTab(void* block);
void LoadMediaTab(const void* block, int flag);
