// Fuzzes the property text of an added object: arbitrary bytes become the text
// of an added object of a small scene with named objects, are compacted and
// applied. The compacted text must be the input without its empty lines (or
// the input itself) and no member may take a value outside its range.
#include <stdint.h>
#include <stdlib.h>
#include <string.h>

#include <string>

#include "mesh/object/object3d.h"
#include "scene/properties.h"
#include "scene/qel.h"
#include "scene/scenehooks.h"
#include "script/rsscript.h"

namespace {

QEL* MakeScene() {
  QEL* q = new QEL;
  const char* names[] = {"Rock", "Tree", "Lamp", "Rock", "Target", "Lamp \"2\""};
  for (const char* name : names) {
    CObject3D* o = new CObject3D;
    o->Cube(1.0f + q->nbAdded, 2.0f, 1.0f);
    strcpy(o->Name, name);
    q->Added[q->nbAdded++] = o;
  }
  SceneQuotedTextHook = RSSQuotedText;
  return q;
}

// The text without its empty lines, each kept line ended by a line feed.
std::string Compacted(const std::string& text) {
  std::string out;
  size_t at = 0;
  while (at < text.size()) {
    size_t end = text.find('\n', at);
    size_t n = (end == std::string::npos ? text.size() : end) - at;
    if (n > 0) out += text.substr(at, n) + "\n";
    at += n + 1;
  }
  return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static QEL* q = MakeScene();
  if (size > 1 << 16) return 0;
  std::string text(reinterpret_cast<const char*>(data), size);
  text = text.substr(0, text.find('\0'));
  const int index = 4;
  CObject3D* o = q->Added[index];
  free(o->AnimString);
  o->AnimString = text.empty() ? nullptr : strdup(text.c_str());
  FSM_Execute(q, index);

  const std::string want = Compacted(text);
  const std::string got = o->AnimString ? o->AnimString : "";
  if (!want.empty() && got != want && got != text) __builtin_trap();
  if (want.empty() && o->AnimString) __builtin_trap();
  if (o->DrawOrder < -1 || o->DrawOrder > 1 || o->DrawFlat > 1 || o->NoCollide > 1 || o->OnlyShadow > 1) __builtin_trap();
  if (o->NoLodDraw != -1.0f && o->NoLodDraw != 1.0f) __builtin_trap();
  for (const CObjectLight& L : o->Lights) {
    if (L.Att < 0.0f) continue;
    if (L.Place < 0 || L.Place > 3 || L.Penumbra < 0 || L.Penumbra > 5) __builtin_trap();
    if (L.Type != 0 && L.Type != 1 && L.Type != -1 && L.Type != 666 && L.Type != -666) __builtin_trap();
  }
  FSM_Cmp(q, index, "LIGHT");
  return 0;
}
