// The scene pass of shadow method 3: the direct shadow-map frame through the soft
// effect families, which filter around each shadow-map lookup (the day light's
// by its multiplier, a point light's by its penumbra); its mirror records hold
// unit planes.
#include "scene/qel.h"

void QEL::DrawSOFTSHDMAP(CVector camera, CVector target, float width, float height, int, bool, bool reflections,
                         bool shadows, bool mirrors, int shadowLevel) {
  ShadowMapFrame(LIT_SOFT, camera, target, width, height, reflections, shadows, mirrors, shadowLevel);
}
