// The freehand-stroke mesh and the mesh-generation scripts, before their
// script runner exists.
#include "scriptapi/script_objects.h"

#include "foundation/hostwindows.h"  // Required for: POK_INFO

void ArtistMesh(float, int) { POK_INFO("There is nothing to do with your selection."); }

int LoadMeshScripts(const char*) { return 0; }
