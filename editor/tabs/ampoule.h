// The light bulb's picture as PNG bytes, embedded by the build.
#pragma once

extern const unsigned char ampoule_data[];
extern const int ampoule_data_size;
