// Deformables counted, their bone spheres found, tested for rest, pushed and
// removed with their spheres, bodies and joints, the tables that name later
// deformables, bodies and joints renumbered.
#pragma once

class QEL;
struct Variable;

// Removes deformable n of the acting scene. 0 when done or when n is not a
// deformable; -1 with "Parameters not initialized." under name, nothing
// changed, when a sphere is missing (or has no buffer in a built scene).
int DeformableRemove(int n, const char* name);
// Added object n of q is being released by another family: when it is a bone
// sphere, its deformable goes (joints, entry, renumbering) and its other
// spheres stay as plain added objects.
void DeformableSphereReleased(const QEL* q, int n);
// Removes, last first, every deformable whose bodies lie at or above added object base.
void DeformablesRemoveFrom(int base);

int script_nb_deformable(Variable* args);
int script_initbones_deformable(Variable* args);
int script_nbbones_deformable(Variable* args);
int script_static_deformable(Variable* args);
int script_static_deformable_seuil(Variable* args);
int script_set_force_deformable(Variable* args);
int script_delete_deformable(Variable* args);
