// Whole keys of a bone tree: reset, combined with another key, and the Euler
// angles folded into the quaternion or taken out of it, for every bone by id.
// Key numbers outside 0..1023 change nothing (the result is false).
#pragma once

class CTree;

// Key k of every bone: identity quaternion, Euler and translation (0, 0, 0),
// scale (1, 1, 1).
bool ResetKey(CTree* tree, int k);
// quaternion[k] = normalise(quaternion[k] x quaternion[from]); Euler and
// translation of from added to those of k; the scale stays.
bool AddKey(CTree* tree, int k, int from);
// quaternion[k] = normalise(quaternion[k] x the quaternion of Euler[k]), Euler
// (0, 0, 0).
bool QuatsKey(CTree* tree, int k);
// Euler[k] = the Euler angles in degrees that QuatsKey folds back into
// normalise(quaternion[k] x the quaternion of Euler[k]), quaternion identity.
bool EulersKey(CTree* tree, int k);
