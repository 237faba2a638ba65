// The drawing view, its window and the main screen as plain records.
#pragma once

namespace kit {}
