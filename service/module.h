// kdx serve as a module of the kdx program, opened by that command alone, so that no other
// command loads the HTTP, TLS and compression libraries the service links.
#pragma once

#include "frontend/errors.h"
#include "service/service.h"

#include <string>

namespace kdxservice {

// Why Serve failed: the module and the program each hold a copy of the front end, so its error
// crosses as its kind and words, and the program throws it again as its own.
struct ServeFailure {
  kdxfront::ErrorKind kind = kdxfront::ErrorKind::Output;
  std::string message;
};

// The module's one export: Serve's exit status, or -1 with `failure` filled.
constexpr const char* kServeEntry = "kdx_serve";
using ServeEntry = int (*)(const ServiceOptions* options, ServeFailure* failure);

}  // namespace kdxservice
