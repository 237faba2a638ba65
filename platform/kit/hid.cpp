// HID manager over SDL's game controllers and joysticks.
#include "platform/kit/hid.h"

#include <SDL2/SDL.h>  // Required for: SDL_GameController*, SDL_Joystick*, events

namespace kit {

namespace {

enum { MAX_DEVICES = 16, MAX_MATCHES = 8 };

struct Device {
  SDL_JoystickID id = -1;
  SDL_GameController* controller = nullptr;
  SDL_Joystick* joystick = nullptr;  // only when SDL has no mapping
  bool dpad[4] = {};                 // up, down, left, right
  bool trigger[2] = {};
};

}  // namespace

struct HIDManager {
  HIDMatch matches[MAX_MATCHES];
  int matchCount = 0;
  HIDDeviceCallback added = nullptr, removed = nullptr;
  void *addedContext = nullptr, *removedContext = nullptr;
  HIDValueCallback value = nullptr;
  void* valueContext = nullptr;
  bool scheduled = false, open = false;
  Device devices[MAX_DEVICES];
};

namespace {

HIDManager* active = nullptr;

bool Matches(const HIDManager* m, int usage) {
  for (int i = 0; i < m->matchCount; i++)
    if (m->matches[i].usagePage == HID_PAGE_GENERIC_DESKTOP && m->matches[i].usage == usage) return true;
  return false;
}

Device* Find(HIDManager* m, SDL_JoystickID id) {
  for (Device& d : m->devices)
    if (d.id == id && (d.controller || d.joystick)) return &d;
  return nullptr;
}

void Add(HIDManager* m, int index) {
  if (Find(m, SDL_JoystickGetDeviceInstanceID(index))) return;
  const bool mapped = SDL_IsGameController(index);
  if (!Matches(m, mapped ? HID_USAGE_GAME_PAD : HID_USAGE_JOYSTICK)) return;
  for (Device& d : m->devices) {
    if (d.controller || d.joystick) continue;
    d = Device();
    if (mapped) {
      d.controller = SDL_GameControllerOpen(index);
      if (!d.controller) return;
      d.id = SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(d.controller));
    } else {
      d.joystick = SDL_JoystickOpen(index);
      if (!d.joystick) return;
      d.id = SDL_JoystickInstanceID(d.joystick);
    }
    if (m->added) m->added(m->addedContext, 0, m, d.id);
    return;
  }
}

void Close(HIDManager* m, Device& d) {
  if (d.controller) SDL_GameControllerClose(d.controller);
  if (d.joystick) SDL_JoystickClose(d.joystick);
  const int id = d.id;
  d = Device();
  if (m->removed) m->removed(m->removedContext, 0, m, id);
}

void Send(HIDManager* m, int type, int usage, int value) {
  if (!m->value || !m->scheduled) return;
  HIDValue v;
  v.elementType = type;
  v.usagePage = type == HID_ELEMENT_BUTTON ? 9 : HID_PAGE_GENERIC_DESKTOP;
  v.usage = usage;
  v.integerValue = value;
  m->value(m->valueContext, 0, m, v);
}

int HatOf(bool up, bool down, bool left, bool right) {
  if (up && right) return 1;
  if (right && down) return 3;
  if (down && left) return 5;
  if (left && up) return 7;
  if (up) return 0;
  if (right) return 2;
  if (down) return 4;
  if (left) return 6;
  return 15;
}

// Controller buttons as button usages; 0 for none (the d-pad is a hat).
int ButtonUsage(int button) {
  switch (button) {
    case SDL_CONTROLLER_BUTTON_A: return 1;
    case SDL_CONTROLLER_BUTTON_B: return 2;
    case SDL_CONTROLLER_BUTTON_X: return 3;
    case SDL_CONTROLLER_BUTTON_Y: return 4;
    case SDL_CONTROLLER_BUTTON_LEFTSHOULDER: return 5;
    case SDL_CONTROLLER_BUTTON_RIGHTSHOULDER: return 6;
    case SDL_CONTROLLER_BUTTON_LEFTSTICK: return 9;
    case SDL_CONTROLLER_BUTTON_RIGHTSTICK: return 10;
    case SDL_CONTROLLER_BUTTON_BACK: return 11;
    case SDL_CONTROLLER_BUTTON_START: return 12;
    default: return 0;
  }
}

void ControllerButton(HIDManager* m, Device& d, int button, bool down) {
  int dir = -1;
  switch (button) {
    case SDL_CONTROLLER_BUTTON_DPAD_UP: dir = 0; break;
    case SDL_CONTROLLER_BUTTON_DPAD_DOWN: dir = 1; break;
    case SDL_CONTROLLER_BUTTON_DPAD_LEFT: dir = 2; break;
    case SDL_CONTROLLER_BUTTON_DPAD_RIGHT: dir = 3; break;
    default: break;
  }
  if (dir >= 0) {
    d.dpad[dir] = down;
    Send(m, HID_ELEMENT_MISC, HID_USAGE_HAT, HatOf(d.dpad[0], d.dpad[1], d.dpad[2], d.dpad[3]));
    return;
  }
  if (const int usage = ButtonUsage(button)) Send(m, HID_ELEMENT_BUTTON, usage, down ? 1 : 0);
}

void ControllerAxis(HIDManager* m, Device& d, int axis, int value) {
  if (axis == SDL_CONTROLLER_AXIS_LEFTX) Send(m, HID_ELEMENT_MISC, HID_USAGE_X, HIDAxisValue(value));
  if (axis == SDL_CONTROLLER_AXIS_LEFTY) Send(m, HID_ELEMENT_MISC, HID_USAGE_Y, HIDAxisValue(value));
  if (axis == SDL_CONTROLLER_AXIS_TRIGGERLEFT || axis == SDL_CONTROLLER_AXIS_TRIGGERRIGHT) {
    const int t = axis == SDL_CONTROLLER_AXIS_TRIGGERLEFT ? 0 : 1;
    const bool pressed = value > 16383;
    if (pressed != d.trigger[t]) {
      d.trigger[t] = pressed;
      Send(m, HID_ELEMENT_BUTTON, 7 + t, pressed ? 1 : 0);
    }
  }
}

int HatValue(int hat) {
  return HatOf(hat & SDL_HAT_UP, hat & SDL_HAT_DOWN, hat & SDL_HAT_LEFT, hat & SDL_HAT_RIGHT);
}

}  // namespace

int HIDAxisValue(int axis) {
  if (axis < -32768) axis = -32768;
  if (axis > 32767) axis = 32767;
  return (axis + 32768) * 255 / 65535;
}

HIDManager* HIDManagerCreate() { return new HIDManager(); }

void HIDManagerRelease(HIDManager* m) {
  if (!m) return;
  for (Device& d : m->devices)
    if (d.controller || d.joystick) Close(m, d);
  if (active == m) active = nullptr;
  if (m->open) SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
  delete m;
}

void HIDManagerSetDeviceMatchingMultiple(HIDManager* m, const HIDMatch* matches, int count) {
  if (!m) return;
  m->matchCount = 0;
  for (int i = 0; i < count && i < MAX_MATCHES; i++) m->matches[m->matchCount++] = matches[i];
}

void HIDManagerRegisterDeviceMatchingCallback(HIDManager* m, HIDDeviceCallback callback, void* context) {
  if (!m) return;
  m->added = callback;
  m->addedContext = context;
}

void HIDManagerRegisterDeviceRemovalCallback(HIDManager* m, HIDDeviceCallback callback, void* context) {
  if (!m) return;
  m->removed = callback;
  m->removedContext = context;
}

void HIDManagerScheduleWithRunLoop(HIDManager* m) {
  if (m) m->scheduled = true;
}

int HIDManagerOpen(HIDManager* m) {
  if (!m) return -1;
  if (!m->open) {
    if (SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) != 0) return -1;
    m->open = true;
  }
  active = m;
  for (int i = 0; i < SDL_NumJoysticks(); i++) Add(m, i);
  return 0;
}

void HIDManagerRegisterInputValueCallback(HIDManager* m, HIDValueCallback callback, void* context) {
  if (!m) return;
  m->value = callback;
  m->valueContext = context;
}

int HIDManagerDeviceCount(const HIDManager* m) {
  int n = 0;
  if (m)
    for (const Device& d : m->devices) n += d.controller || d.joystick ? 1 : 0;
  return n;
}

bool HIDHandleEvent(const SDL_Event& e) {
  HIDManager* m = active;
  switch (e.type) {
    case SDL_JOYDEVICEADDED:
      if (m) Add(m, e.jdevice.which);
      return true;
    case SDL_JOYDEVICEREMOVED:
      if (m)
        if (Device* d = Find(m, e.jdevice.which)) Close(m, *d);
      return true;
    case SDL_CONTROLLERDEVICEADDED:
    case SDL_CONTROLLERDEVICEREMOVED:
    case SDL_CONTROLLERDEVICEREMAPPED:
      return true;
    case SDL_CONTROLLERBUTTONDOWN:
    case SDL_CONTROLLERBUTTONUP:
      if (m)
        if (Device* d = Find(m, e.cbutton.which); d && d->controller)
          ControllerButton(m, *d, e.cbutton.button, e.type == SDL_CONTROLLERBUTTONDOWN);
      return true;
    case SDL_CONTROLLERAXISMOTION:
      if (m)
        if (Device* d = Find(m, e.caxis.which); d && d->controller) ControllerAxis(m, *d, e.caxis.axis, e.caxis.value);
      return true;
    case SDL_JOYBUTTONDOWN:
    case SDL_JOYBUTTONUP:
      if (m)
        if (Device* d = Find(m, e.jbutton.which); d && d->joystick && e.jbutton.button < 12)
          Send(m, HID_ELEMENT_BUTTON, e.jbutton.button + 1, e.type == SDL_JOYBUTTONDOWN ? 1 : 0);
      return true;
    case SDL_JOYAXISMOTION:
      if (m)
        if (Device* d = Find(m, e.jaxis.which); d && d->joystick && e.jaxis.axis < 2)
          Send(m, HID_ELEMENT_MISC, e.jaxis.axis == 0 ? HID_USAGE_X : HID_USAGE_Y, HIDAxisValue(e.jaxis.value));
      return true;
    case SDL_JOYHATMOTION:
      if (m)
        if (Device* d = Find(m, e.jhat.which); d && d->joystick && e.jhat.hat == 0)
          Send(m, HID_ELEMENT_MISC, HID_USAGE_HAT, HatValue(e.jhat.value));
      return true;
    case SDL_JOYBALLMOTION:
    case SDL_JOYBATTERYUPDATED:
    case SDL_CONTROLLERTOUCHPADDOWN:
    case SDL_CONTROLLERTOUCHPADMOTION:
    case SDL_CONTROLLERTOUCHPADUP:
    case SDL_CONTROLLERSENSORUPDATE:
      return true;
    default:
      return false;
  }
}

}  // namespace kit
