// Shadow passes and reflections for scripts: shadowed light passes over a
// drawn scene, the shadow methods, the four-part shadow map's surfaces,
// textures and views, the shadow effects' parameters, and the reflection
// matrices and planes the drawing reads.
#pragma once

struct Variable;

int script_rendershadow(Variable* args);
int script_rendershadowbuiltin(Variable* args);
int script_toggle_shadow_method(Variable* args);
int script_toggle_shadow_method_int(Variable* args);
int script_toggle_shadow_method_dyn(Variable* args);
int script_setfourty(Variable* args);
int script_setsurfshdmap(Variable* args);
int script_settexshdmap_sqn(Variable* args);
int script_settexshdmap(Variable* args);
int script_settexreflect(Variable* args);
int script_getviewvector_fourty(Variable* args);
int script_getcentervector_fourty(Variable* args);
int script_setmulti_ext(Variable* args);
int script_setmulti(Variable* args);
int script_setlight(Variable* args);
int script_setref(Variable* args);
int script_setlightdist(Variable* args);
float script_lightdist(Variable* args);
int script_getlightext(Variable* args);
int script_renderscene_noreflection(Variable* args);
int script_renderscene_reflection(Variable* args);
int script_renderscene_reflection_abcd(Variable* args);
int script_renderscene_noreflection_builtin(Variable* args);
int script_renderscene_reflection_builtin(Variable* args);
int script_renderscene_reflection_builtin_abcd(Variable* args);
int script_setreflectionplane(Variable* args);
int script_resetreflectionplane(Variable* args);
