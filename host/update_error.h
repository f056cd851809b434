// Failures of the updater. The text is English on purpose: the interface recognises network
// problems and bad signatures by the words in it ("connect", "tls", "timed out", "signature"…), and
// the Portuguese line the user reads is the interface's.
#pragma once
#include <stdexcept>
#include <string>

namespace kp {

class UpdateError : public std::runtime_error {
 public:
  explicit UpdateError(const std::string& message) : std::runtime_error(message) {}
};

}  // namespace kp
