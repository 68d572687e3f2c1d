// C++ source that defines the module's resource table from compiled resources.
#pragma once

#include "tools/rc/script.h"

#include <string>
#include <vector>

namespace rc {

// Defines kKdxResources and kKdxResourceCount as render/resources.h declares them.
std::string EmitResourceTable(const std::vector<Resource>& resources, const std::string& scriptName);

}  // namespace rc
