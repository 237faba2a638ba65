// The interface built-ins, for the table that binds them.
#pragma once

#include "scriptapi/media/windowing.h"
#include "scriptapi/media/menus.h"
#include "scriptapi/media/toolbar.h"
#include "scriptapi/media/controls.h"
#include "scriptapi/media/messagebox.h"
#include "scriptapi/media/memory.h"
#include "scriptapi/media/text.h"
#include "scriptapi/media/mouse.h"
#include "scriptapi/media/immediate.h"
#include "scriptapi/media/clipboard.h"
#include "scriptapi/media/progress.h"
#include "scriptapi/media/video.h"
#include "scriptapi/media/gifplay.h"
#include "scriptapi/media/sound.h"
#include "scriptapi/media/compose.h"
#include "scriptapi/media/music.h"
