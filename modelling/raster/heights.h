// Vertical smoothing of terrain-like meshes through a height field: the
// surface seen from above (the world's up being -y) is drawn into a depth
// raster, filtered by a cone-weighted mean, and vertex heights are blended
// towards it; nothing moves sideways. With some but not all faces selected
// (tag2) only the selected faces and their vertices take part. Vertex tags end
// 1 for the vertices taking part, 0 for the others. An axis of the working
// vertices without extent maps to raster cell 0.
#pragma once

class CObject3D;

// Every working vertex: y = (2·F + y) / 3, F the field filtered over 16 cells
// (linear cone) on a 256 x 256 raster.
void SmoothVertical(CObject3D* obj, float cull);
// Only near the raster's edges: the field filtered over 24 cells (squared cone,
// periodic) on 512 x 512; vertices within 24 cells of an edge blend once, those
// within 4 cells twice, the others stay where they are.
void MergeBordersFromObject(CObject3D* obj, float cull);

// Weighted mean around cell (x, y) of the w x h grid (index row·w + column)
// over offsets [-rx, rx] x [-ry, ry], weight 1 - 0.70710677·r with
// r = |(i/rx, j/ry)|, cells outside the grid skipped. An axis of radius below 1
// uses the cell itself. 0 for a null grid or a cell outside it.
float moyennefloatclip(float* grid, int x, int y, int rx, int ry, int w, int h);
// The same with weights 8·(1 - 0.70710677·r)² and indices wrapping around the
// grid; radii beyond the grid's width or height are taken as that size.
float moyennefloat(float* grid, int x, int y, int rx, int ry, int w, int h);
