#pragma once
// The settings file on disk. One operation is one IniFile::Read (no lock, a single read) or one
// IniFile::Update (lock, read once, edit the document in memory, write once). Nothing is kept
// between operations, so edits made by another program are seen by the next operation. The
// document's layout, names, encodings and values: platform/IniDocument.h.

#include <functional>
#include <stdexcept>
#include <string>

#include "platform/IniDocument.h"

// The settings path names something that is not a regular file (nor a symbolic link to one):
// "<full path> is a FIFO, not a settings file", "... is a folder, ...". Reading such a thing
// could wait for ever (a FIFO) or mean nothing, so it is never read or replaced.
class NotASettingsFile : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

class IniFile {
  public:
    // `path` may be relative; FileName() is the full path used in messages.
    explicit IniFile(const std::string& path);
    const std::string& FileName() const { return fullPath_; }

    // Throws NotASettingsFile when the path names something other than a regular file; a
    // missing file (or a symbolic link to none) passes. Never waits.
    void Check() const;

    // One read of the file. A missing or unreadable file, a dangling symbolic link and anything
    // that is not a regular file (see Check) read as an empty document; the read never waits.
    // No lock is needed: writes replace the file by a rename, so a read sees an old or a new
    // file whole.
    IniDocument Read() const;

    // One read-modify-write under an exclusive lock on the file's folder, so two processes
    // updating the same file never lose each other's changes, and no lock file is left beside
    // it. `edit` must not wait for the user (other processes wait for the lock). When the bytes
    // changed, they replace the file through WriteFileAtomically (platform/AtomicFile.h), which
    // has them on disk before it returns: a crash leaves the old or the new file whole, its
    // permission bits stay, a symbolic link stays (a dangling one gets its file). A path that
    // names something other than a regular file throws NotASettingsFile. A write-protected file
    // or folder (mode bits, checked even for root), or any failed step, throws
    // std::runtime_error("Unable to write to <full path>") and leaves the file untouched.
    void Update(const std::function<void(IniDocument&)>& edit) const;

  private:
    std::string fullPath_;
};
