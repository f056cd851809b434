// Engine errors. A `UserError` carries the Portuguese line shown to the user as it stands; the wasm
// boundary turns it into an error reply, so no exception ever crosses into JavaScript.
#pragma once
#include <stdexcept>
#include <string>

namespace kp {

class UserError : public std::runtime_error {
 public:
  explicit UserError(const std::string& message) : std::runtime_error(message) {}
};

}  // namespace kp
