// The exception the plot control raises when a job needs data and no request handler is
// assigned. Its message names the operation and the kind.
#pragma once

#include <stdexcept>

class EAccessViolation : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};
