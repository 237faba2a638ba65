// The mapping edition mode: mapping coordinates of the current object selected,
// scaled, turned and moved with the mouse.
#pragma once

// The mode's frame.
void Mappermania();
