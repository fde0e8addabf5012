// Files and folders: whole-file reads, atomic replacing writes (write, then rename),
// existence, removal, folder creation, recursive copy, listing, modification time, appends,
// and confinement of outside-supplied names to a folder.
//
// What the client writes is its user's own: files are made with mode 0600 and folders with
// 0700 unless the caller asks for other bits (build tools writing shared outputs do).
#pragma once
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace sys {

// The whole file as bytes; nothing when it is missing, a folder or unreadable.
std::optional<std::string> readFile(const std::filesystem::path& path);

// What tells one state of a regular file from another: a file replaced (another inode),
// written or truncated (another change time) has another identity.
struct FileIdentity {
  std::uint64_t device = 0;
  std::uint64_t inode = 0;
  std::uint64_t size = 0;
  std::int64_t modifiedNanos = 0;
  std::int64_t changedNanos = 0;
  bool operator==(const FileIdentity&) const = default;
};
struct FileBytes {
  std::string bytes;
  double modificationTime = 0;
  FileIdentity identity;  // of the open file read
};
// A regular file's bytes (as many as it had when opened) and modification time (seconds
// since 1970, as modificationTime gives it), both from one open file: nothing when it is
// missing, not a regular file, unreadable or larger than `maxBytes`.
std::optional<FileBytes> readRegularFile(const std::filesystem::path& path, std::uint64_t maxBytes);

// The identity of the regular file at `path` (a symbolic link followed), without opening it;
// nothing when it is missing or not a regular file.
std::optional<FileIdentity> regularFileIdentity(const std::filesystem::path& path);

// The file system's clock now: the identity of the file at `path` (made empty when missing)
// after its times were set to now. Its change time is what a file of that file system changed
// at this moment is stamped with, at the file system's own time granularity, so a file whose
// change time is earlier was last changed before the call. Nothing when it cannot be touched.
std::optional<FileIdentity> touchFile(const std::filesystem::path& path);

// The longest file name (in bytes) writeFileAtomic can save in `folder`: the name and its
// temporary both fit the folder's file system. 0 when the folder cannot be asked.
std::size_t longestSavedName(const std::filesystem::path& folder);

// Replaces the file at once: the bytes go to a new file in the same folder, which is then
// renamed over the target. A failure at any step leaves the old file as it was. The folder
// must exist. `mode` is the new file's permission bits. The new file is named
// "<name>.tmp-XXXXXX" until the rename; a save killed in between leaves it behind, which
// removeStaleSaveTemps clears.
bool writeFileAtomic(const std::filesystem::path& path, std::string_view bytes, unsigned mode = 0600);

// The replacing write for a cache: a file the client fetches or computes again when it is
// missing. Nothing is written when the file already holds these bytes, and the new file is
// not synced before the rename: a crash may cost the newest bytes (on some file systems the
// file may come back empty, which reads as no cache), and an idle client that receives the
// same answer again makes no write at all. True when the file holds `bytes` afterwards.
bool writeCacheFile(const std::filesystem::path& path, std::string_view bytes, unsigned mode = 0600);

// The same replacing write, done on a background queue of its own so that the caller does
// not wait for the disk (the write syncs the new file before the rename). Writes run in the
// order they were asked for; a file asked for again before its write has started is written
// once, with the newest bytes. `done`, when given, runs on that queue with the result of the
// write that carried these bytes. The end of the run (sys::endRun) waits for these writes;
// once it has closed the queues, the write is made in the caller.
void writeFileAtomicLater(const std::filesystem::path& path, std::string bytes, unsigned mode = 0600,
                          std::function<void(bool)> done = {});
// Waits until every write asked for so far has ended (before reading such a file again).
void waitForLaterWrites();

// Whether the stores that save after every change (the user defaults, the server list) hand
// their writes to writeFileAtomicLater instead of writing in the caller. The client turns it
// on, so that no start-up step waits for a disk sync; it is off unless turned on.
void setSavesInBackground(bool on);
bool savesInBackground();

// Whether a file name is one writeFileAtomic gives its new file before the rename.
bool isSaveTempName(std::string_view fileName);
// Removes, in the folder and every folder below it, the files left by atomic saves that
// were killed before their rename (isSaveTempName) and last modified before `before`
// (seconds since 1970); newer ones may belong to a save still running. Links are not
// followed. Answers how many were removed.
std::size_t removeStaleSaveTemps(const std::filesystem::path& folder, double before);

// Appends the bytes at the end of the file, creating it (mode 0600) when missing.
bool appendFile(const std::filesystem::path& path, std::string_view bytes);

// Cuts the file to `size` bytes.
bool truncateFile(const std::filesystem::path& path, std::uint64_t size = 0);

// Size in bytes; nothing when it is not a regular file.
std::optional<std::uint64_t> fileSize(const std::filesystem::path& path);

// True for a file or a folder (a dangling link counts as absent).
bool exists(const std::filesystem::path& path);
bool isDirectory(const std::filesystem::path& path);

// Removes a file or a folder with its contents; true only when something was there and is
// now gone.
bool removePath(const std::filesystem::path& path);

// Creates the folder with its missing parents, each new one with `mode`; folders already
// there keep theirs. True when it exists afterwards.
bool createDirectories(const std::filesystem::path& path, unsigned mode = 0700);

// Creates an empty file (mode 0600, and its parent folders) when nothing is there; true
// when a regular file is there afterwards.
bool createEmptyFile(const std::filesystem::path& path);

// Copies a file, or a folder with everything in it, to `to` (existing files are replaced).
bool copyRecursive(const std::filesystem::path& from, const std::filesystem::path& to);

// Names of the entries of a folder, sorted; empty when it is not a readable folder.
std::vector<std::string> listDirectory(const std::filesystem::path& path);

// Last modification as seconds since 1970 with the file system's sub-second part.
std::optional<double> modificationTime(const std::filesystem::path& path);

// `name` taken relative to `base` when it is a safe relative name: not empty, no NUL byte,
// not absolute, no ".." part; "." and empty parts are dropped. Nothing otherwise. Use for every file name that comes
// from outside (servers, web pages, property lists).
std::optional<std::filesystem::path> confinedPath(const std::filesystem::path& base, std::string_view name);

}  // namespace sys
