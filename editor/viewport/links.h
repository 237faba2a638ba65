// The scene's links in the 3D view: tubes between world objects as red wire
// cylinders with domed ends, attachments of added objects as a yellow ring at
// the attachment point and a red line to the attached object.
#pragma once

// Draws every link while the scene is edited (not calculated); sets depth state
// (1, 1) in any case. Entries whose source or target names no object of the
// link's table are skipped.
void DrawLinks();
