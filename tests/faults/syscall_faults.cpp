// A library preloaded into fault_driver that makes one system call fail, or
// stops the process at it, while the driver runs the command under test:
//   VENDARO_FAULT=<call>:<action>:<n>[:on]
// <call> names a kind of call (below), <n> counts the calls of that kind the
// command makes, from 1; with ":on" every later one fails too. <action> is an
// errno name, "kill" (the process is stopped before the call) or "killafter"
// (just after it), or "zero" (a read that gives no bytes, as at the end of a
// file). VENDARO_FAULT_LOG=<file> lists every call the command makes.
// Only calls of the thread that armed the library count (vendaro_faults_arm),
// and of the calls on a descriptor only those on files and folders: Qt's
// own pipes and event descriptors are left alone.
//
// No system header that declares these calls is included, so that the
// definitions here are the only ones; the real calls are found with dlsym.
#include <cerrno>
#include <cstdarg>
#include <cstdlib>
#include <cstring>
#include <dlfcn.h>
#include <signal.h>
#include <sys/syscall.h>
#include <sys/types.h>

extern "C" long syscall(long number, ...) noexcept;

namespace
{

thread_local bool armed = false;

enum Action { Run, Fail, Zero, KillAfter };

struct Plan {
    char call[32] = {};
    int error = 0; // errno, or one of the actions below
    long at = 0;
    bool on = false;
    bool valid = false;
};
constexpr int KillBefore = -1;
constexpr int KillAfterCall = -2;
constexpr int ZeroRead = -3;

const char *const Kinds[] = {"open",  "read",   "pread",  "write", "pwrite", "ftruncate",
                             "fsync", "rename", "unlink", "stat",  "statx",  "flock",
                             "mkdir", "fchown", "fchmod", "xattr", "access", "close"};
constexpr int KindCount = int(sizeof Kinds / sizeof Kinds[0]);
long counts[KindCount];

int errorNamed(const char *name)
{
    static const struct {
        const char *name;
        int value;
    } errors[] = {{"EIO", EIO},     {"ENOSPC", ENOSPC}, {"EDQUOT", EDQUOT},
                  {"EINTR", EINTR}, {"EACCES", EACCES}, {"EPERM", EPERM},
                  {"EROFS", EROFS}, {"ENOENT", ENOENT}, {"EOPNOTSUPP", EOPNOTSUPP}};
    for (const auto &e : errors)
        if (std::strcmp(e.name, name) == 0)
            return e.value;
    if (std::strcmp(name, "kill") == 0)
        return KillBefore;
    if (std::strcmp(name, "killafter") == 0)
        return KillAfterCall;
    if (std::strcmp(name, "zero") == 0)
        return ZeroRead;
    return 0;
}

const Plan &plan()
{
    static const Plan p = [] {
        Plan q;
        const char *text = std::getenv("VENDARO_FAULT");
        if (text == nullptr)
            return q;
        char copy[128];
        std::strncpy(copy, text, sizeof copy - 1);
        copy[sizeof copy - 1] = 0;
        char *parts[4] = {};
        int n = 0;
        for (char *s = copy; n < 4 && s != nullptr; ++n) {
            parts[n] = s;
            s = std::strchr(s, ':');
            if (s)
                *s++ = 0;
        }
        if (n < 3)
            return q;
        std::strncpy(q.call, parts[0], sizeof q.call - 1);
        q.error = errorNamed(parts[1]);
        q.at = std::atol(parts[2]);
        q.on = n == 4 && std::strcmp(parts[3], "on") == 0;
        q.valid = q.error != 0 && q.at > 0;
        return q;
    }();
    return p;
}

void note(const char *kind)
{
    static int log = [] {
        const char *name = std::getenv("VENDARO_FAULT_LOG");
        return name ? int(syscall(SYS_openat, -100 /* AT_FDCWD */, name,
                                  01 | 0100 | 02000 | 02000000 /* WRONLY CREAT APPEND CLOEXEC */,
                                  0644))
                    : -1;
    }();
    if (log < 0)
        return;
    char line[40];
    const size_t length = std::strlen(kind);
    std::memcpy(line, kind, length);
    line[length] = '\n';
    syscall(SYS_write, log, line, length + 1);
}

void stop()
{
    syscall(SYS_kill, syscall(SYS_getpid), SIGKILL);
}

// Whether the descriptor is a file or a folder, asked of the system directly
// (struct statx's start, as the kernel lays it out).
bool isFileOrFolder(int fd)
{
    struct {
        unsigned int mask, blksize;
        unsigned long long attributes;
        unsigned int nlink, uid, gid;
        unsigned short mode;
        unsigned char rest[256];
    } sx;
    if (syscall(SYS_statx, fd, "", 0x1000 /* AT_EMPTY_PATH */, 0x1 /* STATX_TYPE */, &sx) != 0)
        return false;
    const unsigned type = sx.mode & 0170000;
    return type == 0100000 || type == 0040000;
}

// Where a descriptor leads, as the system names it; "" when unknown.
bool pathOf(int fd, char *buffer, size_t size)
{
    char link[40] = "/proc/self/fd/";
    char digits[16];
    int n = 0;
    for (unsigned v = unsigned(fd); n == 0 || v != 0; v /= 10)
        digits[n++] = char('0' + v % 10);
    size_t at = std::strlen(link);
    while (n > 0)
        link[at++] = digits[--n];
    link[at] = 0;
    const long length = syscall(SYS_readlinkat, -100, link, buffer, size - 1);
    if (length <= 0)
        return false;
    buffer[length] = 0;
    return true;
}

// Whether the call touches the folder under test (VENDARO_FAULT_SCOPE), so
// that the program's own start and its other files are left alone. A call
// on a descriptor (`fd`), or on a name within a folder held open (`folder`,
// AT_FDCWD for the current one) or given whole.
bool inScope(int fd, int folder, const char *path)
{
    static const char *const scope = std::getenv("VENDARO_FAULT_SCOPE");
    if (scope == nullptr)
        return true;
    char where[4096];
    if (fd >= 0)
        return pathOf(fd, where, sizeof where) &&
               std::strncmp(where, scope, std::strlen(scope)) == 0;
    if (path == nullptr)
        return false;
    if (path[0] == '/') {
        // A name reached through a descriptor: "/proc/self/fd/<n>/<name>".
        if (std::strncmp(path, "/proc/self/fd/", 14) == 0)
            return pathOf(std::atoi(path + 14), where, sizeof where) &&
                   std::strncmp(where, scope, std::strlen(scope)) == 0;
        return std::strncmp(path, scope, std::strlen(scope)) == 0;
    }
    if (folder == -100)
        return syscall(SYS_getcwd, where, sizeof where) > 0 &&
               std::strncmp(where, scope, std::strlen(scope)) == 0;
    return pathOf(folder, where, sizeof where) &&
           std::strncmp(where, scope, std::strlen(scope)) == 0;
}

Action decide(const char *kind, int fd = -1, int folder = -100, const char *path = nullptr)
{
    if (!armed)
        return Run;
    if (fd >= 0 && !isFileOrFolder(fd))
        return Run;
    if (!inScope(fd, folder, path))
        return Run;
    int index = 0;
    while (index < KindCount && std::strcmp(Kinds[index], kind) != 0)
        ++index;
    const long n = ++counts[index];
    note(kind);
    const Plan &p = plan();
    if (!p.valid || std::strcmp(p.call, kind) != 0 || n < p.at || (!p.on && n != p.at))
        return Run;
    switch (p.error) {
    case KillBefore:
        stop();
        return Run;
    case KillAfterCall:
        return KillAfter;
    case ZeroRead:
        return Zero;
    default:
        errno = p.error;
        return Fail;
    }
}

template <typename F> F real(const char *name)
{
    return reinterpret_cast<F>(dlsym(RTLD_NEXT, name));
}

template <typename R> R finish(Action action, R result)
{
    if (action == KillAfter)
        stop();
    return result;
}

} // namespace

#define FAULT_PATH_CALL(R, name, kind, params, args, folder, path)                                 \
    extern "C" R name params                                                                       \
    {                                                                                              \
        static const auto call = real<R(*) params>(#name);                                         \
        const Action action = decide(kind, -1, folder, path);                                      \
        if (action == Fail || action == Zero)                                                      \
            return R(-1);                                                                          \
        return finish(action, call args);                                                          \
    }

#define FAULT_FD_CALL(R, name, kind, params, args, fd)                                             \
    extern "C" R name params                                                                       \
    {                                                                                              \
        static const auto call = real<R(*) params>(#name);                                         \
        const Action action = decide(kind, fd);                                                    \
        if (action == Fail)                                                                        \
            return R(-1);                                                                          \
        if (action == Zero)                                                                        \
            return R(0);                                                                           \
        return finish(action, call args);                                                          \
    }

extern "C" void vendaro_faults_arm(int on)
{
    armed = on != 0;
}

#define FAULT_OPEN(name)                                                                           \
    extern "C" int name(const char *path, int flags, ...)                                          \
    {                                                                                              \
        static const auto call = real<int (*)(const char *, int, ...)>(#name);                     \
        va_list list;                                                                              \
        va_start(list, flags);                                                                     \
        const mode_t mode = (flags & 0100) || (flags & 020000000) ? va_arg(list, mode_t) : 0;      \
        va_end(list);                                                                              \
        const Action action = decide("open", -1, -100, path);                                      \
        if (action == Fail)                                                                        \
            return -1;                                                                             \
        return finish(action, call(path, flags, mode));                                            \
    }
#define FAULT_OPENAT(name)                                                                         \
    extern "C" int name(int folder, const char *path, int flags, ...)                              \
    {                                                                                              \
        static const auto call = real<int (*)(int, const char *, int, ...)>(#name);                \
        va_list list;                                                                              \
        va_start(list, flags);                                                                     \
        const mode_t mode = (flags & 0100) || (flags & 020000000) ? va_arg(list, mode_t) : 0;      \
        va_end(list);                                                                              \
        const Action action = decide("open", -1, folder, path);                                    \
        if (action == Fail)                                                                        \
            return -1;                                                                             \
        return finish(action, call(folder, path, flags, mode));                                    \
    }

FAULT_OPEN(open)
FAULT_OPEN(open64)
FAULT_OPENAT(openat)
FAULT_OPENAT(openat64)

FAULT_FD_CALL(ssize_t, read, "read", (int fd, void *b, size_t n), (fd, b, n), fd)
FAULT_FD_CALL(ssize_t, pread, "pread", (int fd, void *b, size_t n, off_t o), (fd, b, n, o), fd)
FAULT_FD_CALL(ssize_t, pread64, "pread", (int fd, void *b, size_t n, off_t o), (fd, b, n, o), fd)
FAULT_FD_CALL(ssize_t, write, "write", (int fd, const void *b, size_t n), (fd, b, n), fd)
FAULT_FD_CALL(ssize_t, pwrite, "pwrite", (int fd, const void *b, size_t n, off_t o), (fd, b, n, o),
              fd)
FAULT_FD_CALL(ssize_t, pwrite64, "pwrite", (int fd, const void *b, size_t n, off_t o),
              (fd, b, n, o), fd)
FAULT_FD_CALL(int, ftruncate, "ftruncate", (int fd, off_t n), (fd, n), fd)
FAULT_FD_CALL(int, ftruncate64, "ftruncate", (int fd, off_t n), (fd, n), fd)
// A case stops the process, never the machine, so what a sync makes
// durable plays no part in what it sees; the disk's flush alone would make
// the sweep take minutes. A sync is counted and may fail, but is not made.
#define FAULT_SYNC_CALL(name)                                                                      \
    extern "C" int name(int fd)                                                                    \
    {                                                                                              \
        const Action action = decide("fsync", fd);                                                 \
        if (action == Fail)                                                                        \
            return -1;                                                                             \
        return finish(action, 0);                                                                  \
    }
FAULT_SYNC_CALL(fsync)
FAULT_SYNC_CALL(fdatasync)
FAULT_FD_CALL(int, close, "close", (int fd), (fd), fd)
FAULT_FD_CALL(int, flock, "flock", (int fd, int op), (fd, op), fd)
FAULT_FD_CALL(int, fchown, "fchown", (int fd, uid_t u, gid_t g), (fd, u, g), fd)
FAULT_FD_CALL(int, fchmod, "fchmod", (int fd, mode_t m), (fd, m), fd)
FAULT_FD_CALL(int, fstat, "stat", (int fd, void *st), (fd, st), fd)
FAULT_FD_CALL(int, fstat64, "stat", (int fd, void *st), (fd, st), fd)
FAULT_FD_CALL(int, fsetxattr, "xattr", (int fd, const char *n, const void *v, size_t s, int f),
              (fd, n, v, s, f), fd)
FAULT_PATH_CALL(int, fstatat, "stat", (int d, const char *p, void *st, int f), (d, p, st, f), d, p)
FAULT_PATH_CALL(int, fstatat64, "stat", (int d, const char *p, void *st, int f), (d, p, st, f), d,
                p)
FAULT_PATH_CALL(int, stat, "stat", (const char *p, void *st), (p, st), -100, p)
FAULT_PATH_CALL(int, stat64, "stat", (const char *p, void *st), (p, st), -100, p)
FAULT_PATH_CALL(int, lstat, "stat", (const char *p, void *st), (p, st), -100, p)
FAULT_PATH_CALL(int, lstat64, "stat", (const char *p, void *st), (p, st), -100, p)
FAULT_PATH_CALL(int, statx, "statx", (int d, const char *p, int f, unsigned m, void *sx),
                (d, p, f, m, sx), d, p)
FAULT_PATH_CALL(int, renameat, "rename", (int a, const char *p, int b, const char *q), (a, p, b, q),
                a, p)
FAULT_PATH_CALL(int, rename, "rename", (const char *p, const char *q), (p, q), -100, p)
FAULT_PATH_CALL(int, unlinkat, "unlink", (int d, const char *p, int f), (d, p, f), d, p)
FAULT_PATH_CALL(int, unlink, "unlink", (const char *p), (p), -100, p)
FAULT_PATH_CALL(int, mkdir, "mkdir", (const char *p, mode_t m), (p, m), -100, p)
FAULT_PATH_CALL(int, faccessat, "access", (int d, const char *p, int m, int f), (d, p, m, f), d, p)
FAULT_PATH_CALL(int, access, "access", (const char *p, int m), (p, m), -100, p)
FAULT_PATH_CALL(ssize_t, llistxattr, "xattr", (const char *p, char *l, size_t s), (p, l, s), -100,
                p)
FAULT_PATH_CALL(ssize_t, lgetxattr, "xattr", (const char *p, const char *n, void *v, size_t s),
                (p, n, v, s), -100, p)
