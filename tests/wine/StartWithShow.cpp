// Starts a program with a show command in its start-up information, as the
// Windows shell does for "start /min" (SW_SHOWMINNOACTIVE), waits for it and
// returns its exit code. Wine's own "start /min" passes SW_SHOWMINIMIZED.
//
//     StartWithShow.exe <show command> <program> [arguments]

#include <cstdio>
#include <cstdlib>
#include <string>
#include <windows.h>

namespace {

// The command line of a program and its arguments, each quoted.
std::string CommandLine(int argc, char** argv) {
    std::string line;
    for (int i = 0; i < argc; ++i) {
        line += (i > 0 ? " \"" : "\"") + std::string(argv[i]) + "\"";
    }
    return line;
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: StartWithShow.exe <show command> <program> [arguments]\n");
        return 2;
    }
    STARTUPINFOA startup{};
    startup.cb = sizeof(startup);
    startup.dwFlags = STARTF_USESHOWWINDOW;
    startup.wShowWindow = static_cast<WORD>(std::atoi(argv[1]));
    std::string line = CommandLine(argc - 2, argv + 2);
    PROCESS_INFORMATION process{};
    if (!CreateProcessA(nullptr, line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                        &startup, &process)) {
        std::fprintf(stderr, "StartWithShow.exe: cannot start %s (error %lu)\n", argv[2],
                     GetLastError());
        return 2;
    }
    WaitForSingleObject(process.hProcess, INFINITE);
    DWORD code = 0;
    GetExitCodeProcess(process.hProcess, &code);
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    return static_cast<int>(code);
}
