// The face markers as the frame runs them: in the edit view, with the mapping
// editor open, the selected face under the mouse is picked by the frame.
#include <algorithm>

#include "../frame/frame_fixture.h"
#include "editor/state/interface.h"  // mappereditmania
#include "faces_fixture.h"

namespace {

class FacesInFrame : public FrameTest {};

TEST_F(FacesInFrame, TheMapperPicksTheFaceUnderTheMouse) {
  CObject3D* o = TwoFaces();
  for (int i = 0; i < o->nVertices; ++i) o->Vertices[i].Calc = o->Vertices[i].Stok;
  o->Status = 0;
  o->Faces[0].tag2 = o->Faces[1].tag2 = 1;
  AddWorld(o);
  Scene.Focus = 0;
  mousevector = CVector{0, 0, 1};
  MAPPEREDIT_MANIA = 1;
  // The mapping window away from the mouse: inside it the view picks nothing.
  mappereditmania[0] = mappereditmania[1] = 5000;
  Frame();
  const std::vector<std::string> ran = Lines(true);
  EXPECT_NE(std::find(ran.begin(), ran.end(), "MapperFacePicking"), ran.end());
  EXPECT_EQ(o->Faces[0].tag3, 1);
  EXPECT_EQ(o->Faces[1].tag3, 0);

  MAPPEREDIT_MANIA = 0;
  o->Faces[0].tag3 = 0;
  Frame();
  EXPECT_EQ(o->Faces[0].tag3, 0) << "the mapping editor closed";
  mappereditmania[0] = mappereditmania[1] = 0;
}

}  // namespace
