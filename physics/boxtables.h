// The constant tables of an oriented box shared by the box tests: fourteen box
// points (eight corners, six face centres), six faces and fifteen segments
// (twelve edges, three centre lines).
#pragma once

// Signs of each box point along the box's axes 0, 1, 2.
inline constexpr signed char BOX_POINT_SIGNS[14][3] = {
    {-1, +1, +1}, {+1, +1, +1}, {+1, -1, +1}, {-1, -1, +1},  // corners 0-3 (axis 2 +)
    {-1, +1, -1}, {+1, +1, -1}, {+1, -1, -1}, {-1, -1, -1},  // corners 4-7 (axis 2 -)
    {0, 0, +1},   {0, 0, -1},   {+1, 0, 0},   {-1, 0, 0},    // face centres 8-11
    {0, +1, 0},   {0, -1, 0},                                // face centres 12-13
};

// A box face: four corners running clockwise seen from outside (the first is
// the reference corner), its outward normal as a signed axis, and the two
// in-face axes whose half sizes bound it.
struct BoxFace {
  unsigned char corners[4];
  unsigned char normalAxis;
  signed char normalSign;
  unsigned char u, v;
};

inline constexpr BoxFace BOX_FACES[6] = {
    {{0, 1, 2, 3}, 2, +1, 0, 1},
    {{3, 2, 6, 7}, 1, -1, 0, 2},
    {{0, 3, 7, 4}, 0, -1, 1, 2},
    {{1, 0, 4, 5}, 1, +1, 0, 2},
    {{2, 1, 5, 6}, 0, +1, 2, 1},
    {{4, 7, 6, 5}, 2, -1, 0, 1},
};

// The twelve edges, then the centre lines joining opposite face centres.
inline constexpr unsigned char BOX_SEGMENTS[15][2] = {
    {0, 1}, {1, 2}, {2, 3}, {3, 0}, {5, 6},  {6, 7},   {7, 4},   {4, 5},
    {6, 2}, {5, 1}, {4, 0}, {7, 3}, {8, 9}, {10, 11}, {12, 13},
};
