// vendaro2.com: the console's way into vendaro2.exe. The program is a GUI
// program, so a console does not wait for it and gets no status from it.
// Typed as "vendaro2" into cmd or PowerShell, this small console program is
// found first (.COM comes before .EXE in PATHEXT): it starts vendaro2.exe
// beside it with the same command line and its own standard handles, waits
// for it and ends with its exit status. Started from the Start menu or by a
// double click, vendaro2.exe opens no console, as before; this program,
// double-clicked in the folder, closes its console and starts it the same.
//
// Plain Win32, no Qt and no C++ runtime DLL: it only starts a process, and it
// must start even where the folder's DLLs do not.
#include <windows.h>

namespace
{

// Writes a line to standard error: as characters on a console, else UTF-8.
void complain(const wchar_t *text)
{
    const HANDLE err = GetStdHandle(STD_ERROR_HANDLE);
    if (!err || err == INVALID_HANDLE_VALUE)
        return;
    DWORD mode = 0;
    DWORD written = 0;
    if (GetConsoleMode(err, &mode)) {
        WriteConsoleW(err, text, DWORD(lstrlenW(text)), &written, nullptr);
        return;
    }
    char bytes[4096];
    const int size =
        WideCharToMultiByte(CP_UTF8, 0, text, -1, bytes, int(sizeof bytes), nullptr, nullptr);
    if (size > 1)
        WriteFile(err, bytes, DWORD(size - 1), &written, nullptr);
}

// The command line after the program's own name, as Windows splits the name
// off (CommandLineToArgvW): a quoted name ends at the next quote, another at
// the first blank. The rest goes on unchanged, quotes and all.
const wchar_t *argumentsOf(const wchar_t *line)
{
    if (*line == L'"') {
        ++line;
        while (*line && *line != L'"')
            ++line;
        if (*line)
            ++line;
    } else {
        while (*line && *line != L' ' && *line != L'\t')
            ++line;
    }
    return line;
}

} // namespace

int wmain()
{
    // This program's own path with .exe for its extension: vendaro2.exe
    // beside it, wherever it was started from.
    static wchar_t program[32768];
    const DWORD length = GetModuleFileNameW(nullptr, program, 32768 - 5);
    if (length == 0 || length >= 32768 - 5) {
        complain(L"vendaro2: nedá sa zistiť priečinok programu.\r\n");
        return 2;
    }
    wchar_t *dot = nullptr;
    for (wchar_t *c = program; *c; ++c) {
        if (*c == L'.')
            dot = c;
        else if (*c == L'\\' || *c == L'/')
            dot = nullptr;
    }
    lstrcpyW(dot ? dot : program + length, L".exe");

    static wchar_t line[32768 + 32768 + 3];
    const wchar_t *arguments = argumentsOf(GetCommandLineW());
    if (lstrlenW(program) + lstrlenW(arguments) + 3 > int(sizeof line / sizeof *line)) {
        complain(L"vendaro2: príkazový riadok je príliš dlhý.\r\n");
        return 2;
    }
    lstrcpyW(line, L"\"");
    lstrcatW(line, program);
    lstrcatW(line, L"\"");
    lstrcatW(line, arguments);

    // Double-clicked, this program is alone on a console made for it, which
    // its output goes to: that console goes at once, and vendaro2.exe starts
    // as from the Start menu. (Started by another program with its output
    // redirected, it waits as from a console, even on a console of its own.)
    DWORD attached[2];
    DWORD mode = 0;
    const bool doubleClicked = GetConsoleProcessList(attached, 2) == 1 &&
                               GetConsoleMode(GetStdHandle(STD_OUTPUT_HANDLE), &mode);
    if (doubleClicked) {
        FreeConsole();
        STARTUPINFOW startup{};
        startup.cb = sizeof startup;
        PROCESS_INFORMATION process{};
        if (!CreateProcessW(program, line, nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup,
                            &process))
            return 2;
        CloseHandle(process.hThread);
        CloseHandle(process.hProcess);
        return 0;
    }

    // The program writes to this console, file or pipe itself: the handles
    // go to it as its standard handles (so they must be inheritable), and
    // output arrives in the order it was written, with nothing in between.
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
    startup.hStdOutput = GetStdHandle(STD_OUTPUT_HANDLE);
    startup.hStdError = GetStdHandle(STD_ERROR_HANDLE);
    const HANDLE handles[] = {startup.hStdInput, startup.hStdOutput, startup.hStdError};
    for (HANDLE handle : handles)
        if (handle && handle != INVALID_HANDLE_VALUE)
            SetHandleInformation(handle, HANDLE_FLAG_INHERIT, HANDLE_FLAG_INHERIT);

    PROCESS_INFORMATION process{};
    if (!CreateProcessW(program, line, nullptr, nullptr, TRUE, 0, nullptr, nullptr, &startup,
                        &process)) {
        const DWORD error = GetLastError();
        static wchar_t text[32768 + 1024];
        wchar_t reason[512] = L"";
        FormatMessageW(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, error,
                       0, reason, 512, nullptr);
        lstrcpyW(text, L"vendaro2: nedá sa spustiť ");
        lstrcatW(text, program);
        lstrcatW(text, L": ");
        lstrcatW(text, reason[0] ? reason : L"chyba systému\r\n");
        complain(text);
        return 2;
    }
    CloseHandle(process.hThread);
    // Ctrl+C reaches the program on the same console, which ends by it; this
    // one outlives it to pass its status on.
    SetConsoleCtrlHandler(nullptr, TRUE);
    WaitForSingleObject(process.hProcess, INFINITE);
    DWORD status = 2;
    GetExitCodeProcess(process.hProcess, &status);
    CloseHandle(process.hProcess);
    return int(status);
}
