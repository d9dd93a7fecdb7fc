// Whether the installation may start: the user must be root, and an older
// print daemon of the package in the way is confirmed by the user.
#include "readiness.h"
#include "ending.h"
#include "globals.h"
#include "messages.h"
#include "utils/console.h"
#include <zorvo/MemMgr.h>
#include <zorvo/NlsUtils.h>
#include <zorvo/SysCmd.h>
#include <zorvo/TextMenu.h>
#include <zorvo/utils.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <unistd.h>

namespace {

constexpr int kAnswerSize = 512; // an answer line keeps at most 511 characters
constexpr const char* kAnswers = ",y,yes,n,no,";
constexpr int kAnswerY = 1, kAnswerYes = 2, kAnswerN = 3, kAnswerNo = 4;

// Reads one answer line into LineBuf, without its line feed, keeping its
// first 511 characters; the rest of a longer line is passed over, so that it
// does not count as further answers. False at the end of the input.
bool ReadAnswerLine() {
    int c = std::getchar();
    if (c == EOF)
        return false;
    std::size_t n = 0;
    for (; c != EOF && c != '\n'; c = std::getchar())
        if (n < kAnswerSize - 1)
            LineBuf[n++] = static_cast<char>(c);
    LineBuf[n] = '\0';
    return true;
}

// Whether word is one of the answers of keyword list n of the message
// tables, as the terminal spells them (a UTF-8 terminal types "s\xc3\xad").
bool InLanguageAnswers(const char* word, int n) {
    char* const answers = NlsTerminalText(nlsSetupStrCvt(n));
    const bool found = FindToken(word, answers) != 0;
    PutMem(answers);
    return found;
}

// The number in kAnswers of the answer word: the English words, or the
// letters and words that the prompt shows in the user's language.
int AnswerOf(const char* word) {
    if (const int answer = FindToken(word, kAnswers); answer != 0)
        return answer;
    if (InLanguageAnswers(word, SETUP_TEXT_YES_ANSWERS))
        return kAnswerYes;
    if (InLanguageAnswers(word, SETUP_TEXT_NO_ANSWERS))
        return kAnswerNo;
    return 0;
}

// Asks text until the answer is "y", "yes", "n" or "no" (or what the prompt
// shows for them in the user's language) and returns its number in kAnswers.
// The end of the input is taken as "no"; with --yes the answer is "y".
int AskToContinue(int text = SETUP_TEXT_CONTINUE_QUESTION) {
    if (flAssumeYes) { // --yes: the answer shows as if typed
        SetupSay(text);
        console::Write(stdout, "y\n");
        std::fflush(stdout);
        return kAnswerY;
    }
    for (;;) {
        SetupSay(text);
        std::fflush(stdout);
        if (!ReadAnswerLine()) {
            console::Write(stdout, "\n");
            return kAnswerNo;
        }
        const char* const word = GetToken(LineBuf, " \t\n");
        const int answer = word ? AnswerOf(word) : 0;
        if (answer != 0)
            return answer;
    }
}

} // namespace

bool AnswerIsYes(int text) {
    const int answer = AskToContinue(text);
    return answer == kAnswerY || answer == kAnswerYes;
}

int readyForInstallation() {
    char* const user = GetUserName();
    const bool isRoot = user && std::strcmp(user, "root") == 0;
    if (!isRoot) {
        // A name that cannot be had is shown as the user id, in the form the
        // host queries use when whoami is missing.
        char uid[32];
        std::snprintf(uid, sizeof uid, "User ID:  %d", static_cast<int>(getuid()));
        SetupSay(SETUP_TEXT_NOT_ROOT, user ? user : uid, my_name);
        std::fflush(stdout);
        flExitTextMenu = 1;
        SetSetupOutcome(SetupOutcome::NotRoot);
    }
    if (user)
        PutMem(user);
    if (!isRoot)
        return 0;

    if (pAppDir && (FindFile(pAppDir, "OmbrinD") || FindFile(pAppDir, "OmbrinDStop"))) {
        SetupSay(SETUP_TEXT_OLDER_DAEMON, SETUP_MAKER, SETUP_MAKER, SETUP_MAKER, SETUP_PRODUCT);
        switch (AskToContinue()) {
        case kAnswerY:
        case kAnswerYes:
            return 1;
        case kAnswerN:
        case kAnswerNo:
        default:
            EndRun(SetupOutcome::NotConfirmed, 0);
        }
    }
    return 1;
}
