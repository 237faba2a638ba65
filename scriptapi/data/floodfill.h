// Flood fill on character grids: a script string of w x h characters read
// row by row, the region of the start cell's character painted or turned into
// a mask, 4- or 8-connected; the region's size. A start cell outside the grid,
// w or h below 1, or w x h beyond the string's capacity gives 0, nothing
// written.
#pragma once

struct Variable;

// 1 when (x, y) lies in a grid of w x h cells.
int BFSvalid(int x, int y, int w, int h);
// The fill from (x, y) with c: the count of mask cells holding c. The grid
// holds w x h cells (the caller checked them).
int BFS(char* grid, int w, int h, int x, int y, char c, bool mask, bool diagonal);

int script_bfs1(Variable* args);
int script_bfs2(Variable* args);
int script_bfs1b(Variable* args);
int script_bfs2b(Variable* args);
