#pragma once
#include "draw/bars.h"
