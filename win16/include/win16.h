// The Windows 3.1 API as the layer provides it: what KDX and its hosts include.
#pragma once

#include "win16_types.h"
#include "win16_kernel.h"
#include "win16_gdi.h"
#include "win16_user.h"
#include "win16_commdlg.h"
