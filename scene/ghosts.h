// The ghost switch of the add boolean, read by the scene booleans and written
// by the editor's settings and keyword.
#pragma once

// 1 (at start): the add boolean keeps, as each result's ghost, the shape its
// object had before its first add.
extern int GHOST_MANIA;
