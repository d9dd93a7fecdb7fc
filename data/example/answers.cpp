// A program that uses the installed support library: it looks its argument
// up in a keyword list and reports it in a saved string of the pool.
//
//   answers yes   ->  "yes" is answer 2 of ,y,yes,n,no, (zorvo 3.01.67)
#include <zorvo/MemMgr.h>
#include <zorvo/utils.h>
#include <zorvo/version.h>

#include <cstdio>

int main(int argc, char** argv) {
    my_name = SaveStr_(StripPath(argv[0])); // the base name: it names messages and the run log
    const char* const answers = ",y,yes,n,no,";
    const char* const word = argc > 1 ? argv[1] : "";
    const int n = FindToken(word, answers);
    char* const text =
        n ? SaveStr("\"%s\" is answer %d of %s (zorvo %s)", word, n, answers, ZORVO_VERSION)
          : SaveStr("\"%s\" is no answer of %s", word, answers);
    std::puts(text);
    PutMem(text);
    return n ? 0 : 1;
}
