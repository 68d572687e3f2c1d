// The entry point of kdx serve's module.
#include "service/module.h"

#include <exception>
#include <type_traits>

// Runs the service and reports what it throws as -1 with `failure` filled: a kdxfront::Error keeps
// its kind, and any other std::exception is passed on as an Output error.
extern "C" __attribute__((visibility("default"))) int kdx_serve(const kdxservice::ServiceOptions* options,
                                                                kdxservice::ServeFailure* failure) {
  try {
    return kdxservice::Serve(*options);
  } catch (const kdxfront::Error& e) {
    *failure = {e.kind(), e.what()};
  } catch (const std::exception& e) {
    *failure = {kdxfront::ErrorKind::Output, e.what()};
  }
  return -1;
}

static_assert(std::is_same_v<decltype(&kdx_serve), kdxservice::ServeEntry>, "the entry point the program looks up");
