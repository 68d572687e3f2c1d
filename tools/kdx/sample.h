// The built-in sample chart that `kdx demo` draws with no input at all.
#pragma once

#include "tools/kdx/chartfile.h"

#include <memory>

namespace kdxtool {

std::unique_ptr<Chart> SampleChart();

}  // namespace kdxtool
