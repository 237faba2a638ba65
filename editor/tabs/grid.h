// The editor's ground grid: a translucent 256 x 256 square under the scene,
// fine and coarse lines, the two axes in colour and small arrow marks every 4
// units along the positive axes.
#pragma once

class CVertexBuffer;

extern int inittriflat;           // 1 once triflatvb exists
extern CVertexBuffer* triflatvb;  // 3072 coloured vertices, triangles (3i, 3i + 1, 3i + 2)

void DrawGrid();
// Releases triflatvb (shutdown, or before the rendering interface goes).
void ReleaseGrid();
