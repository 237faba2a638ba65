// Writes a scene of one cube whose scene script is the text of a file, for the
// play-mode runs of the documents' script examples.
//   script_scene SCRIPT SCENE
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <string>

#include "mesh/object/object3d.h"
#include "scene/qel.h"
#include "scene/savestate.h"  // Required for: thumbnailoption

int main(int argc, char** argv) {
  if (argc != 3) {
    fprintf(stderr, "usage: script_scene SCRIPT SCENE\n");
    return 2;
  }
  std::string text;
  FILE* f = fopen(argv[1], "rb");
  if (!f) {
    fprintf(stderr, "script_scene: %s cannot be read\n", argv[1]);
    return 1;
  }
  char buffer[4096];
  for (size_t n; (n = fread(buffer, 1, sizeof buffer, f)) > 0;) text.append(buffer, n);
  fclose(f);
  QEL* q = new QEL;
  q->Renderer = nullptr;
  CObject3D* o = new CObject3D;
  o->Cube(2, 2, 2);
  snprintf(o->Name, sizeof o->Name, "cube");
  q->World[q->nbWorld++] = o;
  q->ScriptTexts[0] = (char*)malloc(text.size() + 1);
  memcpy(q->ScriptTexts[0], text.c_str(), text.size() + 1);
  thumbnailoption = 0;
  const bool ok = q->Save(argv[2], false, 0, false, 0);
  q->CleanWorld = q->QELFields::CleanAdded = q->CleanLights = q->CleanVegetals = 1;
  q->CleanTextures = q->CleanInsideFiles = q->CleanLightmapData = 1;
  q->Clean();
  delete q;
  if (!ok) fprintf(stderr, "script_scene: %s cannot be written\n", argv[2]);
  return ok ? 0 : 1;
}
