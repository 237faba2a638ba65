// The tracker player's tick engines: each runs one tick of a song, renders
// LEN_TICK frames of every voice into the voice buffers at `base` and moves the
// song on.
#pragma once

#include "sound/song.h"

// --- mod and s3m ---
void PlayingTick(Mod* song);
int cnveff(int letter);
void PlayingTickS3M(Mod* song);
// --- end mod and s3m ---

// --- xm ---
void PlayingTickXM(Mod* song);
int VolumeEnveloppe(int instrument, int t);
int PanEnveloppe(int instrument, int t);
int VolumeEnveloppeLoop(int instrument, int t);
int PanEnveloppeLoop(int instrument, int t);
int VolumeEnveloppeSustain(int instrument, int t);
int PanEnveloppeSustain(int instrument, int t);
// --- end xm ---
