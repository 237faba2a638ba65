// The interface-file loader: a text file of our own naming the application's
// delegate and, per controller, its class, outlet, window and controls. Loading
// makes the registered controller classes, the windows and controls, connects
// the outlets (missing ones stay null) and runs awakeFromNib, the delegate's
// last.
//
// The format, one statement a line, '#' starting a comment line; texts in
// double quotes (UTF-8, \" and \\ escaped), '-' for none:
//   delegate CLASS
//   controller CLASS OUTLET
//   window "TITLE" X Y W H                      the controller's window
//   control KIND OUTLET X Y W H "LABEL" ACTION  a control of that window
//   default OUTLET                              the window's Return button
//   cancel OUTLET                               its Escape and close-box button
//   toolitem IDENTIFIER "LABEL" "TOOL TIP" ACTION  an item of the controller's toolbar
// KIND is one of label, field, button, check, slider, progress, box, image,
// table, browser, path, radio, textview; a browser's and a path control's
// ACTION is their double action. A window and its controls belong to the controller
// above them; frames are in points, controls' from the window's bottom left.
// The controller's outlets are "window" and the controls' outlet names; the
// delegate's outlets are the controllers' outlet names. Tool items go, in the
// file's order, into the toolbar the controller's class gives (none: left out),
// their action sent to the controller.
#pragma once

#include "platform/kit/controls.h"

namespace kit {

// A controller class the loader can make. Instances come from create and go to
// destroy; setOutlet connects an outlet (false when the class has none of that
// name: the file's object stays unconnected); action finds a method by name
// (null: none); awakeFromNib runs once every outlet is connected. Any function
// but create may be null.
struct ControllerClass {
  const char* name = nullptr;
  void* (*create)() = nullptr;
  void (*destroy)(void* instance) = nullptr;
  bool (*setOutlet)(void* instance, const char* outlet, void* object) = nullptr;
  ActionFunction (*action)(const char* name) = nullptr;
  void (*awakeFromNib)(void* instance) = nullptr;
  Toolbar* (*toolbar)(void* instance) = nullptr;  // where its tool items go
};

// Registers a class (a later one of the same name replaces it); false when the
// table of 256 classes is full or the class has no name or create.
bool RegisterControllerClass(const ControllerClass& cls);
const ControllerClass* FindControllerClass(const char* name);
void ForgetControllerClasses();  // tests

struct InterfaceFile;

// Loads an interface file and wakes its objects; null with the reason (file and
// line) in error when it cannot be read or a line is malformed; nothing of a
// refused file is made. A controller whose class is not registered is left out
// (its outlet stays null), noted in the warnings.
InterfaceFile* LoadInterfaceFile(const char* path, char* error, int errorSize);
// The same from text in memory.
InterfaceFile* LoadInterfaceText(const char* text, int length, char* error, int errorSize);
// Closes the windows, destroys the controllers and frees the controls.
void FreeInterfaceFile(InterfaceFile* file);

// The file being loaded or loaded last and not freed (the delegate's whole run
// happens inside its loading), null when none.
InterfaceFile* MainInterfaceFile();
void* InterfaceDelegate(InterfaceFile* file);
// A controller by outlet, its window, and a control by controller and outlet;
// null when missing.
void* InterfaceController(InterfaceFile* file, const char* outlet);
DialogWindow* InterfaceWindow(InterfaceFile* file, const char* controllerOutlet);
Control* InterfaceControl(InterfaceFile* file, const char* controllerOutlet, const char* controlOutlet);
// Sends a message to the controller of an outlet: runs the action its class
// finds under that name (a selector such as "reload" or "doOk:") with sender
// as the control; false when the controller or the action is missing.
bool SendControllerMessage(InterfaceFile* file, const char* outlet, const char* message, Control* sender = nullptr);
// Controllers left out (class not registered), one per line.
const char* InterfaceWarnings(InterfaceFile* file);

}  // namespace kit
