// After the scene: the fog layers over it, the script's after-draw function,
// the particle systems in their two blending groups and the thunderbolts of the
// current bank.
#include "editor/viewport/passes.h"

#include "foundation/globals.h"   // Required for: ANIM, BROUILLARD_NB, function_after_draw, toggle_draw_particle
#include "render/api.h"
#include "scene/fogbolts.h"       // Required for: DrawBrouillard, BanksOfThunderBolts, ThunderBoltsBank
#include "scene/particlebanks.h"  // Required for: pParticules, particules
#include "scene/qel.h"
#include "scene/renderscene.h"    // Required for: FogLayerDistance
#include "script/program.h"       // Required for: Fonction::intExecute

static_assert(sizeof toggle_draw_particle / sizeof toggle_draw_particle[0] == PARTICLE_SLOTS,
              "one draw switch per particle slot");

namespace {

void State(int kind, int value) { Render.SetParams(kind, value); }

// The frame's size: the window's drawable, read by the frame's head; no pass
// changes it.
float FrameWidth() { return (float)Render.width; }
float FrameHeight() { return (float)Render.height; }

// The systems of one group (second: any group field but 0) of the current
// bank, in slot order, then the batch drawn. Each slot's pointer, active flag
// and group are read once; a calculation running on a worker thread ends
// before the system is drawn.
void ParticleGroup(bool second) {
  if (ANIM != 1) return;
  particules** slots = pParticules;
  // Without a bank the batch is still drawn: the fog layers wait in it.
  if (!slots) {
    Render.Flush();
    return;
  }
  const float w = FrameWidth(), h = FrameHeight();
  for (int i = 0; i < PARTICLE_SLOTS; ++i) {
    if (!toggle_draw_particle[i]) continue;
    particules* p = slots[i];
    if (!p) continue;
    const bool active = p->active != 0;
    const bool inSecond = p->cloud != 0;
    if (!active || inSecond != second) continue;
    p->waitCalculation();
    p->draw(w, h, Scene.Camera, Scene.ZFarParticles);
  }
  Render.Flush();
}

}  // namespace

void DrawFogAfterScene() {
  State(1, 1);
  State(1, 17);
  State(5, 0);
  State(14, 0);
  State(5, 1);
  State(6, 1);
  State(4, 5);
  const float w = FrameWidth(), h = FrameHeight();
  // Farthest first; the count is read again after each layer.
  for (int k = BROUILLARD_NB; k >= 1 && k <= BROUILLARD_NB; --k) DrawBrouillard(w, h, FogLayerDistance(k), 0);
  State(6, 1);
}

void RunAfterDrawHook() {
  if (function_after_draw) static_cast<Fonction*>(function_after_draw)->intExecute(nullptr, nullptr);
}

void DrawParticles() {
  ParticleGroup(false);
  State(1, 1);
  State(6, 18);
  ParticleGroup(true);
}

void DrawThunderbolts() {
  // Scripts set the bank number unchecked: one outside the table draws nothing.
  if (ThunderBoltsBank >= 0 && ThunderBoltsBank < THUNDERBOLT_BANKS)
    BanksOfThunderBolts[ThunderBoltsBank].AffThunderBolts();
}
