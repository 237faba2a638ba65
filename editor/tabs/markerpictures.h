// The marker and camera icons' pictures as PNG bytes, embedded by the build.
#pragma once

extern const unsigned char marker_data[];
extern const int marker_data_size;
extern const unsigned char camera_data[];
extern const int camera_data_size;
