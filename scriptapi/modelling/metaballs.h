// The metaball set of the scene scripts: balls and tubes accepted inside an
// environment sphere, their field sampled, polygonised, drawn and uploaded as
// an added object.
#pragma once

#include "scriptapi/drawtargets.h"  // Required for: META

struct Variable;

// The squared radius of the environment sphere (its centre is CentreENV).
extern float RadiusENV;

// The scene tabs' part of the metaball set: each tab keeps its own balls,
// tubes, mesh and drawable copy, exchanged with the globals when it becomes
// current (flag 0: a fresh set) and released when it is closed.
long MetaballsTabBytes();
void SaveMetaballsTab(void* block);
void LoadMetaballsTab(const void* block, int flag);
void ReleaseMetaballsTab(void* block);
// Tabs whose set waits for them.
int MetaballsTabsParked();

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
