// Metaball objects of the scene: balls, tubes, and objects turned into balls.
#pragma once
