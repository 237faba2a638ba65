// The main window (a menu strip and a toolbar strip above the 3D view), the
// borderless splash window, in-view windows floating above the view, pop-up
// menus and the tooltip bubble; hit-testing, the key window and focus; and the
// compositor that draws all of it over the frame the layer copied to the window.
//
// Coordinates: screen frames have their origin at the bottom left of the main
// screen; event positions and in-view rectangles are in view points with y from
// the view's bottom edge, so the strips lie above y = view height.
#pragma once

#include "platform/kit/controls.h"

struct SDL_Window;

namespace kit {

enum { WINDOW_LEVEL_FLOATING = 24 };
// Heights of the strips in points; a strip takes room only while it has items.
enum { MENU_STRIP_HEIGHT = 22, TOOLBAR_STRIP_HEIGHT = 32 };

// ---- Main window ----

// Opens the main window: titled, closable, resizable, its content the strips
// above a view of viewWidth x viewHeight points, the content's bottom-left corner
// at (x, y) on the screen. With gl set it gets an OpenGL 3.3 core context, made
// current. It becomes the kit's main window (screen.h) and event view (app.h).
// False with the reason in error when SDL refuses the window or the context.
bool OpenMainWindow(double x, double y, double viewWidth, double viewHeight, bool gl, char* error,
                    int errorSize);
void CloseMainWindow();
// The main window's GL context (an SDL_GLContext), null without one.
void* MainGLContext();
// Shows the back buffer of the main window (the layer's swap callback).
void SwapMainWindow();
// The main window's size in pixels (its drawable), 0 x 0 without one.
void MainWindowPixelSize(int* width, int* height);

// The title, Latin-1 (shown as UTF-8); each change is logged as "title <text>".
void SetMainWindowTitle(const char* latin1);
const char* MainWindowTitle();
void OrderFrontMainWindow();

// The view: its size in points, and its rectangle in the window from the
// window's top-left corner (below the strips). Setting the size grows the
// window by the strips.
void SetViewSize(double width, double height);
void ViewSize(double* width, double* height);
Rect ViewRectInWindow();
// Takes a window resize from SDL: the view is what the strips leave.
void LayoutMainWindow();

// The menu strip's menu (its items' submenus drop down from the strip) and the
// toolbar; not owned; null removes them.
void SetMainMenu(Menu* menu);
Menu* MainMenu();
void SetToolbar(Toolbar* toolbar);
Toolbar* MainToolbar();
double MenuStripHeight();
double ToolbarStripHeight();

// ---- Splash ----

// A borderless window at (x, y) on the screen, width x height points, showing an
// RGBA picture (top row first) scaled to fill it; false when SDL refuses it.
bool ShowSplash(double x, double y, double width, double height, const unsigned char* rgba, int imageWidth,
                int imageHeight);
void CloseSplash();
SDL_Window* SplashWindow();

// ---- In-view windows ----

// Shows a window above the view, front-most among its level, and makes it key.
// A window whose content frame lies outside the view is moved into it.
void OrderFront(DialogWindow* window);
// Hides a window and marks it closed; the next window becomes key.
void CloseWindow(DialogWindow* window);
// Hides a window without closing it.
void OrderOut(DialogWindow* window);
// Places a window's content in the middle of the view.
void CenterInView(DialogWindow* window);
// Where a shown window lies in the view (view points, y from the bottom).
Rect WindowRectInView(const DialogWindow* window);
// A control's rectangle in the view.
Rect ControlRectInView(const DialogWindow* window, const Control* control);
// Shown windows, back to front.
int WindowCount();
DialogWindow* WindowAt(int index);
DialogWindow* KeyWindow();
void MakeKeyWindow(DialogWindow* window);
// The control of a window that takes typed keys (null: none).
void MakeFirstResponder(DialogWindow* window, Control* control);
// Forgets every shown window, menu and tooltip (tests, shutdown).
void ForgetWindows();

// ---- Hit-testing and events ----

enum HitPart { HIT_NONE, HIT_VIEW, HIT_MENU_STRIP, HIT_TOOLBAR, HIT_WINDOW, HIT_MENU };
struct Hit {
  HitPart part = HIT_NONE;
  DialogWindow* window = nullptr;  // HIT_WINDOW
  Control* control = nullptr;      // HIT_WINDOW: the control under the point, or null
  Menu* menu = nullptr;            // HIT_MENU, HIT_MENU_STRIP: the menu shown there
  int item = -1;                   // menu, strip or toolbar item index, -1 none
};
// What lies at a point (view points, y from the bottom): an open menu first,
// then in-view windows front to back, the strips, the view.
Hit HitTest(double x, double y);

// Gives the windows, menus and strips the first look at an event (clicks,
// drags, typing into a focused field); true when they took it. SendEvent
// (app.h) calls it before the first responder.
bool WindowsTakeEvent(const Event& event);
// Sends cut:, copy:, paste: or selectAll: down the responder chain (the key
// window's focused field); false when nothing handled it.
bool SendStandardAction(StandardAction action);

// ---- Menus and the tooltip ----

// Opens a menu with its top-left corner at a view point; picking an item runs
// its action and closes it, a click elsewhere closes it.
void PopUpMenu(Menu* menu, double x, double y);
Menu* OpenMenu();
void CloseMenus();
// Picks item index of a menu as a click would: runs its action when enabled;
// false when greyed or out of range.
bool PickMenuItem(Menu* menu, int index);
// Runs a toolbar item's action; false when disabled or out of range.
bool PickToolbarItem(int index);

// Shows the bubble with its top-left corner near a view point; logged as
// "tooltip <text>".
void ShowToolTip(const char* latin1, double x, double y);
void HideToolTip();
bool ToolTipShown();
const char* ToolTipText();
Rect ToolTipRect();  // in the view

// ---- Compositor ----

// The TrueType font of the strips, windows and bubble (DejaVu Sans); unset, the
// system's DejaVu Sans is looked for.
void SetInterfaceFont(const char* path);
// Draws the strips, the tooltip, in-view windows and open menus (in that order,
// each over the ones before) over what the main window's back buffer holds, keeping a copy of the frame first (GL 3.3
// core, the main context current). The layer's present hook; does nothing with
// VELMORA_GPU=record or without a context.
void ComposeWindows(void* context);
// Presents the last frame again with the windows over it and swaps, for
// updateWindows while no frame runs: nothing while frames are being presented
// (one came in the last 50 ms), at most 60 times a second otherwise.
void RedrawWindows();
// A frame shown with nothing over it is not kept (copying every frame would
// halve the frame rate of a software renderer). A redraw then asks this source
// to draw the last frame into the main window's back buffer again (the layer
// presenting its last drawable without the swap); without a source, or when it
// answers false, such a frame redraws in the frame grey (64, 64, 64).
void SetFrameSource(bool (*redraw)(void* context), void* context);
// The window as shown (the last frame and the windows over it), RGBA, top row
// first, a heap block the caller frees; null without pixels (no context, or a
// frame shown with nothing over it that was not kept and that no source draws
// again; a pass with a drive-file capture due keeps its frame).
unsigned char* CaptureWindow(int* width, int* height);

}  // namespace kit
