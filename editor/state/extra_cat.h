// Editor state that the panel catalogue clears at start-up and the bone panels
// keep: the limb joints of each world object's bone tree.
#pragma once

enum { JOINT_TABLE_SIZE = 8192 };  // one entry per world object index

// Node ids of the elbows and knees of each world object's tree (0 none).
extern int aTree_elbow_L[JOINT_TABLE_SIZE];
extern int aTree_elbow_R[JOINT_TABLE_SIZE];
extern int aTree_knee_L[JOINT_TABLE_SIZE];
extern int aTree_knee_R[JOINT_TABLE_SIZE];
