// The form workspace of the scene scripts: lists of flat outlines (forms),
// the selected and previous forms, the shape parameters and the backup file
// forms.dat under the user data folder; the form view with its pointer
// picking, editor step and drawing; and the objects made from forms. Point
// and length numbers are checked against the form's count, and an empty
// workspace or list is refused when a built-in addresses into it.
#pragma once

#include "foundation/list.h"     // Required for: CList
#include "foundation/vector.h"   // Required for: CVector, CVector2
#include "mesh/volumes/form.h"   // Required for: CForm

struct Variable;

typedef CList<CForm> CLForm;

// The workspace.
extern CList<CLForm> Formes;
extern CForm* SelectedCF;
extern CForm* OldCF;
extern int SELECTED_CLF;
extern int PARAM_DEF, PARAM_MISC;
extern float PARAM_RAYON;
enum { FORM_IMAGE_NAME_SIZE = 1024 };
extern char str_image_filename[FORM_IMAGE_NAME_SIZE];

// The view, editing and drawing.
extern float decalx, decaly, Zoom;
extern unsigned char EDIT_FORM;
extern int FORM_MOVING;
extern CVector2 Pointed, Ref;
extern int selected_vertex, SelectedNormal, EDIT_NORMALS;
extern int DRAWPOINTSFORMS, DRAWNORMALSFORMS, DRAWPOINTSFORMS2;
extern float FORMS_R, FORMS_G, FORMS_B;

// The height profiles of the sweep and their parameters.
enum { FORM_PROFILE = 64 };
extern float HEIGHTS[FORM_PROFILE], HEIGHTS2[FORM_PROFILE];
extern float AMPLITUDE, PERIOD, AMPLITUDE2, PERIOD2, BASE2;
void SetAmplitude(float a);
void SetPeriod(float p);
void SetAmplitude2(float a);
void SetPeriod2(float p);
void SetBase2(float b);
float f_mod(float x);
float getHeightValue(float t);
float getHeightValue2(float t);

// Every form and list freed and the workspace's values back to their start
// (the image name, EDIT_FORM and the drawing options kept).
void FormsReset();
// The file forms.dat holds for the workspace, or false with *out untouched
// when it is damaged: counts past 4096 or lengths past the bytes present.
bool FormsParse(const unsigned char* data, long long size, char* image, CList<CLForm>* out);
// The index of the selected form's point nearest the pointer (every form's
// when form is null), selecting its form; -1 when none is within reach.
int GetFormCloser(CForm* form);
void FormDrawPoint(CVector p, float r, float g, float b);

// The workspace (forms.cpp).
int script_form_param_get_def(Variable* args);
int script_form_param_set_def(Variable* args);
int script_form_param_get_misc(Variable* args);
int script_form_param_set_misc(Variable* args);
int script_form_param_get_rayon(Variable* args);
int script_form_param_set_rayon(Variable* args);
int script_form_create_circle(Variable* args);
int script_form_create_quad(Variable* args);
int script_form_create_spiral(Variable* args);
int script_form_create_copy(Variable* args);
int script_form_create_tri(Variable* args);
int script_form_subdivise(Variable* args);
int script_forms_add(Variable* args);
int script_forms_merge(Variable* args);
int script_forms_subtract(Variable* args);
int script_form_tag(Variable* args);
int script_form_invert(Variable* args);
int script_form_nb_clforms(Variable* args);
int script_form_nb_forms_in_clform(Variable* args);
int script_form_func7(Variable* args);
int script_form_func6(Variable* args);
int script_form_delete(Variable* args);
int script_form_func1(Variable* args);
int script_form_func2(Variable* args);
int script_form_func3(Variable* args);
int script_form_func4(Variable* args);
int script_form_func5(Variable* args);
int script_form_select(Variable* args);
int script_selected_cf_num(Variable* args);
int script_form_selget_nb(Variable* args);
int script_form_selget_point(Variable* args);
float script_form_selget_len(Variable* args);
int script_form_selset_point(Variable* args);
int script_form_selset_len(Variable* args);
int script_form_oldget_nb(Variable* args);
int script_form_oldget_point(Variable* args);
float script_form_oldget_len(Variable* args);
int script_form_reset(Variable* args);
int script_form_setimage(Variable* args);
int script_form_getimage(Variable* args);
int script_form_backup(Variable* args);
int script_form_restore(Variable* args);

// The view (formview.cpp).
int script_forms_setview(Variable* args);
int script_form_get_pointed(Variable* args);
int script_form_get_coo(Variable* args);
int script_form_getcloser(Variable* args);
int script_form_getvertex(Variable* args);
int script_edit_normals(Variable* args);
int script_form_translate(Variable* args);
int script_forms_editadd(Variable* args);
int script_form_scale(Variable* args);
int script_form_rotate(Variable* args);
int script_form_startedit(Variable* args);
int script_form_clear(Variable* args);
int script_form_endedit(Variable* args);
int script_form_endeditclose(Variable* args);
int script_form_shaper_editor(Variable* args);
int script_forms_draw(Variable* args);
int script_form_draw(Variable* args);
int script_form_drawgrid(Variable* args);
int script_form_drawoption1(Variable* args);
int script_form_drawoption2(Variable* args);
int script_form_drawoption3(Variable* args);

// The objects made from forms (formobjects.cpp).
int script_forms_uploadobjectrev(Variable* args);
int script_forms_uploadobjectextrude(Variable* args);
int script_forms_uploadobjectextrudeall(Variable* args);
int script_forms_uploadshape(Variable* args);
