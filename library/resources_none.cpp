// Until the resource script is compiled into the module, it has no resources.
#include "library/resources.h"

const win16::ResourceEntry kKdxResources[1] = {};
const size_t kKdxResourceCount = 0;
