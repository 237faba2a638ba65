// Mapping steps that the quick mapping commands and the MAPPER lines share.
#pragma once

class CObject3D;

// v halved, then raised by 0.5, on the vertices of the selected faces (all when
// none is selected): v becomes v x 0.5 + 0.5 there, u stays.
void MappingHalfAndUp(CObject3D* o);
