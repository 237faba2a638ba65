// The controls of script dialogs: static texts and boxes, buttons, text
// controls, check boxes, bitmaps, sliders, gauges, file controls and list
// boxes, made in a dialog's next item and read or set by item number; texts
// written into script variables within their size.
#pragma once

struct Variable;

// What the controls read from the editor, installed by the editor (unset: no
// folder).
struct ScriptMediaHooks {
  // The start folder of the editor's texture browsers.
  void (*TexturesFolder)(char* out, int size);
  // Hides the editor's right-hand panel after a custom progress frame.
  void (*HidePanels)();
  // The scene tab shown and the tab being run (unset: tab 0).
  int (*CurrentTab)();
  int (*ActiveTab)();
};
extern ScriptMediaHooks SCRIPT_MEDIA_HOOKS;

int script_newstatictext(Variable* args);
int script_setlabel(Variable* args);
int script_newstaticbox(Variable* args);
int script_newbutton(Variable* args);
int script_newedit(Variable* args);
int script_gettextctrl(Variable* args);
int script_settextctrl(Variable* args);
int script_addtextctrl(Variable* args);
int script_resettextctrl(Variable* args);
int script_newcheck(Variable* args);
int script_setcheck(Variable* args);
int script_getcheck(Variable* args);
int script_newbitmap(Variable* args);
int script_getbitmapx(Variable* args);
int script_getbitmapy(Variable* args);
float script_getbitmapfx(Variable* args);
float script_getbitmapfy(Variable* args);
int script_setbitmapsecondary(Variable* args);
int script_setbitmap(Variable* args);
int script_setbitmaptex(Variable* args);
int script_setbitmapbump(Variable* args);
int script_setbitmapfile(Variable* args);
int script_newslider(Variable* args);
int script_setslider(Variable* args);
int script_getslider(Variable* args);
int script_newgauge(Variable* args);
int script_setgauge(Variable* args);
int script_getgauge(Variable* args);
int script_getgaugerange(Variable* args);
int script_newfilectrl(Variable* args);
int script_setwildcard(Variable* args);
int script_setdirectory(Variable* args);
int script_setdirectorymodels(Variable* args);
int script_setdirectorytextures(Variable* args);
int script_setdirectoryqel(Variable* args);
int script_getdirectory(Variable* args);
int script_getfilename(Variable* args);
int script_getfilenumber(Variable* args);
int script_getfileitem(Variable* args);
int script_newlistbox(Variable* args);
int script_clearlist(Variable* args);
int script_setlistitem(Variable* args);
int script_getlistitemnb(Variable* args);
int script_getlistitem(Variable* args);
int script_getlistitemsel(Variable* args);
int script_setlistsel(Variable* args);
int script_getlistsel(Variable* args);
int script_setsel(Variable* args);
int script_getsel(Variable* args);
