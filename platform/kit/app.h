// The application object over SDL2: events as the desktop frameworks describe
// them (key codes, modifier flags, characters, positions in the view with y
// from its bottom edge), the event queue, dispatch to the first responder, and
// the end of the process.
#pragma once

#include "platform/kit/keys.h"

namespace kit {

enum EventType {
  EVENT_NONE,
  EVENT_KEY_DOWN,
  EVENT_KEY_UP,
  EVENT_FLAGS_CHANGED,
  EVENT_MOUSE_MOVED,
  EVENT_LEFT_DRAGGED,
  EVENT_RIGHT_DRAGGED,
  EVENT_OTHER_DRAGGED,
  EVENT_LEFT_DOWN,
  EVENT_LEFT_UP,
  EVENT_RIGHT_DOWN,
  EVENT_RIGHT_UP,
  EVENT_OTHER_DOWN,
  EVENT_OTHER_UP,
  EVENT_SCROLL_WHEEL
};

enum { EVENT_CHARACTERS = 32 };

struct Event {
  EventType type = EVENT_NONE;
  unsigned keyCode = KEY_NONE;  // virtual key code of key and flags events
  unsigned modifierFlags = 0;
  // Characters of a key event (Latin-1 or function-key characters), with and
  // without the modifiers applied.
  unsigned short characters[EVENT_CHARACTERS] = {};
  int characterCount = 0;
  unsigned short charactersIgnoringModifiers[EVENT_CHARACTERS] = {};
  int ignoringCount = 0;
  bool isARepeat = false;
  double x = 0, y = 0;  // location in the view (points), y from its bottom edge
  double deltaY = 0;    // wheel: > 0 turned away from the user
  int clickCount = 0;   // mouse down and up: 2 for a double click
};

// The next event, queued ones first, then SDL's pending ones translated,
// without waiting; false when none is left (a drain ends there). Game-pad,
// window, drop and quit events are handled on the way. A key-down takes the
// text event SDL sends after it; a key-up carries what its press produced.
bool NextEvent(Event* out);
// Queues an event at the start or the end of the queue.
void PostEvent(const Event& event, bool atStart);
// Hands an event to the in-view windows, menus and strips (window.h), then,
// when they leave it, to the first responder.
typedef void (*EventHandler)(const Event& event);
extern EventHandler firstResponder;
bool WindowsTakeEvent(const Event& event);
inline void SendEvent(const Event& event) {
  if (WindowsTakeEvent(event)) return;
  if (firstResponder) firstResponder(event);
}
// The application's own sendEvent: a key-down with Command alone among the
// modifiers whose character ignoring modifiers is x, c, v or a sends cut:,
// copy:, paste: or selectAll: (window.h); when that is handled the event ends
// there, else it goes on to SendEvent.
void ApplicationSendEvent(const Event& event);
// Redraws what changed of the windows (nothing until a hook is set).
extern void (*updateWindowsHook)();
inline void UpdateWindows() {
  if (updateWindowsHook) updateWindowsHook();
}
void SetUpdateWindowsHook(void (*hook)());

// The first responder's event handler (the 3D view); null drops events.
void SetFirstResponder(EventHandler handler);
EventHandler FirstResponder();

// The rectangle of the first responder's view in the main window, in points
// from the window's top-left corner; positions of events are relative to it.
void SetEventView(double left, double top, double width, double height);
extern double eventViewWidth, eventViewHeight;
inline double EventViewHeight() { return eventViewHeight; }
inline double EventViewWidth() { return eventViewWidth; }
// The view's top-left corner in the main window, in points.
double EventViewLeft();
double EventViewTop();

// Forgets pressed keys, queued events and the pending warp.
void ResetEvents();

// Ends the process: runs the will-terminate hook, then exits with status 0
// (through the exit seam, which tests replace).
void Terminate();
void SetWillTerminateHook(void (*hook)());
typedef void (*ExitFunction)(int status);
void SetExitFunction(ExitFunction exitFunction);  // null: exit()
// Called with each path of an open-file event (a dropped file).
void SetOpenFileHook(void (*hook)(const char* path));

}  // namespace kit
