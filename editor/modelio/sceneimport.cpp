// Model import into the scene.
#include "editor/modelio/sceneimport.h"

char local_path[1024] = "";

void ImportSubClassFile(const char*) {}
