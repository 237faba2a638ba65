// The face-creation tool's picked vertices, which the view marks. An entry v
// of 0 or more is vertex v of the current object; a negative one is vertex
// -v - 1 (its complement) of the second current object.
#pragma once

extern int COMPTEUR_VERTEX;                      // entries picked so far, 0 to 2
extern int SELECTED_VERTICES_TO_CREATE_FACE[3];  // the picked vertices in picking order
