// The pass-phrase reader on a pseudo-terminal: no echo while typing, the
// 256-character cut, the time allowance with the terminal settings and the
// signal actions restored, Ctrl-Z with the phrase asked for anew after the
// process continues, Ctrl-C ending the process after the settings are
// restored; and without a terminal, standard input and error.
#include "TextMenu/menu_private.h"
#include "menu_support.h"
#include <zorvo/MemMgr.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <string>
#include <sys/wait.h>
#include <termios.h>
#include <thread>
#include <unistd.h>

namespace {

// A child process on a fresh pseudo-terminal, which is its controlling
// terminal. The test talks to it through the master side and watches the
// terminal's settings through a descriptor of the slave side.
class PtyChild {
public:
    explicit PtyChild(const std::function<void()>& fn) {
        winsize size{};
        size.ws_col = 80;
        size.ws_row = 24;
        std::fflush(nullptr);
        pid_ = forkpty(&master_, nullptr, nullptr, &size);
        if (pid_ == 0) {
            fn();
            std::fflush(nullptr);
            _exit(0);
        }
        slave_ = open(ptsname(master_), O_RDWR | O_NOCTTY);
    }
    ~PtyChild() {
        if (pid_ > 0 && !reaped_) {
            kill(pid_, SIGKILL);
            waitpid(pid_, nullptr, 0);
        }
        close(master_);
        close(slave_);
    }
    PtyChild(const PtyChild&) = delete;
    PtyChild& operator=(const PtyChild&) = delete;

    // Reads until the output so far ends with text (at most 10 seconds).
    bool ReadUntil(const std::string& text) {
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (out_.size() < text.size() ||
               out_.compare(out_.size() - text.size(), text.size(), text) != 0) {
            if (std::chrono::steady_clock::now() > end || !ReadSome(100))
                if (std::chrono::steady_clock::now() > end)
                    return false;
        }
        return true;
    }
    // Waits until the terminal's echo is off (at most 10 seconds).
    bool WaitEcho(bool on) {
        for (int i = 0; i < 1000; ++i) {
            if (Echo() == on)
                return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return false;
    }
    bool Echo() const {
        termios t{};
        tcgetattr(slave_, &t);
        return (t.c_lflag & ECHO) != 0;
    }
    void Write(const std::string& text) const {
        ASSERT_EQ(write(master_, text.data(), text.size()), static_cast<ssize_t>(text.size()));
    }
    // Reads to the end of the output and waits for the child: its status
    // (exit status, or 128 + signal).
    int Finish() {
        int status = 0;
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (waitpid(pid_, &status, WNOHANG) == 0 && std::chrono::steady_clock::now() < end)
            ReadSome(10);
        while (ReadSome(0)) {
        }
        reaped_ = true;
        return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    }
    const std::string& out() const { return out_; }

private:
    bool ReadSome(int timeoutMs) {
        pollfd p{master_, POLLIN, 0};
        if (poll(&p, 1, timeoutMs) <= 0)
            return false;
        char buf[4096];
        const ssize_t n = read(master_, buf, sizeof buf);
        if (n <= 0)
            return false;
        out_.append(buf, static_cast<std::size_t>(n));
        return true;
    }

    pid_t pid_ = -1;
    int master_ = -1;
    int slave_ = -1;
    bool reaped_ = false;
    std::string out_;
};

void ReadAndShow() {
    char* const phrase = GetPassPhrase("Pass: ");
    std::printf("[%s]\n", phrase);
    std::fflush(stdout); // the stream may be fully buffered, as the test's own was
    PutMem(phrase);
}

TEST(MenuPassPhrase, NoEchoAndTheCutAt256) {
    PtyChild child([] {
        ReadAndShow();
        ReadAndShow();
    });
    ASSERT_TRUE(child.ReadUntil("Pass: "));
    ASSERT_TRUE(child.WaitEcho(false));
    child.Write("secret\n");
    ASSERT_TRUE(child.ReadUntil("[secret]\r\nPass: ")) << child.out();
    ASSERT_TRUE(child.WaitEcho(false));
    child.Write(std::string(300, 'a') + "\n");
    EXPECT_EQ(child.Finish(), 0);
    EXPECT_EQ(child.out(), "Pass: \r\n[secret]\r\nPass: \r\n[" + std::string(256, 'a') + "]\r\n");
    EXPECT_TRUE(child.Echo());
}

void Caught(int) {}

// The actions of the seven signals as a text: "C" the test's catcher, "D"
// the default, "?" anything else.
std::string Actions() {
    std::string text;
    for (const int s : {SIGINT, SIGHUP, SIGQUIT, SIGTERM, SIGTSTP, SIGTTIN, SIGTTOU}) {
        struct sigaction a {};
        sigaction(s, nullptr, &a);
        text += a.sa_handler == Caught ? 'C' : a.sa_handler == SIG_DFL ? 'D' : '?';
    }
    return text;
}

TEST(MenuPassPhrase, TheAllowanceEndsTheReadAndRestoresEverything) {
    PtyChild child([] {
        textmenu::PassPhraseAllowanceMs = 300;
        struct sigaction a {};
        a.sa_handler = Caught;
        sigaction(SIGINT, &a, nullptr);
        sigaction(SIGTERM, &a, nullptr);
        termios before{};
        tcgetattr(0, &before);
        errno = 0;
        const auto start = std::chrono::steady_clock::now();
        char* const phrase = GetPassPhrase("Pass: ");
        const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(
                            std::chrono::steady_clock::now() - start)
                            .count();
        termios after{};
        tcgetattr(0, &after);
        std::printf("[%s] %s settings %s errno %d slow %d\n", phrase, Actions().c_str(),
                    before.c_lflag == after.c_lflag ? "same" : "changed", errno,
                    ms < 300 || ms > 5000);
    });
    ASSERT_TRUE(child.ReadUntil("Pass: "));
    ASSERT_TRUE(child.WaitEcho(false));
    EXPECT_EQ(child.Finish(), 0);
    EXPECT_EQ(child.out(), "Pass: \r\n[] CDDCDDD settings same errno 0 slow 0\r\n");
}

TEST(MenuPassPhrase, CtrlZStopsAndThePhraseIsAskedAgain) {
    PtyChild child([] {
        // A job of its own, as a shell starts it: its group is not orphaned,
        // so the stop signal stops it.
        const pid_t job = fork();
        if (job == 0) {
            setpgid(0, 0);
            while (tcgetpgrp(0) != getpid())
                usleep(1000);
            ReadAndShow();
            std::fflush(stdout);
            _exit(0);
        }
        setpgid(job, job);
        tcsetpgrp(0, job);
        int status = 0;
        waitpid(job, &status, WUNTRACED);
        std::printf("<%s>\n", WIFSTOPPED(status) && WSTOPSIG(status) == SIGTSTP ? "stopped" : "?");
        std::fflush(stdout);
        kill(job, SIGCONT);
        waitpid(job, &status, 0);
        std::printf("<%d>\n", WIFEXITED(status) ? WEXITSTATUS(status) : -1);
    });
    ASSERT_TRUE(child.ReadUntil("Pass: "));
    ASSERT_TRUE(child.WaitEcho(false));
    child.Write("sec\x1a"); // Ctrl-Z while typing
    ASSERT_TRUE(child.ReadUntil("<stopped>\r\nPass: "));
    ASSERT_TRUE(child.WaitEcho(false));
    child.Write("again\n");
    EXPECT_EQ(child.Finish(), 0);
    EXPECT_EQ(child.out(), "Pass: \r\n<stopped>\r\nPass: \r\n[again]\r\n<0>\r\n");
}

TEST(MenuPassPhrase, CtrlCEndsTheProcessAfterTheSettingsAreRestored) {
    PtyChild child([] {
        ReadAndShow();
        std::printf("not reached\n");
    });
    ASSERT_TRUE(child.ReadUntil("Pass: "));
    ASSERT_TRUE(child.WaitEcho(false));
    child.Write("abc\x03");
    EXPECT_EQ(child.Finish(), 128 + SIGINT);
    EXPECT_EQ(child.out(), "Pass: \r\n");
    EXPECT_TRUE(child.Echo());
}

TEST(MenuPassPhrase, WithoutATerminalStandardInputAndError) {
    const ChildResult r = RunInChild(
        [] {
            setsid(); // no controlling terminal
            struct sigaction a {};
            a.sa_handler = Caught;
            sigaction(SIGHUP, &a, nullptr);
            ReadAndShow();
            ReadAndShow(); // the input ends: the read fails
            std::printf("%s\n", Actions().c_str());
        },
        "secret\n");
    EXPECT_EQ(r.err, "Pass: \nPass: \n");
    EXPECT_EQ(r.out, "[secret]\n[]\nDCDDDDD\n");
    EXPECT_EQ(r.status, 0);
}

} // namespace
