#include "model/info.h"
