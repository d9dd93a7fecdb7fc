// Line prompts: the yes/no question, the message that waits for Return, the
// free-text question and the name check, with what the user sees and how each
// ends when the input ends.
#include "menu_support.h"
#include <zorvo/MemMgr.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

namespace {

TEST(MenuPrompts, YesNoQuestion) {
    const std::string kExpected = "Please answer y for yes or n for no.\n";
    struct Case {
        const char* input;
        std::string out;
    } const cases[] = {
        // Another answer says what is expected and asks again.
        {"Y\nyes\n", "Remove lp0? [y/n] " + kExpected + "Remove lp0? [y/n] =1"},
        {"\nno\n", "Remove lp0? [y/n] " + kExpected + "Remove lp0? [y/n] =0"},
        {"maybe\n", "Remove lp0? [y/n] " + kExpected + "Remove lp0? [y/n] =0"}, // input ends
        {"", "Remove lp0? [y/n] =0"},
    };
    for (const Case& c : cases) {
        const ChildResult r =
            InMenuChild([] { std::printf("=%d", PromptYN("Remove %s", "lp0")); }, c.input);
        EXPECT_EQ(r.out, c.out) << c.input;
        EXPECT_EQ(r.status, 0);
    }
}

TEST(MenuPrompts, AQuestionLongerThanItsBufferIsShownWhole) {
    static const std::string question(5000, 'q');
    const ChildResult r =
        InMenuChild([] { std::printf("=%d", PromptYN("%s%s", question.c_str(), " %d")); }, "y\n");
    // A word longer than the terminal's line stays whole, on a line of its own.
    EXPECT_EQ(r.out, question + "\n%d? [y/n] =1");
    const ChildResult fits = InMenuChild(
        [] { std::printf("=%d", PromptYN("%s", std::string(4000, 'w').c_str())); }, "n\n");
    EXPECT_EQ(fits.out, std::string(4000, 'w') + "?\n[y/n] =0");
}

TEST(MenuPrompts, MessageUserAndNames) {
    const ChildResult r = InMenuChild(
        [] {
            PostMsg("Done %d", 3);
            std::printf("[%s]", LineBuf);
            char* const saved = PromptUser("Name (%%): ", nullptr);
            char buf[LINE_BUF_SIZE];
            PromptUser("Again: ", buf);
            std::printf("[%s][%s]\n", saved, buf);
            PutMem(saved);
            std::printf("%d", TestName("my-printer_2"));
            std::printf("%d", TestName("my printer"));
            std::printf("%d", TestName("x.y")); // the input has ended
            PostMsg("%s", "end");
        },
        "ok\nlp0\nlp1\n\n");
    EXPECT_EQ(r.out, "Done 3\nPress <Return> to continue [ok]Name (%): Again: [lp0][lp1]\n1"
                     "\n' ' is not a valid name character. \nOnly alphanumeric character, '-', "
                     "and '_' are valid: \nPress <Return> to continue0"
                     "\n'.' is not a valid name character. \nOnly alphanumeric character, '-', "
                     "and '_' are valid: \nPress <Return> to continue0"
                     "end\nPress <Return> to continue ");
    EXPECT_EQ(r.status, 0);
}

TEST(MenuPrompts, ALineLongerThanTheBufferIsRefusedWhole) {
    // Its tail is never taken as the next answer.
    const std::string message = "\nThe line is longer than 4095 characters: it was not taken.";
    const ChildResult r = InMenuChild(
        [] {
            std::printf("=%d", PromptYN("Remove %s", "lp0"));
            char* const saved = PromptUser("Name: ", nullptr);
            char buf[LINE_BUF_SIZE];
            PromptUser("Again: ", buf);
            std::printf("[%s][%s]", saved, buf);
            PutMem(saved);
            PostMsg("Done");
            std::printf("[%s]", LineBuf);
        },
        std::string(5000, 'y') + "\nn\n" + std::string(1100, 'a') + "\nlp1\n" +
            std::string(4096, 'z') + "\nnext\n");
    EXPECT_EQ(r.out, "Remove lp0? [y/n] " + message + "Remove lp0? [y/n] =0Name: " + message +
                         "Again: [][lp1]Done\nPress <Return> to continue []");
    EXPECT_EQ(r.status, 0);
}

} // namespace
