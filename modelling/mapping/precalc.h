// Face sizes for the probes that prefilter faces by a centre and a radius.
#pragma once

class CObject3D;

// Every face gets its centre (the mean of its corners' Stok) in Center and its
// radius (the largest distance from that centre to a corner) in coef. A face
// whose corners leave the vertex array gets centre (0, 0, 0) and radius -1, so
// that no prefilter passes it. A null object does nothing.
void PrecalcDistFaces(CObject3D* obj);
