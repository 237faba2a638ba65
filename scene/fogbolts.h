// Fog layers that scroll with the view, and lightning bolts kept in banks and
// reshaped by random midpoint displacement every time they are drawn.
#pragma once

#include "foundation/vector.h"  // Required for: CVector

class CObject3D;
class CVertexBuffer;

// Heading of to - from in the x-z plane, in radians, -pi..pi (pi/2 for a zero vector).
float angle_rotation(const CVector& from, const CVector& to);

// One fog layer over a w x h target at depth z ahead of the camera, with the fog
// globals' texture and colour; queued as a depth quad of the scene's interface.
void DrawBrouillard(float w, float h, float z, float unused);

enum {
  THUNDERBOLT_BANKS = 16,
  THUNDERBOLTS = 512,       // bolts a bank holds
  THUNDERBOLT_POINTS = 14,  // points of one bolt, A to B
  THUNDERBOLT_RANDOM = 1024,
  THUNDERBOLT_VERTICES = 2 * THUNDERBOLT_POINTS,
  THUNDERBOLT_TRIANGLES = 4 * (THUNDERBOLT_POINTS - 1),  // both sides of every segment
};

struct CThunderBolt {
  CVector A, B;
  float alpha;          // 1 when the bolt is added or set
  int random_position;  // where in Random_values its next shape starts
  int reserved;         // always 0
  int nt;               // texture slot
};

// The methods act on their own bank; an index outside the bank (for SetThunder,
// outside 0..511), an empty bank for DelThunder or a null out pointer gives -1
// with nothing written.
class ThunderBoltBank {
 public:
  CThunderBolt bolts[THUNDERBOLTS];
  int count;  // bolts in use

  // The new bolt's index; -1 when the bank is full.
  int AddThunder(const CVector& a, const CVector& b, int nt);
  int SetThunder(int n, const CVector& a, const CVector& b, int nt);
  int GetThunderA(int n, CVector* a) const;
  int GetThunderB(int n, CVector* b) const;
  // The last bolt takes the place of bolt n.
  int DelThunder(int n);
  int GetNBThunder() const;
  int GetAlphaThunder(int n, float* alpha) const;
  int AlphaThunder(int n, float alpha);
  int ResetThunder();
  // Draws every bolt with a new shape (depth tested without writes, added to the
  // target); nothing before GenereThunderBolt or without an interface with video.
  void AffThunderBolts();
};

extern ThunderBoltBank BanksOfThunderBolts[THUNDERBOLT_BANKS];
// The bank the functions below and the frame use; scripts set it unchecked.
extern int ThunderBoltsBank;

// The same operations on BanksOfThunderBolts[ThunderBoltsBank]; -1 for a current
// bank outside 0..15, where AffThunderBolts draws nothing.
int AddThunder(const CVector& a, const CVector& b, int nt);
int SetThunder(int n, const CVector& a, const CVector& b, int nt);
int GetThunderA(int n, CVector* a);
int GetThunderB(int n, CVector* b);
int DelThunder(int n);
int GetNBThunder();
int GetAlphaThunder(int n, float* alpha);
int AlphaThunder(int n, float alpha);
int ResetThunder();
void AffThunderBolts();

// The bolts' random table (the first 1024 values of the reproducible source) and
// the position in it that the next displacement reads.
extern int Random_values[THUNDERBOLT_RANDOM];
extern int Position_random;
// The points of the last bolt shape.
extern CVector TB[THUNDERBOLT_POINTS];
// The strip of one bolt: vertices 2i and 2i + 1 on either side of TB[i], each
// segment two triangles a side; and its buffer, refilled for every bolt drawn.
extern CObject3D ThunderBolt;
extern CVertexBuffer vbThunderBolt;

// The value at Position_random; the position moves on by one.
int rand2();
// Fills TB[i..j] from p at i to q at j, moving each midpoint aside at random by
// up to an eighth of the span; two table values a call with i != j. Indexes
// outside TB are refused.
void RecursTB(int i, int j, const CVector& p, const CVector& q);
// Fills the random table and builds ThunderBolt and vbThunderBolt; again, it
// builds them afresh.
void GenereThunderBolt();
// One bolt shape from a to b into ThunderBolt's vertices, with alpha in their
// colours, from the current Position_random; draws nothing.
void ThunderBoltAnim(const CVector& a, const CVector& b, float alpha);
