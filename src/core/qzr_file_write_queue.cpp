/*
 * Keeps the queue in a function-local static holder, so it does not depend on the order of static
 * initialization.
 */
#include "core/qzr_file_write_queue.h"

#include "platform/sys/shared_instance.h"

namespace {

sys::SharedInstance<sys::Queue>& sharedFileWriteQueue() {
  static sys::SharedInstance<sys::Queue> shared("qzrFileWriteQueue", [] { return sys::Queue::create("filewrite"); });
  return shared;
}

}  // namespace

std::shared_ptr<sys::Queue> qzrFileWriteQueue() { return sharedFileWriteQueue().get(); }
