// Object creation: the creation ids run here, at the creation point.
#pragma once

// Runs creation command `id` when it is one (returns true), else false.
bool CreateObjectWorldFunction(int id, int unused);
