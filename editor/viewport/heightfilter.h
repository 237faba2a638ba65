// The height filter of the view: which objects lie wholly beyond the
// reference height of "Don't Draw above" / "Don't Draw behind", and the draw
// flags it clears before a frame or a pick.
#pragma once

class CObject3D;
class QEL;

// Whether the filter hides the world object (by its box) or the added object
// (by its position's y); false with no filter or a null object. The reference
// object is not excepted here.
bool DontDraw(CObject3D* o);
bool DontDrawAdd(CObject3D* o);

// Clears the draw flag of every object of the scene that the filter hides,
// the reference object excepted; never sets one. The scene's
// Tag2SetDownDrawArtefact runs it once the program has installed it.
void HeightFilterDrawFlags(QEL* scene);
// Every object of the editor's scene drawable, then the scene's
// Tag2SetDownDrawArtefact: what a pick sees.
void AllDrawnButFiltered();

// Whether a's box lies inside b's box, 0.1 of slack on each side; false when
// a and b are the same object or either is null.
bool Inclusion(CObject3D* a, CObject3D* b);
