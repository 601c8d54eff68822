#pragma once
// Replacing a whole file so that no reader and no crash ever sees a torn or empty one.

#include <span>
#include <string>
#include <string_view>

// Makes `bytes` the content of the file at `path`: they are written to a temporary file in the
// same folder, flushed to disk, renamed over the file, and the rename is flushed with the folder.
// A reader sees the old or the new file whole; a crash leaves one of them. An existing file keeps
// its permission bits (and its owner and group where allowed); a new one gets 0666 less the
// umask. A symbolic link at `path` stays: the file it points to is replaced.
//
// The folder is flushed on a thread of its own, off the caller's path: the rename is atomic and
// the new bytes are on disk before it, so a power cut before that flush brings back the old file
// whole. The next replacement waits for the flush before its own rename, and a normal exit of the
// program waits for every flush, so at most a change made moments before a power cut can be
// lost; WaitForFolderFlushes() waits for them at any time. The file a rename replaces is held
// open across the rename and closed by the same thread after the flush, because freeing its
// blocks is the slowest part of the rename and nothing needs it done sooner.
//
// A write-protected file or folder (mode bits, checked even for root, who would pass any
// permission check) and every failed step throw std::runtime_error("Unable to write to " + path)
// and leave the file as it was; no temporary file is left behind.
void WriteFileAtomically(const std::string& path, std::string_view bytes);
// The same for content given in pieces, written one after another.
void WriteFileAtomically(const std::string& path, std::span<const std::string_view> pieces);

// Makes `bytes` the content of a new file at `path`, unless a file of that name exists: that one
// is never touched, also when it appears at the same moment, because the complete, flushed file
// takes the name only while the name is free. Returns whether this call made the file. A new
// file gets 0666 less the umask. Refusals throw as WriteFileAtomically does.
bool CreateFileAtomically(const std::string& path, std::string_view bytes);

// Waits until every rename made so far by WriteFileAtomically and CreateFileAtomically has been
// flushed with its folder, and every file they replaced has been let go of.
void WaitForFolderFlushes();

// The function that flushes a folder (an fsync of it), for tests that observe or hold up the
// flushes. Waits for the flushes under way, then returns the function used until now.
using FolderFlush = void (*)(const std::string& folder);
FolderFlush SetFolderFlush(FolderFlush flush);

// The file that a write to `path` replaces: the target of a symbolic link, otherwise `path`.
std::string WriteTarget(const std::string& path);

// The folder part of `path` ("." for a bare name, "/" for a file in the root).
std::string FolderOf(const std::string& path);
