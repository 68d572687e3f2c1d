// The module's resource table, compiled from the resource script at build time.
#pragma once

#include "win16.h"

extern const win16::ResourceEntry kKdxResources[];
extern const size_t kKdxResourceCount;
