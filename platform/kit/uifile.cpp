// The interface-file loader: parse the whole file, then make, connect and wake.
#include "platform/kit/uifile.h"

#include <stdio.h>   // Required for: fread(), snprintf()
#include <stdlib.h>  // Required for: strtod()
#include <string.h>  // Required for: strcmp(), memcpy()

#include <string>
#include <vector>

#include "foundation/regularfile.h"  // Required for: OpenRegularFile()
#include "platform/kit/keys.h"
#include "platform/kit/window.h"

namespace kit {

namespace {

enum { CLASSES = 256, FILE_LIMIT = 1 << 20 };
ControllerClass classes[CLASSES];
int classCount = 0;

InterfaceFile* mainFile = nullptr;

const char* const kKinds[] = {"label", "field", "button", "check",   "slider", "progress", "box",
                              "image", "table", "browser", "path", "radio",  "textview"};

struct ControlLine {
  int kind = 0;  // index in kKinds
  std::string outlet, label, action;
  Rect frame;
};

struct ToolItemLine {
  std::string identifier, label, toolTip, action;
};

struct ControllerLine {
  std::string cls, outlet;
  std::vector<ToolItemLine> toolItems;
  bool hasWindow = false;
  std::string title;
  Rect frame;
  std::vector<ControlLine> controls;
  std::string defaultOutlet, cancelOutlet;  // the window's Return and Escape buttons
};

// Splits a line into words; quoted texts are one word each with escapes undone.
bool Split(const char* p, const char* end, std::vector<std::string>* words, std::vector<bool>* quoted) {
  while (p < end) {
    while (p < end && (*p == ' ' || *p == '\t' || *p == '\r')) p++;
    if (p >= end) break;
    std::string w;
    if (*p == '"') {
      p++;
      while (p < end && *p != '"') {
        if (*p == '\\' && p + 1 < end) p++;
        w += *p++;
      }
      if (p >= end) return false;  // unterminated
      p++;
      quoted->push_back(true);
    } else {
      while (p < end && *p != ' ' && *p != '\t' && *p != '\r') w += *p++;
      quoted->push_back(false);
    }
    words->push_back(w);
  }
  return true;
}

bool Number(const std::string& w, double* out) {
  if (w.empty()) return false;
  char* end = nullptr;
  *out = strtod(w.c_str(), &end);
  return end && !*end && *out > -1e6 && *out < 1e6;
}

bool FrameOf(const std::vector<std::string>& w, size_t at, Rect* r) {
  return Number(w[at], &r->x) && Number(w[at + 1], &r->y) && Number(w[at + 2], &r->w) && Number(w[at + 3], &r->h) &&
         r->w >= 0 && r->h >= 0;
}

bool NameOk(const std::string& w) {
  if (w.empty() || w.size() >= 64) return false;
  for (char c : w)
    if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == ':'))
      return false;
  return true;
}

Control* MakeControl(int kind) {
  switch (kind) {
    case 0:
      return new Label;
    case 1:
      return new TextField;
    case 2:
      return new Button;
    case 3:
      return new CheckBox;
    case 4:
      return new Slider;
    case 5:
      return new ProgressIndicator;
    case 6:
      return new Box;
    case 7:
      return new ImageView;
    case 8:
      return new TableView;
    case 9:
      return new Browser;
    case 10:
      return new PathControl;
    case 11:
      return new RadioButton;
    default:
      return new TextView;
  }
}

void DeleteControl(Control* c) {
  switch (c->kind) {
    case KIND_LABEL:
      delete static_cast<Label*>(c);
      break;
    case KIND_TEXT_FIELD:
      delete static_cast<TextField*>(c);
      break;
    case KIND_BUTTON:
      delete static_cast<Button*>(c);
      break;
    case KIND_CHECK_BOX:
      delete static_cast<CheckBox*>(c);
      break;
    case KIND_SLIDER:
      delete static_cast<Slider*>(c);
      break;
    case KIND_PROGRESS:
      delete static_cast<ProgressIndicator*>(c);
      break;
    case KIND_BOX:
      delete static_cast<Box*>(c);
      break;
    case KIND_IMAGE:
      delete static_cast<ImageView*>(c);
      break;
    case KIND_TABLE:
      delete static_cast<TableView*>(c);
      break;
    case KIND_BROWSER:
      delete static_cast<Browser*>(c);
      break;
    case KIND_PATH:
      delete static_cast<PathControl*>(c);
      break;
    case KIND_RADIO:
      delete static_cast<RadioButton*>(c);
      break;
    default:
      delete static_cast<TextView*>(c);
      break;
  }
}

void SetLabel(Control* c, const char* text) {
  switch (c->kind) {
    case KIND_LABEL:
    case KIND_TEXT_FIELD:
      static_cast<TextField*>(c)->SetString(text);
      break;
    case KIND_BUTTON:
    case KIND_CHECK_BOX:
    case KIND_RADIO:
      CopyText(static_cast<Button*>(c)->title, sizeof static_cast<Button*>(c)->title, text);
      break;
    case KIND_BOX:
      CopyText(static_cast<Box*>(c)->title, sizeof static_cast<Box*>(c)->title, text);
      break;
    case KIND_PATH:
      CopyText(static_cast<PathControl*>(c)->url, sizeof static_cast<PathControl*>(c)->url, text);
      break;
    case KIND_TEXT_VIEW:
      static_cast<TextView*>(c)->SetString(text);
      break;
    default:
      break;
  }
}

}  // namespace

struct InterfaceFile {
  struct Made {
    std::string outlet;
    const ControllerClass* cls = nullptr;
    void* instance = nullptr;
    DialogWindow* window = nullptr;
    std::vector<Control*> controls;
  };
  const ControllerClass* delegateClass = nullptr;
  void* delegate = nullptr;
  std::vector<Made> made;
  std::string warnings;
};

bool RegisterControllerClass(const ControllerClass& cls) {
  if (!cls.name || !cls.name[0] || !cls.create) return false;
  for (int i = 0; i < classCount; i++)
    if (!strcmp(classes[i].name, cls.name)) {
      classes[i] = cls;
      return true;
    }
  if (classCount >= CLASSES) return false;
  classes[classCount++] = cls;
  return true;
}

const ControllerClass* FindControllerClass(const char* name) {
  for (int i = 0; name && i < classCount; i++)
    if (!strcmp(classes[i].name, name)) return &classes[i];
  return nullptr;
}

void ForgetControllerClasses() { classCount = 0; }

InterfaceFile* LoadInterfaceText(const char* text, int length, char* error, int errorSize) {
  if (error && errorSize > 0) error[0] = 0;
  std::string delegateClass;
  std::vector<ControllerLine> controllers;
  const char* p = text ? text : "";
  const char* end = p + (length > 0 ? length : 0);
  int number = 0;
  while (p < end) {
    const char* eol = (const char*)memchr(p, '\n', (size_t)(end - p));
    if (!eol) eol = end;
    number++;
    std::vector<std::string> w;
    std::vector<bool> q;
    const bool split = Split(p, eol, &w, &q);
    p = eol + 1;
    if (split && (w.empty() || (!q[0] && w[0][0] == '#'))) continue;
    const char* problem = nullptr;
    if (!split) {
      problem = "unterminated text";
    } else if (w[0] == "delegate") {
      if (w.size() != 2 || !NameOk(w[1]))
        problem = "expected: delegate CLASS";
      else if (!delegateClass.empty())
        problem = "a second delegate";
      else
        delegateClass = w[1];
    } else if (w[0] == "controller") {
      if (w.size() != 3 || !NameOk(w[1]) || !NameOk(w[2])) {
        problem = "expected: controller CLASS OUTLET";
      } else {
        for (const ControllerLine& c : controllers)
          if (c.outlet == w[2]) problem = "a second controller with that outlet";
        if (!problem) {
          controllers.emplace_back();
          controllers.back().cls = w[1];
          controllers.back().outlet = w[2];
        }
      }
    } else if (w[0] == "window") {
      Rect r;
      if (controllers.empty())
        problem = "a window outside a controller";
      else if (controllers.back().hasWindow)
        problem = "a second window for one controller";
      else if (w.size() != 6 || !q[1] || !FrameOf(w, 2, &r))
        problem = "expected: window \"TITLE\" X Y W H";
      else {
        controllers.back().hasWindow = true;
        controllers.back().title = w[1];
        controllers.back().frame = r;
      }
    } else if (w[0] == "control") {
      ControlLine c;
      c.kind = -1;
      if (w.size() == 9)
        for (int k = 0; k < (int)(sizeof kKinds / sizeof kKinds[0]); k++)
          if (w[1] == kKinds[k]) c.kind = k;
      if (controllers.empty() || !controllers.back().hasWindow)
        problem = "a control outside a window";
      else if (w.size() != 9 || c.kind < 0 || !(w[2] == "-" || NameOk(w[2])) || !FrameOf(w, 3, &c.frame) || !q[7] ||
               !(w[8] == "-" || NameOk(w[8])))
        problem = "expected: control KIND OUTLET X Y W H \"LABEL\" ACTION";
      else if (controllers.back().controls.size() >= WINDOW_CONTROLS)
        problem = "too many controls in one window";
      else {
        c.outlet = w[2] == "-" ? "" : w[2];
        c.label = w[7];
        c.action = w[8] == "-" ? "" : w[8];
        controllers.back().controls.push_back(c);
      }
    } else if (w[0] == "default" || w[0] == "cancel") {
      if (controllers.empty() || !controllers.back().hasWindow)
        problem = "a default or cancel button outside a window";
      else if (w.size() != 2 || !NameOk(w[1]))
        problem = "expected: default OUTLET or cancel OUTLET";
      else
        (w[0] == "default" ? controllers.back().defaultOutlet : controllers.back().cancelOutlet) = w[1];
    } else if (w[0] == "toolitem") {
      if (controllers.empty())
        problem = "a tool item outside a controller";
      else if (w.size() != 5 || !NameOk(w[1]) || !q[2] || !q[3] || !(w[4] == "-" || NameOk(w[4])))
        problem = "expected: toolitem IDENTIFIER \"LABEL\" \"TOOL TIP\" ACTION";
      else if (controllers.back().toolItems.size() >= TOOLBAR_ITEMS)
        problem = "too many tool items for one controller";
      else
        controllers.back().toolItems.push_back({w[1], w[2], w[3], w[4] == "-" ? "" : w[4]});
    } else {
      problem = "unknown statement";
    }
    if (problem) {
      if (error && errorSize > 0) snprintf(error, (size_t)errorSize, "line %d: %s", number, problem);
      return nullptr;
    }
  }
  if (delegateClass.empty()) {
    if (error && errorSize > 0) snprintf(error, (size_t)errorSize, "no delegate");
    return nullptr;
  }

  InterfaceFile* file = new InterfaceFile;
  file->delegateClass = FindControllerClass(delegateClass.c_str());
  if (!file->delegateClass) file->warnings += "delegate " + delegateClass + ": class not registered\n";
  for (const ControllerLine& line : controllers) {
    const ControllerClass* cls = FindControllerClass(line.cls.c_str());
    if (!cls) {
      file->warnings += "controller " + line.cls + " " + line.outlet + ": class not registered\n";
      continue;
    }
    InterfaceFile::Made m;
    m.outlet = line.outlet;
    m.cls = cls;
    if (line.hasWindow) {
      m.window = new DialogWindow;
      m.window->content = line.frame;
      m.window->level = WINDOW_LEVEL_FLOATING;
      m.window->styleMask = 3;  // titled, closable
      char latin[4096];
      Utf8ToLatin1(line.title.c_str(), latin, sizeof latin);
      CopyText(m.window->title, sizeof m.window->title, latin);
      CopyText(m.window->outlet, sizeof m.window->outlet, line.outlet.c_str());
      for (const ControlLine& cl : line.controls) {
        Control* c = MakeControl(cl.kind);
        c->frame = cl.frame;
        CopyText(c->outlet, sizeof c->outlet, cl.outlet.c_str());
        char latinLabel[4096];
        Utf8ToLatin1(cl.label.c_str(), latinLabel, sizeof latinLabel);
        SetLabel(c, latinLabel);
        c->tag = (int)m.controls.size();
        m.window->AddView(c);
        m.window->controls = m.window->viewCount;
        m.controls.push_back(c);
      }
    }
    file->made.push_back(m);
  }

  // Make, then connect, then wake: a controller's outlets may name others.
  mainFile = file;
  if (file->delegateClass) file->delegate = file->delegateClass->create();
  size_t at = 0;
  for (const ControllerLine& line : controllers) {
    if (at >= file->made.size() || file->made[at].outlet != line.outlet) continue;
    InterfaceFile::Made& m = file->made[at++];
    m.instance = m.cls->create();
    for (size_t i = 0; i < m.controls.size(); i++) {
      const ControlLine& cl = line.controls[i];
      Control* c = m.controls[i];
      if (!cl.action.empty() && m.cls->action) {
        ActionFunction action = m.cls->action(cl.action.c_str());
        c->target = m.instance;
        c->targetSet = action != nullptr;
        // A browser's and a path control's action in the file is their double action.
        if (c->kind == KIND_BROWSER)
          static_cast<Browser*>(c)->doubleAction = action;
        else if (c->kind == KIND_PATH)
          static_cast<PathControl*>(c)->doubleAction = action;
        else
          c->action = action;
      }
      if (m.window && !cl.outlet.empty() && cl.outlet == line.defaultOutlet) m.window->defaultButton = c;
      if (m.window && !cl.outlet.empty() && cl.outlet == line.cancelOutlet) m.window->cancelButton = c;
    }
    if (m.window && !line.defaultOutlet.empty() && !m.window->defaultButton)
      file->warnings += "default " + line.defaultOutlet + " of " + line.outlet + ": no such control\n";
    if (m.window && !line.cancelOutlet.empty() && !m.window->cancelButton)
      file->warnings += "cancel " + line.cancelOutlet + " of " + line.outlet + ": no such control\n";
    Toolbar* bar = m.cls->toolbar ? m.cls->toolbar(m.instance) : nullptr;
    for (const ToolItemLine& t : line.toolItems) {
      if (!bar) break;
      char latinLabel[64], latinTip[128];
      Utf8ToLatin1(t.label.c_str(), latinLabel, sizeof latinLabel);
      Utf8ToLatin1(t.toolTip.c_str(), latinTip, sizeof latinTip);
      ActionFunction action = !t.action.empty() && m.cls->action ? m.cls->action(t.action.c_str()) : nullptr;
      ToolbarItem* item = bar->AddItem(t.identifier.c_str(), latinLabel, action, m.instance);
      if (!item) break;
      CopyText(item->toolTip, sizeof item->toolTip, latinTip);
      item->tag = bar->count - 1;
    }
  }
  for (InterfaceFile::Made& m : file->made) {
    if (!m.instance) continue;
    if (m.cls->setOutlet) {
      if (m.window) m.cls->setOutlet(m.instance, "window", m.window);
      for (Control* c : m.controls)
        if (c->outlet[0]) m.cls->setOutlet(m.instance, c->outlet, c);
    }
    if (file->delegate && file->delegateClass->setOutlet)
      file->delegateClass->setOutlet(file->delegate, m.outlet.c_str(), m.instance);
  }
  for (InterfaceFile::Made& m : file->made)
    if (m.instance && m.cls->awakeFromNib) m.cls->awakeFromNib(m.instance);
  if (file->delegate && file->delegateClass->awakeFromNib) file->delegateClass->awakeFromNib(file->delegate);
  return file;
}

InterfaceFile* LoadInterfaceFile(const char* path, char* error, int errorSize) {
  FILE* f = OpenRegularFile(path);
  if (!f) {
    if (error && errorSize > 0) snprintf(error, (size_t)errorSize, "%s cannot be read", path ? path : "(none)");
    return nullptr;
  }
  std::vector<char> text(FILE_LIMIT + 1);
  const size_t n = fread(text.data(), 1, text.size(), f);
  fclose(f);
  if (n > FILE_LIMIT) {
    if (error && errorSize > 0) snprintf(error, (size_t)errorSize, "%s is too long", path);
    return nullptr;
  }
  char inner[256];
  InterfaceFile* file = LoadInterfaceText(text.data(), (int)n, inner, sizeof inner);
  if (!file && error && errorSize > 0) snprintf(error, (size_t)errorSize, "%s: %s", path, inner);
  return file;
}

void FreeInterfaceFile(InterfaceFile* file) {
  if (!file) return;
  if (mainFile == file) mainFile = nullptr;
  for (InterfaceFile::Made& m : file->made) {
    if (m.window) CloseWindow(m.window);
    if (m.instance && m.cls->destroy) m.cls->destroy(m.instance);
  }
  if (file->delegate && file->delegateClass->destroy) file->delegateClass->destroy(file->delegate);
  for (InterfaceFile::Made& m : file->made) {
    for (Control* c : m.controls) DeleteControl(c);
    delete m.window;
  }
  delete file;
}

InterfaceFile* MainInterfaceFile() { return mainFile; }

void* InterfaceDelegate(InterfaceFile* file) { return file ? file->delegate : nullptr; }

void* InterfaceController(InterfaceFile* file, const char* outlet) {
  if (!file || !outlet) return nullptr;
  for (InterfaceFile::Made& m : file->made)
    if (m.outlet == outlet) return m.instance;
  return nullptr;
}

bool SendControllerMessage(InterfaceFile* file, const char* outlet, const char* message, Control* sender) {
  if (!file || !outlet || !message) return false;
  for (InterfaceFile::Made& m : file->made) {
    if (m.outlet != outlet || !m.instance) continue;
    ActionFunction action = m.cls->action ? m.cls->action(message) : nullptr;
    if (!action) return false;
    action(m.instance, sender);
    return true;
  }
  return false;
}

DialogWindow* InterfaceWindow(InterfaceFile* file, const char* controllerOutlet) {
  if (!file || !controllerOutlet) return nullptr;
  for (InterfaceFile::Made& m : file->made)
    if (m.outlet == controllerOutlet) return m.window;
  return nullptr;
}

Control* InterfaceControl(InterfaceFile* file, const char* controllerOutlet, const char* controlOutlet) {
  if (!file || !controllerOutlet || !controlOutlet || !controlOutlet[0]) return nullptr;
  for (InterfaceFile::Made& m : file->made)
    if (m.outlet == controllerOutlet)
      for (Control* c : m.controls)
        if (!strcmp(c->outlet, controlOutlet)) return c;
  return nullptr;
}

const char* InterfaceWarnings(InterfaceFile* file) { return file ? file->warnings.c_str() : ""; }

}  // namespace kit
