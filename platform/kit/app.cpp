// The application object over SDL2: event translation, queue, dispatch, end.
#include "platform/kit/app.h"

#include <SDL2/SDL.h>  // Required for: events
#include <limits.h>    // Required for: INT_MIN
#include <stdlib.h>    // Required for: exit()
#include <string.h>    // Required for: memset()

#include "platform/kit/drive.h"  // Required for: DriveOwnsPointer()
#include "platform/kit/hid.h"
#include "platform/kit/screen.h"
#include "platform/kit/window.h"

namespace kit {

void (*updateWindowsHook)() = nullptr;
EventHandler firstResponder = nullptr;
double eventViewWidth = 0, eventViewHeight = 0;

namespace {

enum { QUEUE_SIZE = 256 };

// What each held key's press produced, so that its release carries it.
struct Pressed {
  bool down = false;
  unsigned short characters[EVENT_CHARACTERS];
  int characterCount = 0;
  unsigned short ignoring[EVENT_CHARACTERS];
  int ignoringCount = 0;
};
Pressed pressed[SDL_NUM_SCANCODES];
bool capsOn = false;
// The modifier flags of the last key event, given to mouse events.
unsigned currentFlags = 0;

// Events waiting to be taken; releases of text typed without a key wait for
// the next drain.
Event queue[QUEUE_SIZE];
int queueHead = 0, queueCount = 0;
Event later[QUEUE_SIZE];
int laterCount = 0;

void (*willTerminateHook)() = nullptr;
void (*openFileHook)(const char*) = nullptr;
ExitFunction exitFunction = nullptr;
double viewLeft = 0, viewTop = 0;

void Enqueue(const Event& e, bool atStart) {
  if (queueCount >= QUEUE_SIZE) return;
  if (atStart) {
    queueHead = (queueHead + QUEUE_SIZE - 1) % QUEUE_SIZE;
    queue[queueHead] = e;
  } else {
    queue[(queueHead + queueCount) % QUEUE_SIZE] = e;
  }
  queueCount++;
}

bool Dequeue(Event* out) {
  if (!queueCount) return false;
  *out = queue[queueHead];
  queueHead = (queueHead + 1) % QUEUE_SIZE;
  queueCount--;
  return true;
}

void Locate(Event* out, int x, int y) {
  out->x = (double)x - viewLeft;
  out->y = eventViewHeight - ((double)y - viewTop) - 0.5;
}

bool IsModifier(SDL_Scancode s) {
  return s == SDL_SCANCODE_LCTRL || s == SDL_SCANCODE_RCTRL || s == SDL_SCANCODE_LSHIFT ||
         s == SDL_SCANCODE_RSHIFT || s == SDL_SCANCODE_LALT || s == SDL_SCANCODE_RALT || s == SDL_SCANCODE_LGUI ||
         s == SDL_SCANCODE_RGUI;
}

// The characters of a text event; with plain set, also as the characters
// ignoring modifiers.
void SetText(Event* out, const char* utf8, bool plain) {
  char latin[SDL_TEXTINPUTEVENT_TEXT_SIZE];
  const int n = Utf8ToLatin1(utf8, latin, sizeof latin);
  out->characterCount = 0;
  if (plain) out->ignoringCount = 0;
  for (int i = 0; i < n && i < EVENT_CHARACTERS; i++) {
    out->characters[out->characterCount++] = (unsigned char)latin[i];
    if (plain) out->charactersIgnoringModifiers[out->ignoringCount++] = (unsigned char)latin[i];
  }
}

// What a key's press produced, for its release.
void Remember(int scancode, const Event& e) {
  Pressed& p = pressed[scancode];
  p.down = true;
  memcpy(p.characters, e.characters, sizeof(unsigned short) * (size_t)e.characterCount);
  p.characterCount = e.characterCount;
  memcpy(p.ignoring, e.charactersIgnoringModifiers, sizeof(unsigned short) * (size_t)e.ignoringCount);
  p.ignoringCount = e.ignoringCount;
}

// Copies an event's fields and the characters its counts cover.
void CopyEvent(Event* to, const Event& from) {
  to->type = from.type;
  to->keyCode = from.keyCode;
  to->modifierFlags = from.modifierFlags;
  to->characterCount = from.characterCount;
  to->ignoringCount = from.ignoringCount;
  memcpy(to->characters, from.characters, sizeof(unsigned short) * (size_t)from.characterCount);
  memcpy(to->charactersIgnoringModifiers, from.charactersIgnoringModifiers,
         sizeof(unsigned short) * (size_t)from.ignoringCount);
  to->isARepeat = from.isARepeat;
  to->x = from.x;
  to->y = from.y;
  to->deltaY = from.deltaY;
  to->clickCount = from.clickCount;
}

// A key press whose text may follow waits for the next SDL event.
bool holding = false;
Event held;
int heldScancode = 0;

bool KeyEvent(const SDL_KeyboardEvent& k, Event* out, bool* textMayFollow) {
  const SDL_Scancode scancode = k.keysym.scancode;
  const bool down = k.type == SDL_KEYDOWN;
  const bool caps = (k.keysym.mod & KMOD_CAPS) != 0;
  out->modifierFlags = currentFlags = ModifierFlags(k.keysym.mod);
  if (caps != capsOn) {  // a change of the caps state: key code 57, once
    capsOn = caps;
    Event flags = *out;
    flags.type = EVENT_FLAGS_CHANGED;
    flags.keyCode = KEY_CAPS_LOCK;
    if (scancode == SDL_SCANCODE_CAPSLOCK) {
      *out = flags;
      return true;
    }
    Enqueue(flags, true);
  }
  if (scancode == SDL_SCANCODE_CAPSLOCK || scancode <= 0 || scancode >= SDL_NUM_SCANCODES) return false;
  out->keyCode = KeyCodeOfScancode(scancode);
  if (IsModifier(scancode)) {
    if (k.repeat) return false;
    out->type = EVENT_FLAGS_CHANGED;
    return true;
  }
  Pressed& p = pressed[scancode];
  if (!down) {
    out->type = EVENT_KEY_UP;
    if (p.down) {
      memcpy(out->characters, p.characters, sizeof(unsigned short) * (size_t)p.characterCount);
      out->characterCount = p.characterCount;
      memcpy(out->charactersIgnoringModifiers, p.ignoring, sizeof(unsigned short) * (size_t)p.ignoringCount);
      out->ignoringCount = p.ignoringCount;
    }
    p.down = false;
    return true;
  }
  out->type = EVENT_KEY_DOWN;
  out->isARepeat = k.repeat != 0;
  const int sym = k.keysym.sym;
  if (const unsigned special = SpecialKeyCharacter(sym)) {
    out->characters[0] = out->charactersIgnoringModifiers[0] = (unsigned short)special;
    out->characterCount = out->ignoringCount = 1;
    Remember(scancode, *out);
    return true;
  }
  // A Ctrl chord, which SDL sends without text, types the key's own character,
  // Shift upper-casing letters; other keys type the text SDL sends next (none
  // for a dead key).
  if (k.keysym.mod & KMOD_CTRL)
    if (const unsigned c = ChordCharacter(sym, (k.keysym.mod & KMOD_SHIFT) != 0)) {
      out->characters[0] = (unsigned short)c;
      out->characterCount = 1;
    }
  if (const unsigned c = ChordCharacter(sym, false)) {
    out->charactersIgnoringModifiers[0] = (unsigned short)c;
    out->ignoringCount = 1;
  }
  *textMayFollow = true;
  return true;
}

bool Translate(const SDL_Event& e, Event* out, bool* textMayFollow) {
  // Field by field: the character arrays are read only up to their counts.
  out->type = EVENT_NONE;
  out->keyCode = KEY_NONE;
  out->modifierFlags = 0;
  out->characterCount = out->ignoringCount = 0;
  out->isARepeat = false;
  out->x = out->y = out->deltaY = 0;
  out->clickCount = 0;
  *textMayFollow = false;
  switch (e.type) {
    case SDL_QUIT:
      Terminate();
      return false;
    case SDL_WINDOWEVENT:
      if (!MainWindow() || e.window.windowID != SDL_GetWindowID(MainWindow())) return false;
      if (e.window.event == SDL_WINDOWEVENT_CLOSE) Terminate();
      if (e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) LayoutMainWindow();
      return false;
    case SDL_DROPFILE:
      if (openFileHook && e.drop.file) openFileHook(e.drop.file);
      return false;
    case SDL_KEYDOWN:
    case SDL_KEYUP:
      return KeyEvent(e.key, out, textMayFollow);
    case SDL_TEXTINPUT:  // text without a key of its own: pressed now, released at the next drain
      SetText(out, e.text.text, true);
      if (!out->characterCount) return false;
      out->type = EVENT_KEY_DOWN;
      out->modifierFlags = currentFlags;
      if (laterCount < QUEUE_SIZE) {
        later[laterCount] = *out;
        later[laterCount++].type = EVENT_KEY_UP;
      }
      return true;
    case SDL_MOUSEMOTION:
      if (SwallowWarpMotion(e.motion.x, e.motion.y)) return false;
      out->type = (e.motion.state & SDL_BUTTON_LMASK)   ? EVENT_LEFT_DRAGGED
                  : (e.motion.state & SDL_BUTTON_RMASK) ? EVENT_RIGHT_DRAGGED
                  : (e.motion.state & SDL_BUTTON_MMASK) ? EVENT_OTHER_DRAGGED
                                                         : EVENT_MOUSE_MOVED;
      out->modifierFlags = currentFlags;
      Locate(out, e.motion.x, e.motion.y);
      return true;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP: {
      const bool down = e.type == SDL_MOUSEBUTTONDOWN;
      if (e.button.button == SDL_BUTTON_LEFT) out->type = down ? EVENT_LEFT_DOWN : EVENT_LEFT_UP;
      else if (e.button.button == SDL_BUTTON_RIGHT) out->type = down ? EVENT_RIGHT_DOWN : EVENT_RIGHT_UP;
      else if (e.button.button == SDL_BUTTON_MIDDLE) out->type = down ? EVENT_OTHER_DOWN : EVENT_OTHER_UP;
      else return false;
      out->modifierFlags = currentFlags;
      out->clickCount = e.button.clicks;
      Locate(out, e.button.x, e.button.y);
      return true;
    }
    case SDL_MOUSEWHEEL: {
      double y = e.wheel.y != 0 ? (double)e.wheel.y : (double)e.wheel.preciseY;
      if (e.wheel.direction == SDL_MOUSEWHEEL_FLIPPED) y = -y;
      if (y == 0) return false;
      out->type = EVENT_SCROLL_WHEEL;
      out->deltaY = y;
      out->modifierFlags = currentFlags;
      Locate(out, e.wheel.mouseX, e.wheel.mouseY);  // where the pointer was when it turned
      return true;
    }
    default:
      HIDHandleEvent(e);
      return false;
  }
}

}  // namespace

bool NextEvent(Event* out) {
  if (Dequeue(out)) return true;
  SDL_Event e;
  while (SDL_PollEvent(&e)) {
    if (DriveOwnsPointer(e)) continue;
    if (holding) {
      holding = false;
      if (e.type == SDL_TEXTINPUT) {
        SetText(&held, e.text.text, false);
        Remember(heldScancode, held);
        CopyEvent(out, held);
        return true;
      }
      Remember(heldScancode, held);
      Enqueue(held, false);  // before what this event makes
    }
    bool textMayFollow = false;
    // A key press is made where it may have to wait.
    Event* into = e.type == SDL_KEYDOWN ? &held : out;
    const bool made = Translate(e, into, &textMayFollow);
    if (e.type == SDL_DROPFILE || e.type == SDL_DROPTEXT) SDL_free(e.drop.file);
    if (made && textMayFollow) {
      heldScancode = e.key.keysym.scancode;
      holding = true;
    } else if (made) {
      if (into != out) CopyEvent(out, held);
      if (!queueCount) return true;
      Enqueue(*out, false);
    }
    if (Dequeue(out)) return true;
  }
  if (holding) {  // no text came
    holding = false;
    Remember(heldScancode, held);
    CopyEvent(out, held);
    return true;
  }
  // The drain ends: releases of keyless text come with the next one.
  for (int i = 0; i < laterCount; i++) Enqueue(later[i], false);
  laterCount = 0;
  return false;
}

void PostEvent(const Event& event, bool atStart) { Enqueue(event, atStart); }


void SetUpdateWindowsHook(void (*hook)()) { updateWindowsHook = hook; }

void SetFirstResponder(EventHandler handler) { firstResponder = handler; }
EventHandler FirstResponder() { return firstResponder; }

void SetEventView(double left, double top, double width, double height) {
  viewLeft = left;
  viewTop = top;
  eventViewWidth = width;
  eventViewHeight = height;
}

double EventViewLeft() { return viewLeft; }
double EventViewTop() { return viewTop; }

void ResetEvents() {
  for (Pressed& p : pressed) p.down = false;
  capsOn = (SDL_GetModState() & KMOD_CAPS) != 0;
  currentFlags = ModifierFlags(SDL_GetModState());
  queueHead = queueCount = laterCount = 0;
  holding = false;
  SwallowWarpMotion(INT_MIN, INT_MIN);
}

void Terminate() {
  if (willTerminateHook) willTerminateHook();
  if (exitFunction) {
    exitFunction(0);
  } else {
    exit(0);
  }
}
void SetWillTerminateHook(void (*hook)()) { willTerminateHook = hook; }
void SetExitFunction(ExitFunction f) { exitFunction = f; }
void SetOpenFileHook(void (*hook)(const char*)) { openFileHook = hook; }

}  // namespace kit
