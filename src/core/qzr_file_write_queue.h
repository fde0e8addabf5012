// The one serial "filewrite" queue that cache files are written and read on, so two
// operations on one file always run in the order they were dispatched.
#pragma once
#include <memory>

#include "platform/sys/queue.h"

std::shared_ptr<sys::Queue> qzrFileWriteQueue();
