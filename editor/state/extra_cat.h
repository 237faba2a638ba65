// Editor state that the panel catalogue sets at start-up: the limb joints of
// each world object's bone tree, which the bone panels keep, and the status
// line that timed operations fill.
#pragma once

enum { JOINT_TABLE_SIZE = 8192 };  // one entry per world object index

// Node ids of the elbows and knees of each world object's tree (0 none).
extern int aTree_elbow_L[JOINT_TABLE_SIZE];
extern int aTree_elbow_R[JOINT_TABLE_SIZE];
extern int aTree_knee_L[JOINT_TABLE_SIZE];
extern int aTree_knee_R[JOINT_TABLE_SIZE];

// The editor's status comment line, shown by the "Informations" panel ("..." at
// start-up; also declared with the scene loader, which fills it).
extern char str_comment_velmora[1024];
