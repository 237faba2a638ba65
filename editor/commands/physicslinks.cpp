// The physics links of added objects, written as "INIT : " lines into their
// property texts: static and dynamic links, pivots, springs and deformable
// attachments of the current added object's tagged vertices, and the blocking
// line put at the head of several objects' texts. A text longer than its usual
// block gets a block of its own size.
#include <stdio.h>   // Required for: snprintf()
#include <stdlib.h>  // Required for: malloc(), free()
#include <string.h>  // Required for: memcpy(), strcmp(), strlen()

#include <string>

#include "editor/commands/commands.h"
#include "mesh/object/object3d.h"
#include "scene/qel.h"        // Required for: Scene
#include "scene/savestate.h"  // Required for: TOGGLE_ADDED
#include "scene/selection.h"  // Required for: TOGGLE_SELECTION, WorldObjectSelected

namespace {

enum { LINK_BLOCK = 1024, BLOCKING_BLOCK = 2048 };

int AddedCount() { return Scene.nbAdded < 0 ? 0 : Scene.nbAdded > SCENE_OBJECTS ? SCENE_OBJECTS : Scene.nbAdded; }

CObject3D* CurrentAdded() {
  const int i = Scene.Focus;
  return TOGGLE_ADDED && i >= 0 && i < AddedCount() ? Scene.Added[i] : nullptr;
}

// The object's text becomes `text` in a fresh block of at least `block`
// bytes (more when the text needs it); the old text is freed.
void InstallText(CObject3D* o, const std::string& text, size_t block) {
  const size_t size = text.size() + 1 > block ? text.size() + 1 : block;
  char* s = static_cast<char*>(malloc(size));
  if (!s) return;  // out of memory: the old text stays
  memcpy(s, text.c_str(), text.size() + 1);
  free(o->AnimString);
  o->AnimString = s;
}

// " 3 7 12": every tagged vertex, in index order, after one blank each.
std::string TaggedVertices(const CObject3D* o) {
  std::string list;
  char number[16];
  for (int i = 0; o->Vertices && i < o->nVertices; ++i)
    if (o->Vertices[i].tag) {
      snprintf(number, sizeof number, " %d", i);
      list += number;
    }
  return list;
}

struct LinkLine {
  int id;
  const char* format;
  bool other;     // names the previous object first
  bool vertices;  // carries the vertex list
};
const LinkLine LINKS[] = {
    {243, "INIT : SLINK (%s)", false, true},
    {244, "INIT : [%d] DLINK (%s)", true, true},
    {281, "INIT : DYNAMIC ATTACHMENT", false, false},
    {282, "INIT : DYNAMIC ATTACHMENT WIND", false, false},
    {15570, "INIT : [%d] DPIVOTX (%s)", true, true},
    {15571, "INIT : [%d] DPIVOTY (%s)", true, true},
    {15572, "INIT : [%d] DPIVOTZ (%s)", true, true},
    {15573, "INIT : [%d] DSPRING (1.0) (%s)", true, true},
    {15574, "INIT : SPIVOTX (%s)", false, true},
    {15575, "INIT : SPIVOTY (%s)", false, true},
    {15576, "INIT : SPIVOTZ (%s)", false, true},
    {15577, "INIT : SSPRING (1.0) (%s)", false, true},
};

// The line of `l`, sized to what it holds: the vertex list has no bound.
std::string Format(const LinkLine& l, int other, const std::string& list) {
  const char* v = list.c_str();
  const int n = l.other ? snprintf(nullptr, 0, l.format, other, v) : snprintf(nullptr, 0, l.format, v);
  if (n < 0) return std::string();
  std::string line((size_t)n + 1, '\0');
  if (l.other)
    snprintf(&line[0], line.size(), l.format, other, v);
  else
    snprintf(&line[0], line.size(), l.format, v);
  line.resize((size_t)n);
  return line;
}

int Link(int id) {
  CObject3D* o = CurrentAdded();
  if (!o) return COMMON_END;
  for (const LinkLine& l : LINKS) {
    if (l.id != id) continue;
    const std::string line = Format(l, Scene.FocusOld, l.vertices ? TaggedVertices(o) : std::string());
    InstallText(o, o->AnimString ? std::string(o->AnimString) + "\r\n" + line : line, LINK_BLOCK);
  }
  return COMMON_END;
}

void Block(CObject3D* o) {
  if (!o || !strcmp(o->Name, "TAG")) return;
  std::string text = "INIT : SET BLOCKING\r\n";
  if (o->AnimString) text += o->AnimString;
  InstallText(o, text, BLOCKING_BLOCK);
}

int SetBlocking(int) {
  if (AddedCount() == 0 || !TOGGLE_ADDED) return NothingToDo();
  CommandTooltip("SET SCRIPT");
  if (TOGGLE_SELECTION) {
    for (int i = 0; i < AddedCount(); ++i)
      if (WorldObjectSelected[i]) Block(Scene.Added[i]);
  } else {
    Block(CurrentAdded());
  }
  return COMMON_END;
}

}  // namespace

void RegisterPhysicsLinkCommands() {
  for (const LinkLine& l : LINKS) AddCommand(l.id, Link);
  AddCommand(472, SetBlocking);
}
