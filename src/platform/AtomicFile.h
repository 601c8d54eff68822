#pragma once
// Replacing a whole file so that no reader and no crash ever sees a torn or empty one.

#include <functional>
#include <string>
#include <string_view>

// Bytes handed over piece by piece: the function calls its argument with each piece in order.
// A large file is written so without being held whole.
using BytePieces = std::function<void(const std::function<void(std::string_view)>&)>;

// Makes `bytes` the content of the file at `path`: they are written to a temporary file in the
// same folder and flushed to disk, the temporary file is renamed over the file, and the folder is
// flushed, all before the call returns. A reader sees the old or the new file whole; a crash
// leaves one of them, and once the call has returned the new one survives a power cut. An
// existing file keeps its permission bits (and its owner and group where allowed); a new one gets
// 0666 less the umask. A symbolic link at `path` stays: the file it points to is replaced, or
// made when the link dangles.
//
// A temporary file that an earlier write to `path` left behind because its process was killed
// ("<name>.tmp<process id>-<n>", whose process no longer runs) is removed first.
//
// A write-protected file or folder (mode bits, checked even for root, who would pass any
// permission check) and every failed step throw std::runtime_error("Unable to write to " + path)
// and leave the file as it was; no temporary file is left behind.
void WriteFileAtomically(const std::string& path, std::string_view bytes);
void WriteFileAtomically(const std::string& path, const BytePieces& pieces);

// Makes `bytes` the content of a new file at `path`, unless a file of that name exists: that one
// is never touched, also when it appears at the same moment, because the complete, flushed file
// takes the name only while the name is free. Returns whether this call made the file. A new
// file gets 0666 less the umask. Refusals throw as WriteFileAtomically does.
bool CreateFileAtomically(const std::string& path, std::string_view bytes);

// The function that flushes a folder (an fsync of it), for tests that observe the flushes.
// Returns the function used until now.
using FolderFlush = void (*)(const std::string& folder);
FolderFlush SetFolderFlush(FolderFlush flush);

// The file that a write to `path` replaces or makes: where the chain of symbolic links at `path`
// ends (also when it ends at no file), otherwise `path`.
std::string WriteTarget(const std::string& path);

// The folder part of `path` ("." for a bare name, "/" for a file in the root).
std::string FolderOf(const std::string& path);
