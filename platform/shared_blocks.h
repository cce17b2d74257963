#pragma once
// Read-only blocks made once per process from the bytes of a file (a data dictionary, say) and shared by
// every module that loads the same bytes: the viewer and each control module of the process would otherwise
// parse the same file each. A block is kept until the process ends and never freed, so a module may hold
// pointers into it while another module that made it has been unloaded. A block is plain data: an object
// with code of its own (a standard container, say) made by another module's code could outlive that code.
#include <cstddef>
#include <cstdint>
#include <memory>

#include "platform/platform_api.h"

namespace platform {

// What knows a file's bytes again without reading them: the file (device and inode), its size, and the times
// of its last write and last status change in nanoseconds. Taken by CFile::Identify.
struct FileIdentity {
    std::uint64_t device = 0;
    std::uint64_t inode = 0;
    std::uint64_t size = 0;
    std::int64_t modified = 0;
    std::int64_t changed = 0;

    bool operator==(const FileIdentity&) const = default;
};

// Makes a block from source: its address and its count of items, or nullptr when the source cannot make one
// (nothing is kept then and the next call for the same bytes tries again). Runs under the registry's lock.
// The block is taken with operator new[] or malloc and is never given back.
using MakeSharedBlock = const void* (*)(void* context, std::size_t& count);

// The block made before from the same kind and the same size bytes of source, else the one make makes now
// (the bytes are then copied, to know them again); nullptr when make fails. Safe on any thread; two threads
// asking for the same bytes get the same block, made once.
PLATFORM_API const void* SharedBlock(const char* kind, const char* source, std::size_t size,
                                     MakeSharedBlock make, void* context, std::size_t& count);

// The same, for source bytes the caller gives up: when the block is made now they are kept as they are
// instead of copied (a large file need not be held twice).
PLATFORM_API const void* SharedBlock(const char* kind, std::unique_ptr<char[]> source, std::size_t size,
                                     MakeSharedBlock make, void* context, std::size_t& count);

// The same, for bytes read whole from the file of this identity, unchanged while they were read: the block
// found or made is known by the identity as well, for KnownSharedBlock. A null identity keeps none.
PLATFORM_API const void* SharedBlock(const char* kind, std::unique_ptr<char[]> source, std::size_t size,
                                     const FileIdentity* identity, MakeSharedBlock make, void* context,
                                     std::size_t& count);

// The block made before for kind from the bytes of the file of this identity, found without reading the file;
// nullptr when there is none (the caller then reads the file and asks SharedBlock).
PLATFORM_API const void* KnownSharedBlock(const char* kind, const FileIdentity& identity, std::size_t& count);

} // namespace platform
