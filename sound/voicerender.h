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

// Song positions and rows, kept within the order list and the patterns.

// The song's playable order count: songLength within the order table.
int SongPositions(const Mod* song);
// `pattern` += 1; at the end of the order list back to 0 with new_song = 1.
void NextPosition(const Mod* song);
// Moves `pattern` past order entries that name no pattern and past a row at or
// beyond the pattern's end, wrapping as NextPosition does. False when no
// position can be played.
bool EnterPlayableRow(const Mod* song);
// Copies row `raw` of the pattern at position `pattern` for `count` channels;
// channels the pattern lacks and rows outside it read as empty cells.
void ReadRowCells(const Mod* song, PatternCell* cells, int count);
// Rows of the pattern at the current position (64 when it names none: the
// next tick's entry skips it).
int CurrentPatternRows(const Mod* song);
// The move once a row has played out: a position jump to its parameter (row
// 0, or the break's row when the row also breaks; past the order list the song
// starts again), else a pattern break to its row of the next position, else
// the next row. -1 for an effect the row does not hold. A jump or a break marks
// the first pattern end (len_until_pattern_end) as the last row does.
void MoveAfterRow(const Mod* song, int jump, int brk);
// Past the pattern's last row (or row 63): the next position at row 0, the
// first pattern end noted; then entries naming no pattern are passed over.
void EndPatternIfDone(const Mod* song);

struct Voice;
// The note delay of a cell holding it, delay y: on tick 0 the voice's level,
// position and period are held back and it falls silent; on tick y they return.
void NoteDelay(Voice& voice, int y);
// Moves the voice's period toward its tone-portamento target by amount,
// without passing it.
void TonePortamento(Voice& voice, int amount);
