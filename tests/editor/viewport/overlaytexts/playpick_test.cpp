// A pick in the view asks for the tooltip only outside play: the mouse work of
// a frame, then the tooltip step, on a small cube before a wall.
#include "../../frame/input/input_fixture.h"
#include "editor/state/extra_vover.h"
#include "editor/state/messages.h"
#include "editor/tabs/scriptanim.h"
#include "editor/viewport/overlaytexts.h"

namespace {

// The tooltip reads the links that play start and scene loading fill.
TEST(NavigationLinks, SharedWithThePlayCode) { EXPECT_EQ(NavigationLinksAdded, navMeshAdded); }

class PlayPick : public InputTest {
 protected:
  static void Frame() {
    onInteractions();
    aBouton[0] = Bouton[0];
    aBouton[1] = Bouton[1];
    Process();
  }
  static void Click(int x, int y) {
    xMouse = x;
    yMouse = y;
    Bouton[0] = 1;
    Frame();
    Bouton[0] = 0;
    Frame();
  }
  static CObject3D* Slab(CVector p, float w, float t) {
    CObject3D* o = new CObject3D;
    o->Cube(w, w, t);
    o->Coo = p;
    o->Impostor = -1;
    o->Radius = o->CalculateRadius();
    o->RadiusCalc = o->Radius;
    return o;
  }
};

TEST_F(PlayPick, OnlyOutsidePlay) {
  for (int play : {0, 1}) {
    SCOPED_TRACE(play);
    EmptyEditorScene();
    AddWorld(PlacedBox({0, 0, 0}, 1));
    AddWorld(Slab({0, 0, -20}, 2000, 2));
    Scene.Focus = 0;
    Scene.CamZoom = 16;
    ANIM = play;
    Frame();
    Frame();
    TAG_DRAW_TOOLTIP = 0;
    str_context_help_warning[0] = 0;
    Click(100, 384);
    EXPECT_EQ(TAG_DRAW_TOOLTIP, play ? 0 : 1);
    DrawObjectInfoTooltip();
    EXPECT_EQ(str_context_help_warning[0] != 0, !play);
    ANIM = 0;
  }
}

}  // namespace
