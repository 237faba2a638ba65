// The collision and geometry query built-ins of the scene scripts, as the API
// table binds them.
#pragma once

struct Variable;

// Tuning and counts: the texture filter's flags, the probe margin, the tables' counts.
int script_settexturetest(Variable* args);
int script_minimal_collide(Variable* args);
int script_nbWO(Variable* args);
int script_nbWOA(Variable* args);

