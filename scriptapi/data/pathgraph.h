// The scripts' path graph: at most 512 points and 512 links walked both ways,
// 64 save slots, the nearest point and the next point on the cheapest path.
// Each scene tab keeps its own graph and slots.
#pragma once

#include "foundation/vector.h"  // Required for: CVector

struct Variable;

enum { ASTAR_MAX = 512, ASTAR_BANKS = 64, ASTAR_PATH_LINKS = 127 };

struct AstarGraph {
  CVector points[ASTAR_MAX];
  int npoints;
  int links[ASTAR_MAX][2];
  int nlinks;
};

extern AstarGraph Astar;
extern AstarGraph BanksAstar[ASTAR_BANKS];
extern int resultAstar;

// The empty graph, empty slots, no result.
void ResetAstar();
// The point nearest to p closer than 1,000,000 (ties to the lower number), or -1.
int AstarNearest(const AstarGraph& g, const CVector& p);
// The point after s on the cheapest path from s to d of at most 127 links,
// each link used once, costs summed in path order from s; among equal costs
// the path whose first link comes first; -1 when none or s is d. It gives the
// answer of the exhaustive search over every order of links.
int AstarNextPoint(const AstarGraph& g, int s, int d);

// The graph's tab part.
long AstarTabBytes();
void SaveAstarTab(void* block);
void LoadAstarTab(const void* block, int flag);

// A point, link or slot number outside its table, or a link naming a point
// outside 0 to 511, is refused with the Overbounds message; a 513th point or
// link appends nothing.
int script_Astar_solve(Variable* args);
int script_Astar_registerpoint(Variable* args);
int script_Astar_registerpoint2(Variable* args);
int script_Astar_clearpoints(Variable* args);
int script_Astar_registerlink(Variable* args);
int script_Astar_clearlinks(Variable* args);
int script_Astar_closest(Variable* args);
int script_Astar_getlinkA(Variable* args);
int script_Astar_getlinkB(Variable* args);
int script_Astar_getpoint(Variable* args);
int script_Astar_getnbpoints(Variable* args);
int script_Astar_getnblinks(Variable* args);
// A link whose subdivision would pass 512 points or links stays whole.
int script_Astar_normalize(Variable* args);
int script_Astar_normalizecoef(Variable* args);
int script_Astar_push(Variable* args);
int script_Astar_pop(Variable* args);
