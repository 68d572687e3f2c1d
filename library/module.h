// KDX's module-level state: what one load of the library keeps between calls.
#pragma once

#include "win16.h"

// Set by LibMain; loads dialog templates and binds procedure instances.
extern HINSTANCE kdxInstance;
// Cleared by LibMain; the first drawing fills sineTable (sin(i degrees) * 4096, i = 0..360).
extern int16_t sineTableReady;
extern int16_t sineTable[361];

int16_t LibMain(HINSTANCE instance, WORD dataSegment, WORD heapSize, LPSTR commandLine);
