// Pieces the tracker tick engines share: the vibrato and tremolo waveform, the
// sample step of a period, the volume slide rule, and the rendering of one
// voice's tick into its buffer.
#pragma once

#include "sound/song.h"

// One half-sine; the other half is its negation.
extern const int VibratoSine[32];

// The wave at position p (taken modulo 64): the table for the first half,
// minus it for the second.
int Waveform(int position);

// Sample frames a voice advances per output frame at the given period.
float SampleStep(int period);

// Volume slide of a parameter xy: +x when only x is set, -y when only y is,
// 0 otherwise.
int VolumeSlideRule(int param);

// Frames of this tick that fit in the voice buffers from `base`.
int TickFrames();

// Writes LEN_TICK silent frames into the buffer of voice `channel` at `base`.
void RenderVoiceSilence(int channel);

// Renders LEN_TICK frames of voice `channel` playing `sample` from the voice's
// position at `step` frames per output frame, scaled by `factor` and split by
// the channel's pan, at `base` of its buffer; the position is stored back. An
// unlooped sample that runs out ends the voice (period 0) and leaves the rest
// of the tick silent. Loops are kept within the sample's data.
void RenderVoiceTick(int channel, const Sample& sample, float step, float factor);
