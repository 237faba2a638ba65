// The bodies of a deformable mapped back onto its bone tree (the matrices the
// mesh is drawn with), the bone spheres shown or hidden, and the bone count.
#pragma once

struct Variable;

// Maps world object wo's tree of the acting scene from its deformable's
// bodies, unless the tree is not deformable or its deformable was deleted;
// the editor installs it as the scene's MappingWOTreeHook.
void ScriptMappingWOTree(int wo);

int script_mappage_woaddtree(Variable* args);
int script_draw_bones_deformable(Variable* args);
int script_draw_clone_bones_deformable(Variable* args);
int script_get_tree_bone_nb(Variable* args);
