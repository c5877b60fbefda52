#include "Platform.h"

#include "Demangle.h"

#include <cstring>

// windows.h first: the others build on its types.
#include <windows.h>

#include <dbghelp.h>
#include <shlobj.h>
#include <tlhelp32.h>

namespace kelm::core::platform
{
namespace
{
    // Longer values are not a folder Windows can use in a path.
    constexpr DWORD maxPathLength = MAX_PATH;

    // Undecorated names, symbols loaded on first use, line numbers.
    constexpr DWORD symbolOptions = SYMOPT_UNDNAME | SYMOPT_DEFERRED_LOADS | SYMOPT_LOAD_LINES;

    // Query information, get context, suspend and resume.
    constexpr DWORD threadAccess = THREAD_QUERY_INFORMATION | THREAD_GET_CONTEXT | THREAD_SUSPEND_RESUME;

    constexpr std::size_t maxSymbolNameLength = 255;

    using MiniDumpWriteDumpFunction = BOOL (WINAPI*) (HANDLE, DWORD, HANDLE, MINIDUMP_TYPE,
                                                      PMINIDUMP_EXCEPTION_INFORMATION,
                                                      PMINIDUMP_USER_STREAM_INFORMATION,
                                                      PMINIDUMP_CALLBACK_INFORMATION);

    std::string toUtf8 (const wchar_t* text)
    {
        const auto size = WideCharToMultiByte (CP_UTF8, 0, text, -1, nullptr, 0, nullptr, nullptr);
        if (size <= 1)
            return {};
        std::string result ((std::size_t) size - 1, '\0');
        WideCharToMultiByte (CP_UTF8, 0, text, -1, result.data(), size, nullptr, nullptr);
        return result;
    }

    /** The symbol handler of this process, set up once, when the first stack is taken. Only the
        watchdog thread uses it. */
    HANDLE symbolProcess()
    {
        static const HANDLE process = [] {
            const auto self = GetCurrentProcess();
            SymSetOptions (symbolOptions);
            SymInitialize (self, nullptr, TRUE);
            return self;
        }();
        return process;
    }
} // namespace

std::string appDataFolder()
{
    wchar_t folder[MAX_PATH] {};
    if (! SHGetSpecialFolderPathW (nullptr, folder, CSIDL_APPDATA, FALSE))
        return {};
    return toUtf8 (folder);
}

std::string appDataFolderFromEnvironment()
{
    char folder[maxPathLength] {};
    const auto length = GetEnvironmentVariableA ("APPDATA", folder, maxPathLength);
    // 0 is unset or empty; a value that does not fit is reported as the size it needs.
    if (length == 0 || length >= maxPathLength)
        return {};
    return std::string (folder, length);
}

std::FILE* openTextFile (const std::string& path, bool append)
{
    // Text mode: each line ends in CR LF, as Notepad expects.
    return std::fopen (path.c_str(), append ? "a" : "w");
}

bool createFolder (const std::string& path)
{
    CreateDirectoryA (path.c_str(), nullptr);
    const auto attributes = GetFileAttributesA (path.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

char pathSeparator() { return '\\'; }

std::uint64_t tickCountMs() { return GetTickCount64(); }

unsigned long processId() { return GetCurrentProcessId(); }

ThreadId currentThreadId() { return GetCurrentThreadId(); }

LocalTime localTime()
{
    SYSTEMTIME now {};
    GetLocalTime (&now);
    return { now.wHour, now.wMinute, now.wSecond, now.wMilliseconds };
}

std::vector<ThreadId> otherThreads()
{
    std::vector<ThreadId> threads;
    const auto snapshot = CreateToolhelp32Snapshot (TH32CS_SNAPTHREAD, 0);
    if (snapshot == INVALID_HANDLE_VALUE)
        return threads;

    const auto process = GetCurrentProcessId();
    const auto self = GetCurrentThreadId();
    THREADENTRY32 entry {};
    entry.dwSize = sizeof (entry);
    for (auto found = Thread32First (snapshot, &entry); found; found = Thread32Next (snapshot, &entry))
        if (entry.th32OwnerProcessID == process && entry.th32ThreadID != self)
            threads.push_back (entry.th32ThreadID);

    CloseHandle (snapshot);
    return threads;
}

std::vector<std::uint64_t> captureStack (ThreadId thread, int maxFrames)
{
    std::vector<std::uint64_t> frames;
    const auto process = symbolProcess();
    const auto handle = OpenThread (threadAccess, FALSE, thread);
    if (handle == nullptr)
        return frames;

    // The thread is held only while its registers are read; the walk below runs while it goes on.
    CONTEXT context {};
    context.ContextFlags = CONTEXT_FULL;
    if (SuspendThread (handle) == (DWORD) -1)
    {
        CloseHandle (handle);
        return frames;
    }
    const auto haveContext = GetThreadContext (handle, &context);
    ResumeThread (handle);

    if (haveContext)
    {
        STACKFRAME64 frame {};
        frame.AddrPC = { context.Rip, 0, AddrModeFlat };
        frame.AddrFrame = { context.Rbp, 0, AddrModeFlat };
        frame.AddrStack = { context.Rsp, 0, AddrModeFlat };

        while ((int) frames.size() < maxFrames
               && StackWalk64 (IMAGE_FILE_MACHINE_AMD64, process, handle, &frame, &context, nullptr,
                               SymFunctionTableAccess64, SymGetModuleBase64, nullptr)
               && frame.AddrPC.Offset != 0)
            frames.push_back (frame.AddrPC.Offset);
    }

    CloseHandle (handle);
    return frames;
}

FrameSymbol symbolise (std::uint64_t address, bool isReturnAddress)
{
    FrameSymbol result;
    const auto lookup = address - (isReturnAddress ? 1 : 0);

    HMODULE module = nullptr;
    if (GetModuleHandleExA (GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                            reinterpret_cast<LPCSTR> (lookup), &module))
    {
        char path[MAX_PATH] {};
        if (GetModuleFileNameA (module, path, MAX_PATH) > 0)
        {
            const auto* backslash = std::strrchr (path, '\\');
            result.module = backslash != nullptr ? backslash + 1 : path;
            result.moduleBase = reinterpret_cast<std::uint64_t> (module);
        }
    }

    // SYMBOL_INFO ends in a one-character name; the room for the rest follows it.
    alignas (SYMBOL_INFO) char storage[sizeof (SYMBOL_INFO) + maxSymbolNameLength] {};
    auto* symbol = reinterpret_cast<SYMBOL_INFO*> (storage);
    symbol->SizeOfStruct = sizeof (SYMBOL_INFO);
    symbol->MaxNameLen = maxSymbolNameLength;
    DWORD64 displacement = 0;
    if (SymFromAddr (symbolProcess(), lookup, &displacement, symbol))
    {
        // GCC's names are mangled the Itanium way, which the debug-help library leaves as it is.
        result.symbol = demangle (symbol->Name);
        result.offset = address - symbol->Address;
    }
    return result;
}

bool writeProcessDump (const std::string& path)
{
    // Loaded when needed, and kept: a host may have its own copy of the library loaded already.
    const auto library = LoadLibraryA ("dbghelp.dll");
    const auto writeDump = library != nullptr
                               ? reinterpret_cast<MiniDumpWriteDumpFunction> (
                                     reinterpret_cast<void*> (GetProcAddress (library, "MiniDumpWriteDump")))
                               : nullptr;
    if (writeDump == nullptr)
        return false;

    const auto file = CreateFileA (path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return false;

    const auto written = writeDump (GetCurrentProcess(), GetCurrentProcessId(), file, MiniDumpWithThreadInfo,
                                    nullptr, nullptr, nullptr);
    CloseHandle (file);
    // A half-written dump would only mislead whoever opens it.
    if (! written)
        DeleteFileA (path.c_str());
    return written != FALSE;
}
} // namespace kelm::core::platform
