// The bodies of a deformable mapped back onto its bone tree (the matrices the
// mesh is drawn with), the bone spheres shown or hidden, and the bone count.
#pragma once

class CTree;
class QEL;
struct CMatrix;
struct CVector;
struct Variable;

// out[id] (ids below count) of the bones of tree from the bodies first + body
// index (below end) of q's added objects, turned back by rotation (degrees).
void ScriptMapBones(QEL* q, CTree* tree, int first, int end, const CVector& rotation, CMatrix* out, int count);

// Maps world object wo's tree of the acting scene from its deformable's
// bodies, unless the tree is not deformable or its deformable was deleted;
// the editor installs it as the scene's MappingWOTreeHook.
void ScriptMappingWOTree(int wo);

int script_mappage_woaddtree(Variable* args);
int script_draw_bones_deformable(Variable* args);
int script_draw_clone_bones_deformable(Variable* args);
int script_get_tree_bone_nb(Variable* args);
