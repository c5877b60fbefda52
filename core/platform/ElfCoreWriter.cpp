/*
 * Produces an x86-64 Linux core file of the running process. The constructor reads
 * /proc/self/smaps into mappings, builds the process-wide notes (process info, auxiliary vector,
 * file table) and sizes every buffer for up to maxThreads threads. write() then chooses how much
 * of each mapping to dump, fills one status note and one floating-point note per stopped thread
 * into the prepared buffer, and lays out the ELF header, one PT_NOTE header and one PT_LOAD header
 * per mapping. Memory is then copied from /proc/self/mem in 64 KiB chunks with positioned writes.
 * The file holds headers, then notes, then page-aligned memory in mapping order.
 */
#include "ElfCoreWriter.h"

#include <algorithm>
#include <cinttypes>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <sstream>

#include <elf.h>
#include <fcntl.h>
#include <sys/procfs.h>
#include <sys/user.h>
#include <unistd.h>

namespace kelm::core::platform
{
namespace
{
    // The page size assumed for alignment, for the first-page dump of file mappings and for the
    // zero check.
    constexpr std::uint64_t pageSize = 4096;
    constexpr std::size_t copyChunk = 64 * 1024;
    // Written memory that is neither a stack, the vdso nor file-backed is dumped only while this
    // many bytes remain.
    constexpr std::uint64_t otherMemoryBudget = 256ull * 1024 * 1024;
    // sizeof counts the terminating null, so the owner name takes five bytes.
    constexpr char noteOwner[] = "CORE";

    std::uint64_t alignUp (std::uint64_t value, std::uint64_t alignment)
    {
        // Rounds up to a multiple: alignUp (5, 4) is 8, alignUp (8, 4) stays 8.
        return (value + alignment - 1) / alignment * alignment;
    }

    std::size_t noteSize (std::size_t descriptionSize)
    {
        // A note is its 12-byte header, the owner padded to four bytes and the description padded
        // to four bytes; a 10-byte description takes 12 + 8 + 12 = 32 bytes.
        return sizeof (Elf64_Nhdr) + alignUp (sizeof (noteOwner), 4) + alignUp (descriptionSize, 4);
    }

    /** Writes one note at the position; the buffer is already large enough. */
    std::size_t putNote (unsigned char* at, std::uint32_t type, const void* description, std::size_t size)
    {
        const Elf64_Nhdr header { (Elf64_Word) sizeof (noteOwner), (Elf64_Word) size, type };
        // Zeroing the whole note first leaves every padding byte zero.
        std::memset (at, 0, noteSize (size));
        std::memcpy (at, &header, sizeof (header));
        std::memcpy (at + sizeof (header), noteOwner, sizeof (noteOwner));
        std::memcpy (at + sizeof (header) + alignUp (sizeof (noteOwner), 4), description, size);
        return noteSize (size);
    }

    void appendNote (std::vector<unsigned char>& notes, std::uint32_t type, const void* description, std::size_t size)
    {
        const auto at = notes.size();
        notes.resize (at + noteSize (size));
        putNote (notes.data() + at, type, description, size);
    }

    std::string readWholeFile (const char* path)
    {
        std::ifstream stream (path, std::ios::binary);
        // A file that cannot be opened yields an empty string.
        return { std::istreambuf_iterator<char> (stream), std::istreambuf_iterator<char>() };
    }

    bool isAllZero (const unsigned char* bytes, std::size_t size)
    {
        // Compares page by page against one static zero page, the last comparison cut to the bytes
        // left.
        static const unsigned char zeros[pageSize] {};
        for (std::size_t at = 0; at < size; at += pageSize)
            if (std::memcmp (bytes + at, zeros, std::min<std::size_t> (pageSize, size - at)) != 0)
                return false;
        return true;
    }

    bool isSpecialMapping (const std::string& path)
    {
        // Kernel pages that cannot or need not be read, and device memory that may hang a read.
        return path.rfind ("[vvar", 0) == 0 || path == "[vsyscall]" || path.rfind ("/dev/", 0) == 0;
    }

    /** The interrupted thread's general registers in the order the kernel writes them. */
    user_regs_struct toUserRegisters (const ThreadStopper::StoppedThread& thread)
    {
        const auto* g = thread.context->uc_mcontext.gregs;
        user_regs_struct regs {};
        regs.r15 = (unsigned long long) g[REG_R15];
        regs.r14 = (unsigned long long) g[REG_R14];
        regs.r13 = (unsigned long long) g[REG_R13];
        regs.r12 = (unsigned long long) g[REG_R12];
        regs.rbp = (unsigned long long) g[REG_RBP];
        regs.rbx = (unsigned long long) g[REG_RBX];
        regs.r11 = (unsigned long long) g[REG_R11];
        regs.r10 = (unsigned long long) g[REG_R10];
        regs.r9 = (unsigned long long) g[REG_R9];
        regs.r8 = (unsigned long long) g[REG_R8];
        regs.rax = (unsigned long long) g[REG_RAX];
        regs.rcx = (unsigned long long) g[REG_RCX];
        regs.rdx = (unsigned long long) g[REG_RDX];
        regs.rsi = (unsigned long long) g[REG_RSI];
        regs.rdi = (unsigned long long) g[REG_RDI];
        regs.orig_rax = ~0ull;
        regs.rip = (unsigned long long) g[REG_RIP];
        // Only the low 16 bits of this glibc slot hold cs.
        regs.cs = (unsigned long long) g[REG_CSGSFS] & 0xffff;
        regs.eflags = (unsigned long long) g[REG_EFL];
        regs.rsp = (unsigned long long) g[REG_RSP];
        regs.ss = 0x2b; // the user data segment of x86-64 Linux
        // The thread pointer is what fs_base holds on x86-64 Linux.
        regs.fs_base = thread.threadPointer;
        return regs;
    }
} // namespace

ElfCoreWriter::ElfCoreWriter (const std::string& path, std::size_t maxThreads)
{
    readMappings();
    buildProcessNotes();
    // Room for one status note and one floating-point note per thread, so write() fills them
    // without growing the vector.
    threadNotes.resize (maxThreads * (noteSize (sizeof (elf_prstatus)) + noteSize (sizeof (user_fpregs_struct))));
    copyBuffer.resize (copyChunk);
    // The ELF header plus one program header for the notes and one per mapping.
    headers.resize (sizeof (Elf64_Ehdr) + (1 + mappings.size()) * sizeof (Elf64_Phdr));

    // write() refuses to run when either descriptor failed to open; the destructor closes
    // whichever did open.
    memory = open ("/proc/self/mem", O_RDONLY | O_CLOEXEC);
    // Readable only by the owner, since the file holds the process's memory.
    output = open (path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
}

ElfCoreWriter::~ElfCoreWriter()
{
    if (output >= 0)
        close (output);
    if (memory >= 0)
        close (memory);
}

void ElfCoreWriter::readMappings()
{
    // smaps rather than maps: "Anonymous" tells which mappings hold pages the process wrote,
    // which is what the kernel's own core dumps keep as well.
    std::istringstream smaps (readWholeFile ("/proc/self/smaps"));
    std::string line;
    Mapping* current = nullptr; // the mapping whose detail lines follow; null for a skipped one
    while (std::getline (smaps, line))
    {
        unsigned long long start = 0, end = 0, offset = 0;
        char perms[5] {};
        int pathStart = 0;
        // A header line is range, permissions, offset, device, inode and path; %n records where
        // the path starts, so a mapping with no path gets an empty one, while detail lines fail
        // the first conversion.
        if (std::sscanf (line.c_str(), "%llx-%llx %4s %llx %*s %*s %n", &start, &end, perms, &offset, &pathStart) >= 4
            && pathStart > 0)
        {
            Mapping mapping;
            mapping.start = start;
            mapping.end = end;
            mapping.fileOffset = offset;
            mapping.readable = perms[0] == 'r';
            mapping.writable = perms[1] == 'w';
            mapping.executable = perms[2] == 'x';
            mapping.path = line.substr ((std::size_t) pathStart);
            // Reset before the check, so the detail lines of a skipped mapping are not credited to
            // the one before it.
            current = nullptr;
            if (! isSpecialMapping (mapping.path))
                current = &mappings.emplace_back (std::move (mapping));
            continue;
        }

        unsigned long long anonymousKb = 0;
        if (current != nullptr && std::sscanf (line.c_str(), "Anonymous: %llu kB", &anonymousKb) == 1)
            current->written = anonymousKb > 0;
    }
}

void ElfCoreWriter::chooseContents (const std::vector<ThreadStopper::StoppedThread>& threads)
{
    // A mapping holds a stack when any stopped thread's stack pointer falls inside it.
    const auto holdsStack = [&threads] (const Mapping& mapping) {
        return std::any_of (threads.begin(), threads.end(), [&mapping] (const auto& thread) {
            const auto stackPointer = (std::uint64_t) thread.context->uc_mcontext.gregs[REG_RSP];
            return stackPointer >= mapping.start && stackPointer < mapping.end;
        });
    };

    auto budget = otherMemoryBudget;
    for (auto& mapping : mappings)
    {
        const auto size = mapping.end - mapping.start;
        const auto isFile = ! mapping.path.empty() && mapping.path.front() == '/';
        // Reset on every call, so a mapping left unreadable dumps nothing.
        mapping.bytesToDump = 0;
        if (! mapping.readable)
            continue;

        // Stacks, the vdso and written file mappings are dumped whole, outside the budget.
        if (holdsStack (mapping) || mapping.path == "[vdso]" || (isFile && mapping.written))
            mapping.bytesToDump = size;
        else if (mapping.written && size <= budget)
        {
            mapping.bytesToDump = size;
            budget -= size;
        }
        // The first page of a mapped file carries its ELF header and build ID, by which a
        // debugger checks that it loads the same program and libraries.
        else if (isFile && mapping.fileOffset == 0)
            mapping.bytesToDump = pageSize;
    }
}

void ElfCoreWriter::buildProcessNotes()
{
    elf_prpsinfo info {};
    info.pr_sname = 'R';
    info.pr_uid = getuid();
    info.pr_gid = getgid();
    info.pr_pid = getpid();
    info.pr_ppid = getppid();
    info.pr_pgrp = getpgrp();
    info.pr_sid = getsid (0);
    auto name = readWholeFile ("/proc/self/comm");
    if (! name.empty() && name.back() == '\n')
        name.pop_back();
    // Copying one byte short of the field keeps the zeroed last byte as terminator; longer names
    // are cut.
    std::strncpy (info.pr_fname, name.c_str(), sizeof (info.pr_fname) - 1);
    auto arguments = readWholeFile ("/proc/self/cmdline");
    // cmdline separates arguments with nulls; spaces make them one readable line.
    std::replace (arguments.begin(), arguments.end(), '\0', ' ');
    std::strncpy (info.pr_psargs, arguments.c_str(), sizeof (info.pr_psargs) - 1);
    appendNote (processNotes, NT_PRPSINFO, &info, sizeof (info));

    // The auxiliary vector tells the debugger where a position-independent program was loaded.
    const auto auxv = readWholeFile ("/proc/self/auxv");
    appendNote (processNotes, NT_AUXV, auxv.data(), auxv.size());

    // The file table starts with a count and the page size, then start, end and page offset per
    // file mapping, then the null-terminated paths in the same order.
    std::vector<std::uint64_t> table { 0, pageSize };
    std::string names;
    for (const auto& mapping : mappings)
    {
        if (mapping.path.empty() || mapping.path.front() != '/')
            continue;
        table.insert (table.end(), { mapping.start, mapping.end, mapping.fileOffset / pageSize });
        names.append (mapping.path).push_back ('\0');
        // The first entry counts the file mappings listed.
        ++table[0];
    }
    std::vector<unsigned char> files (table.size() * sizeof (std::uint64_t) + names.size());
    std::memcpy (files.data(), table.data(), table.size() * sizeof (std::uint64_t));
    std::memcpy (files.data() + table.size() * sizeof (std::uint64_t), names.data(), names.size());
    appendNote (processNotes, NT_FILE, files.data(), files.size());
}

std::size_t ElfCoreWriter::appendThreadNotes (const ThreadStopper::StoppedThread& thread, std::size_t at)
{
    elf_prstatus status {};
    status.pr_pid = (pid_t) thread.id;
    status.pr_ppid = getppid();
    status.pr_pgrp = getpgrp();
    status.pr_sid = getsid (0);
    const auto regs = toUserRegisters (thread);
    static_assert (sizeof (regs) == sizeof (status.pr_reg));
    std::memcpy (&status.pr_reg, &regs, sizeof (regs));
    status.pr_fpvalid = 1;

    static_assert (sizeof (user_fpregs_struct) == sizeof (_libc_fpstate));
    at += putNote (threadNotes.data() + at, NT_PRSTATUS, &status, sizeof (status));
    at += putNote (threadNotes.data() + at, NT_PRFPREG, thread.fpState, sizeof (_libc_fpstate));
    return at;
}

bool ElfCoreWriter::write (const std::vector<ThreadStopper::StoppedThread>& threads)
{
    // Refuses before writing anything when either file failed to open or more threads arrive than
    // the constructor made room for.
    if (output < 0 || memory < 0 || threads.size() * (noteSize (sizeof (elf_prstatus)) + noteSize (sizeof (user_fpregs_struct))) > threadNotes.size())
        return false;

    chooseContents (threads);
    std::size_t threadNotesSize = 0;
    // Notes follow the order of threads, so the first thread given is the one a debugger opens at.
    for (const auto& thread : threads)
        threadNotesSize = appendThreadNotes (thread, threadNotesSize);

    Elf64_Ehdr elf {};
    std::memcpy (elf.e_ident, ELFMAG, SELFMAG);
    elf.e_ident[EI_CLASS] = ELFCLASS64;
    elf.e_ident[EI_DATA] = ELFDATA2LSB;
    elf.e_ident[EI_VERSION] = EV_CURRENT;
    elf.e_ident[EI_OSABI] = ELFOSABI_NONE;
    elf.e_type = ET_CORE;
    elf.e_machine = EM_X86_64;
    elf.e_version = EV_CURRENT;
    elf.e_phoff = sizeof (Elf64_Ehdr);
    elf.e_ehsize = sizeof (Elf64_Ehdr);
    elf.e_phentsize = sizeof (Elf64_Phdr);
    // Capped below PN_XNUM, a value that would mean the count is stored elsewhere; mappings past
    // the cap are left out of the file.
    elf.e_phnum = (Elf64_Half) std::min<std::size_t> (1 + mappings.size(), PN_XNUM - 1);
    std::memcpy (headers.data(), &elf, sizeof (elf));

    const auto notesOffset = sizeof (Elf64_Ehdr) + elf.e_phnum * sizeof (Elf64_Phdr);
    const auto notesSize = threadNotesSize + processNotes.size();
    auto* programHeaders = reinterpret_cast<Elf64_Phdr*> (headers.data() + sizeof (Elf64_Ehdr));
    // The single PT_NOTE covers the thread notes followed by the process notes.
    programHeaders[0] = { PT_NOTE, 0, notesOffset, 0, 0, notesSize, 0, 4 };

    // Memory starts on the first page boundary after the notes; each header gives the whole
    // mapping as its memory size but only the dumped prefix as its file size.
    auto dataOffset = alignUp (notesOffset + notesSize, pageSize);
    for (std::size_t i = 0; i + 1 < elf.e_phnum; ++i)
    {
        const auto& mapping = mappings[i];
        const auto size = mapping.end - mapping.start;
        const auto flags = (mapping.readable ? PF_R : 0u) | (mapping.writable ? PF_W : 0u)
                           | (mapping.executable ? PF_X : 0u);
        programHeaders[i + 1] = { PT_LOAD, flags, dataOffset, mapping.start, 0, mapping.bytesToDump, size, pageSize };
        dataOffset += mapping.bytesToDump;
    }

    // The first write covers the ELF header and only the program headers in use.
    auto ok = pwrite (output, headers.data(), notesOffset, 0) == (ssize_t) notesOffset
              && pwrite (output, threadNotes.data(), threadNotesSize, (off_t) notesOffset) == (ssize_t) threadNotesSize
              && pwrite (output, processNotes.data(), processNotes.size(), (off_t) (notesOffset + threadNotesSize))
                     == (ssize_t) processNotes.size();

    for (std::size_t i = 0; ok && i + 1 < elf.e_phnum; ++i)
        ok = writeMemory (mappings[i], programHeaders[i + 1].p_offset);

    // Sets the final length, so zero chunks left as holes at the end still lie inside the file.
    return ok && ftruncate (output, (off_t) dataOffset) == 0;
}

bool ElfCoreWriter::writeMemory (const Mapping& mapping, std::uint64_t fileOffset)
{
    const auto end = mapping.start + mapping.bytesToDump;
    // Each pass copies one chunk, the last cut to the bytes left.
    for (auto address = mapping.start; address < end; address += copyChunk)
    {
        const auto length = (std::size_t) std::min<std::uint64_t> (copyChunk, end - address);
        const auto got = pread (memory, copyBuffer.data(), length, (off_t) address);
        // Unreadable or untouched memory stays a hole in the file, which reads back as zeros.
        if (got <= 0 || isAllZero (copyBuffer.data(), (std::size_t) got))
            continue;
        // A short or failed write fails the whole dump.
        if (pwrite (output, copyBuffer.data(), (std::size_t) got, (off_t) (fileOffset + (address - mapping.start))) != got)
            return false;
    }
    return true;
}
} // namespace kelm::core::platform
