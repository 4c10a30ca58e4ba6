#include "desktop/EndSignals.h"

#include <QSocketNotifier>

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <unistd.h>

namespace {

constexpr int kSignals[] = {SIGTERM, SIGINT, SIGHUP};

volatile sig_atomic_t writeFd = -1;

void onSignal(int signal) {
    // Only what is safe in a handler: one write, errno as it was.
    const int saved = errno;
    const unsigned char number = static_cast<unsigned char>(signal);
    if (writeFd >= 0) {
        // A full pipe already holds a request to end; losing this one changes nothing.
        const ssize_t n = ::write(writeFd, &number, 1);
        (void)n;
    }
    errno = saved;
}

} // namespace

EndSignals::EndSignals(QObject* parent) : QObject(parent) {
    int fds[2];
    // Non-blocking: a handler must never wait on a full pipe, and the reader empties it whole.
    if (::pipe2(fds, O_CLOEXEC | O_NONBLOCK) != 0)
        return;
    readFd_ = fds[0];
    writeFd = fds[1];
    notifier_ = new QSocketNotifier(readFd_, QSocketNotifier::Read, this);
    connect(notifier_, &QSocketNotifier::activated, this, &EndSignals::read);

    struct sigaction action {};
    action.sa_handler = onSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (int s : kSignals)
        ::sigaction(s, &action, nullptr);
}

EndSignals::~EndSignals() {
    if (readFd_ < 0)
        return;
    for (int s : kSignals)
        std::signal(s, SIG_DFL);
    const int fd = writeFd;
    writeFd = -1;
    ::close(fd);
    ::close(readFd_);
}

void EndSignals::read() {
    unsigned char numbers[16];
    for (;;) {
        const ssize_t n = ::read(readFd_, numbers, sizeof numbers);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return;
        for (ssize_t i = 0; i < n; ++i)
            emit received(numbers[i]);
    }
}
