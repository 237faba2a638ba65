// The keyed operations of the mapping edition.
#pragma once

class CObject3D;

// One frame of the keyed edits on obj's edited set (nothing for no object).
void MapperEditKeys(CObject3D* obj);
