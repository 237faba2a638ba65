// Start values of the shared editor globals that the frame and the start-up
// rely on before anything sets them.
#include <gtest/gtest.h>

#include "editor/state/banks.h"
#include "editor/state/capture.h"
#include "editor/state/folders.h"
#include "editor/state/interface.h"
#include "editor/state/modes.h"
#include "editor/state/queues.h"
#include "editor/state/view.h"

TEST(EditorStateStart, QueuesAreEmpty) {
  EXPECT_EQ(do_ID, -1);
  EXPECT_EQ(do_EXEC, -1);
  EXPECT_EQ(COMMAND_CREATE_FUNCTION, -1);
  EXPECT_EQ(FLAG_NEWOBJECT, 0);
  EXPECT_EQ(TAG_SNAPSHOT_OBJECT, 0);
  EXPECT_EQ(TAG_DUZOD_PROBE, 0);
  // No surface has a pending resize (a width of 1 or more would be a request).
  for (int i = 0; i < RESIZE_SECONDARY_SURFACES; i++) {
    EXPECT_EQ(ResizeWidthHeightSecondarySurface[i][0], -1) << i;
    EXPECT_EQ(ResizeWidthHeightSecondarySurface[i][1], -1) << i;
  }
}

TEST(EditorStateStart, GeneratorParametersAreTheDefaults) {
  // num, dx, dy, dz, p, style, application, ask, dq
  const int expected[9] = {8, 4, 4, 4, 8, 0, 0, 0, 2};
  for (const ParamGen* pg : {&PGDefault, &PGEdit, &PGActif}) {
    const int got[9] = {pg->num, pg->dx, pg->dy, pg->dz, pg->p, pg->style, pg->application, pg->ask, pg->dq};
    for (int i = 0; i < 9; i++) EXPECT_EQ(got[i], expected[i]) << i;
  }
  static_assert(sizeof(ParamGen) == 9 * sizeof(int), "nine 32-bit integers");
}

TEST(EditorStateStart, LayoutSelectionsAndCaptures) {
  EXPECT_EQ(SIZE_RIGHT_WINDOW, 240.0f);
  EXPECT_EQ(TOGGLE_SHOWRIGHTWINDOW, 1);
  EXPECT_EQ(SELECTED_TEXTURE, -1);
  EXPECT_EQ(SELECTION_ALPHA_QUADSELECT, -1);
  EXPECT_EQ(SELECTSHAPE, -1);
  EXPECT_EQ(SELECTED_PIVOT, -1);
  EXPECT_EQ(VEGETAL_SELECTED, -1);
  EXPECT_EQ(MAPPEREDIT_XY2[0], 1.0f);
  EXPECT_EQ(MAPPEREDIT_XY2[1], 1.0f);
  EXPECT_EQ(TRI_screen_x, 320);
  EXPECT_EQ(TRI_screen_y, 200);
  EXPECT_EQ(SAVE_ANIM_DIRECTX_RENDERING, 0);
  EXPECT_EQ(FILE_EXPORT_MOVIE, nullptr);
  for (CObject3D* bank : Bank_Object) EXPECT_EQ(bank, nullptr);
  EXPECT_EQ(ReplicateAdded, nullptr);
  EXPECT_EQ(prevcommandlines.Length, 0);
  EXPECT_EQ(Decalage.x + Decalage.y + Decalage.z, 0.0f);
  EXPECT_EQ(RepertoireCAPTURES[0], 0);
}
