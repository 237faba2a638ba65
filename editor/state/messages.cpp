// User messages, tooltips, the window title and the screen zones.
#include "editor/state/messages.h"

#include <stdio.h>   // Required for: snprintf()
#include <string.h>  // Required for: memmove(), strnlen()

#include "editor/state/folders.h"    // Required for: QEL_FILENAME
#include "editor/state/interface.h"  // Required for: SIZE_RIGHT_WINDOW, the tool-window corners
#include "editor/state/modes.h"      // Required for: MAPPEREDIT_MANIA, SPRAY_MANIA, UNDO_MANIA
#include "editor/text/editinput.h"   // Required for: xMouse, RENDERX, SIZE_TRENDER_Y, SCRIPT_PROG_USE_BYTECODE_FOR_DEBUG
#include "editor/toolkit/panel.h"    // Required for: HEIGHT_PANEL_TITLEBAR
#include "foundation/hostwindows.h"  // Required for: POK_INFO_Text
#include "platform/duzod/bridge.h"   // Required for: DialogInfos(), ToolTipC(), cursors
#include "platform/duzod/startup.h"  // Required for: WindowNameC()
#include "platform/kit/log.h"        // Required for: kit::LogLine()
#include "render/api.h"              // Required for: Render

char str_Attention[ATTENTION_SIZE] = "";
unsigned char DEFER = 0;
float WAIT_TOOLTIP = 0;
char str_context_help_warning[ATTENTION_SIZE] = "";
int WINDOWS_LAYER = 0;

namespace {

// Into str_Attention, cut at 1,023 bytes; the text may already lie in it.
void Keep(const char* text) {
  if (!text) text = "";
  const size_t n = strnlen(text, ATTENTION_SIZE - 1);
  memmove(str_Attention, text, n);
  str_Attention[n] = 0;
}

// str_Attention through the information window.
void Show() {
  snprintf(POK_INFO_Text, sizeof POK_INFO_Text, "%s", str_Attention);
  DialogInfos(str_Attention);
}

void Say(const char* sentence) {
  Keep(sentence);
  Show();
}

}  // namespace

void EditorInfos(const char* text) { Say(text); }

void POK_NOTADDED() { Say("You cannot apply this operation with added objects."); }
void POK_ANIM() { Say("You cannot compile script when running."); }
void POK_FACESOPS() { Say("You must select faces before applying such an operations."); }
void POK_CANNOTVERTICES() { Say("You can not apply such operation without select vertices."); }
void POK_CANNOT() { Say("You can not apply this without overpassing face and vertex limitation."); }
void POK_CANNOTPROCESS() { Say("Huge processing, please, convert big meshes into Added."); }
void POK_CANNOT_FORMAT() { Say("Binary format of .X files not supported."); }
void POK_UNBELIEVE() { Say("You can not apply such operation without selection of faces."); }
void POK_CANNOTRENDERING() { Say("You can not import meshes in this render mode."); }
void POK_CANNOT_HIERARCHICAL() { Say("You can not link/unlink those objects."); }
void POK_CANNOT_HIERARCHICAL2() { Say("You can not link/unlink those objects, you must select vertices."); }
void POK_HIERARCHICAL() { Say("Created Link between the objects."); }
void POK_HIERARCHICAL2() { Say("Delete Link between the objects."); }
void POK_SR() { Say("You can not render a raycast within this mode of rendering."); }
void POK_CUBIC() { Say("You cannot apply those parameters."); }
void POK_INVALID() { Say("You can not apply this operation."); }
void POK_CANNOTS() { Say("You can not access to this function when animation is playing."); }
void POK_CANNOTLINK() { Say("You can not link this bone twice."); }
void POK_SAVED() { Say("An picture file (.png) has been saved with your choice."); }
void POK_NOTHING() { Say("There is nothing to do with your selection."); }
void POK_NOTHINGBANK() { Say("You must set up BANK objects first."); }
void POK_USAGE() { Say("The option choosen will be active at next run of the application."); }

void POK_SCRIPT() {
  Say(SCRIPT_PROG_USE_BYTECODE_FOR_DEBUG ? "Animation Script has been compiled in **Debug** mode."
                                         : "Animation Script has been compiled.");
}

void POK_ERRORMESSAGE(const char* text) { Say(text); }
void POK_ERRORINSCRIPT() { Show(); }

// The log keeps the marks, since the shell's cursor functions do nothing.
void POK_WAIT() {
  SetWaitMouseCursorC();
  kit::LogLine("cursor", "wait");
}

void POK_ENDWAIT() {
  SetArrowMouseCursorC();
  kit::LogLine("cursor", "arrow");
}

void DEFER_INFOS(const char* text) {
  Keep(text);
  DEFER = 1;
  kit::LogLine("defer", str_Attention);
}

bool ShowDeferredInfos() {
  if (!DEFER) return false;
  DEFER = 0;
  Show();
  return true;
}

void TooltipMessage(const char* text) {
  ToolTipC(text ? text : "");
  WAIT_TOOLTIP = 50;
}

void TooltipMessageAct(const char* text) {
  ToolTipC2(text ? text : "");
  WAIT_TOOLTIP = 50;
}

void CreateToolTipDynamicInfo() {
  ToolTipC(str_context_help_warning);
  WAIT_TOOLTIP = 70;
}

void CreateToolTipDynamicInfoProcess() {}

void EditorSetNameFile(const char* name) {
  WindowNameC("Velmora");
  if (!name) {
    QEL_FILENAME[0] = 0;
  } else if (name != QEL_FILENAME) {
    const size_t n = strnlen(name, sizeof QEL_FILENAME - 1);
    memmove(QEL_FILENAME, name, n);
    QEL_FILENAME[n] = 0;
  }
}

int WhereIsItTheMouse() {
  const float W = (float)Render.GetWidth();
  const float H = (float)Render.GetHeight();
  const float x = (float)xMouse, y = (float)yMouse;
  const float E = (float)(int)(W - TOGGLE_SHOWRIGHTWINDOW * SIZE_RIGHT_WINDOW);
  const float T = HEIGHT_PANEL_TITLEBAR;
  WINDOWS_LAYER = 0;
  if (TOGGLE_SHOWTEXTURES && x > 0 && x < E && y > H - TOGGLE_SHOWTEXTURES * SIZE_TRENDER_Y) return ZONE_STRIP;
  if (TOGGLE_SHOWRIGHTWINDOW && x > E && y > 0) return ZONE_PANELS;
  int zone = (x > 0 && x < RENDERX && y > 0) ? ZONE_VIEW : ZONE_NONE;
  if (MAPPEREDIT_MANIA) {
    const float mx = mappereditmania[0], my = mappereditmania[1];
    if (x > mx - 2 && y > my - 2 - 1.3f * T && x < mx + 0.8f * H + 34 && y < H) {
      zone = ZONE_VIEW;
      WINDOWS_LAYER = 1;
    }
  }
  if (SPRAY_MANIA) {
    const float sx = sprayeditmania[0], sy = sprayeditmania[1];
    if (x > sx && y > sy && x < sx + 0.29f * W && y < sy + 2 + 0.3f * H) {
      zone = ZONE_VIEW;
      WINDOWS_LAYER = 1;
    }
  }
  if (UNDO_MANIA) {
    const float ux = undoeditmania[0], uy = undoeditmania[1];
    if (x > ux && y > uy - 1.3f * T && x < ux + 0.19f * W && y < uy + 272) {
      WINDOWS_LAYER = 1;
      return ZONE_VIEW;
    }
  }
  return zone;
}
