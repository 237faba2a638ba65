// Key copy between two bone trees: a run of key slots of every bone, matched
// by Id, from one tree's keys onto another's.
#pragma once

class CTree;

// For the ids 0 to the smaller entry count - 1 of the two trees that have a
// bone in both, copies length key slots of the four key channels (quaternion,
// Euler rotation, translation, scale) from the source bone's keys starting at
// srcKey onto the destination bone's keys starting at dstKey. A negative length
// means 1024 minus the larger start. Slots that would fall outside 0..1023 on
// either side are dropped; the two trees may be one. Returns the number of
// bones written (0 with a null or empty tree or nothing left to copy).
int CopyKeysLen(CTree* dst, int dstKey, CTree* src, int srcKey, int length);
