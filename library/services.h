// Services the rest of KDX shares: global memory, far copy and the error box.
#pragma once

#include "win16.h"

namespace kdx {

// A moveable block of `size` bytes (0 taken as 1), locked for its whole life; null on failure.
FARPTR AllocGlobal(WORD size);
// A block handed to the host, which frees it: it stays even when the call ends by a fault.
FARPTR AllocHostGlobal(WORD size);
void FreeGlobal(FARPTR block);
// Byte by byte from the lowest address up; the source comes first.
void FarCopy(FARPTR source, FARPTR destination, WORD count);
// Shows the text with the stop icon and returns 0, so a stage can report and fail at once.
int16_t ErrorBox(const char* text);

}  // namespace kdx
