#include "tools/kdx/commands.h"
