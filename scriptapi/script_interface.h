// The script API's interface: the tapered screen band that scripts and the
// gizmo draw.
#pragma once

// A band in pixels from (x1, y1), half-width hw1, to (x2, y2), half-width hw2,
// rounded at both ends by half discs of max(hw1, hw2) / 8 + 4 pieces, drawn at
// once in (r, g, b, a) with texture 1023 and the alpha-tested screen effect.
// Switches the depth test off and blending on, and leaves them so.
void Drawlinestuff(float x1, float y1, float x2, float y2, float hw1, float hw2, float r, float g, float b, float a);
