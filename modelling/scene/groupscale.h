// Spreading or gathering the selected objects' positions about their mean.
#pragma once

class QEL;

// Position of every selected world (added) object = (position - mean) * f + mean.
void ScaleWorldCoo(QEL* scene, float f);
void ScaleAddedCoo(QEL* scene, float f);
