// Scene file header queries for scripts: another scene file's comment text and
// thumbnail read without loading it (a stored file of that exact name first,
// else the file through the path check).
#pragma once

struct Variable;

enum { SCENE_COMMENT_BYTES = 4096, SCENE_BLANK_THUMBNAIL = 16 };

// qelLoadHeader(filename, img, svar) and qelLoadHeaderFullPath: the file's
// header record into the main scene's, its comment into the string variable
// svar (within its capacity), its thumbnail (or a blank 16 x 16 image of zero
// bytes, alpha and grey 0) into script image slot img. 1; 0 with nothing
// changed when svar names no string variable or the file cannot be read or
// holds no whole header record; a slot outside 0 to 63 gets the Overbounds
// message. A thumbnail length beyond the bytes left gives the blank image.
int script_qel_header(Variable* args);
int script_qel_header_fullpath(Variable* args);
