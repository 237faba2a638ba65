// Mini player range commands: a stretch of key frames cut out, moved,
// stretched in time, mirrored, damped, repeated or copied, on every bone of a
// tree (or the selected bone), and the range handed to the XML writer.
// S and E are the "Start" and "End" values, K the current key; all three are
// clamped to 0..1023 first, and every write past key 1023 is cut. A frame is
// the (KeyEuler, KeyQuaternion, KeyTranslate) triple of one key.
#pragma once

class CTree;

// What the panel shows after a range command.
enum KeyRangeResult {
  KEYRANGE_DONE = 0,       // keys written
  KEYRANGE_UNCHANGED,      // nothing done, nothing shown
  KEYRANGE_NOTHING,        // "There is nothing to do with your selection."
  KEYRANGE_NO_TREE,        // "Must be in edition Bones Tree."
  KEYRANGE_INVALID_RANGE,  // "You must select a valid range from Start/End."
};

// The sentence of a result, null for DONE and UNCHANGED.
const char* KeyRangeMessage(int result);

// "Crop" (15617): the E - S frames after E (1024 - E when they would pass
// key 1023) replace the frames from S on; then key K is read.
int MiniplayCrop(CTree* tree, int S, int E, int K);

// "Move" (15618): frames S to E - 1 go to K onwards (overlap is safe); then
// key K is read.
int MiniplayMove(CTree* tree, int S, int E, int K);

// "Save Miniplay to XML" (15619): the stretch the XML skeleton writer is
// given (start S, end E) and the deferred action that runs it (8).
struct MiniplayXmlRange {
  int start;
  int end;
  int action;
};
int MiniplaySaveToXml(int S, int E, MiniplayXmlRange* out);

// "Copy Keys from Miniplay" (43776): key K + i takes key start + i in all four
// channels, i from 0 upwards in increasing order (a target inside the source
// repeats its first keys); nothing when end is below start.
int MiniplayCopyKeys(CTree* tree, int start, int end, int K);

// "Anim x2" (29953), "Anim x3" (29954), "Anim x4" (29955), times = 2, 3, 4:
// frames S to E (both included) spread over K to K + times x (E - S), the
// keys between two of them filled by linear blends and quaternion slerps.
int MiniplayAnimTimes(CTree* tree, int S, int E, int K, int times);

// "Anim Symetry /x" (40449, axis 0) and "Anim Symetry /z" (40450, axis 2):
// frames S to E written to K onwards with every translation's x (or z) and
// the root's (the bone without Prev) Euler y negated.
int MiniplayAnimSymetry(CTree* tree, int S, int E, int K, int axis);

// "Less Amplitude /2" (38145, half 1) and "Less Amplitude 3/4" (38146, half 0):
// every key of every bone turned into a pure quaternion, then keys S to E - 1
// keep a half (three quarters) of their rotation; then key K is read.
int MiniplayLessAmplitude(CTree* tree, int S, int E, int K, bool half);

// "Node Repeat" (21505), "x2" (21506), "x3" (21507) with full false on the
// bone whose Id is selected; "Full Repeat" (21761), "x2" (21762), "x3"
// (21763) with full true on every bone: copies = 1 to 3 runs of frames S to
// E - 1 written from K on, in increasing order (KeyScale stays); then key K
// is read.
int MiniplayRepeat(CTree* tree, int selected, int S, int E, int K, int copies, bool full);
