#include "comm/qzr_parse_cache.h"

#include "comm/qzr_new_ms_parse.h"
#include "platform/sys/queue.h"

namespace {
constexpr const char* kFileWriteLabel = "filewrite";
}  // namespace

void qzrWriteParseInBackground(const qzrNewMSParse& answer, std::string path, std::function<void(bool)> done) {
  auto snapshot = std::make_shared<qzrNewMSParse>();
  snapshot->setDictvalue(answer.dictvalue());
  sys::Queue::create(kFileWriteLabel)->async([snapshot, path = std::move(path), done = std::move(done)] {
    const bool written = snapshot->WriteParse(path);
    if (done) sys::Queue::main()->async([done, written] { done(written); });
  });
}

void qzrReadParseInBackground(std::string path, std::function<void(std::shared_ptr<qzrNewMSParse>)> onMain) {
  sys::Queue::create(kFileWriteLabel)->async([path = std::move(path), onMain = std::move(onMain)] {
    auto answer = std::make_shared<qzrNewMSParse>();
    answer->ReadParse(path);
    sys::Queue::main()->async([answer, onMain] {
      if (onMain) onMain(answer);
    });
  });
}
