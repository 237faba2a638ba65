// What every dialog controller's registration shares: outlets connected by
// name, instances made and destroyed by the loader, actions found by name.
#pragma once

#include <string.h>  // Required for: strcmp()

#include "foundation/hostwindows.h"  // Required for: ViewFocusC()
#include "platform/kit/uifile.h"
#include "platform/kit/window.h"  // Required for: CloseWindow()

namespace dialogs {

// An outlet of a controller: its name and where its pointer lives.
template <class T>
bool Connect(const char* name, const char* outlet, T** member, void* object) {
  if (strcmp(name, outlet)) return false;
  *member = (T*)object;
  return true;
}

template <class T>
void* Create() {
  return new T();
}
template <class T>
void Destroy(void* p) {
  delete (T*)p;
}

// One named action of a controller class.
struct NamedAction {
  const char* name;
  kit::ActionFunction function;
};
// A table row running `call` (a member call such as doOk() or set(1)) on the
// controller of class Class.
#define DIALOG_CALL(Class, selector, call) \
  { selector, [](void* t, kit::Control*) { ((Class*)t)->call; } }
// A table row running the method without arguments.
#define DIALOG_ACTION(Class, selector, method) DIALOG_CALL(Class, selector, method())
// The action of a table by name, null when missing.
template <size_t N>
kit::ActionFunction FindAction(const NamedAction (&table)[N], const char* name) {
  for (const NamedAction& a : table)
    if (!strcmp(a.name, name)) return a.function;
  return nullptr;
}

template <class T>
void Register(const char* name, bool (*outlet)(void*, const char*, void*), kit::ActionFunction (*action)(const char*),
              void (*awake)(void*) = nullptr, kit::Toolbar* (*toolbar)(void*) = nullptr) {
  kit::ControllerClass c;
  c.name = name;
  c.create = Create<T>;
  c.destroy = Destroy<T>;
  c.setOutlet = outlet;
  c.action = action;
  c.awakeFromNib = awake;
  c.toolbar = toolbar;
  kit::RegisterControllerClass(c);
}

// How every dialog ends: its window closes and the frames resume.
inline void CloseDialog(kit::DialogWindow* window) {
  if (window) kit::CloseWindow(window);
  ViewFocusC();
}

}  // namespace dialogs
