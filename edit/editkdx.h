// EDITKDX: the user edits every parameter of a chart through modal dialogs.
#pragma once

#include "win16.h"

// 1 kept (OK), 0 every record restored (Cancel), 8 a block could not be had (records
// untouched), -1 the main dialog could not be opened (records untouched).
int16_t EDITKDX(FARPTR header);
