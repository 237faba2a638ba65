// Mesh access and editing of the current object: vertices, normals, mapping,
// faces, weights and bone values, tags, textures and name, the mesh core's
// finishing steps and the replacing refinements. No current object gives -1,
// a bad vertex, face or slot index -1 (-1.0 for getWeight).
#pragma once

struct Variable;

int script_get_vertices(Variable* args);
int script_get_faces(Variable* args);
int script_get_vertice2(Variable* args);
int script_get_normal2(Variable* args);
int script_get_map2(Variable* args);
int script_get_map(Variable* args);
int script_face_normal2(Variable* args);
int script_face_i0(Variable* args);
int script_face_i1(Variable* args);
int script_face_i2(Variable* args);
float script_get_weight(Variable* args);
int script_get_index(Variable* args);
int script_set_weight(Variable* args);
int script_set_index(Variable* args);
int script_set_vertice(Variable* args);
int script_set_vertice_map(Variable* args);
// The same under the second names of their rows.
int script_set_vertex_current(Variable* args);
int script_set_vertex_map_current(Variable* args);
int script_set_face(Variable* args);
int script_set_face_carre(Variable* args);
int script_set_ref(Variable* args);
int script_set_tag(Variable* args);
int script_get_facetexture(Variable* args);
int script_get_facetexture2(Variable* args);
int script_set_facetexture(Variable* args);
int script_set_facetexture2(Variable* args);
int script_gettag(Variable* args);
int script_getref(Variable* args);
int script_resettag(Variable* args);
int script_tagcoplanar(Variable* args);
int script_tagrecurs(Variable* args);
int script_prepare(Variable* args);
int script_normals(Variable* args);
int script_backup_object(Variable* args);
int script_retrieve_object(Variable* args);
int script_setdefault(Variable* args);
int script_setcoo(Variable* args);
int script_setrot(Variable* args);
int script_centered(Variable* args);
int script_boundcentered(Variable* args);
int script_tesselate(Variable* args);
int script_tesselatesel(Variable* args);
int script_RTPatch(Variable* args);
int script_setname(Variable* args);
