// The built-in sample chart that `kdx demo` draws with no input at all.
#pragma once

#include "frontend/chartfile.h"

#include <memory>

namespace kdxfront {

std::unique_ptr<Chart> SampleChart();

}  // namespace kdxfront
