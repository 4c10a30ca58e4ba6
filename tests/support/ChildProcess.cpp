/*
 * Forks so that a lowered limit or a fatal signal hits a throwaway process and the test process
 * carries on.
 */
#include "ChildProcess.h"

#include <csignal>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace tunedeck::test {

int inChild(const std::function<bool()>& body) {
    const pid_t pid = ::fork();
    if (pid < 0)
        return -1;
    // _exit skips the exit handlers and unflushed stdio buffers copied from the parent, which
    // would otherwise run or print twice.
    if (pid == 0)
        ::_exit(body() ? 0 : 1);
    int status = 0;
    if (::waitpid(pid, &status, 0) != pid)
        return -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : 100 + WTERMSIG(status);
}

int underFileSizeLimit(long bytes, const std::function<bool()>& body) {
    return inChild([&] {
        std::signal(SIGXFSZ, SIG_IGN);
        const rlimit limit{static_cast<rlim_t>(bytes), static_cast<rlim_t>(bytes)};
        if (::setrlimit(RLIMIT_FSIZE, &limit) != 0)
            return false;
        return body();
    });
}

} // namespace tunedeck::test
