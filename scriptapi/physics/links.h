// Links between the props of added objects and props fixed to the world, each
// object keeping its joints in one chain; the merge window of the text links;
// joint groups deleted by number; the solver's iteration and rest settings.
#pragma once

class CObject3D;
class CPhysic;
class QEL;
struct CPhysicJoint;
struct Variable;

// The chain a new joint for object o of environment env joins: o's joint link
// there (or, inside the merge window, the window's chain), null for a new base
// joint. The head of that chain's group.
CPhysicJoint* ScriptLinkChain(QEL* q, int env, const CObject3D* o, bool window);
// After a joint j was made (or refused, null) for object o on chain: the link
// or the window's chain takes it when it heads a new group.
void ScriptLinkMade(int env, const CObject3D* o, bool window, CPhysicJoint* chain, CPhysicJoint* j);

int script_iterations(Variable* args);
int script_velocity_min(Variable* args);
int script_set_links(Variable* args);
int script_set_links_prop(Variable* args);
int script_set_fixed(Variable* args);
int script_set_fixed_prop(Variable* args);
int script_delete_joint(Variable* args);
int script_start_skelet(Variable* args);
int script_end_skelet(Variable* args);
