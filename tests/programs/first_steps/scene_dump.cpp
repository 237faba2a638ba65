// Prints a saved scene as the README's first steps check it, one fact a line:
//   world N / added N / lights N / lit 0|1
//   faces F,F... (the world objects' face counts in table order)
//   object I NAME faces F at X Y Z turn X Y Z slots S,S...
//   light I at X Y Z colour R G B
//   slot S WxH
//   parameters P1 P2 P3 P4 (the scene parameters scripts set)
//   script LINE (the first line of the scene script)
// or "not loaded" when the scene reader refuses the file (exit 1). With
// --scripts it writes the four script texts to DIR/script_0.txt ... script_3.txt
// instead (an empty file for a text the scene lacks).
//   scene_dump SCENE
//   scene_dump --scripts SCENE DIR
#include <stdio.h>
#include <string.h>

#include <set>
#include <string>

#include "mesh/object/object3d.h"
#include "scene/qel.h"

namespace {

void Clean(QEL* q) {
  q->CleanWorld = q->QELFields::CleanAdded = q->CleanLights = q->CleanVegetals = 1;
  q->CleanTextures = q->CleanInsideFiles = q->CleanLightmapData = 1;
  q->Clean();
  delete q;
}

// Numbers rounded to hundredths, -0 written 0, so that the lines compare as text.
std::string Num(float v) {
  char b[32];
  snprintf(b, sizeof b, "%.2f", v);
  return strcmp(b, "-0.00") ? b : "0.00";
}

void Object(int i, const CObject3D* o) {
  std::set<int> slots;
  for (int f = 0; f < o->nFaces; f++) slots.insert(o->Faces[f].nT);
  std::string list;
  for (int s : slots) list += (list.empty() ? "" : ",") + std::to_string(s);
  printf("object %d %s faces %d at %s %s %s turn %s %s %s slots %s\n", i, o->Name[0] ? o->Name : "-", o->nFaces,
         Num(o->Coo.x).c_str(), Num(o->Coo.y).c_str(), Num(o->Coo.z).c_str(), Num(o->Rot.x).c_str(),
         Num(o->Rot.y).c_str(), Num(o->Rot.z).c_str(), list.empty() ? "-" : list.c_str());
}

}  // namespace

// The scene's four script texts, each to a file of its own in folder.
bool WriteScripts(const QEL* q, const char* folder) {
  bool ok = true;
  for (int k = 0; k < 4; k++) {
    const std::string path = std::string(folder) + "/script_" + std::to_string(k) + ".txt";
    FILE* f = fopen(path.c_str(), "wb");
    if (!f) return false;
    const char* text = q->ScriptTexts[k] ? q->ScriptTexts[k] : "";
    ok = fwrite(text, 1, strlen(text), f) == strlen(text) && ok;
    ok = fclose(f) == 0 && ok;
  }
  return ok;
}

int main(int argc, char** argv) {
  const bool scripts = argc == 4 && !strcmp(argv[1], "--scripts");
  if (argc != 2 && !scripts) {
    fprintf(stderr, "usage: scene_dump SCENE | scene_dump --scripts SCENE DIR\n");
    return 2;
  }
  QEL* q = new QEL;
  q->Renderer = nullptr;
  q->Load(argv[scripts ? 2 : 1]);
  if (q->LoadFailed) {
    printf("not loaded\n");
    Clean(q);
    return 1;
  }
  if (scripts) {
    const bool ok = WriteScripts(q, argv[3]);
    if (!ok) fprintf(stderr, "scene_dump: the scripts cannot be written to %s\n", argv[3]);
    Clean(q);
    return ok ? 0 : 1;
  }
  printf("world %d\nadded %d\nlights %d\nlit %d\n", q->nbWorld, q->nbAdded, q->nbLights, q->SuperRendu ? 1 : 0);
  std::string faces;
  for (int i = 0; i < q->nbWorld && i < SCENE_OBJECTS; i++)
    faces += (i ? "," : "") + std::to_string(q->World[i] ? q->World[i]->nFaces : 0);
  printf("faces %s\n", faces.empty() ? "-" : faces.c_str());
  for (int i = 0; i < q->nbWorld && i < SCENE_OBJECTS; i++)
    if (q->World[i]) Object(i, q->World[i]);
  for (int i = 0; i < q->nbLights && i < SCENE_PENUMBRAS; i++) {
    const SceneLight& l = q->LightCopies[i];
    printf("light %d at %s %s %s colour %s %s %s\n", i, Num(l.Position.x).c_str(), Num(l.Position.y).c_str(),
           Num(l.Position.z).c_str(), Num(l.Color[0]).c_str(), Num(l.Color[1]).c_str(), Num(l.Color[2]).c_str());
  }
  for (int s = 0; s < SCENE_SLOTS; s++)
    if (q->Textures[s].Present) printf("slot %d %dx%d\n", s, q->Textures[s].Width, q->Textures[s].Height);
  printf("parameters %d %d %d %d\n", q->ScriptParameters[0], q->ScriptParameters[1], q->ScriptParameters[2],
         q->ScriptParameters[3]);
  if (const char* script = q->ScriptTexts[0]) {
    const char* end = strchr(script, '\n');
    printf("script %.*s\n", (int)(end ? end - script : strlen(script)), script);
  }
  Clean(q);
  return 0;
}
