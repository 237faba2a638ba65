// The scene's effect table: which named effects shaders_init builds for the
// scene's shadow method and in what order, their numbers, texture stages and
// multi-light parameters, the register, backup and restore of the numbered
// effects, the selectors, and the release of what the scene built.
#include "scene/effecttable.h"

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <string>

#include "render/api.h"
#include "render/vertexbuffer.h"
#include "scene/effectsources.h"
#include "scene/qel.h"
#include "scene/secondaryscene.h"

int scene_notbumpfromheight;

namespace {

const NamedEffect kNamed[NAMED_EFFECTS] = {
    {FX_LIGHTMAPS, 30, "EFFECT_SCRIPT_LIGHTMAPS", "script_light_maps", "LightTex 1", FX_UNLESS_COMPLETE},
    {FX_SHADOWVEGETALS, 9, "EFFECT_SCRIPT_SHADOWVEGETALS", "script_shadowvegetals", "", FX_UNLESS_COMPLETE},
    {FX_REF, 10, "EFFECT_SCRIPT_REF", "script_ref", "", FX_UNLESS_COMPLETE},
    {FX_REF_MORPH, 11, "EFFECT_SCRIPT_REF_MORPH", "script_ref_morph", "", FX_UNLESS_COMPLETE},
    {FX_BUMP, 14, "EFFECT_SCRIPT_BUMP", "script_bump", "Tex 1, Bump B", FX_UNLESS_COMPLETE},
    {FX_SHADOWOBJTREE, 35, "EFFECT_SCRIPT_SHADOWOBJTREE", "script_shadow_treeobj", "", FX_UNLESS_COMPLETE},
    {FX_SHADOWVOLUM, 36, "EFFECT_SCRIPT_SHADOWVOLUM", "script_shadow_volum", "", FX_UNLESS_COMPLETE},
    {FX_MORPH_EMPTY_BASIC, 15, "EFFECT_SCRIPT_MORPH_EMPTY_BASIC", "script_morph", "Tex 1, Bump B", FX_UNLESS_COMPLETE},
    {FX_MORPH_PLAIN_BASIC, 16, "EFFECT_SCRIPT_MORPH_PLAIN_BASIC", "script_morph_plain", "Tex 1, Bump B", FX_UNLESS_COMPLETE},
    {FX_MORPH_EMPTY_ONE, 40, "EFFECT_SCRIPT_MORPH_EMPTY_ONE", "script_morph_sm1", "Tex 1, Bump B, Shd 6", FX_METHOD_2},
    {FX_MORPH_PLAIN_ONE, 41, "EFFECT_SCRIPT_MORPH_PLAIN_ONE", "script_morph_plain_sm1", "Tex 1, Bump B, Shd 6", FX_METHOD_2},
    {FX_MORPH_EMPTY_FOURTY, 42, "EFFECT_SCRIPT_MORPH_EMPTY_FOURTY", "script_morph_sm4", "Tex 1, Bump B, Shd1 6, Shd2 7, Shd3 8, Shd4 9", FX_METHOD_2},
    {FX_MORPH_PLAIN_FOURTY, 43, "EFFECT_SCRIPT_MORPH_PLAIN_FOURTY", "script_morph_plain_sm4", "Tex 1, Bump B, Shd1 6, Shd2 7, Shd3 8, Shd4 9", FX_METHOD_2},
    {FX_MORPH_AMB, 18, "EFFECT_SCRIPT_MORPH_AMB", "script_morph_ambient", "Tex 1, Bump B", FX_UNLESS_COMPLETE},
    {FX_SHADOW_MORPH, 17, "EFFECT_SCRIPT_SHADOW_MORPH", "script_morph_shadow", "", FX_UNLESS_COMPLETE},
    {FX_BUMPWO_D_AMB, 31, "EFFECT_SCRIPT_BUMPWO_D_AMB", "script_bump_wo_d_amb", "Tex 1, Bump B", FX_UNLESS_COMPLETE},
    {FX_AMBIENT, 33, "EFFECT_SCRIPT_AMBIENT", "script_ambient", "Tex 1, Bump B", FX_UNLESS_COMPLETE},
    {FX_BUMPWO_D_AMB_MORPH, 32, "EFFECT_SCRIPT_BUMPWO_D_AMB_MORPH", "script_bump_wo_d_amb_morph", "Tex 1, Bump B", FX_UNLESS_COMPLETE},
    {FX_AMBIENT_MORPH, 34, "EFFECT_SCRIPT_AMBIENT_MORPH", "script_ambient_morph", "Tex 1, Bump B", FX_UNLESS_COMPLETE},
    {FX_AMBIENT_ONE, 85, "EFFECT_SCRIPT_AMBIENT_ONE", "script_ambient_sm1", "Tex 1, Bump B, Shd 6", FX_METHOD_2},
    {FX_AMBIENT_MORPH_ONE, 86, "EFFECT_SCRIPT_AMBIENT_MORPH_ONE", "script_ambient_morph_sm1", "Tex 1, Bump B, Shd 6", FX_METHOD_2},
    {FX_AMBIENT_FOURTY, 87, "EFFECT_SCRIPT_AMBIENT_FOURTY", "script_ambient_sm4", "Tex 1, Bump B, Shd1 6, Shd2 7, Shd3 8, Shd4 9", FX_METHOD_2},
    {FX_AMBIENT_MORPH_FOURTY, 88, "EFFECT_SCRIPT_AMBIENT_MORPH_FOURTY", "script_ambient_morph_sm4", "Tex 1, Bump B, Shd1 6, Shd2 7, Shd3 8, Shd4 9", FX_METHOD_2},
    {FX_BUMP2_AMB, 20, "EFFECT_SCRIPT_BUMP2_AMB", "script_bump2_ambient", "Tex 1, Bump B, Env 2", FX_UNLESS_COMPLETE},
    {FX_WATER_BASIC, 13, "EFFECT_SCRIPT_WATER_BASIC", "script_water", "Tex 1, Bump B, Env 6", FX_UNLESS_COMPLETE},
    {FX_WATER_BUMP, 118, "EFFECT_SCRIPT_WATER_BUMP", "script_water_bump", "Tex 1, Bump B, Env 6", FX_UNLESS_COMPLETE},
    {FX_WATER_ONE_BASIC, 39, "EFFECT_SCRIPT_WATER_ONE_BASIC", "script_water_sm1", "Tex 1, Bump B, Env 6, Shd 7", FX_METHOD_2},
    {FX_WATER_ONE_BUMP, 119, "EFFECT_SCRIPT_WATER_ONE_BUMP", "script_water_sm1_bump", "Tex 1, Bump B, Env 6, Shd 7", FX_METHOD_2},
    {FX_WATER_AMB_BASIC, 12, "EFFECT_SCRIPT_WATER_AMB_BASIC", "script_water_amb", "Tex 1, Bump B, Env 6", FX_UNLESS_COMPLETE},
    {FX_WATER_AMB_BUMP, 117, "EFFECT_SCRIPT_WATER_AMB_BUMP", "script_water_amb_bump", "Tex 1, Bump B, Env 6", FX_UNLESS_COMPLETE},
    {FX_WATER_ONE_SOFT_BASIC, 62, "EFFECT_SCRIPT_WATER_ONE_SOFT_BASIC", "script_water_sm1_soft", "Tex 1, Bump B, Env 6, Shd 7", FX_METHOD_3},
    {FX_WATER_ONE_SOFT_BUMP, 120, "EFFECT_SCRIPT_WATER_ONE_SOFT_BUMP", "script_water_sm1_soft_bump", "Tex 1, Bump B, Env 6, Shd 7", FX_METHOD_3},
    {FX_SHADOWS_INSIDE, 29, "EFFECT_SCRIPT_SHADOWS_INSIDE", "script_shadows_inside", "", FX_UNLESS_COMPLETE},
    {FX_BUMP_ENVMAP_BASIC, 21, "EFFECT_SCRIPT_BUMP_ENVMAP_BASIC", "script_envmap_bump", "Tex 1, Bump B, Env 2", FX_UNLESS_COMPLETE},
    {FX_BUMP_ENVMAP_MORPH_BASIC, 22, "EFFECT_SCRIPT_BUMP_ENVMAP_MORPH_BASIC", "script_envmap_bump_morph", "Tex 1, Bump B, Env 2", FX_UNLESS_COMPLETE},
    {FX_BUMP_ENVMAP_ONE, 46, "EFFECT_SCRIPT_BUMP_ENVMAP_ONE", "script_envmap_bump_sm1", "Tex 1, Bump B, Env 2, Shd 6", FX_METHOD_2},
    {FX_BUMP_ENVMAP_MORPH_ONE, 47, "EFFECT_SCRIPT_BUMP_ENVMAP_MORPH_ONE", "script_envmap_bump_morph_sm1", "Tex 1, Bump B, Env 2, Shd 6", FX_METHOD_2},
    {FX_BUMP_ENVMAP_FOURTY, 48, "EFFECT_SCRIPT_BUMP_ENVMAP_FOURTY", "script_envmap_bump_sm4", "Tex 1, Bump B, Env 2, Shd1 6, Shd2 7, Shd3 8, Shd4 9", FX_METHOD_2},
    {FX_BUMP_ENVMAP_MORPH_FOURTY, 49, "EFFECT_SCRIPT_BUMP_ENVMAP_MORPH_FOURTY", "script_envmap_bump_morph_sm4", "Tex 1, Bump B, Env 2, Shd1 6, Shd2 7, Shd3 8, Shd4 9", FX_METHOD_2},
    {FX_SHADOWMAPPING1, 0, "SHADOWMAPPING1", "script_shadowmapping", "Tex 1, Shd 6", FX_METHOD_1},
    {FX_SHADOWMAPPING4, 1, "SHADOWMAPPING4", "script_shadowmapping4", "Tex 1, Shd1 6, Shd2 7, Shd3 8, Shd4 9", FX_METHOD_1},
    {FX_SHADOWMAPPINGS, 89, "SHADOWMAPPINGS", "script_shadowmappingspot", "Tex 1, Shd 6", FX_METHOD_1},
    {FX_SHADOWZBUFFER, 2, "SHADOWZBUFFER", "script_shadowzbuffer", "Tex 1", FX_METHOD_1},
    {FX_SHADOWMAPPING1_MORPH, 3, "SHADOWMAPPING1_MORPH", "script_shadowmapping_morph", "Tex 1, Shd 6", FX_METHOD_1},
    {FX_SHADOWMAPPING4_MORPH, 4, "SHADOWMAPPING4_MORPH", "script_shadowmapping4_morph", "Tex 1, Shd1 6, Shd2 7, Shd3 8, Shd4 9", FX_METHOD_1},
    {FX_SHADOWMAPPINGS_MORPH, 90, "SHADOWMAPPINGS_MORPH", "script_shadowmappingspot_morph", "Tex 1, Shd 6", FX_METHOD_1},
    {FX_SHADOWZBUFFER_MORPH, 5, "SHADOWZBUFFER_MORPH", "script_shadowzbuffer_morph", "Tex 1", FX_METHOD_1},
    {FX_SHADOWMAPPING1_TREE, 6, "SHADOWMAPPING1_TREE", "script_shadowmapping_tree", "Tex 1, Shd 6", FX_METHOD_1},
    {FX_SHADOWMAPPING4_TREE, 7, "SHADOWMAPPING4_TREE", "script_shadowmapping4_tree", "Tex 1, Shd1 6, Shd2 7, Shd3 8, Shd4 9", FX_METHOD_1},
    {FX_SHADOWMAPPINGS_TREE, 91, "SHADOWMAPPINGS_TREE", "script_shadowmappingspot_tree", "Tex 1, Shd 6", FX_METHOD_1},
    {FX_SHADOWZBUFFER_TREE, 8, "SHADOWZBUFFER_TREE", "script_shadowzbuffer_tree", "Tex 1", FX_METHOD_1},
    {FX_BUMPWO_BASIC, 23, "EFFECT_SCRIPT_BUMPWO_BASIC", "script_bump_wo", "Tex 1, Bump B", FX_UNLESS_COMPLETE},
    {FX_BUMPWO_A_BASIC, 25, "EFFECT_SCRIPT_BUMPWO_A_BASIC", "script_bump_wo_added", "Tex 1, Bump B", FX_UNLESS_COMPLETE},
    {FX_BUMPWO_D_BASIC, 27, "EFFECT_SCRIPT_BUMPWO_D_BASIC", "script_bump_wo_d", "Tex 1, Bump B", FX_UNLESS_COMPLETE},
    {FX_BUMPWO_MORPH_BASIC, 24, "EFFECT_SCRIPT_BUMPWO_MORPH_BASIC", "script_bump_wo_morph", "Tex 1, Bump B", FX_UNLESS_COMPLETE},
    {FX_BUMPWO_A_MORPH_BASIC, 26, "EFFECT_SCRIPT_BUMPWO_A_MORPH_BASIC", "script_bump_wo_added_morph", "Tex 1, Bump B", FX_UNLESS_COMPLETE},
    {FX_BUMPWO_D_MORPH_BASIC, 28, "EFFECT_SCRIPT_BUMPWO_D_MORPH_BASIC", "script_bump_wo_d_morph", "Tex 1, Bump B", FX_UNLESS_COMPLETE},
    {FX_BUMPWO_FOURTY, 52, "EFFECT_SCRIPT_BUMPWO_FOURTY", "script_bump_wo_sm4", "Tex 1, Bump B, Shd1 6, Shd2 7, Shd3 8, Shd4 9", FX_METHOD_2},
    {FX_BUMPWO_A_FOURTY, 56, "EFFECT_SCRIPT_BUMPWO_A_FOURTY", "script_bump_wo_added_sm4", "Tex 1, Bump B, Shd1 6, Shd2 7, Shd3 8, Shd4 9", FX_METHOD_2},
    {FX_BUMPWO_MORPH_FOURTY, 53, "EFFECT_SCRIPT_BUMPWO_MORPH_FOURTY", "script_bump_wo_morph_sm4", "Tex 1, Bump B, Shd1 6, Shd2 7, Shd3 8, Shd4 9", FX_METHOD_2},
    {FX_BUMPWO_A_MORPH_FOURTY, 57, "EFFECT_SCRIPT_BUMPWO_A_MORPH_FOURTY", "script_bump_wo_added_morph_sm4", "Tex 1, Bump B, Shd1 6, Shd2 7, Shd3 8, Shd4 9", FX_METHOD_2},
    {FX_BUMPWO_ONE, 50, "EFFECT_SCRIPT_BUMPWO_ONE", "script_bump_wo_sm1", "Tex 1, Bump B, Shd 6", FX_METHOD_2},
    {FX_BUMPWO_A_ONE, 54, "EFFECT_SCRIPT_BUMPWO_A_ONE", "script_bump_wo_added_sm1", "Tex 1, Bump B, Shd 6", FX_METHOD_2},
    {FX_BUMPWO_D_ONE, 58, "EFFECT_SCRIPT_BUMPWO_D_ONE", "script_bump_wo_d_sm1", "Tex 1, Bump B, Shd 6", FX_METHOD_2},
    {FX_BUMPWO_D_MIX_ONE, 60, "EFFECT_SCRIPT_BUMPWO_D_MIX_ONE", "script_bump_wo_d_mix_sm1", "Tex 1, Bump B, Shd 6", FX_METHOD_2},
    {FX_BUMPWO_MORPH_ONE, 51, "EFFECT_SCRIPT_BUMPWO_MORPH_ONE", "script_bump_wo_morph_sm1", "Tex 1, Bump B, Shd 6", FX_METHOD_2},
    {FX_BUMPWO_A_MORPH_ONE, 55, "EFFECT_SCRIPT_BUMPWO_A_MORPH_ONE", "script_bump_wo_added_morph_sm1", "Tex 1, Bump B, Shd 6", FX_METHOD_2},
    {FX_BUMPWO_D_MORPH_ONE, 59, "EFFECT_SCRIPT_BUMPWO_D_MORPH_ONE", "script_bump_wo_d_morph_sm1", "Tex 1, Bump B, Shd 6", FX_METHOD_2},
    {FX_BUMPWO_D_MIX_MORPH_ONE, 61, "EFFECT_SCRIPT_BUMPWO_D_MIX_MORPH_ONE", "script_bump_wo_d_mix_morph_sm1", "Tex 1, Bump B, Shd 6", FX_METHOD_2},
    {FX_BUMP2_BASIC, 19, "EFFECT_SCRIPT_BUMP2_BASIC", "script_bump2", "Tex 1, Env 2, Bump B", FX_UNLESS_COMPLETE},
    {FX_BUMP2_FOURTY, 45, "EFFECT_SCRIPT_BUMP2_FOURTY", "script_bump2_sm4", "Tex 1, Bump B, Env 2, Shd1 6, Shd2 7, Shd3 8, Shd4 9", FX_METHOD_2},
    {FX_BUMP2_ONE, 44, "EFFECT_SCRIPT_BUMP2_ONE", "script_bump2_sm1", "Tex 1, Bump B, Env 2, Shd 6", FX_METHOD_2},
    {FX_BUMPWO_FOURTY_SOFT, 75, "EFFECT_SCRIPT_BUMPWO_FOURTY_SOFT", "script_bump_wo_sm4_soft", "Tex 1, Bump B, Shd1 6, Shd2 7, Shd3 8, Shd4 9", FX_METHOD_3},
    {FX_BUMPWO_A_FOURTY_SOFT, 79, "EFFECT_SCRIPT_BUMPWO_A_FOURTY_SOFT", "script_bump_wo_added_sm4_soft", "Tex 1, Bump B, Shd1 6, Shd2 7, Shd3 8, Shd4 9", FX_METHOD_3},
    {FX_BUMPWO_MORPH_FOURTY_SOFT, 76, "EFFECT_SCRIPT_BUMPWO_MORPH_FOURTY_SOFT", "script_bump_wo_morph_sm4_soft", "Tex 1, Bump B, Shd1 6, Shd2 7, Shd3 8, Shd4 9", FX_METHOD_3},
    {FX_BUMPWO_A_MORPH_FOURTY_SOFT, 80, "EFFECT_SCRIPT_BUMPWO_A_MORPH_FOURTY_SOFT", "script_bump_wo_added_morph_sm4_soft", "Tex 1, Bump B, Shd1 6, Shd2 7, Shd3 8, Shd4 9", FX_METHOD_3},
    {FX_BUMPWO_ONE_SOFT, 73, "EFFECT_SCRIPT_BUMPWO_ONE_SOFT", "script_bump_wo_sm1_soft", "Tex 1, Bump B, Shd 6", FX_METHOD_3},
    {FX_BUMPWO_A_ONE_SOFT, 77, "EFFECT_SCRIPT_BUMPWO_A_ONE_SOFT", "script_bump_wo_added_sm1_soft", "Tex 1, Bump B, Shd 6", FX_METHOD_3},
    {FX_BUMPWO_D_ONE_SOFT, 81, "EFFECT_SCRIPT_BUMPWO_D_ONE_SOFT", "script_bump_wo_d_sm1_soft", "Tex 1, Bump B, Shd 6", FX_METHOD_3},
    {FX_BUMPWO_D_MIX_ONE_SOFT, 83, "EFFECT_SCRIPT_BUMPWO_D_MIX_ONE_SOFT", "script_bump_wo_d_mix_sm1_soft", "Tex 1, Bump B, Shd 6", FX_METHOD_3},
    {FX_BUMPWO_MORPH_ONE_SOFT, 74, "EFFECT_SCRIPT_BUMPWO_MORPH_ONE_SOFT", "script_bump_wo_morph_sm1_soft", "Tex 1, Bump B, Shd 6", FX_METHOD_3},
    {FX_BUMPWO_A_MORPH_ONE_SOFT, 78, "EFFECT_SCRIPT_BUMPWO_A_MORPH_ONE_SOFT", "script_bump_wo_added_morph_sm1_soft", "Tex 1, Bump B, Shd 6", FX_METHOD_3},
    {FX_BUMPWO_D_MORPH_ONE_SOFT, 82, "EFFECT_SCRIPT_BUMPWO_D_MORPH_ONE_SOFT", "script_bump_wo_d_morph_sm1_soft", "Tex 1, Bump B, Shd 6", FX_METHOD_3},
    {FX_BUMPWO_D_MIX_MORPH_ONE_SOFT, 84, "EFFECT_SCRIPT_BUMPWO_D_MIX_MORPH_ONE_SOFT", "script_bump_wo_d_mix_morph_sm1_soft", "Tex 1, Bump B, Shd 6", FX_METHOD_3},
    {FX_BUMP2_FOURTY_SOFT, 68, "EFFECT_SCRIPT_BUMP2_FOURTY_SOFT", "script_bump2_sm4_soft", "Tex 1, Bump B, Env 2, Shd1 6, Shd2 7, Shd3 8, Shd4 9", FX_METHOD_3},
    {FX_BUMP2_ONE_SOFT, 67, "EFFECT_SCRIPT_BUMP2_ONE_SOFT", "script_bump2_sm1_soft", "Tex 1, Bump B, Env 2, Shd 6", FX_METHOD_3},
    {FX_BUMP_ENVMAP_AMB, 37, "EFFECT_SCRIPT_BUMP_ENVMAP_AMB", "script_envmap_bump_amb", "Tex 1, Bump B, Env 2", FX_UNLESS_COMPLETE},
    {FX_BUMP_ENVMAP_MORPH_AMB, 38, "EFFECT_SCRIPT_BUMP_ENVMAP_MORPH_AMB", "script_envmap_bump_morph_amb", "Tex 1, Bump B, Env 2", FX_UNLESS_COMPLETE},
    {FX_BUMP_ENVMAP_ONE_SOFT, 69, "EFFECT_SCRIPT_BUMP_ENVMAP_ONE_SOFT", "script_envmap_bump_sm1_soft", "Tex 1, Bump B, Env 2, Shd 6", FX_METHOD_3},
    {FX_BUMP_ENVMAP_MORPH_ONE_SOFT, 70, "EFFECT_SCRIPT_BUMP_ENVMAP_MORPH_ONE_SOFT", "script_envmap_bump_morph_sm1_soft", "Tex 1, Bump B, Env 2, Shd 6", FX_METHOD_3},
    {FX_BUMP_ENVMAP_FOURTY_SOFT, 71, "EFFECT_SCRIPT_BUMP_ENVMAP_FOURTY_SOFT", "script_envmap_bump_sm4_soft", "Tex 1, Bump B, Env 2, Shd1 6, Shd2 7, Shd3 8, Shd4 9", FX_METHOD_3},
    {FX_BUMP_ENVMAP_MORPH_FOURTY_SOFT, 72, "EFFECT_SCRIPT_BUMP_ENVMAP_MORPH_FOURTY_SOFT", "script_envmap_bump_morph_sm4_soft", "Tex 1, Bump B, Env 2, Shd1 6, Shd2 7, Shd3 8, Shd4 9", FX_METHOD_3},
    {FX_MORPH_EMPTY_ONE_SOFT, 63, "EFFECT_SCRIPT_MORPH_EMPTY_ONE_SOFT", "script_morph_sm1_soft", "Tex 1, Bump B, Shd 6", FX_METHOD_3},
    {FX_MORPH_PLAIN_ONE_SOFT, 64, "EFFECT_SCRIPT_MORPH_PLAIN_ONE_SOFT", "script_morph_plain_sm1_soft", "Tex 1, Bump B, Shd 6", FX_METHOD_3},
    {FX_MORPH_EMPTY_FOURTY_SOFT, 65, "EFFECT_SCRIPT_MORPH_EMPTY_FOURTY_SOFT", "script_morph_sm4_soft", "Tex 1, Bump B, Shd1 6, Shd2 7, Shd3 8, Shd4 9", FX_METHOD_3},
    {FX_MORPH_PLAIN_FOURTY_SOFT, 66, "EFFECT_SCRIPT_MORPH_PLAIN_FOURTY_SOFT", "script_morph_plain_sm4_soft", "Tex 1, Bump B, Shd1 6, Shd2 7, Shd3 8, Shd4 9", FX_METHOD_3},
    {FX_MORPH_EMPTY_SPOT, 92, "EFFECT_SCRIPT_MORPH_EMPTY_SPOT", "script_morph_spot", "Tex 1, Bump B, Shd 6", FX_METHOD_2},
    {FX_MORPH_PLAIN_SPOT, 93, "EFFECT_SCRIPT_MORPH_PLAIN_SPOT", "script_morph_plain_spot", "Tex 1, Bump B, Shd 6", FX_METHOD_2},
    {FX_BUMP2_SPOT, 94, "EFFECT_SCRIPT_BUMP2_SPOT", "script_bump2_spot", "Tex 1, Bump B, Env 2, Shd 6", FX_METHOD_2},
    {FX_BUMPWO_SPOT, 95, "EFFECT_SCRIPT_BUMPWO_SPOT", "script_bump_wo_spot", "Tex 1, Bump B, Shd 6", FX_METHOD_2},
    {FX_BUMPWO_MORPH_SPOT, 96, "EFFECT_SCRIPT_BUMPWO_MORPH_SPOT", "script_bump_wo_morph_spot", "Tex 1, Bump B, Shd 6", FX_METHOD_2},
    {FX_MORPH_EMPTY_SPOT_SOFT, 97, "EFFECT_SCRIPT_MORPH_EMPTY_SPOT_SOFT", "script_morph_spot_soft", "Tex 1, Bump B, Shd 6", FX_METHOD_3},
    {FX_MORPH_PLAIN_SPOT_SOFT, 98, "EFFECT_SCRIPT_MORPH_PLAIN_SPOT_SOFT", "script_morph_plain_spot_soft", "Tex 1, Bump B, Shd 6", FX_METHOD_3},
    {FX_BUMP2_SPOT_SOFT, 99, "EFFECT_SCRIPT_BUMP2_SPOT_SOFT", "script_bump2_spot_soft", "Tex 1, Bump B, Env 2, Shd 6", FX_METHOD_3},
    {FX_BUMPWO_SPOT_SOFT, 100, "EFFECT_SCRIPT_BUMPWO_SPOT_SOFT", "script_bump_wo_spot_soft", "Tex 1, Bump B, Shd 6", FX_METHOD_3},
    {FX_BUMPWO_MORPH_SPOT_SOFT, 101, "EFFECT_SCRIPT_BUMPWO_MORPH_SPOT_SOFT", "script_bump_wo_morph_spot_soft", "Tex 1, Bump B, Shd 6", FX_METHOD_3},
    {FX_MORPH_EMPTY_SPM, 112, "EFFECT_SCRIPT_MORPH_EMPTY_SPM", "script_morph_spm", "Tex 1, Bump B, Spot 7", FX_UNLESS_COMPLETE},
    {FX_MORPH_PLAIN_SPM, 113, "EFFECT_SCRIPT_MORPH_PLAIN_SPM", "script_morph_plain_spm", "Tex 1, Bump B, Spot 7", FX_UNLESS_COMPLETE},
    {FX_BUMP2_SPM, 114, "EFFECT_SCRIPT_BUMP2_SPM", "script_bump2_spm", "Tex 1, Bump B, Env 2, Spot 7", FX_UNLESS_COMPLETE},
    {FX_BUMPWO_SPM, 115, "EFFECT_SCRIPT_BUMPWO_SPM", "script_bump_wo_spm", "Tex 1, Bump B, Spot 7", FX_UNLESS_COMPLETE},
    {FX_BUMPWO_MORPH_SPM, 116, "EFFECT_SCRIPT_BUMPWO_MORPH_SPM", "script_bump_wo_morph_spm", "Tex 1, Bump B, Spot 7", FX_UNLESS_COMPLETE},
    {FX_MORPH_EMPTY_SPOTM, 102, "EFFECT_SCRIPT_MORPH_EMPTY_SPOTM", "script_morph_spotm", "Tex 1, Bump B, Shd 6, Spot 7", FX_METHOD_2},
    {FX_MORPH_PLAIN_SPOTM, 103, "EFFECT_SCRIPT_MORPH_PLAIN_SPOTM", "script_morph_plain_spotm", "Tex 1, Bump B, Shd 6, Spot 7", FX_METHOD_2},
    {FX_BUMP2_SPOTM, 104, "EFFECT_SCRIPT_BUMP2_SPOTM", "script_bump2_spotm", "Tex 1, Bump B, Env 2, Shd 6, Spot 7", FX_METHOD_2},
    {FX_BUMPWO_SPOTM, 105, "EFFECT_SCRIPT_BUMPWO_SPOTM", "script_bump_wo_spotm", "Tex 1, Bump B, Shd 6, Spot 7", FX_METHOD_2},
    {FX_BUMPWO_MORPH_SPOTM, 106, "EFFECT_SCRIPT_BUMPWO_MORPH_SPOTM", "script_bump_wo_morph_spotm", "Tex 1, Bump B, Shd 6, Spot 7", FX_METHOD_2},
    {FX_MORPH_EMPTY_SPOTM_SOFT, 107, "EFFECT_SCRIPT_MORPH_EMPTY_SPOTM_SOFT", "script_morph_spotm_soft", "Tex 1, Bump B, Shd 6, Spot 7", FX_METHOD_3},
    {FX_MORPH_PLAIN_SPOTM_SOFT, 108, "EFFECT_SCRIPT_MORPH_PLAIN_SPOTM_SOFT", "script_morph_plain_spotm_soft", "Tex 1, Bump B, Shd 6, Spot 7", FX_METHOD_3},
    {FX_BUMP2_SPOTM_SOFT, 109, "EFFECT_SCRIPT_BUMP2_SPOTM_SOFT", "script_bump2_spotm_soft", "Tex 1, Bump B, Env 2, Shd 6, Spot 7", FX_METHOD_3},
    {FX_BUMPWO_SPOTM_SOFT, 110, "EFFECT_SCRIPT_BUMPWO_SPOTM_SOFT", "script_bump_wo_spotm_soft", "Tex 1, Bump B, Shd 6, Spot 7", FX_METHOD_3},
    {FX_BUMPWO_MORPH_SPOTM_SOFT, 111, "EFFECT_SCRIPT_BUMPWO_MORPH_SPOTM_SOFT", "script_bump_wo_morph_spotm_soft", "Tex 1, Bump B, Shd 6, Spot 7", FX_METHOD_3},
    {FX_FLAT, 121, "EFFECT_SCRIPT_FLAT", "script_flat", "Tex 1, Bump B", FX_UNLESS_COMPLETE},
    {FX_FLAT_MORPH, 122, "EFFECT_SCRIPT_FLAT_MORPH", "script_flat_morph", "Tex 1, Bump B", FX_UNLESS_COMPLETE},
    {FX_SHADER_DOF, -1, "EFFECT_SCRIPT_SHADER_DOF", "script_dof", "", FX_ALWAYS},
};

// shaders_init's order: the flat effects, the shadow-map effects (method 1), what
// every build makes, the shadowed group G (method 2), its soft forms (method 3)
// and the ambient shadow forms (method 2).
const int kFlat[] = {FX_FLAT, FX_FLAT_MORPH};
const int kShadowMaps[] = {
    FX_SHADOWMAPPING1,
    FX_SHADOWMAPPING4,
    FX_SHADOWMAPPINGS,
    FX_SHADOWZBUFFER,
    FX_SHADOWMAPPING1_MORPH,
    FX_SHADOWMAPPING4_MORPH,
    FX_SHADOWMAPPINGS_MORPH,
    FX_SHADOWZBUFFER_MORPH,
    FX_SHADOWMAPPING1_TREE,
    FX_SHADOWMAPPING4_TREE,
    FX_SHADOWMAPPINGS_TREE,
    FX_SHADOWZBUFFER_TREE,
};
const int kAlways[] = {
    FX_SHADOWVEGETALS,
    FX_REF,
    FX_REF_MORPH,
    FX_WATER_AMB_BASIC,
    FX_WATER_BASIC,
    FX_WATER_AMB_BUMP,
    FX_WATER_BUMP,
    FX_BUMP,
    FX_MORPH_EMPTY_BASIC,
    FX_MORPH_PLAIN_BASIC,
    FX_SHADOW_MORPH,
    FX_MORPH_AMB,
    FX_BUMP2_BASIC,
    FX_BUMP2_AMB,
    FX_BUMP_ENVMAP_BASIC,
    FX_BUMP_ENVMAP_MORPH_BASIC,
    FX_BUMPWO_BASIC,
    FX_BUMPWO_MORPH_BASIC,
    FX_BUMPWO_A_BASIC,
    FX_BUMPWO_A_MORPH_BASIC,
    FX_BUMPWO_D_BASIC,
    FX_BUMPWO_D_MORPH_BASIC,
    FX_SHADOWS_INSIDE,
    FX_LIGHTMAPS,
    FX_BUMPWO_D_AMB,
    FX_BUMPWO_D_AMB_MORPH,
    FX_AMBIENT,
    FX_AMBIENT_MORPH,
    FX_SHADOWOBJTREE,
    FX_SHADOWVOLUM,
    FX_BUMP_ENVMAP_AMB,
    FX_BUMP_ENVMAP_MORPH_AMB,
    FX_MORPH_EMPTY_SPM,
    FX_MORPH_PLAIN_SPM,
    FX_BUMP2_SPM,
    FX_BUMPWO_SPM,
    FX_BUMPWO_MORPH_SPM,
};
const int kGroupG[] = {
    FX_WATER_ONE_BASIC,
    FX_WATER_ONE_BUMP,
    FX_MORPH_EMPTY_ONE,
    FX_MORPH_PLAIN_ONE,
    FX_MORPH_EMPTY_FOURTY,
    FX_MORPH_PLAIN_FOURTY,
    FX_BUMP2_ONE,
    FX_BUMP2_FOURTY,
    FX_BUMP_ENVMAP_ONE,
    FX_BUMP_ENVMAP_MORPH_ONE,
    FX_BUMP_ENVMAP_FOURTY,
    FX_BUMP_ENVMAP_MORPH_FOURTY,
    FX_BUMPWO_ONE,
    FX_BUMPWO_MORPH_ONE,
    FX_BUMPWO_FOURTY,
    FX_BUMPWO_MORPH_FOURTY,
    FX_BUMPWO_A_ONE,
    FX_BUMPWO_A_MORPH_ONE,
    FX_BUMPWO_A_FOURTY,
    FX_BUMPWO_A_MORPH_FOURTY,
    FX_BUMPWO_D_ONE,
    FX_BUMPWO_D_MORPH_ONE,
    FX_BUMPWO_D_MIX_ONE,
    FX_BUMPWO_D_MIX_MORPH_ONE,
    FX_MORPH_EMPTY_SPOT,
    FX_MORPH_PLAIN_SPOT,
    FX_BUMP2_SPOT,
    FX_BUMPWO_SPOT,
    FX_BUMPWO_MORPH_SPOT,
    FX_MORPH_EMPTY_SPOTM,
    FX_MORPH_PLAIN_SPOTM,
    FX_BUMP2_SPOTM,
    FX_BUMPWO_SPOTM,
    FX_BUMPWO_MORPH_SPOTM,
};
const int kSoft[] = {
    FX_WATER_ONE_SOFT_BASIC,
    FX_WATER_ONE_SOFT_BUMP,
    FX_MORPH_EMPTY_ONE_SOFT,
    FX_MORPH_PLAIN_ONE_SOFT,
    FX_MORPH_EMPTY_FOURTY_SOFT,
    FX_MORPH_PLAIN_FOURTY_SOFT,
    FX_BUMP2_ONE_SOFT,
    FX_BUMP2_FOURTY_SOFT,
    FX_BUMP_ENVMAP_ONE_SOFT,
    FX_BUMP_ENVMAP_MORPH_ONE_SOFT,
    FX_BUMP_ENVMAP_FOURTY_SOFT,
    FX_BUMP_ENVMAP_MORPH_FOURTY_SOFT,
    FX_BUMPWO_ONE_SOFT,
    FX_BUMPWO_MORPH_ONE_SOFT,
    FX_BUMPWO_FOURTY_SOFT,
    FX_BUMPWO_MORPH_FOURTY_SOFT,
    FX_BUMPWO_A_ONE_SOFT,
    FX_BUMPWO_A_MORPH_ONE_SOFT,
    FX_BUMPWO_A_FOURTY_SOFT,
    FX_BUMPWO_A_MORPH_FOURTY_SOFT,
    FX_BUMPWO_D_ONE_SOFT,
    FX_BUMPWO_D_MORPH_ONE_SOFT,
    FX_BUMPWO_D_MIX_ONE_SOFT,
    FX_BUMPWO_D_MIX_MORPH_ONE_SOFT,
    FX_MORPH_EMPTY_SPOT_SOFT,
    FX_MORPH_PLAIN_SPOT_SOFT,
    FX_BUMP2_SPOT_SOFT,
    FX_BUMPWO_SPOT_SOFT,
    FX_BUMPWO_MORPH_SPOT_SOFT,
    FX_MORPH_EMPTY_SPOTM_SOFT,
    FX_MORPH_PLAIN_SPOTM_SOFT,
    FX_BUMP2_SPOTM_SOFT,
    FX_BUMPWO_SPOTM_SOFT,
    FX_BUMPWO_MORPH_SPOTM_SOFT,
};
const int kAmbientShadow[] = {FX_AMBIENT_ONE, FX_AMBIENT_MORPH_ONE, FX_AMBIENT_FOURTY, FX_AMBIENT_MORPH_FOURTY};

const int kSpm[] = {FX_BUMP2_SPM, FX_BUMPWO_SPM, FX_BUMPWO_MORPH_SPM, FX_MORPH_EMPTY_SPM, FX_MORPH_PLAIN_SPM};
const int kSpotm[] = {FX_BUMP2_SPOTM, FX_BUMPWO_SPOTM, FX_BUMPWO_MORPH_SPOTM, FX_MORPH_EMPTY_SPOTM,
                      FX_MORPH_PLAIN_SPOTM};
const int kSpotmSoft[] = {FX_BUMP2_SPOTM_SOFT, FX_BUMPWO_SPOTM_SOFT, FX_BUMPWO_MORPH_SPOTM_SOFT,
                          FX_MORPH_EMPTY_SPOTM_SOFT, FX_MORPH_PLAIN_SPOTM_SOFT};

// Positions that full_shaders_init does not copy into the secondary scenes.
const int kNotShared[] = {FX_SEL_WATER_1, FX_BUMP_ENVMAP_AMB, FX_BUMP_ENVMAP_MORPH_AMB, FX_FLAT, FX_FLAT_MORPH};

// Selectors that every shaders_init resets, with their defaults.
const struct {
  int selector, effect;
} kSelectorDefaults[] = {
    {FX_SEL_BUMPWO, FX_BUMPWO_BASIC},
    {FX_SEL_BUMPWO_A, FX_BUMPWO_A_BASIC},
    {FX_SEL_BUMPWO_D, FX_BUMPWO_D_BASIC},
    {FX_SEL_BUMPWO_D_MIX, FX_BUMPWO_D_BASIC},
    {FX_SEL_BUMPWO_MORPH, FX_BUMPWO_MORPH_BASIC},
    {FX_SEL_BUMPWO_A_MORPH, FX_BUMPWO_A_MORPH_BASIC},
    {FX_SEL_BUMPWO_D_MORPH, FX_BUMPWO_D_MORPH_BASIC},
    {FX_SEL_BUMPWO_D_MIX_MORPH, FX_BUMPWO_D_MORPH_BASIC},
    {FX_SEL_MORPH_0, FX_MORPH_EMPTY_BASIC},
    {FX_SEL_MORPH_1, FX_MORPH_PLAIN_BASIC},
    {FX_SEL_BUMP2, FX_BUMP2_BASIC},
    {FX_SEL_BUMP_ENVMAP_0, FX_BUMP_ENVMAP_BASIC},
    {FX_SEL_BUMP_ENVMAP_1, FX_BUMP_ENVMAP_MORPH_BASIC},
    {FX_SEL_WATER_0, FX_WATER_BASIC},
    {FX_SEL_WATER_ONE, FX_WATER_ONE_BASIC},
    {FX_SEL_WATER_AMB, FX_WATER_AMB_BASIC},
    {FX_SEL_WATER_ONE_SOFT, FX_WATER_ONE_SOFT_BASIC},
};

// Names of the positions that are not named effects.
const struct {
  int position;
  const char* name;
} kSelectorNames[] = {
    {FX_SEL_KEY_MORPH, "currentKeyMorphEffect"},
    {FX_SEL_MORPH_0, "currentMorphEffects[0]"},
    {FX_SEL_MORPH_1, "currentMorphEffects[1]"},
    {FX_SEL_BUMPWO, "currentBumpWOEffects[0]"},
    {FX_SEL_BUMPWO_A, "currentBumpWOEffects[1]"},
    {FX_SEL_BUMPWO_D, "currentBumpWOEffects[2]"},
    {FX_SEL_BUMPWO_D_MIX, "currentBumpWODMixEffect"},
    {FX_SEL_BUMPWO_MORPH, "currentBumpWOMorphEffects[0]"},
    {FX_SEL_BUMPWO_A_MORPH, "currentBumpWOMorphEffects[1]"},
    {FX_SEL_BUMPWO_D_MORPH, "currentBumpWOMorphEffects[2]"},
    {FX_SEL_BUMPWO_D_MIX_MORPH, "currentBumpWODMixMorphEffect"},
    {FX_SEL_BUMP2, "currentBump2Effect"},
    {FX_SEL_WATER_0, "currentWaterEffect[0]"},
    {FX_SEL_WATER_1, "currentWaterEffect[1]"},
    {FX_SEL_WATER_ONE, "currentWaterShadowEffect"},
    {FX_SEL_WATER_AMB, "currentWaterAmbientEffect"},
    {FX_SEL_WATER_ONE_SOFT, "currentWaterSoftShadowEffect"},
    {FX_SEL_BUMP_ENVMAP_0, "currentBumpEnvmapEffects[0]"},
    {FX_SEL_BUMP_ENVMAP_1, "currentBumpEnvmapEffects[1]"},
    {FX_SEL_SHADOWMAP, "currentShadowMapEffect"},
    {FX_SEL_SHADOWMAP_MORPH, "currentShadowMapMorphEffect"},
    {FX_SEL_SHADOWMAP_TREE, "currentShadowMapTreeEffect"},
};

const NamedEffect* gByPosition[FX_POSITIONS];

void IndexPositions() {
  if (gByPosition[kNamed[0].position]) return;
  for (const NamedEffect& e : kNamed) gByPosition[e.position] = &e;
}

// Binds the effect's texture names in its table order, "Bump" on bumpStage.
void BindStages(CVertexBuffer* vb, const NamedEffect& e, int bumpStage) {
  vb->resetAssignation();
  const char* s = e.stages;
  while (*s) {
    char name[16];
    char stage[4];
    if (sscanf(s, " %15[A-Za-z0-9] %3[0-9B]", name, stage) != 2) break;
    vb->setTextureAssociation(name, stage[0] == 'B' ? bumpStage : atoi(stage));
    const char* comma = strchr(s, ',');
    if (!comma) break;
    s = comma + 1;
  }
}

void Build(QEL* q, const NamedEffect& e) {
  if (LOGING) LIB3DLog(e.logName);
  // A buffer of ours that the slot no longer holds (cleared by hand) goes first.
  if (CVertexBuffer* old = q->EffectBuilt[e.position]) {
    old->Release();
    delete old;
  }
  CVertexBuffer* vb = new CVertexBuffer();
  q->SceneEffects[e.position] = vb;
  q->EffectBuilt[e.position] = vb;
  vb->SetAPI(q->Renderer);
  vb->BasicEffect();
  // A text that does not compile still leaves its buffer in the slot.
  const char* text = EffectSourceText(e.source);
  std::string copy = text ? text : "";
  FreeShaderMessage(vb->SetVertexProgram(&copy[0]));
  if (e.number >= 0) {
    vb->effectNumber = e.number;
    q->EffectRegister[e.number] = &q->SceneEffects[e.position];
  }
  if (*e.stages) BindStages(vb, e, 5);
}

template <size_t N>
void BuildMissing(QEL* q, const int (&positions)[N]) {
  IndexPositions();
  for (int p : positions)
    if (!q->SceneEffects[p]) Build(q, *gByPosition[p]);
}

template <size_t N>
void SetOn(QEL* q, const int (&positions)[N], const char* name, const CVector& v) {
  for (int p : positions)
    if (CVertexBuffer* vb = q->SceneEffects[p]) vb->setVector(name, v);
}

bool IsSoftFourtyOrSpot(const NamedEffect& e) {
  const char* n = e.logName;
  size_t len = strlen(n);
  for (const char* tail : {"_FOURTY_SOFT", "_SPOT_SOFT", "_SPOTM_SOFT"}) {
    size_t t = strlen(tail);
    if (len > t && strcmp(n + len - t, tail) == 0) return true;
  }
  return false;
}

}  // namespace

const NamedEffect* NamedEffects() { return kNamed; }

const NamedEffect* NamedEffectAt(int position) {
  if (position < 0 || position >= FX_POSITIONS) return nullptr;
  IndexPositions();
  return gByPosition[position];
}

const char* EffectPositionName(int position) {
  if (position < 0 || position >= FX_POSITIONS) return nullptr;
  if (const NamedEffect* e = NamedEffectAt(position)) return e->logName;
  for (const auto& s : kSelectorNames)
    if (s.position == position) return s.name;
  static char names[FX_POSITIONS][16];
  if (!names[position][0])
    snprintf(names[position], sizeof names[position], "%s %d", position < 20 ? "spare" : "reserved", position);
  return names[position];
}

const char* EffectSourceText(const char* name) {
  if (!name) return nullptr;
  int (*const families[])(const EffectSource**) = {LitEffectSources,     ShadowedEffectSources,
                                                   ShadowMapEffectSources, SkinnedEffectSources,
                                                   WaterEffectSources,   FlatEffectSources};
  for (auto family : families) {
    const EffectSource* list = nullptr;
    int n = family(&list);
    for (int i = 0; i < n; ++i)
      if (strcmp(list[i].name, name) == 0) return list[i].text;
  }
  return nullptr;
}

void QEL::shaders_init() {
  if (!PolarTetraEffect) CreatePolarMappingTetra();
  IndexPositions();
  if (!SceneEffects[FX_SHADER_DOF]) Build(this, *gByPosition[FX_SHADER_DOF]);
  if (!EffectsComplete) {
    BuildMissing(this, kFlat);
    if (shadowsMethod >= 1) BuildMissing(this, kShadowMaps);
    BuildMissing(this, kAlways);
    if (shadowsMethod >= 2) {
      BuildMissing(this, kGroupG);
      if (shadowsMethod >= 3) {
        BuildMissing(this, kSoft);
        EffectsComplete = 1;
      }
      BuildMissing(this, kAmbientShadow);
    }
  }
  BackupShaders();
  for (const auto& s : kSelectorDefaults) SceneEffects[s.selector] = SceneEffects[s.effect];
  MultiShaders();
  TextureNTplusONEorBump(NotBumpFromHeight);
}

void QEL::full_shaders_init() {
  int method = shadowsMethod;
  shadowsMethod = 3;
  shaders_init();
  shadowsMethod = method;
  if (LoadedAsSecondary) return;
  for (SecondaryScene** it = SecondaryScenes.GetFirst(); it; it = SecondaryScenes.GetNext()) {
    QEL* other = *it ? (*it)->scene : nullptr;
    if (!other || other == this) continue;
    for (int k = 0; k < SCENE_EFFECTS; ++k) {
      bool kept = false;
      for (int p : kNotShared) kept |= p == k;
      if (!kept) other->SceneEffects[k] = SceneEffects[k];
    }
  }
}

void QEL::MultiShaders() {
  const CVector radius = {0.5f, -0.5f, 0.0f};
  if (shadowsMethod >= 2) SetOn(this, kAmbientShadow, "MULTI", VECTOR_MULTI);
  SetOn(this, kSpm, "Radius", radius);
  if (shadowsMethod < 2) return;
  SetOn(this, kGroupG, "MULTI", VECTOR_MULTI);
  SetOn(this, kSpotm, "Radius", radius);
  if (shadowsMethod < 3) return;
  SetOn(this, kSoft, "MULTI", VECTOR_MULTI);
  const CVector falloff = {0.042f, 0.042f, 0.042f};
  for (const NamedEffect& e : kNamed)
    if (IsSoftFourtyOrSpot(e))
      if (CVertexBuffer* vb = SceneEffects[e.position]) vb->setVector("FALLOFF", falloff);
  SetOn(this, kSpotmSoft, "Radius", radius);
}

void QEL::TextureNTplusONEorBump(int normalMaps) {
  int bump = normalMaps ? 14 : 5;
  for (const NamedEffect& e : kNamed)
    if (*e.stages)
      if (CVertexBuffer* vb = SceneEffects[e.position]) BindStages(vb, e, bump);
}

void QEL::RegisterShaders() {
  for (const NamedEffect& e : kNamed)
    if (e.number >= 0) EffectRegister[e.number] = &SceneEffects[e.position];
  BackupShaders();
}

void QEL::BackupShaders() {
  for (int n = 0; n < SCENE_EFFECT_NUMBERS; ++n)
    if (EffectRegister[n]) EffectBackup[n] = *EffectRegister[n];
  for (int n = 0; n < SCENE_EFFECT_NUMBERS; ++n) EffectReference[n] = -1;
}

void QEL::RestoreShaders() {
  for (int n = 0; n < SCENE_EFFECT_NUMBERS; ++n)
    if (EffectRegister[n]) *EffectRegister[n] = EffectBackup[n];
  for (int n = 0; n < SCENE_EFFECT_NUMBERS; ++n) EffectReference[n] = -1;
}

int QEL::SetShaderReference(int ref, int shd) {
  if (ref < 0 || ref > 122 || !EffectRegister[ref]) return -1;
  if (shd < 0 || shd >= SCENE_SCRIPT_SHADERS || !ScriptShaders[shd]) return -1;
  *EffectRegister[ref] = ScriptShaders[shd];
  EffectReference[ref] = shd;
  MultiShaders();
  return 0;
}

int QEL::RestoreShaderReference(int ref) {
  if (ref < 0 || ref > 122 || !EffectRegister[ref]) return -1;
  *EffectRegister[ref] = EffectBackup[ref];
  EffectReference[ref] = -1;
  return 0;
}

void QEL::shaders_kill() {
  // Only what this scene built is released: selectors alias named slots, and
  // blocks copied from another scene hold that scene's buffers.
  for (int k = 0; k < SCENE_EFFECTS; ++k) {
    if (CVertexBuffer* vb = EffectBuilt[k]) {
      vb->Release();
      delete vb;
    }
    EffectBuilt[k] = nullptr;
  }
  shaders_null();
  EffectsComplete = 0;
  if (Renderer) Renderer->ReleaseLightmaps();
  for (int n = 0; n < SCENE_EFFECT_NUMBERS; ++n) {
    EffectRegister[n] = nullptr;
    EffectBackup[n] = nullptr;
    EffectReference[n] = -1;
  }
}

CVertexBuffer*& QEL::currentBumpWOEffects(int i) {
  static const int p[] = {FX_SEL_BUMPWO, FX_SEL_BUMPWO_A, FX_SEL_BUMPWO_D};
  return SceneEffects[p[i < 0 ? 0 : i > 2 ? 2 : i]];
}
CVertexBuffer*& QEL::currentBumpWODMixEffect() { return SceneEffects[FX_SEL_BUMPWO_D_MIX]; }
CVertexBuffer*& QEL::currentBumpWOMorphEffects(int i) {
  static const int p[] = {FX_SEL_BUMPWO_MORPH, FX_SEL_BUMPWO_A_MORPH, FX_SEL_BUMPWO_D_MORPH};
  return SceneEffects[p[i < 0 ? 0 : i > 2 ? 2 : i]];
}
CVertexBuffer*& QEL::currentBumpWODMixMorphEffect() { return SceneEffects[FX_SEL_BUMPWO_D_MIX_MORPH]; }
CVertexBuffer*& QEL::currentMorphEffects(int i) { return SceneEffects[i == 1 ? FX_SEL_MORPH_1 : FX_SEL_MORPH_0]; }
CVertexBuffer*& QEL::currentBump2Effect() { return SceneEffects[FX_SEL_BUMP2]; }
CVertexBuffer*& QEL::currentBumpEnvmapEffects(int i) {
  return SceneEffects[i == 1 ? FX_SEL_BUMP_ENVMAP_1 : FX_SEL_BUMP_ENVMAP_0];
}
CVertexBuffer*& QEL::currentWaterEffect(int i) { return SceneEffects[i == 1 ? FX_SEL_WATER_1 : FX_SEL_WATER_0]; }
CVertexBuffer*& QEL::currentWaterShadowEffect() { return SceneEffects[FX_SEL_WATER_ONE]; }
CVertexBuffer*& QEL::currentWaterAmbientEffect() { return SceneEffects[FX_SEL_WATER_AMB]; }
CVertexBuffer*& QEL::currentWaterSoftShadowEffect() { return SceneEffects[FX_SEL_WATER_ONE_SOFT]; }
CVertexBuffer*& QEL::currentKeyMorphEffect() { return SceneEffects[FX_SEL_KEY_MORPH]; }
CVertexBuffer*& QEL::currentShadowMapEffect() { return SceneEffects[FX_SEL_SHADOWMAP]; }
CVertexBuffer*& QEL::currentShadowMapMorphEffect() { return SceneEffects[FX_SEL_SHADOWMAP_MORPH]; }
CVertexBuffer*& QEL::currentShadowMapTreeEffect() { return SceneEffects[FX_SEL_SHADOWMAP_TREE]; }
