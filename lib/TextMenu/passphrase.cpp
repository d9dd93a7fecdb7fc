// The pass-phrase reader: a phrase typed at the controlling terminal without
// echo, within one time allowance for the whole phrase, with the terminal
// settings and the signal actions put back whatever happens while reading. A
// signal caught while reading is raised again afterwards; after a stop signal
// the phrase is asked for anew once the process continues.
#include "TextMenu/menu_private.h"
#include "utils/fdwrite.h"

#include <cerrno>
#include <csignal>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <sys/select.h>
#include <termios.h>
#include <unistd.h>

namespace textmenu {

long PassPhraseAllowanceMs = 60 * 1000;
volatile int signo = 0;

void handler(int s) {
    signo = s;
}

} // namespace textmenu

using namespace textmenu;

namespace {

constexpr int kPhraseMax = 256;
char phrase[kPhraseMax + 1];

constexpr int kCaught[] = {SIGINT, SIGHUP, SIGQUIT, SIGTERM, SIGTSTP, SIGTTIN, SIGTTOU};
constexpr int kCaughtCount = sizeof kCaught / sizeof kCaught[0];

long long NowMs() {
    timespec t{};
    clock_gettime(CLOCK_MONOTONIC, &t);
    return static_cast<long long>(t.tv_sec) * 1000 + t.tv_nsec / 1000000;
}

// The terminal and the signal actions as they were before the read; put back
// when the read ends, however it ends.
class ReadGuard {
public:
    ReadGuard() {
        fd_ = open("/dev/tty", O_RDWR | O_NOCTTY | O_CLOEXEC);
        in_ = fd_ >= 0 ? fd_ : 0;
        out_ = fd_ >= 0 ? fd_ : 2;
    }
    ~ReadGuard() {
        if (std::memcmp(&now_, &old_, sizeof old_) != 0)
            tcsetattr(in_, TCSAFLUSH, &old_);
        for (int i = 0; i < kCaughtCount; ++i)
            if (installed_[i])
                sigaction(kCaught[i], &previous_[i], nullptr);
        if (in_ != 0)
            close(in_);
    }
    ReadGuard(const ReadGuard&) = delete;
    ReadGuard& operator=(const ReadGuard&) = delete;

    int in() const { return in_; }
    int out() const { return out_; }
    bool echoes() const { return (now_.c_lflag & ECHO) != 0; }

    void CatchSignals() {
        struct sigaction action {};
        action.sa_handler = handler;
        sigemptyset(&action.sa_mask);
        action.sa_flags = 0;
        for (int i = 0; i < kCaughtCount; ++i)
            installed_[i] = sigaction(kCaught[i], &action, &previous_[i]) == 0;
    }

    void EchoOff() {
        if (tcgetattr(in_, &old_) != 0) {
            std::memset(&old_, 0, sizeof old_);
            std::memset(&now_, 0, sizeof now_);
            return;
        }
        now_ = old_;
        now_.c_lflag &= ~static_cast<tcflag_t>(ECHO | ECHONL);
        tcsetattr(in_, TCSAFLUSH, &now_);
    }

private:
    int fd_ = -1;
    int in_ = 0;
    int out_ = 2;
    termios old_{};
    termios now_{};
    struct sigaction previous_[kCaughtCount] {};
    bool installed_[kCaughtCount] = {};
};

// The caught signals blocked for the life of the object; mask() is the
// signal mask from before, under which the wait lets them in.
class CaughtSignalsBlocked {
public:
    CaughtSignalsBlocked() {
        sigset_t caught;
        sigemptyset(&caught);
        for (const int s : kCaught)
            sigaddset(&caught, s);
        sigprocmask(SIG_BLOCK, &caught, &before_);
    }
    ~CaughtSignalsBlocked() {
        const int saved = errno;
        sigprocmask(SIG_SETMASK, &before_, nullptr); // pending ones are caught now
        errno = saved;
    }
    CaughtSignalsBlocked(const CaughtSignalsBlocked&) = delete;
    CaughtSignalsBlocked& operator=(const CaughtSignalsBlocked&) = delete;

    const sigset_t* mask() const { return &before_; }

private:
    sigset_t before_{};
};

// Reads the phrase character by character until a line end, the end of the
// allowance, a failed wait (a caught signal) or a failed read. Returns the
// errno of the end.
int ReadPhrase(int in) {
    const long long deadline = NowMs() + PassPhraseAllowanceMs;
    int n = 0;
    // The caught signals come in only during the wait: one that arrives
    // while a character is read, or just before the wait, stays pending and
    // ends the wait at once. Nothing waits for more once signo is set.
    const CaughtSignalsBlocked blocked;
    while (n < kPhraseMax && signo == 0) {
        long long left = deadline - NowMs();
        if (left < 0)
            left = 0;
        const timespec wait{static_cast<time_t>(left / 1000),
                            static_cast<long>(left % 1000 * 1000000)};
        fd_set readable;
        FD_ZERO(&readable);
        FD_SET(in, &readable);
        const int ready = pselect(in + 1, &readable, nullptr, nullptr, &wait, blocked.mask());
        if (ready < 0 && errno == EAGAIN)
            continue;
        if (ready <= 0)
            break;
        char c = 0;
        if (read(in, &c, 1) != 1)
            break;
        if (c == '\n' || c == '\r')
            break;
        phrase[n++] = c;
    }
    phrase[n] = '\0';
    return errno;
}

bool IsStop(int s) {
    return s == SIGTSTP || s == SIGTTIN || s == SIGTTOU;
}

} // namespace

char* GetPassPhrase(const char* prompt) {
    int savedErrno = 0;
    for (;;) {
        signo = 0; // a signal of an earlier call is not raised again
        {
            ReadGuard guard;
            fdwrite::WriteAll(guard.out(), prompt ? prompt : "", prompt ? std::strlen(prompt) : 0);
            guard.CatchSignals();
            guard.EchoOff();
            savedErrno = ReadPhrase(guard.in());
            if (!guard.echoes())
                fdwrite::WriteAll(guard.out(), "\n", 1);
        }
        const int caught = signo;
        if (caught == 0)
            break;
        kill(getpid(), caught);
        if (!IsStop(caught))
            break;
        signo = 0;
    }
    char* const result = SaveStr_(phrase);
    errno = savedErrno;
    return result;
}
