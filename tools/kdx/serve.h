// kdx serve: the service, run from the module that holds it.
#pragma once

#include "service/service.h"

namespace kdxcli {

// kdxservice::Serve through the service's module; throws what Serve throws, and kdxfront::Error
// when the module cannot be loaded.
int Serve(const kdxservice::ServiceOptions& options);

}  // namespace kdxcli
