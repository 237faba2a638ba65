// (being written: placeholders until the stage lands)
#include "scene/qel.h"

int QEL::MainSingleShadowMapping(int, CMatrix&, wolight*, int, CVector&, int) { return 0; }
void QEL::AffectRefsEffectsOne(CVector&) {}
void QEL::SetupShadersRefs(const char*, CVector&) {}
void QEL::AffectRefsEffectsFourty(int, CVector&) {}
void QEL::AffectRefsEffectsSpot(CVector&) {}
void QEL::AffectRefsEffectsSpotMap(CVector&) {}
