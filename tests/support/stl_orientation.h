// How assimp reads the STL export of an object: each facet's normal against
// the order of its corners and against the mesh's centre, and the volume the
// corners enclose.
#pragma once

#include <string.h>  // Required for: strlen()

#include <string>
#include <vector>

#include "command_output.h"
#include "formats/textexports.h"
#include "mesh/object/object3d.h"
#include "temp_dir.h"  // Required for: TempDir, WriteBytes()

// Run on assimp's OBJ export of the STL file: the facet count, how many facets
// have a normal that agrees with the counter-clockwise order of their corners,
// how many have one that leaves the mesh's centre, and the signed volume
// (positive: wound outward).
inline const char* StlOrientationScript() {
  return R"(
import sys
def sub(a, b): return [a[k] - b[k] for k in range(3)]
def cross(a, b): return [a[1]*b[2]-a[2]*b[1], a[2]*b[0]-a[0]*b[2], a[0]*b[1]-a[1]*b[0]]
def dot(a, b): return sum(a[k] * b[k] for k in range(3))
v, n, faces = [], [], []
for line in open(sys.argv[1]):
    w = line.split()
    if not w: continue
    if w[0] == 'v': v.append([float(x) for x in w[1:4]])
    elif w[0] == 'vn': n.append([float(x) for x in w[1:4]])
    elif w[0] == 'f': faces.append([[int(x) if x else 0 for x in c.split('/')] for c in w[1:4]])
c = [sum(p[k] for p in v) / len(v) for k in range(3)]
agree = outward = 0
volume = 0.0
for f in faces:
    a, b, d = v[f[0][0] - 1], v[f[1][0] - 1], v[f[2][0] - 1]
    normal = n[f[0][2] - 1]
    agree += dot(cross(sub(b, a), sub(d, a)), normal) > 0
    mid = [(a[k] + b[k] + d[k]) / 3 - c[k] for k in range(3)]
    outward += dot(normal, mid) > 0
    volume += dot(a, cross(b, d)) / 6
print('%d %d %d %.3f' % (len(faces), agree, outward, volume))
)";
}

// "facets agreeing outward volume" of o's STL export as assimp reads it, or
// what went wrong.
inline std::string StlOrientation(CObject3D* o) {
  TempDir dir;
  const std::string stl = dir.File("o.stl"), obj = dir.File("o.obj"), script = dir.File("orientation.py");
  if (!ExportSTL(stl.c_str(), o)) return "not exported";
  CommandOutput("assimp export '" + stl + "' '" + obj + "' 2>&1");
  const char* text = StlOrientationScript();
  WriteBytes(script, std::vector<unsigned char>(text, text + strlen(text)));
  return CommandOutput("/usr/bin/python3 '" + script + "' '" + obj + "' 2>&1");
}
