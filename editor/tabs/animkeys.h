// The editor scene's key-frame animation on `Anim`: the key arrays, the start
// pose, recording, reading and resetting keys, and the frame of play (in
// animplay.cpp: the scene script's LOOP, then the camera and objects between keys).
#pragma once

#include "foundation/vector.h"  // Required for: CVector

struct anim_class;

// TAG_ANIM_SINGLE (1: play once and stop at the end): foundation/globals.h.
extern int ANIM_PLAY_FIRST;     // 0 until the first played frame
extern int anbwo, anbwoadd;     // object counts when the loaded animation was taken

// Empty record: no keys, speed 10.
void ANIM_Init();
// n + 1 keys for every slot, keeping the keys that exist; 0 releases them.
void ANIM_SetNbFrames(int n);
// The current pose of all objects becomes the start pose (with at least one key).
void ANIM_Start();
// Key k into the scene; k below 0 puts every object at its start pose. Nothing
// while playing or without keys.
void ANIM_GetKey(int k);
// One frame of play: the scene script's LOOP, then the camera and objects
// between the keys around the play time.
void ANIM_Play();
// Bakes the scripted motion into the keys (nothing is baked yet).
void ANIM_Precalc();
// Every key takes the current pose.
void ANIM_Reset();
// Releases the keys, resets the camera and puts the objects at their start pose.
void ANIM_Kill();
// The same, leaving the objects where they are.
void ANIM_KillReset();
// Forgets the key arrays without releasing them (another record owns them).
void ANIM_Null();

// The current pose of every world and added object into the start tables of a.
void AnimStoreStartPose(anim_class* a);
// Every world and added object back at the start pose of a.
void AnimRestoreStartPose(const anim_class* a);

// Recording into key k (nothing while playing, without keys or for a key
// outside 0 .. nbFrames). The pose of every object, the extra rotation of
// added objects zero and their orientation from Rot.
void ANIM_SetKey(int k);
// KEYFRAMER_KEYNUM as the selected world object's bone-tree key number;
// nothing without a selected world object.
void ANIM_SetKeyKey(int k);
// The selected added object's morph key.
void ANIM_SetMorphKey(int k);
// Camera, Target, Decalage and the zoom.
void ANIM_SetCameraKey(int k);
// Target and the zoom.
void ANIM_SetTargetKey(int k);
// Every camera key back to the camera of the start pose.
void ANIM_ResetCamera();
