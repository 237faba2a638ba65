// Breaking an added object of the acting scene into two or three flying pieces
// in a physics environment, and the added objects made since play started
// released again.
#pragma once

struct Variable;

int script_destroy_simple_added(Variable* args);
int script_destroy_added(Variable* args);
int script_restore_objects_added(Variable* args);
