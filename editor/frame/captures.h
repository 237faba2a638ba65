// Frame captures: the movie and picture sequence, snapshots and probes.
#pragma once

struct CVector;

// Opens the capture of the play about to start, SAVE_ANIM_DIRECTX_RENDERING_str
// being its target: for a movie (export_as_sequence 0) the file is created as
// FILE_EXPORT_MOVIE (under a temporary name until the capture ends) and its
// header written, "MOVIE" and the frame count `frames` as an int32; a picture
// sequence needs no file. Then SAVE_ANIM_DIRECTX_RENDERING = 1. When the movie
// file cannot be created: "Problem accessing file.", the counter 0, false, and
// the capture does not start. The capture owns FILE_EXPORT_MOVIE until
// CapturePresentedFrame ends it.
bool StartMovieCapture(int frames);

// Serves the snapshot and probe requests of the frame (nothing while playing).
void ServeSnapshotRequests();
// Reads back and writes the presented frame while a capture runs.
void CapturePresentedFrame();

// The eyes of snapshot request 1, 11 (the camera), 3 or 33 (around the target
// at the camera's distance: -X, -Y, -Z, or with left Shift -X, +X, -Y, +Y, -Z,
// +Z) in render order, into eyes (room for 6); their count, 0 for any other
// request.
int SnapshotEyes(int request, bool leftShift, const CVector& camera, const CVector& target, CVector* eyes);

// Where a probe goes: the current object of the active table, or with multiple
// selection the mean position of the selected objects (entries of
// WorldObjectSelected equal to 1). False when there is none: an empty table,
// an index that names no object, or nothing selected.
bool ProbePosition(CVector* p);
