#pragma once
// The settings file on disk. One operation is one IniFile::Read (no lock, a single read) or one
// IniFile::Update (lock, read once, edit the document in memory, write once). Nothing is kept
// between operations, so edits made by another program are seen by the next operation. The
// document's layout, names, encodings and values: platform/IniDocument.h.

#include <functional>
#include <string>

#include "platform/IniDocument.h"

class IniFile {
  public:
    // `path` may be relative; FileName() is the full path used in messages.
    explicit IniFile(const std::string& path);
    const std::string& FileName() const { return fullPath_; }

    // One read of the file. A missing or unreadable file reads as an empty document. No lock is
    // needed: writes replace the file by a rename, so a read sees an old or a new file whole.
    IniDocument Read() const;

    // One read-modify-write under an exclusive lock on the file's folder, so two processes
    // updating the same file never lose each other's changes, and no lock file is left beside
    // it. `edit` must not wait for the user (other processes wait for the lock). When the bytes
    // changed, they replace the file through WriteFileAtomically (platform/AtomicFile.h): a crash
    // leaves the old or the new file whole, its permission bits stay. A write-protected file or
    // folder (mode bits, checked even for root), or any failed step, throws
    // std::runtime_error("Unable to write to <full path>") and leaves the file untouched.
    void Update(const std::function<void(IniDocument&)>& edit) const;

  private:
    std::string fullPath_;
};
