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
// Envelope values at tick t of an instrument of the song being ticked (the
// player's song before any tick): volume 0..1, pan 0 right .. 1 left.
float VolumeEnveloppe(int instrument, int t);
float PanEnveloppe(int instrument, int t);
float VolumeEnveloppeLoop(int instrument, int t);
float PanEnveloppeLoop(int instrument, int t);
float VolumeEnveloppeSustain(int instrument, int t);
float PanEnveloppeSustain(int instrument, int t);
// --- end xm ---
