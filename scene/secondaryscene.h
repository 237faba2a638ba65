// A secondary scene registered with a main scene (QEL::SecondaryScenes).
#pragma once

class QEL;

class SecondaryScene {
 public:
  QEL* scene = nullptr;  // the scene it holds
};
