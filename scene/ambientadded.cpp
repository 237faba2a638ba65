// (being written: placeholders until the stage lands)
#include "scene/qel.h"

void QEL::AmbientFlatAdded() {}
void QEL::AmbientResetAndSort() {}
void QEL::AmbientAddedObjects() {}
void QEL::AmbientMirroredAdded() {}
void QEL::AmbientSecondaryTransforms(const CVector&, const CVector&) {}
void QEL::AmbientClonesTreesSecondaries() {}
bool QEL::AddedInGroup(int, int) { return false; }
void QEL::BuildSecondarySortList(SecondaryScene*) { secondarySortCount = 0; }
