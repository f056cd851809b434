// Exports of engine.wasm for print files streamed a piece at a time (opened by
// kp_halftone_print_stream and kp_image_svg_print_stream). Status and result buffer as in boundary.h.
//
// int32 kp_print_stream_next(int32 stream, uint32 minBytes)
//   Result: the next piece of the file (at least minBytes unless it is the last; empty once the
//   file is complete). Fails with "A exportação não existe mais." for an unknown stream, or with the
//   painter's message (the stream is then closed).
// int32 kp_print_stream_state(int32 stream)
//   Result (JSON): {"rowsDone":n,"rows":n,"done":bool,"transparent":bool} (transparent: whether any
//   pixel painted so far is not opaque).
// int32 kp_print_stream_close(int32 stream)    Frees the stream (unknown ids are ignored).
#include "engine/wasm/print_stream.h"

#include <map>
#include <string>
#include <string_view>

#include "engine/core/error.h"
#include "engine/wasm/boundary.h"

namespace {

struct OpenStream {
  std::shared_ptr<const void> keep;  // declared first: destroyed after the stream that reads it
  std::unique_ptr<kp::PngStream> stream;
};

std::map<int32_t, OpenStream> gStreams;
int32_t gNextStream = 1;

kp::PngStream& stream(int32_t id) {
  const auto it = gStreams.find(id);
  if (it == gStreams.end()) throw kp::UserError("A exportação não existe mais.");
  return *it->second.stream;
}

}  // namespace

namespace kp::wasm {

int32_t openPrintStream(std::unique_ptr<PngStream> s, std::shared_ptr<const void> keep) {
  const int32_t id = gNextStream++;
  gStreams[id] = OpenStream{std::move(keep), std::move(s)};
  return id;
}

}  // namespace kp::wasm

KP_EXPORT int32_t kp_print_stream_next(int32_t id, uint32_t minBytes) {
  bool known = false;
  const int32_t status = kp::wasm::guarded([&] {
    kp::PngStream& s = stream(id);
    known = true;
    const std::span<const uint8_t> piece = s.next(minBytes);
    kp::wasm::setResult(std::string_view(reinterpret_cast<const char*>(piece.data()), piece.size()));
  });
  if (status != 0 && known) gStreams.erase(id);  // a failed painter cannot go on
  return status;
}

KP_EXPORT int32_t kp_print_stream_state(int32_t id) {
  return kp::wasm::guarded([&] {
    const kp::PngStream& s = stream(id);
    kp::wasm::setResult("{\"rowsDone\":" + std::to_string(s.rowsDone()) + ",\"rows\":" + std::to_string(s.params().height) +
                        ",\"done\":" + (s.done() ? "true" : "false") + ",\"transparent\":" + (s.transparent() ? "true" : "false") + "}");
  });
}

KP_EXPORT int32_t kp_print_stream_close(int32_t id) {
  return kp::wasm::guarded([&] { gStreams.erase(id); });
}
