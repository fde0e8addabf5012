#include "comm/qzr_parse_cache.h"

#include "comm/qzr_new_ms_parse.h"
#include "core/qzr_file_write_queue.h"
#include "platform/sys/queue.h"

void qzrWriteParseInBackground(const qzrNewMSParse& answer, std::string path, std::function<void(bool)> done) {
  auto snapshot = std::make_shared<qzrNewMSParse>();
  // The request number changes with every request and no cache read uses it: left out, an
  // answer that did not change leaves its file as it was (no write at all).
  qzrNewMSParse::Fields fields = answer.dictvalue();
  fields.erase("REQNO");
  snapshot->setDictvalue(fields);
  qzrFileWriteQueue()->async([snapshot, path = std::move(path), done = std::move(done)] {
    const bool written = snapshot->WriteParse(path);
    if (done) sys::Queue::main()->async([done, written] { done(written); });
  });
}

void qzrReadParseInBackground(std::string path, std::function<void(std::shared_ptr<qzrNewMSParse>)> onMain) {
  qzrFileWriteQueue()->async([path = std::move(path), onMain = std::move(onMain)] {
    auto answer = std::make_shared<qzrNewMSParse>();
    answer->ReadParse(path);
    sys::Queue::main()->async([answer, onMain] {
      if (onMain) onMain(answer);
    });
  });
}
