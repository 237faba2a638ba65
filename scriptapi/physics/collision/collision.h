// The collision and geometry query built-ins of the scene scripts, as the API
// table binds them.
#pragma once

#include "foundation/vector.h"  // Required for: CVector

struct Variable;
class CObject3D;

// Tuning and counts: the texture filter's flags, the probe margin, the tables' counts.
int script_settexturetest(Variable* args);
int script_minimal_collide(Variable* args);
int script_nbWO(Variable* args);
int script_nbWOA(Variable* args);

// Balls against the faces of one object or of every tagged one.
int script_ball_world(Variable* args);
int script_ball_added(Variable* args);
int script_ball_tagged_world(Variable* args);
int script_ball_tagged_added(Variable* args);

// Probes shot at objects, clones, the voxel object and down the world; the
// impact and its frame, the frame of a normal, the reflected point, the box.
int script_collide_world(Variable* args);
int script_collide_added(Variable* args);
int script_collide_added_up(Variable* args);
int script_collide_tagged(Variable* args);
int script_collide_clone(Variable* args);
int script_collide_voxel(Variable* args);
int script_height_world(Variable* args);
int script_quad_impact(Variable* args);
int script_base_normale(Variable* args);
int script_reflexion(Variable* args);
int script_collide_bounds(Variable* args);

// The probe against an object placed by the script.
int script_collide_world_placed(Variable* args);
int script_collide_world_placed2(Variable* args);
int script_collide_added_placed(Variable* args);
int script_collide_added_placed2(Variable* args);
int script_collide_added_placed_s(Variable* args);
int script_collide_added_placed_lod(Variable* args);
int script_collide_added_placed_lod_s(Variable* args);

// Local frames of mapping rectangles, names, tag resets.
int script_vector_getlocal(Variable* args);
int script_vector_getlocal_calc(Variable* args);
int script_vector_getlocaladded(Variable* args);
int script_vector_getlocaladded_calc(Variable* args);
int script_name_world(Variable* args);
int script_name_added(Variable* args);
int script_tag_world(Variable* args);
int script_tag_added(Variable* args);

// The quarter height grid: its rows, a shader's copy, a point bent by it, and
// the probe against an added object bent by it.
int script_set_quarter_raw(Variable* args);
int script_set_quarters_raw(Variable* args);
int script_set_vactors_quarters_raw(Variable* args);
int script_vertex_quarter(Variable* args);
int script_collide_added_quarter(Variable* args);
int script_collide_added_quarter_lod(Variable* args);
int script_collide_added_quarter2(Variable* args);
int script_collide_added_quarter_lod2(Variable* args);
int script_collide_added_quarter2_sin(Variable* args);
int script_collide_added_quarter_lod2_sin(Variable* args);

// Stage collisions: the storey holding the probe's origin.
int script_collide_added_stage(Variable* args);
int script_collide_added_wall_stage(Variable* args);
int script_collide_world_stage(Variable* args);
int script_collide_world_wall_stage(Variable* args);
int script_collide_added_quarter_stage(Variable* args);
int script_collide_added_quarter_wall_stage(Variable* args);

// Geometry reads: vertex positions and normals (local, world, of a morph key),
// face normals, counts, face corners, the geometry source of an added object.
int script_get_object_wn(Variable* args);
int script_get_object_wan(Variable* args);
int script_get_object_wn_C(Variable* args);
int script_get_object_wan_C(Variable* args);
int script_get_object_key_wn(Variable* args);
int script_get_object_key_wan(Variable* args);
int script_get_object_key_normal_wn(Variable* args);
int script_get_object_key_normal_wan(Variable* args);
int script_get_object_normal_wn(Variable* args);
int script_get_object_normal_wan(Variable* args);
int script_get_object_normal_wn_C(Variable* args);
int script_get_object_normal_wan_C(Variable* args);
int script_get_object_normal_wn_F(Variable* args);
int script_get_object_normal_wan_F(Variable* args);
int script_get_object_normal_wn_CF(Variable* args);
int script_get_object_normal_wan_CF(Variable* args);
float script_get_object_wn_x(Variable* args);
float script_get_object_wn_y(Variable* args);
float script_get_object_wn_z(Variable* args);
float script_get_object_wan_x(Variable* args);
float script_get_object_wan_y(Variable* args);
float script_get_object_wan_z(Variable* args);
float script_get_object_wn_xC(Variable* args);
float script_get_object_wn_yC(Variable* args);
float script_get_object_wn_zC(Variable* args);
float script_get_object_wan_xC(Variable* args);
float script_get_object_wan_yC(Variable* args);
float script_get_object_wan_zC(Variable* args);
float script_get_object_normal_wn_x(Variable* args);
float script_get_object_normal_wn_y(Variable* args);
float script_get_object_normal_wn_z(Variable* args);
float script_get_object_normal_wan_x(Variable* args);
float script_get_object_normal_wan_y(Variable* args);
float script_get_object_normal_wan_z(Variable* args);
float script_get_object_normal_wn_xC(Variable* args);
float script_get_object_normal_wn_yC(Variable* args);
float script_get_object_normal_wn_zC(Variable* args);
float script_get_object_normal_wan_xC(Variable* args);
float script_get_object_normal_wan_yC(Variable* args);
float script_get_object_normal_wan_zC(Variable* args);
float script_get_object_normal_wn_xF(Variable* args);
float script_get_object_normal_wn_yF(Variable* args);
float script_get_object_normal_wn_zF(Variable* args);
float script_get_object_normal_wan_xF(Variable* args);
float script_get_object_normal_wan_yF(Variable* args);
float script_get_object_normal_wan_zF(Variable* args);
float script_get_object_normal_wn_xCF(Variable* args);
float script_get_object_normal_wn_yCF(Variable* args);
float script_get_object_normal_wn_zCF(Variable* args);
float script_get_object_normal_wan_xCF(Variable* args);
float script_get_object_normal_wan_yCF(Variable* args);
float script_get_object_normal_wan_zCF(Variable* args);
int script_get_object_nv(Variable* args);
int script_get_object_nf(Variable* args);
int script_get_objectadd_nv(Variable* args);
int script_get_objectadd_nf(Variable* args);
int script_get_face_indice0(Variable* args);
int script_get_face_indice1(Variable* args);
int script_get_face_indice2(Variable* args);
int script_get_add_face_indice0(Variable* args);
int script_get_add_face_indice1(Variable* args);
int script_get_add_face_indice2(Variable* args);
int script_object_added_impostor(Variable* args);

// Object calculation: world data from the placement, morph keys or the bone
// tree; the placement matrices of an added object.
int script_object_calculate(Variable* args);
int script_object_added_calculate(Variable* args);
int script_world_calculate_tree(Variable* args);
int script_added_calculate_tree(Variable* args);
int script_world_calculate_tree_m(Variable* args);
int script_added_calculate_tree_m(Variable* args);
int script_getmatrix_added(Variable* args);
int script_getmatrixorientation_added(Variable* args);

// Segment intersections, the stored hits and the mapping at a hit.
int script_distance_to_wo2(Variable* args);
int script_distance_to_wo3(Variable* args);
int script_intersection(Variable* args);
int script_intersection_add(Variable* args);
int script_intersectionWO(Variable* args);
int script_intersectionWOADD(Variable* args);
int script_get_intersection_vector(Variable* args);
int script_get_intersection_normal_vector(Variable* args);
float script_get_intersection_x(Variable* args);
float script_get_intersection_y(Variable* args);
float script_get_intersection_z(Variable* args);
int script_get_intersection_vector_added(Variable* args);
int script_get_intersection_vector_normal_added(Variable* args);
float script_get_intersection_x_added(Variable* args);
float script_get_intersection_y_added(Variable* args);
float script_get_intersection_z_added(Variable* args);
int script_get_mapping_infos(Variable* args);
int script_get_mapping_infos_added(Variable* args);
int script_get_mi_r(Variable* args);
int script_get_mi_g(Variable* args);
int script_get_mi_b(Variable* args);
int script_get_mi_a(Variable* args);
int script_get_mi_color(Variable* args);
float script_get_mi_alpha(Variable* args);
int script_get_mi_coord(Variable* args);

// Picking and point queries. The pick state: the object, its face, its table
// (1 world, 2 added, -1 after a miss) and the point, one set per thread.
extern thread_local int OBJECT_At, FACE_At, WOADD_At;
extern thread_local CVector Pointer_At;
// The pick along d from the camera; 1 when it hit.
int GetPointer(const CVector& d);
// The pick through pixel (x, y) of a w x h view.
int GetPointer(int x, int y, int w, int h);
int script_set_pointer(Variable* args);
int script_set_pointer_wide(Variable* args);
int script_set_pointer_vector(Variable* args);
int script_get_pointer_vector(Variable* args);
int script_is_pointer_added(Variable* args);
int script_is_pointer_world(Variable* args);
int script_get_pointer_num(Variable* args);
int script_get_pointer_num_face(Variable* args);
float script_x_proj(Variable* args);
float script_y_proj(Variable* args);
int script_added_closer0(Variable* args);
int script_inside_with_wo(Variable* args);
int script_is_inside_added(Variable* args);
int script_is_inside_world(Variable* args);
int script_is_wld_inside_added(Variable* args);
int script_is_wld_inside_world(Variable* args);
int script_disable_unlighted(Variable* args);
int script_is_nav_mesh(Variable* args);

// Vertex queries: the precalc cells, the nearest vertex, the longest edge.
// The cell of q for an object of radius r: its octant within 1.5 r.
int PrecalcCell(const CVector& q, float radius);
int script_set_precalc_world(Variable* args);
int script_set_precalc_world_calc(Variable* args);
int script_set_precalc_added(Variable* args);
int script_set_precalc_added_calc(Variable* args);
int script_get_closer_vertex(Variable* args);
int script_get_closer_vertex_add(Variable* args);
int script_get_closer_vertex_calc(Variable* args);
int script_get_closer_vertex_add_calc(Variable* args);
int script_get_longer_dir(Variable* args);
int script_get_longer_dir_added(Variable* args);
int script_get_longer_dir_calc(Variable* args);
int script_get_longer_dir_added_calc(Variable* args);
int script_get_longer_dir_from(Variable* args);
int script_get_longer_dir_from_added(Variable* args);
int script_get_longer_dir_from_calc(Variable* args);
int script_get_longer_dir_from_added_calc(Variable* args);

// View and shape tests. Whether p lies beyond side plane i of the five-point
// view record (the eye, then the four corners one unit ahead): on it counts.
int SidePlane(int i, const CVector& p, const float* frustum);
int script_view_box2(Variable* args);
int script_view_box(Variable* args);
int script_view_plane(Variable* args);
float script_distance_to_wo(Variable* args);
int script_test_cube(Variable* args);
int script_test_cylinder(Variable* args);
int script_test_cylinder_axe(Variable* args);
int script_test_sphere(Variable* args);
float script_radius_wo(Variable* args);
float script_radius_added(Variable* args);
float script_radius_wo_calc(Variable* args);
float script_radius_added_calc(Variable* args);

// Placing on surfaces. The local top (smallest y) and bottom (largest y) of an
// object's vertices: 100000 and -100000 without vertices.
float haut(const CObject3D* o);
float bas(const CObject3D* o);
int script_place_object_on_wo(Variable* args);
int script_place_added_on_wo(Variable* args);
int script_added_on_world_place(Variable* args);
int script_added_on_added_place(Variable* args);
int script_added_on_clone_place(Variable* args);

// Navigation meshes: the face under a point, the step ahead, the search.
int script_int_tri_navmesh(Variable* args);
int script_get_tri_navmesh(Variable* args);
int script_get_tri_navmesh_added(Variable* args);
int script_get_tri_navmesh3d(Variable* args);
int script_get_tri_navmesh3d_added(Variable* args);
int script_get_tri_navmesh3dV(Variable* args);
int script_get_tri_navmesh3dV_added(Variable* args);
int script_get_next_tri_navmesh(Variable* args);
int script_get_next_tri_navmesh_added(Variable* args);
int script_get_next_tri_rec_navmesh(Variable* args);
int script_get_next_tri_rec_navmesh_added(Variable* args);
int script_get_next_tri_rec_navmesh_aa(Variable* args);
int script_get_next_tri_rec_navmesh_added_aa(Variable* args);

// Animated world objects and the walk over their trees.
int script_get_vertices_world_pos(Variable* args);
int script_get_vertices_world_pos_homogene(Variable* args);
int script_WOtree1(Variable* args);
int script_WOtree1b(Variable* args);
int script_WOtree2(Variable* args);
int script_WOtree3(Variable* args);
int script_WOtree4(Variable* args);
int script_WOtree5(Variable* args);
