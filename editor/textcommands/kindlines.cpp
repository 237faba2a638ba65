// The lines that set an object's kind, shape and name, and rename the bones of
// world objects' skeletons. Each ends the command, also when it finds nothing.
#include <ctype.h>   // Required for: toupper(), tolower()
#include <string.h>  // Required for: strcmp(), strlen()

#include <string>

#include "editor/textcommands/lines.h"
#include "mesh/object/object3d.h"
#include "modelling/bones/bonetree.h"  // Required for: CTree, CNode
#include "scene/qel.h"
#include "scene/savestate.h"  // Required for: TOGGLE_ADDED
#include "scene/selection.h"  // Required for: TOGGLE_SELECTION, WorldObjectSelected

namespace {

int WorldCount(const QEL* scene) {
  return scene->nbWorld < 0 ? 0 : scene->nbWorld > SCENE_OBJECTS ? SCENE_OBJECTS : scene->nbWorld;
}

bool Marker(const CObject3D* o) { return strcmp(o->Name, "TAG") == 0; }

// ---- RENAME NODE ----

std::string Upper(const char* s) {
  std::string r(s);
  for (char& c : r)
    if (c >= 'a' && c <= 'z') c = (char)toupper((unsigned char)c);
  return r;
}

// A bone name as skeletons store it: "L_arm" for l_arm or L_ARM, "leftarm" for LeftArm.
std::string BoneName(const char* s) {
  std::string r(s);
  if (r.empty()) return r;
  if (r.size() > 1 && r[1] == '_') {
    if (r[0] >= 'a' && r[0] <= 'z') r[0] = (char)toupper((unsigned char)r[0]);
  } else if (r[0] >= 'A' && r[0] <= 'Z') {
    r[0] = (char)tolower((unsigned char)r[0]);
  }
  for (size_t i = 1; i < r.size(); ++i)
    if (r[i] >= 'A' && r[i] <= 'Z') r[i] = (char)tolower((unsigned char)r[i]);
  return r;
}

int Entries(CTree* t) { return t && t->Root ? t->NbEntries() : 0; }

// Every skeleton of the selected world object's size gets the new name on the
// bones whose name is src in any case.
int RenameNode(const LineWords& w, QEL* scene) {
  if (TOGGLE_ADDED || TOGGLE_SELECTION || !SelectedObject(scene)) return 1;
  const std::string src = Upper(w[2]), dest = BoneName(w[3]);
  const int n = Entries(scene->WorldTrees[scene->Focus]);
  if (n < 1) return 1;
  for (int j = 0; j < WorldCount(scene); ++j) {
    CTree* t = scene->WorldTrees[j];
    if (!scene->World[j] || Entries(t) != n) continue;
    for (int d = 0; d < n; ++d) {
      CNode* node = nullptr;
      t->GetNodeById(t->Root, &node, d);
      if (!node || Upper(node->Name) != src) continue;
      // Cut to the name's field.
      const size_t m = dest.size() < sizeof node->Name ? dest.size() : sizeof node->Name - 1;
      memcpy(node->Name, dest.c_str(), m);
      node->Name[m] = 0;
    }
  }
  return 1;
}

bool NodeLine(const LineWords& w, const QEL*) { return w.Is(1, "NODE"); }

// ---- Kinds ----

// The faces of a world object point inwards exactly when its kind is 0, so they
// turn only when the kind moves between 0 and another.
void WorldKind(CObject3D* o, int kind) {
  if ((o->Status == 0) != (kind == 0)) o->InverseOrientation();
  o->Status = kind;
  o->Modified = 1;
}

void AddedKind(CObject3D* o, int kind) {
  o->Status2 = (o->Status2 & 8) | kind;
  o->Modified = 1;
}

int KindOf(const LineWords& w) {
  const char* k = w.Is(0, "SET") ? w[1] : w[0] + 3;  // SETEMPTY ... past "SET"
  return !strcmp(k, "EMPTY") ? 0 : !strcmp(k, "PLAIN") ? 1 : 2;
}

int Kind(const LineWords& w, QEL* scene) {
  const int kind = KindOf(w);
  ForEachTarget(scene, [kind](CObject3D* o, int) {
    if (TOGGLE_ADDED)
      AddedKind(o, kind);
    else
      WorldKind(o, kind);
  });
  return 1;
}

bool KindLine(const LineWords& w, const QEL*) { return w.Is(1, "EMPTY") || w.Is(1, "PLAIN") || w.Is(1, "EXTERIOR"); }

// ---- Smoothing, environment mapping, collision shapes ----

int Value(const LineWords& w) {
  int v = 0;
  ReadInt(w[1], &v);
  return v;
}

int Smoothing(const LineWords& w, QEL* scene) {
  if (TOGGLE_ADDED) return 1;
  const unsigned char v = (unsigned char)Value(w);
  if (TOGGLE_SELECTION == 1) {
    ForEachTarget(scene, [scene, v](CObject3D*, int i) { scene->WorldAttribute[i] = v; });
  } else if (CObject3D* o = SelectedObject(scene)) {
    if (!Marker(o)) scene->WorldAttribute[scene->Focus] = v;
  }
  return 1;
}

int EnvMapping(const LineWords& w, QEL* scene) {
  if (!TOGGLE_ADDED) return 1;
  const unsigned char v = Value(w) != 0 ? 1 : 0;
  ForEachTarget(scene, [v](CObject3D* o, int) {
    if (Marker(o)) return;
    o->Env = v;
    o->Modified = 1;
  });
  return 1;
}

int Shape(const LineWords& w, QEL* scene) {
  if (!TOGGLE_ADDED) return 1;
  const unsigned char code = w.Is(0, "SETMESH") ? 5 : w.Is(0, "SETBOX") ? 0 : w.Is(0, "SETFULLMESH") ? 6 : 4;
  ForEachTarget(scene, [scene, code](CObject3D* o, int i) {
    if (!Marker(o)) scene->AddedProps[i] = code;
  });
  return 1;
}

// ---- SETNAMES ----

// Each word after the keyword with a space before it, cut to the name's field.
int SetNames(const LineWords& w, QEL* scene) {
  std::string text;
  for (int k = 1; k < w.Count() && text.size() < OBJECT_NAME_SIZE; ++k) text += std::string(" ") + w[k];
  if (text.size() > OBJECT_NAME_SIZE - 1) text.resize(OBJECT_NAME_SIZE - 1);
  auto name = [&text](CObject3D* o) { memcpy(o->Name, text.c_str(), text.size() + 1); };
  if (TOGGLE_SELECTION == 1) {
    ForEachTarget(scene, [&name](CObject3D* o, int) { name(o); });
  } else {
    for (int i = 0; i < WorldCount(scene); ++i)
      if (scene->World[i]) name(scene->World[i]);
  }
  return 1;
}

}  // namespace

const CommandRow kKindRows[] = {
    {"RENAME", NodeLine, RenameNode},    {"SET", KindLine, Kind},        {"SETEMPTY", nullptr, Kind},
    {"SETPLAIN", nullptr, Kind},         {"SETEXTERIOR", nullptr, Kind}, {"SMOOTHING", nullptr, Smoothing},
    {"ENVMAPPING", nullptr, EnvMapping}, {"SETMESH", nullptr, Shape},    {"SETBOX", nullptr, Shape},
    {"SETFULLMESH", nullptr, Shape},     {"SETSPHERE", nullptr, Shape},  {"SETNAMES", nullptr, SetNames},
    {nullptr, nullptr, nullptr},
};
