// Fog layers and thunderbolt banks as the scene's frame draws them. The fog
// quads and the bolts' drawing are not built yet: both draw nothing.
#pragma once

// One fog layer at depth z over a target of w x h pixels.
void DrawBrouillard(float w, float h, float z, float unused);

enum { THUNDERBOLT_BANKS = 16, THUNDERBOLTS = 512 };

class ThunderBoltBank {
 public:
  int count = 0;  // bolts in use
  void AffThunderBolts();
};

extern ThunderBoltBank BanksOfThunderBolts[THUNDERBOLT_BANKS];
// The current bank; scripts set it without a range check.
extern int ThunderBoltsBank;
