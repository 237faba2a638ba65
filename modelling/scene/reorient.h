// Re-orienting the scene's chosen objects on their oriented boxes.
#pragma once

// OrientationHighVertical on the objects of the active table (the added table
// while TOGGLE_ADDED is set, else the world table): in multiple selection
// (TOGGLE_SELECTION) every object whose flag in WorldObjectSelected is set,
// otherwise the object at index chosen. Indices outside the table and empty
// slots are skipped. The number of objects processed.
int OrientationObjects(int chosen);
