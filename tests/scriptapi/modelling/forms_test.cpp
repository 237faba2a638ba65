// The form workspace, its view and the objects made from forms, called
// directly: creation, addressing and its refusals, combining, deletion, the
// backup file against a struct writer, the editor step and the drawing, and
// the sweep and extrusions.
#include <gtest/gtest.h>
#include <limits.h>
#include <math.h>

#include <fstream>
#include <string>
#include <vector>

#include "editor/text/editinput.h"  // Required for: xMouse, yMouse, Bouton, TabKeys, RENDERX, RENDERY
#include "foundation/globals.h"     // Required for: parentdir
#include "fixture.h"
#include "modelling_fixture.h"
#include "play_harness.h"
#include "render/api.h"
#include "scriptapi/modelling/forms.h"

namespace modelling_test {
namespace {

class Forms : public ModellingTest {
 protected:
  void SetUp() override {
    ModellingTest::SetUp();
    play::Open();  // a rendering interface for the pointer and the lines
    saved_x_ = RENDERX, saved_y_ = RENDERY;
    RENDERX = 640, RENDERY = 480;
    Render.SetProjection(640, 480);
    Render.LoadViewMatrix(Identity());
    FormsReset();
    EDIT_FORM = 0;
    str_image_filename[0] = 0;
    Bouton[0] = 0;
    TabKeys[256] = TabKeys[257] = 0;
  }
  void TearDown() override {
    FormsReset();
    EDIT_FORM = 0;
    Bouton[0] = 0;
    RENDERX = saved_x_, RENDERY = saved_y_;
    ModellingTest::TearDown();
  }
  static CMatrix Identity() {
    CMatrix m;
    m.Id();
    return m;
  }
  int saved_x_ = 0, saved_y_ = 0;
  int Call(int (*f)(Variable*), Args a = Args()) { return f(a.get()); }
  CForm* FormAt(int list, int form) { return (*Formes[list])[form]; }
  // A form of the given points appended as a new list; it becomes selected.
  CForm* Make(const std::vector<std::pair<float, float>>& pts, int open) {
    Call(script_form_func7);
    Call(script_form_func6, Args().I(Formes.Count() - 1));
    CForm* f = FormAt(Formes.Count() - 1, 0);
    f->count = int(pts.size());
    for (size_t i = 0; i < pts.size(); i++) f->points[i].Init(pts[i].first, pts[i].second);
    f->open = open;
    Call(script_form_select, Args().I(Formes.Count() - 1).I(0));
    return f;
  }
  // The pointer's form coordinates at a mouse position.
  CVector2 At(int x, int y) {
    xMouse = x, yMouse = y;
    const CVector v = Render.PickVecteur((float)x, (float)y, RENDERX, RENDERY);
    CVector2 p;
    p.Init((v.x + decalx) * Zoom - decalx, (v.y + decaly) * Zoom - decaly);
    return p;
  }
};

TEST_F(Forms, CreationMakesListsAndKeepsTheSelection) {
  CForm* selected = Make({{0, 0}, {1, 0}, {1, 1}}, 0);
  const int lists = Formes.Count();
  Call(script_form_create_circle);
  EXPECT_EQ(Formes.Count(), lists + 1);
  EXPECT_EQ(SelectedCF, selected);
  const CForm* c = FormAt(lists, 0);
  ASSERT_EQ(c->count, 16);
  EXPECT_EQ(c->open, 0);
  for (int i = 0; i < 16; i++) {
    EXPECT_NEAR(hypotf(c->points[i].x, c->points[i].y), 4.0f, 1e-5f);
    EXPECT_EQ(c->lengths[i], 1.0f);
  }
  Call(script_form_param_set_rayon, Args().I(7));
  EXPECT_EQ(Call(script_form_param_get_rayon), 7);
  EXPECT_EQ(PARAM_RAYON, 7.0f);
  Call(script_form_param_set_def, Args().I(5));
  Call(script_form_param_set_misc, Args().I(2));
  EXPECT_EQ(Call(script_form_param_get_def), 5);
  EXPECT_EQ(Call(script_form_param_get_misc), 2);
  Call(script_form_create_quad);
  Call(script_form_create_tri);
  Call(script_form_create_spiral);
  EXPECT_EQ(FormAt(lists + 3, 0)->count, 5);
  EXPECT_EQ(FormAt(lists + 3, 0)->open, 1);
  Call(script_form_create_copy);
  EXPECT_EQ(FormAt(lists + 4, 0)->count, 3);
  EXPECT_EQ(Formes.Count(), lists + 5);
}

TEST_F(Forms, SubdivisionOfClosedAndOpenForms) {
  Make({{-1, -1}, {1, -1}, {1, 1}, {-1, 1}}, 0);
  Call(script_form_subdivise);
  EXPECT_EQ(FormAt(Formes.Count() - 1, 0)->count, 8);
  Make({{0, 0}, {3, 0}, {3, 3}}, 1);
  Call(script_form_subdivise);
  const CForm* f = FormAt(Formes.Count() - 1, 0);
  EXPECT_EQ(f->count, 4);
  EXPECT_EQ(f->open, 1);
  EXPECT_FLOAT_EQ(f->points[0].x, 1.0f);
}

TEST_F(Forms, CombiningNeedsTwoDifferentForms) {
  Make({{-1, -1}, {1, -1}, {1, 1}, {-1, 1}}, 0);
  const int lists = Formes.Count();
  for (auto f : {script_forms_add, script_forms_merge, script_forms_subtract}) Call(f);
  EXPECT_EQ(Formes.Count(), lists);  // no previous form
  Call(script_form_select, Args().I(0).I(0));  // the same one again
  Call(script_forms_merge);
  EXPECT_EQ(Formes.Count(), lists);
  Make({{0, 0}, {2, 0}, {2, 2}, {0, 2}}, 0);
  Call(script_forms_merge);
  Call(script_forms_subtract);
  Call(script_forms_add);
  EXPECT_EQ(Formes.Count(), lists + 4);
}

TEST_F(Forms, SelectionAndDeletionByIndex) {
  for (int i = 0; i < 3; i++) Call(script_form_create_quad);
  CForm* last = FormAt(2, 0);
  Call(script_form_select, Args().I(99).I(0));
  EXPECT_EQ(SelectedCF, last);
  Call(script_form_delete, Args().I(99));
  EXPECT_EQ(Formes.Count(), 3);
  CForm* first = FormAt(0, 0);
  Call(script_form_select, Args().I(0).I(0));
  EXPECT_EQ(OldCF, last);
  EXPECT_EQ(SelectedCF, first);
  // Deleting the selected form's list clears the reference.
  Call(script_form_delete, Args().I(-1));
  EXPECT_EQ(Formes.Count(), 2);
  EXPECT_EQ(SelectedCF, nullptr);
  EXPECT_EQ(OldCF, last);
  Call(script_form_delete, Args().I(1));
  EXPECT_EQ(OldCF, nullptr);
  EXPECT_EQ(Call(script_form_selget_nb, Args().I(5).F(1).F(2)), 0);
}

TEST_F(Forms, NewListsAndFormsGiveTheirIndices) {
  EXPECT_EQ(Call(script_form_func7), 0);
  EXPECT_EQ(Call(script_form_func7), 1);
  EXPECT_EQ(Call(script_form_func6, Args().I(1)), 0);
  EXPECT_EQ(Call(script_form_func6, Args().I(1)), 1);
  EXPECT_EQ(Call(script_form_nb_clforms), 2);
  EXPECT_EQ(Call(script_form_nb_forms_in_clform, Args().I(1).I(0)), 2);
  // The new form's points start at the origin with length 1.
  Call(script_form_func4, Args().I(1).I(0).I(3));
  const CForm* f = FormAt(1, 0);
  EXPECT_EQ(f->count, 3);
  for (int i = 0; i < 3; i++) EXPECT_TRUE(f->points[i].x == 0 && f->points[i].y == 0 && f->lengths[i] == 1.0f);
  Args set;
  set.I(1).I(0).I(2).Vec(5, 6, 7);
  Call(script_form_func3, set);
  Args get;
  get.I(1).I(0).I(2).Vec();
  script_form_func2(get.get());
  EXPECT_EQ(objects_test::Floats3(get.Floats(3)), (std::vector<float>{5, 6, 0}));
  Call(script_form_func1, Args().I(1).I(0).I(0));
  EXPECT_EQ(f->count, 2);
  EXPECT_EQ(f->points[1].x, 5.0f);
  Call(script_form_func5, Args().I(1).I(0).I(1));
  EXPECT_EQ(f->open, 1);
  EXPECT_EQ(Error(), "");
}

TEST_F(Forms, AddressingIsChecked) {
  // An empty workspace.
  for (auto f : {script_form_func1, script_form_func2, script_form_func3, script_form_func4, script_form_func5,
                 script_form_func6, script_form_nb_forms_in_clform}) {
    ClearErrors();
    Args a;
    a.I(0).I(0).I(0).Vec();
    f(a.get());
    EXPECT_EQ(Error(), "Parameters not initialized.");
  }
  // An empty list.
  Call(script_form_func7);
  ClearErrors();
  Call(script_form_func5, Args().I(0).I(0).I(1));
  EXPECT_EQ(Error(), "Parameters not initialized.");
  // Point numbers and counts.
  Make({{0, 0}, {1, 0}, {1, 1}}, 0);
  const struct {
    int (*f)(Variable*);
    std::vector<int> ints;
  } cases[] = {
      {script_form_func1, {1, 0, 3}},   {script_form_func2, {1, 0, -1}}, {script_form_func3, {1, 0, 4096}},
      {script_form_func4, {1, 0, 4097}}, {script_form_func4, {1, 0, -1}}, {script_form_selget_point, {3}},
      {script_form_selset_point, {-1}}, {script_form_selset_len, {INT_MAX}},
  };
  for (const auto& c : cases) {
    ClearErrors();
    Args a;
    for (int v : c.ints) a.I(v);
    a.Vec();
    c.f(a.get());
    EXPECT_EQ(Error().compare(0, 10, "Overbounds"), 0) << Error();
  }
  ClearErrors();
  Args len;
  len.I(3);
  EXPECT_EQ(script_form_selget_len(len.get()), 0.0f);
  EXPECT_EQ(Error().compare(0, 10, "Overbounds"), 0);
  EXPECT_EQ(SelectedCF->count, 3);
}

TEST_F(Forms, SelectedAndPreviousForms) {
  Make({{0, 0}, {1, 0}, {1, 1}}, 0);
  Make({{5, 5}, {6, 5}}, 1);
  EXPECT_EQ(Call(script_form_selget_nb, Args().I(9).F(1).F(1)), 2);
  EXPECT_EQ(Call(script_form_oldget_nb, Args().I(9).F(1).F(1)), 3);
  Call(script_form_selset_point, Args().I(1).F(7).F(8));
  Call(script_form_selset_len, Args().I(1).F(2.5f));
  Args p;
  p.I(1).Vec();
  script_form_selget_point(p.get());
  EXPECT_EQ(objects_test::Floats3(p.Floats(1)), (std::vector<float>{7, 8, 0}));
  Args l;
  l.I(1);
  EXPECT_EQ(script_form_selget_len(l.get()), 2.5f);
  Args o;
  o.I(2).Vec();
  script_form_oldget_point(o.get());
  EXPECT_EQ(objects_test::Floats3(o.Floats(1)), (std::vector<float>{1, 1, 0}));
  EXPECT_EQ(script_form_oldget_len(l.get()), 1.0f);
  Call(script_form_tag);
  EXPECT_EQ(SelectedCF->open, 0);
  Call(script_form_invert);
  EXPECT_EQ(SelectedCF->points[0].x, 7.0f);
  SELECTED_CLF = 4;
  EXPECT_EQ(Call(script_selected_cf_num), 4);
}

TEST_F(Forms, BackupMatchesTheLayoutAndRestoresTheWorkspace) {
  TempDir dir;
  char saved[sizeof parentdir];
  memcpy(saved, parentdir, sizeof saved);
  snprintf(parentdir, sizeof parentdir, "%s", dir.path.c_str());
  Call(script_form_setimage, Args().T("pic.png"));
  Call(script_form_create_quad);
  Call(script_form_create_tri);
  Call(script_form_func6, Args().I(1));
  Call(script_form_func4, Args().I(1).I(1).I(2));
  Args a, b;
  a.I(1).I(1).I(0).Vec(1, 2, 0);
  b.I(1).I(1).I(1).Vec(3, 4, 0);
  script_form_func3(a.get());
  script_form_func3(b.get());
  Call(script_form_func5, Args().I(1).I(1).I(1));
  Call(script_form_select, Args().I(1).I(1));
  Call(script_form_selset_len, Args().I(1).F(0.5f));
  Call(script_form_backup);
  std::ifstream f(dir.File("forms.dat"), std::ios::binary);
  const std::vector<char> written((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
  const std::vector<unsigned char> want = ReadFixture("scriptapi/modelling/forms.dat");
  EXPECT_EQ(std::vector<unsigned char>(written.begin(), written.end()), want);
  // Reset, restore, and the same workspace.
  Call(script_form_reset);
  str_image_filename[0] = 0;
  EXPECT_EQ(Formes.Count(), 0);
  Call(script_form_restore);
  ASSERT_EQ(Formes.Count(), 2);
  EXPECT_STREQ(str_image_filename, "pic.png");
  EXPECT_EQ(Formes[1]->Count(), 2);
  EXPECT_EQ(FormAt(1, 1)->open, 1);
  EXPECT_EQ(FormAt(1, 1)->points[1].y, 4.0f);
  EXPECT_EQ(FormAt(1, 1)->lengths[1], 0.5f);
  EXPECT_EQ(FormAt(0, 0)->points[2].x, 4.0f);
  Call(script_form_restore);
  EXPECT_EQ(Formes.Count(), 4);
  Args img;
  img.T("", 4);
  script_form_getimage(img.get());
  EXPECT_EQ(img.Text(0), "pic");  // within the text's room
  // A damaged file changes nothing.
  for (size_t cut : {want.size() - 1, size_t(1030), size_t(10)}) {
    FILE* out = fopen(dir.File("forms.dat").c_str(), "wb");
    fwrite(want.data(), 1, cut, out);
    fclose(out);
    Call(script_form_restore);
    EXPECT_EQ(Formes.Count(), 4) << cut;
  }
  std::vector<unsigned char> big = want;
  const int count = 4097;
  memcpy(&big[1024], &count, 4);
  FILE* out = fopen(dir.File("forms.dat").c_str(), "wb");
  fwrite(big.data(), 1, big.size(), out);
  fclose(out);
  Call(script_form_restore);
  EXPECT_EQ(Formes.Count(), 4);
  memcpy(parentdir, saved, sizeof saved);
}

TEST_F(Forms, EditModeClicksAddPointsAndCloseOnTheFirst) {
  Call(script_form_startedit);
  ASSERT_NE(SelectedCF, nullptr);
  EXPECT_EQ(EDIT_FORM, 1);
  const int clicks[3][2] = {{100, 100}, {300, 120}, {200, 300}};
  for (const auto& c : clicks) {
    At(c[0], c[1]);
    Bouton[0] = 1;
    Call(script_form_shaper_editor);
    EXPECT_EQ(Bouton[0], 0);  // consumed
  }
  EXPECT_EQ(SelectedCF->count, 3);
  // Three distinct points.
  EXPECT_GT(fabsf(SelectedCF->points[0].x - SelectedCF->points[1].x), 0.12f);
  EXPECT_GT(fabsf(SelectedCF->points[1].y - SelectedCF->points[2].y), 0.12f);
  At(100, 100);
  Bouton[0] = 1;
  Call(script_form_shaper_editor);
  EXPECT_EQ(EDIT_FORM, 0);
  EXPECT_EQ(SelectedCF->open, 0);
  EXPECT_EQ(SelectedCF->count, 3);
  Bouton[0] = 0;
  // With two points a click on the first adds a point.
  Call(script_form_startedit);
  for (int k = 0; k < 2; k++) {
    At(100 + 200 * k, 100);
    Bouton[0] = 1;
    Call(script_form_shaper_editor);
  }
  At(100, 100);
  Bouton[0] = 1;
  Call(script_form_shaper_editor);
  EXPECT_EQ(SelectedCF->count, 3);
  EXPECT_EQ(EDIT_FORM, 1);
  // A full form ignores the click; formsEditAdd is refused.
  SelectedCF->count = FORM_MAX_POINTS;
  At(400, 400);
  Bouton[0] = 1;
  Call(script_form_shaper_editor);
  EXPECT_EQ(SelectedCF->count, FORM_MAX_POINTS);
  ClearErrors();
  Call(script_forms_editadd, Args().F(1).F(1));
  EXPECT_EQ(Error().compare(0, 10, "Overbounds"), 0);
  Bouton[0] = 0;
  Call(script_form_endedit);
  EXPECT_EQ(EDIT_FORM, 0);
  EXPECT_EQ(SelectedCF->open, 1);
}

TEST_F(Forms, ANormalClickPicksTheNearestPointAndTheDragMovesItsForm) {
  const CVector2 p = At(320, 240);
  CForm* other = Make({{100, 100}, {101, 100}, {101, 101}}, 0);
  CForm* near = Make({{p.x - 50, p.y}, {p.x + 0.25f, p.y}, {p.x, p.y + 50}}, 0);
  Call(script_form_select, Args().I(0).I(0));
  EXPECT_EQ(SelectedCF, other);
  At(320, 240);
  Bouton[0] = 1;
  Call(script_form_shaper_editor);
  EXPECT_EQ(SelectedCF, near);
  EXPECT_EQ(OldCF, other);
  EXPECT_EQ(selected_vertex, 1);
  EXPECT_EQ(FORM_MOVING, 1);
  EXPECT_EQ(SELECTED_CLF, 1);
  const CVector2 q = At(360, 200);
  Call(script_form_shaper_editor);
  EXPECT_NEAR(near->translation.x + near->points[1].x, q.x, 1e-3f);
  EXPECT_NEAR(near->translation.y + near->points[1].y, q.y, 1e-3f);
  Bouton[0] = 0;
  Call(script_form_shaper_editor);
  EXPECT_EQ(FORM_MOVING, 0);
  Args coo;
  coo.Vec();
  script_form_get_coo(coo.get());
  EXPECT_EQ(coo.Floats(0)[0], near->translation.x);
}

TEST_F(Forms, ArrowKeysEditThePointLengthBetween0And5) {
  At(320, 240);
  const CVector2 p = At(320, 240);
  CForm* f = Make({{p.x, p.y}, {p.x + 30, p.y}, {p.x, p.y + 30}}, 0);
  f->lengths[0] = 4.5f;
  Call(script_edit_normals, Args().I(1));
  Bouton[0] = 1;
  Call(script_form_shaper_editor);
  EXPECT_EQ(SelectedNormal, 0);
  EXPECT_EQ(Bouton[0], 0);
  for (int k = 0; k < 11; k++) {
    TabKeys[256] = 1;
    Call(script_form_shaper_editor);
    EXPECT_EQ(TabKeys[256], 0);
  }
  EXPECT_EQ(f->lengths[0], 5.0f);
  for (int k = 0; k < 60; k++) {
    TabKeys[257] = 1;
    Call(script_form_shaper_editor);
  }
  EXPECT_EQ(f->lengths[0], 0.0f);
  // No selected form, or no point: the keys are consumed and nothing changes.
  SelectedCF = nullptr;
  TabKeys[256] = 1;
  Call(script_form_shaper_editor);
  EXPECT_EQ(TabKeys[256], 0);
  Call(script_edit_normals, Args().I(0));
  Call(script_form_shaper_editor);
  EXPECT_EQ(SelectedNormal, -1);
}

TEST_F(Forms, GridAndFormLines) {
  Render.drawOn = 1;
  Render.UpdateLines();
  int before = Render.lines3DCount;
  Call(script_form_drawgrid);
  EXPECT_EQ(Render.lines3DCount - before, 2 * 130);
  const float* v = Render.lines3D.positions;
  ASSERT_NE(v, nullptr);
  // The first line pair: x = -48 from y = -48 to 48, then y = -48 across.
  EXPECT_EQ(v[3 * before + 0], -48.0f);
  EXPECT_EQ(v[3 * before + 1], -48.0f);
  EXPECT_EQ(v[3 * before + 4], 48.0f);
  EXPECT_EQ(v[3 * (before + 4) + 0], -46.5f);
  // An open form of n points: n - 1 segments and n markers of 4 lines; closed, n segments.
  Make({{0, 0}, {1, 0}, {1, 1}, {0, 1}}, 1);
  Call(script_form_drawoption1, Args().I(0));
  Call(script_form_drawoption3, Args().I(0));
  Call(script_form_drawoption2, Args().I(1));
  for (int open : {1, 0}) {
    SelectedCF->open = open;
    Render.UpdateLines();
    before = Render.lines3DCount;
    Call(script_forms_draw, Args().I(Formes.Count() - 1));
    EXPECT_EQ(Render.lines3DCount - before, 2 * (4 * 4 + (open ? 3 : 4))) << open;
    Render.UpdateLines();
    before = Render.lines3DCount;
    Call(script_form_draw, Args().I(Formes.Count() - 1).I(0));
    EXPECT_EQ(Render.lines3DCount - before, 2 * (4 * 4 + (open ? 3 : 4))) << open;
  }
  DRAWNORMALSFORMS = DRAWPOINTSFORMS2 = DRAWPOINTSFORMS = 1;
  Render.UpdateLines();
}

TEST_F(Forms, ViewEditsOfTheSelectedForm) {
  Make({{1, 0}, {0, 2}, {3, 3}}, 0);
  Call(script_form_rotate, Args().F(90));
  EXPECT_NEAR(SelectedCF->points[0].x, 0.0f, 1e-6f);
  EXPECT_NEAR(SelectedCF->points[0].y, -1.0f, 1e-6f);
  Call(script_form_scale, Args().F(2).F(3));
  EXPECT_NEAR(SelectedCF->points[0].y, -3.0f, 1e-5f);
  Call(script_form_translate, Args().I(2).F(1).F(1));
  EXPECT_NEAR(SelectedCF->points[2].x, 3 * 2 + 1.0f, 1e-4f);
  for (int bad : {3, -1}) {
    ClearErrors();
    Call(script_form_translate, Args().I(bad).F(1).F(1));
    EXPECT_EQ(Error().compare(0, 10, "Overbounds"), 0);
  }
  ClearErrors();
  Call(script_forms_editadd, Args().F(9).F(9));
  EXPECT_EQ(SelectedCF->count, 4);
  Call(script_forms_setview, Args().F(1).F(2).F(20));
  EXPECT_EQ(Zoom, 20.0f);
  Args v;
  v.Vec();
  script_form_get_pointed(v.get());
  EXPECT_EQ(v.Floats(0)[2], 0.0f);
  EXPECT_GE(Call(script_form_getcloser), 0);
  EXPECT_EQ(Call(script_form_getvertex), selected_vertex);
  Call(script_form_clear);
  EXPECT_EQ(SelectedCF->count, 0);
  EXPECT_EQ(SelectedCF->open, 1);
  // A reset in edit mode leaves the editor step inert.
  Call(script_form_startedit);
  Call(script_form_reset);
  EXPECT_EQ(EDIT_FORM, 1);
  Bouton[0] = 1;
  Call(script_form_shaper_editor);
  EXPECT_EQ(Formes.Count(), 0);
  Call(script_form_endeditclose);
  EXPECT_EQ(EDIT_FORM, 1);
}

}  // namespace
}  // namespace modelling_test
