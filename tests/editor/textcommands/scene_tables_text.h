// The editor scene's object tables, lights and links as text, for comparing a
// scene with the scene that the replay of its edit log rebuilds: counts, and per
// object its name, kind, group, placement, vertices (position, mapping, tag) and
// faces (corners, mapping, texture slots, tags); the lights and the links.
#pragma once

#include <stdio.h>

#include <string>

#include "mesh/object/object3d.h"
#include "render/api.h"
#include "scene/qel.h"

namespace textcommands_test {

inline void AppendF(std::string* s, const char* format, double a, double b = 0, double c = 0) {
  char t[160];
  snprintf(t, sizeof t, format, a, b, c);
  *s += t;
}

inline void AppendObject(std::string* s, const CObject3D* o) {
  if (!o) {
    *s += "  (empty)\n";
    return;
  }
  *s += "  \"" + std::string(o->Name) + "\"";
  AppendF(s, " kind %g group %g", o->Status, o->Layer);
  AppendF(s, " at %.3f %.3f %.3f", o->Coo.x, o->Coo.y, o->Coo.z);
  AppendF(s, " rot %.3f %.3f %.3f", o->Rot.x, o->Rot.y, o->Rot.z);
  AppendF(s, " %g vertices %g faces\n", o->nVertices, o->nFaces);
  for (int i = 0; i < o->nVertices; ++i) {
    const CVertex& v = o->Vertices[i];
    AppendF(s, "    v %.3f %.3f %.3f", v.Stok.x, v.Stok.y, v.Stok.z);
    AppendF(s, " map %.3f %.3f tag %g\n", v.Map.x, v.Map.y, v.tag);
  }
  for (int i = 0; i < o->nFaces; ++i) {
    const CFace& f = o->Faces[i];
    AppendF(s, "    f %g %g %g", f.v0, f.v1, f.v2);
    AppendF(s, " nt %g %g", f.nT, f.nT2);
    AppendF(s, " tag %g %g", f.tag, f.tag2);
    AppendF(s, " map %.3f %.3f %.3f", f.mp0.x, f.mp0.y, f.mp1.x);
    AppendF(s, " %.3f %.3f %.3f\n", f.mp1.y, f.mp2.x, f.mp2.y);
  }
}

inline std::string SceneTablesText(const QEL& q) {
  std::string s;
  AppendF(&s, "world %g added %g\n", q.nbWorld, q.nbAdded);
  for (int i = 0; i < q.nbWorld && i < SCENE_OBJECTS; ++i) AppendObject(&s, q.World[i]);
  s += "added\n";
  for (int i = 0; i < q.nbAdded && i < SCENE_OBJECTS; ++i) AppendObject(&s, q.Added[i]);
  const int lights = Render.lightCount < 0 ? 0 : Render.lightCount > RENDER_LIGHTS ? RENDER_LIGHTS : Render.lightCount;
  AppendF(&s, "lights %g\n", lights);
  for (int i = 0; i < lights; ++i) {
    const auto& l = Render.lights[i];
    AppendF(&s, "  light %.3f %.3f %.3f", l.pos[0], l.pos[1], l.pos[2]);
    AppendF(&s, " colour %.3f %.3f %.3f", l.color[0], l.color[1], l.color[2]);
    AppendF(&s, " range %.3f att %.3f\n", l.range, l.attenuation);
  }
  AppendF(&s, "links %g\n", q.nbLinks);
  for (int i = 0; i < q.nbLinks && i < SCENE_LINKS; ++i) {
    const LinkRecord& l = q.Links[i];
    AppendF(&s, "  link %g world %g children %g:", l.Parent, l.IsWorld, l.nbChildren);
    for (int k = 0; k < l.nbChildren && k < SCENE_LINK_CHILDREN; ++k) AppendF(&s, " %g", l.Children[k]);
    s += "\n";
  }
  return s;
}

}  // namespace textcommands_test
