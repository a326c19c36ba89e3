#pragma once

// Helpers of both programs that need Qt Core only, each group in a header of its own; this
// header brings them all. Widget helpers are declared in shell/Common.h, which includes it.

#include "core/Conversions.h"
#include "core/FileHelpers.h"
#include "core/ProcessRuns.h"
#include "core/ProgramFiles.h"
#include "core/SettingsValues.h"
#include "core/Ticks.h"
