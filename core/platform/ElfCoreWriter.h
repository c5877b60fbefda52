#pragma once

#include "ThreadStopper.h"

#include <string>
#include <vector>

namespace kelm::core::platform
{
/** Writes the process as an ELF core file, the format gdb and other Linux debuggers open:
    one register set per thread, the file-backed mappings by name, and the memory of every
    mapping the process has written to (stacks, heap, data), so each thread's backtrace can
    be rebuilt.

    Everything that needs memory or reads /proc is done by the constructor, before any thread
    is stopped; write() only fills prepared buffers and makes system calls, so a stopped
    thread that holds the allocator's lock cannot hang it. */
class ElfCoreWriter
{
public:
    ElfCoreWriter (const std::string& path, std::size_t maxThreads);
    ~ElfCoreWriter();

    bool write (const std::vector<ThreadStopper::StoppedThread>& threads);

    ElfCoreWriter (const ElfCoreWriter&) = delete;
    ElfCoreWriter& operator= (const ElfCoreWriter&) = delete;

private:
    struct Mapping
    {
        std::uint64_t start = 0, end = 0, fileOffset = 0;
        bool readable = false, writable = false, executable = false;
        bool written = false; // holds pages the process wrote (data, heap, stacks)
        std::uint64_t bytesToDump = 0; // from the start; may be less than the whole mapping
        std::string path;
    };

    void readMappings();
    void chooseContents (const std::vector<ThreadStopper::StoppedThread>& threads);
    void buildProcessNotes();
    std::size_t appendThreadNotes (const ThreadStopper::StoppedThread& thread, std::size_t at);
    bool writeMemory (const Mapping& mapping, std::uint64_t fileOffset);

    int output = -1;
    int memory = -1;
    std::vector<Mapping> mappings;
    std::vector<unsigned char> processNotes;
    std::vector<unsigned char> threadNotes;
    std::vector<unsigned char> copyBuffer;
    std::vector<unsigned char> headers;
};
} // namespace kelm::core::platform
