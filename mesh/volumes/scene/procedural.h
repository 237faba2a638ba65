// Procedural texture programs: a script giving colour, alpha and height for a point.
#pragma once
