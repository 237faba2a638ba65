// Frame captures: the movie and picture sequence, snapshots and probes.
#pragma once

// Serves the snapshot and probe requests of the frame.
void ServeSnapshotRequests();
// Reads back and writes the presented frame while a capture runs.
void CapturePresentedFrame();
