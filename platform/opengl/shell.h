// The glimpse viewer's shell on Linux: the SDL2 window with its legacy OpenGL
// context, the translation of SDL events into the engine's input globals, the
// per-frame event exchange, presentation, the clipboard and the user folders.
#pragma once

#include "platform/kit/keys.h"

union SDL_Event;

enum { SHELL_PATH_SIZE = 1024, SHELL_KEYS = 512 };

// The scene file named by the open-file event (the first argument or a dropped
// file), one byte a character; ShaderName stays empty until one is given.
extern char loadqel_fname[SHELL_PATH_SIZE];
extern char ShaderName[SHELL_PATH_SIZE];
// The view's size in pixels; TAG_RESIZE is set when an exchange changed it.
extern int WX, WY;
extern int TAG_RESIZE;
extern unsigned char KeyUp, Capital;
extern int mouseDown, mouseUp;

// The raw input record that the event handlers write and ReadEvents exchanges
// with the engine's globals.
struct ShellInput {
  int button[3];  // left, right, middle (the middle one is never passed on)
  int x, y;
  int wheel;  // 1 wheel towards the user, -1 away, 0 none this pump
  unsigned char keyDown, keyDownPass, keyUp;
  int lastKey;
  unsigned char capsLock;
  int keys[SHELL_KEYS];
  int timelapse[SHELL_KEYS];
  int mouseUp, mouseDown;
};
extern ShellInput MyUI;

// Key index of a key that types no character (modifiers, arrows, F-keys, page
// keys, Return, Escape, Tab, backspace, forward delete); -1 for other keys.
int ShellKeyIndex(int sdlKeycode);
// Utf8ToLatin1 and Latin1ToUtf8 convert typed text and the clipboard.
// Makes the system clipboard (as Latin-1) the text editors' clipboard.
void InstallShellClipboard();

// Applies one SDL event to MyUI (and the open-file names and the quit flag).
void ShellHandleEvent(const SDL_Event* event);
// Clears MyUI (key table, buttons, flags; last key -1).
void ShellClearInput();
// Non-zero once the window was closed (or SDL asked to quit).
int ShellQuitRequested();

// Dispatches every pending event without waiting; zeroes the wheel step first.
ShellInput* PollDeviceC();
// The per-frame input exchange; 1 while Escape is up and the window open.
int ReadEvents();
// The view's size in pixels; 0 by 0 without a window.
void GetWindowSizeC(int* width, int* height);
// Presents the frame (after any capture the drive file asks for this frame),
// then sleeps 27 ms.
void SwapBufferC();
// Sets the window title (Latin-1 text); nothing for null or "(null)".
void WindowNameC(const char* text);
void SetMousePositionC(int x, int y);
void WarpMouse(int x, int y);

// Frame numbering of the drive file: the main loop's first pass is frame 1.
void ShellStartFrames();

// The user data folder: $XDG_DATA_HOME/RQT/Velmora, else ~/.local/share/RQT/Velmora,
// made with mode 0700 and written into parentdir. 0 when no folder can be made.
int ShellUserFolder();
// Copies Edit/consola.ttf and Tutorials/tutorial9.html from the resource root
// into the user data folder where they are missing. 0 when one is still missing.
int ShellMirrorResources(const char* resourceRoot);

// The whole program: window, waiting screen, main program, settings; returns
// the exit status (1 with a message on standard error when it cannot run).
int GlimpseMain(int argc, char** argv);
