// Print files handed out a piece at a time (engine/encode/png_stream.h): an export opens a stream,
// which keeps alive what it paints from, the worker asks for its pieces in order and closes it.
#pragma once
#include <cstdint>
#include <memory>

#include "engine/encode/png_stream.h"

namespace kp::wasm {

// Registers the stream with what it reads (`keep`, released with it); returns its id.
int32_t openPrintStream(std::unique_ptr<PngStream> stream, std::shared_ptr<const void> keep);

}  // namespace kp::wasm
