// One kind of error for every face: what went wrong in words that name the file and the cause,
// and which kind of fault it was, so the command picks its exit status, the service its HTTP
// status and the Python module its exception from the kind alone.
#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>

namespace kdxfront {

enum class ErrorKind {
  Usage,   // an option or argument that cannot be: the command line, a query, a keyword
  Input,   // a chart, data or script file that cannot be read or is not well formed
  Chart,   // a chart the library refuses to draw; `status` is its code
  Output,  // an output that cannot be written
};

class Error : public std::runtime_error {
 public:
  Error(ErrorKind kind, const std::string& message, int16_t status = 0)
      : std::runtime_error(message), kind_(kind), status_(status) {}
  ErrorKind kind() const { return kind_; }
  int16_t status() const { return status_; }  // the library's status code for ErrorKind::Chart

 private:
  ErrorKind kind_;
  int16_t status_;
};

class UsageError : public Error {
 public:
  explicit UsageError(const std::string& message) : Error(ErrorKind::Usage, message) {}
};

}  // namespace kdxfront
