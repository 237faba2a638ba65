#include "scene/fogbolts.h"

ThunderBoltBank BanksOfThunderBolts[THUNDERBOLT_BANKS];
int ThunderBoltsBank = 0;

void DrawBrouillard(float, float, float, float) {}

void ThunderBoltBank::AffThunderBolts() {}
