// The metaball set of the scene scripts: balls and tubes accepted inside an
// environment sphere, their field sampled, polygonised, drawn and uploaded as
// an added object.
#pragma once

#include "mesh/volumes/metaballs.h"  // Required for: CMetaballs

struct Variable;

extern CMetaballs META;
// The squared radius of the environment sphere (its centre is CentreENV).
extern float RadiusENV;

int script_reset_metaball(Variable* args);
int script_add_metaball(Variable* args);
int script_sub_metaball(Variable* args);
int script_add_metaballv(Variable* args);
int script_sub_metaballv(Variable* args);
int script_add_metaball_tube(Variable* args);
int script_sub_metaball_tube(Variable* args);
int script_calculate_metaball(Variable* args);
int script_upload_metaball(Variable* args);
float script_potentiel_metaball(Variable* args);
int script_gradiant_metaball(Variable* args);
int script_draw_metaball(Variable* args);
int script_draw_metaball_env(Variable* args);
int script_free_metaball(Variable* args);
