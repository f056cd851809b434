/*
 * A GInputStream subclass that serves an open file descriptor in blocks of up to 1 MiB. Each
 * stream keeps one block with a read position; readSync and readAsync both copy from it and refill
 * it only once it is used up and end of file has not been seen, readAsync doing the refill on a
 * GTask worker thread and finishing every read from an idle callback on the main context. The
 * stream owns the descriptor from newModelStream on and closes it on close or finalize.
 */
#include "host/model_stream.h"

#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cerrno>
#include <cstring>
#include <vector>

namespace kp {
namespace {

constexpr size_t kBlockBytes = 1 << 20;

struct ModelStream {
  GInputStream parent;
  int fd;
  // A pointer because GType allocates the instance as a plain C struct without running C++
  // constructors; kp_model_stream_init creates the vector and finalize deletes it.
  std::vector<uint8_t>* block;  // bytes read from the file and not yet handed out, from `at`
  size_t at;
  bool eof;
};

struct ModelStreamClass {
  GInputStreamClass parent;
};

G_DEFINE_TYPE(ModelStream, kp_model_stream, G_TYPE_INPUT_STREAM)

ModelStream* self(gpointer p) { return reinterpret_cast<ModelStream*>(p); }

// Fills `block` from the file; returns the byte count, 0 at the end, -1 with errno on failure.
gssize readBlock(int fd, std::vector<uint8_t>& block) {
  block.resize(kBlockBytes);
  for (;;) {
    const ssize_t n = ::read(fd, block.data(), block.size());
    if (n < 0 && errno == EINTR) continue;
    // An error or end of file leaves the block empty, so takeFromBlock then hands out 0 bytes.
    block.resize(n > 0 ? static_cast<size_t>(n) : 0);
    return n;
  }
}

gsize takeFromBlock(ModelStream* s, void* buffer, gsize count) {
  // Hands out at most what remains: a 64 KiB request against a fresh 1 MiB block copies 65536
  // bytes and moves at to 65536.
  const gsize n = std::min<gsize>(count, s->block->size() - s->at);
  std::memcpy(buffer, s->block->data() + s->at, n);
  s->at += n;
  return n;
}

gssize readSync(GInputStream* stream, void* buffer, gsize count, GCancellable*, GError** error) {
  ModelStream* s = self(stream);
  // After end of file the block is empty and at is 0, so later reads keep returning 0 without
  // touching the file again.
  if (s->at == s->block->size() && !s->eof) {
    s->at = 0;
    const gssize n = readBlock(s->fd, *s->block);
    if (n < 0) {
      g_set_error(error, G_IO_ERROR, g_io_error_from_errno(errno), "%s", g_strerror(errno));
      return -1;
    }
    s->eof = n == 0;
  }
  return static_cast<gssize>(takeFromBlock(s, buffer, count));
}

struct ReadRequest {
  void* buffer;
  gsize count;
};

// Completes `task` from an idle callback, after anything more urgent on the main loop.
void completeLater(GTask* task) {
  // The bytes are copied only when the idle callback runs, and the idle source's destroy function
  // drops the task reference.
  g_idle_add_full(G_PRIORITY_DEFAULT_IDLE, [](gpointer p) -> gboolean {
    GTask* t = G_TASK(p);
    ModelStream* s = self(g_task_get_source_object(t));
    auto* r = static_cast<ReadRequest*>(g_task_get_task_data(t));
    g_task_return_int(t, static_cast<gssize>(takeFromBlock(s, r->buffer, r->count)));
    return G_SOURCE_REMOVE;
  }, task, g_object_unref);
}

void fillInThread(GTask* task, gpointer source, gpointer, GCancellable*) {
  ModelStream* s = self(source);
  s->at = 0;
  const gssize n = readBlock(s->fd, *s->block);
  if (n < 0) g_task_return_new_error(task, G_IO_ERROR, g_io_error_from_errno(errno), "%s", g_strerror(errno));
  else g_task_return_int(task, n);
}

void readAsync(GInputStream* stream, void* buffer, gsize count, int priority, GCancellable* cancellable,
               GAsyncReadyCallback callback, gpointer data) {
  ModelStream* s = self(stream);
  GTask* task = g_task_new(stream, cancellable, callback, data);
  g_task_set_priority(task, priority);
  g_task_set_task_data(task, new ReadRequest{buffer, count}, [](gpointer p) { delete static_cast<ReadRequest*>(p); });
  // With bytes left, or at end of file giving a 0-byte result, the read still completes from an
  // idle callback rather than within this call.
  if (s->at < s->block->size() || s->eof) return completeLater(task);
  // The block is used up: read the next one off the main thread, then answer from it.
  GTask* fill = g_task_new(stream, cancellable, [](GObject* source, GAsyncResult* result, gpointer p) {
    GTask* read = G_TASK(p);
    GError* error = nullptr;
    const gssize n = g_task_propagate_int(G_TASK(result), &error);
    if (n < 0) {
      g_task_return_error(read, error);
      g_object_unref(read);
      return;
    }
    // eof is set here on the main context, after the worker thread refilled the block and reset
    // at.
    self(source)->eof = n == 0;
    completeLater(read);
  }, task);
  g_task_run_in_thread(fill, fillInThread);
  g_object_unref(fill);
}

gssize readFinish(GInputStream*, GAsyncResult* result, GError** error) {
  return g_task_propagate_int(G_TASK(result), error);
}

gboolean closeSync(GInputStream* stream, GCancellable*, GError**) {
  ModelStream* s = self(stream);
  // fd is set to -1 so finalize does not close the descriptor a second time.
  if (s->fd >= 0) ::close(s->fd);
  s->fd = -1;
  return TRUE;
}

void finalize(GObject* object) {
  ModelStream* s = self(object);
  if (s->fd >= 0) ::close(s->fd);
  delete s->block;
  G_OBJECT_CLASS(kp_model_stream_parent_class)->finalize(object);
}

void kp_model_stream_class_init(ModelStreamClass* c) {
  G_OBJECT_CLASS(c)->finalize = finalize;
  c->parent.read_fn = readSync;
  c->parent.read_async = readAsync;
  c->parent.read_finish = readFinish;
  c->parent.close_fn = closeSync;
}

void kp_model_stream_init(ModelStream* s) {
  s->fd = -1;
  s->block = new std::vector<uint8_t>();
  s->at = 0;
  s->eof = false;
}

}  // namespace

GInputStream* newModelStream(int fd) {
  auto* s = self(g_object_new(kp_model_stream_get_type(), nullptr));
  s->fd = fd;
  return G_INPUT_STREAM(s);
}

}  // namespace kp
