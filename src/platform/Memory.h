#pragma once
// How the program's heap hands freed memory back to the system.
//
// Every save and every load reads the settings file afresh and parses it into buffers about its
// size. With glibc's defaults the memory freed at the end of one operation goes back to the
// system, and the next operation faults it in again page by page: for a 10,000-place section
// some 450 page faults, about a millisecond of every click. KeepFreedMemoryForReuse keeps up to
// 64 MB of freed heap for the next allocation and serves blocks below 8 MB from the heap rather
// than from mappings of their own; a map of many megapixels still gets its own mapping, which
// goes back to the system when the map is replaced. Programs call it first thing in main().

// Returns false where the allocator has no such setting (not glibc's, or a sanitizer's).
bool KeepFreedMemoryForReuse();
