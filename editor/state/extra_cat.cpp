// The limb joints kept per world object, and the status comment line.
#include "editor/state/extra_cat.h"

int aTree_elbow_L[JOINT_TABLE_SIZE];
int aTree_elbow_R[JOINT_TABLE_SIZE];
int aTree_knee_L[JOINT_TABLE_SIZE];
int aTree_knee_R[JOINT_TABLE_SIZE];
char str_comment_velmora[1024] = "";
