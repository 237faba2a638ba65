// (being written)
#pragma once
#include "image/imagedata.h"
