// `kdx serve` in the kdx program: the service and its libraries live in a module opened only here.
#include "tools/kdx/serve.h"

#include "tools/kdx/modules.h"

#include "frontend/errors.h"
#include "service/module.h"

namespace kdxcli {

int Serve(const kdxservice::ServiceOptions& options) {
  auto serve = reinterpret_cast<kdxservice::ServeEntry>(ModuleEntry("libkdx-service.so", "service", kdxservice::kServeEntry));
  if (!serve) return 1;
  kdxservice::ServeFailure failure;
  int status = serve(&options, &failure);
  if (status < 0) throw kdxfront::Error(failure.kind, failure.message);
  return status;
}

}  // namespace kdxcli
