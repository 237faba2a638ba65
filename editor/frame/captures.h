// Frame captures: the movie and picture sequence, snapshots and probes.
#pragma once

// Opens the capture of the play about to start, SAVE_ANIM_DIRECTX_RENDERING_str
// being its target: for a movie (export_as_sequence 0) the file is created as
// FILE_EXPORT_MOVIE and its header written, "MOVIE" and the frame count
// `frames` as an int32; a picture sequence needs no file. Then
// SAVE_ANIM_DIRECTX_RENDERING = 1. When the movie file cannot be created:
// "Problem accessing file.", the counter 0, false, and the capture does not
// start.
bool StartMovieCapture(int frames);

// Serves the snapshot and probe requests of the frame.
void ServeSnapshotRequests();
// Reads back and writes the presented frame while a capture runs.
void CapturePresentedFrame();
