// Game pads and joysticks as a HID manager over SDL_GameController (plain
// SDL_Joystick where SDL has no mapping): devices are matched by usage page and
// usage (1 and 5 a game pad, 1 and 4 a joystick); their controls reach the
// input-value callback as button (type 2) and misc (type 1) elements while
// events are drained.
#pragma once

union SDL_Event;

namespace kit {

enum { HID_ELEMENT_MISC = 1, HID_ELEMENT_BUTTON = 2 };
enum { HID_PAGE_GENERIC_DESKTOP = 1, HID_USAGE_JOYSTICK = 4, HID_USAGE_GAME_PAD = 5 };
enum { HID_USAGE_X = 0x30, HID_USAGE_Y = 0x31, HID_USAGE_HAT = 0x39 };

// One matching dictionary: "DeviceUsagePage" and "DeviceUsage".
struct HIDMatch {
  int usagePage = 0;
  int usage = 0;
};

struct HIDValue {
  int elementType = 0;  // HID_ELEMENT_*
  int usagePage = 0;
  int usage = 0;
  int integerValue = 0;
};

struct HIDManager;
typedef void (*HIDDeviceCallback)(void* context, int result, void* sender, int device);
typedef void (*HIDValueCallback)(void* context, int result, void* sender, const HIDValue& value);

HIDManager* HIDManagerCreate();
void HIDManagerRelease(HIDManager* manager);
void HIDManagerSetDeviceMatchingMultiple(HIDManager* manager, const HIDMatch* matches, int count);
void HIDManagerRegisterDeviceMatchingCallback(HIDManager* manager, HIDDeviceCallback callback, void* context);
void HIDManagerRegisterDeviceRemovalCallback(HIDManager* manager, HIDDeviceCallback callback, void* context);
// Values are delivered only once the manager is scheduled (on the event drain).
void HIDManagerScheduleWithRunLoop(HIDManager* manager);
// Opens SDL's game-controller support and the matching devices; 0 on success.
int HIDManagerOpen(HIDManager* manager);
void HIDManagerRegisterInputValueCallback(HIDManager* manager, HIDValueCallback callback, void* context);
// Number of devices the manager holds open.
int HIDManagerDeviceCount(const HIDManager* manager);

// Handles a game-pad or joystick event during the drain (callbacks run here);
// true when the event was one.
bool HIDHandleEvent(const SDL_Event& event);

// A stick axis (-32768 to 32767) rescaled to 0 to 255.
int HIDAxisValue(int axis);

}  // namespace kit
