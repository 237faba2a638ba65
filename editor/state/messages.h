// User messages: the fixed-sentence information messages, the deferred message
// of the next frame, the tooltips, the window title and the zone of the editor
// window under the mouse. Every message is kept in str_Attention (cut at 1,023
// bytes) before it is shown, and every show reaches the kit's message log.
#pragma once

enum { ATTENTION_SIZE = 1024 };
extern char str_Attention[ATTENTION_SIZE];  // the last message; every message function writes it first
extern unsigned char DEFER;                 // 1: show str_Attention at the next frame step
extern float WAIT_TOOLTIP;                  // remaining tooltip time, in frame steps
extern char str_context_help_warning[ATTENTION_SIZE];  // the view's description of the object under the mouse
extern int WINDOWS_LAYER;                   // 1 while the mouse is over a floating tool window

// The editor's information message: text into str_Attention, then the
// information window. Installed as POK_INFOHook, so the POK_INFO calls of the
// libraries below show the same way.
void EditorInfos(const char* text);

// Fixed sentences.
void POK_NOTADDED();
void POK_ANIM();
void POK_FACESOPS();
void POK_CANNOTVERTICES();
void POK_CANNOT();
void POK_CANNOTPROCESS();
void POK_CANNOT_FORMAT();
void POK_UNBELIEVE();
void POK_CANNOTRENDERING();
void POK_CANNOT_HIERARCHICAL();
void POK_CANNOT_HIERARCHICAL2();
void POK_HIERARCHICAL();
void POK_HIERARCHICAL2();
void POK_SR();
void POK_CUBIC();
void POK_INVALID();
void POK_CANNOTS();
void POK_CANNOTLINK();
void POK_SAVED();
void POK_NOTHING();
void POK_NOTHINGBANK();
void POK_USAGE();
// The compile message, in Debug wording while scripts run through the byte-code executor.
void POK_SCRIPT();

// The given text, shown as it is.
void POK_ERRORMESSAGE(const char* text);
// str_Attention as the caller left it.
void POK_ERRORINSCRIPT();
// Start and end of a long operation (the editor's cursor does not change).
void POK_WAIT();
void POK_ENDWAIT();

// A message for the next frame: a second call before that frame replaces the text.
void DEFER_INFOS(const char* text);
// The frame's side: shows and clears a deferred message; false when none waits.
bool ShowDeferredInfos();

// Tooltips: shown for 50 frame steps (70 for the hover description).
void TooltipMessage(const char* text);
void TooltipMessageAct(const char* text);  // also marks the tooltip as shown
void CreateToolTipDynamicInfo();           // shows str_context_help_warning
void CreateToolTipDynamicInfoProcess();    // called before the view prepares that text; nothing to do

// Window title "Velmora"; the name (null for none) becomes QEL_FILENAME.
// Installed as SetNameFileHook.
void EditorSetNameFile(const char* name);

// Zone under the mouse (xMouse, yMouse): 0 none, 1 the 3D view or a floating
// tool window over it, 2 the right-hand panels, 3 the texture strip. Sets WINDOWS_LAYER.
enum { ZONE_NONE = 0, ZONE_VIEW = 1, ZONE_PANELS = 2, ZONE_STRIP = 3 };
int WhereIsItTheMouse();
