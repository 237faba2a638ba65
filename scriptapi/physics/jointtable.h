// The joint tables of the acting scene's environments as the link and
// deformable built-ins keep them: the merge window's chain, joint groups
// deleted whole, joints naming a released body taken out of their chains, and
// what an environment's deletion leaves; joint links of the added objects and
// the deformables' joint ranges follow each change.
#pragma once

struct CPhysicJoint;
class CObject3D;
class CPhysicObject;
class QEL;

// The joint link of an object: the chain the link built-ins made for its
// prop in environment env, or null when it has none there (a link of another
// environment, or one whose chain has gone, is none).
CPhysicJoint* ScriptJointLink(QEL* q, const CObject3D* o, int env);
// Sets it (null clears it); links are forgotten when the object is released.
void ScriptSetJointLink(const CObject3D* o, int env, CPhysicJoint* j);
void ScriptForgetJointLink(const CObject3D* o);
// Every link and the merge window forgotten (the play stops; its environments go).
void ScriptForgetJointLinks();

// Merge window of the text links: open (1) or not, its chain and the
// environment that chain lives in.
extern int ACTIVE_SKELET_JOINTS;           // 0
extern CPhysicJoint* SKELET_JOINTS;        // none
extern int SKELET_JOINTS_ENV;              // -1

// Deletes group j of environment env of q: its chain and the immovable bodies
// only it names. Joint links into it and the merge window's chain, when it is
// that group, are cleared; later groups move down, and the deformables of env
// follow (a range above j moves down, one holding j shrinks by one). False,
// nothing changed, for a missing environment or j outside the table.
bool ScriptDeleteJointGroup(QEL* q, int env, int j);
// Every joint of q's environments that names body leaves its chain: the next
// joint becomes the head of a chain losing its head, and a group left empty
// is deleted as above.
void ScriptJointsForgetBody(QEL* q, const CPhysicObject* body);
// Environment env of q is deleted or made again: joint links into it and the
// merge window's chain there are cleared, and its deformables keep an empty
// joint range.
void ScriptJointsForgetEnvironment(QEL* q, int env);
// The group of environment env that holds joint, or -1.
int ScriptJointGroupOf(QEL* q, int env, const CPhysicJoint* joint);
