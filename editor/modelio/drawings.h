// The scene's animation, or the still scene, exported as frames of projected,
// depth-sorted triangles: a TRI file (export format 5) or an uncompressed SWF
// file (format 6).
#pragma once

class BASIC3D;

// Writes path whole or not at all; a file that cannot be made is told through
// POK_INFO. The animation leaves the scene at its last frame.
void ANIM_ExportPretADrawing(const char* path, int width, int height);
void ANIM_ExportPretADrawingSWF(const char* path, int width, int height);

// The export slots' writers: the stage size TRI_screen_x x TRI_screen_y.
void WriteDrawingTRI(const char* path, BASIC3D* model);
void WriteDrawingSWF(const char* path, BASIC3D* model);
