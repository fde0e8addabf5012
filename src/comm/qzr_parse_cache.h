// Answer cache files off the main thread: every write and read runs on the one serial
// "filewrite" queue (qzrFileWriteQueue), in the order dispatched, and reports back on the
// main loop. Writes replace the file atomically.
#pragma once
#include <functional>
#include <memory>
#include <string>

class qzrNewMSParse;

// Writes a snapshot of the answer's fields (taken now, so the caller may go on using the
// answer) to path, as a cache: without the request number, and nothing written when the
// file already holds the same bytes. Fields equal to those of the last write dispatched for
// the path are not dispatched again (the file is taken to hold them: a cache file removed
// meanwhile comes back with the next change). done(written) runs on the main loop when
// given.
void qzrWriteParseInBackground(const qzrNewMSParse& answer, std::string path,
                               std::function<void(bool)> done = {});

// Reads path into a new answer (no fields when the file is missing or unreadable) and hands
// it to onMain on the main loop.
void qzrReadParseInBackground(std::string path,
                              std::function<void(std::shared_ptr<qzrNewMSParse>)> onMain);
