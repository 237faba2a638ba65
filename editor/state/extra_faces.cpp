// The face-creation tool's picked vertices.
#include "editor/state/extra_faces.h"

int COMPTEUR_VERTEX = 0;
int SELECTED_VERTICES_TO_CREATE_FACE[3] = {0, 0, 0};
