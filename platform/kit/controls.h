// Native dialog windows and their controls as plain records.
#pragma once

namespace kit {}
