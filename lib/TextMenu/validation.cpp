// Entry validation: the format language of typed values (alternatives "|",
// parts "&", number, character-class and length directives with bounds and
// "+c"/"-c" modifiers, forbidden values, literals), its messages shown with
// PostMsg, and the simpler check of digit strings with a length range.
#include "TextMenu/menu_private.h"
#include "utils/attributes.h"
#include "utils/format.h"
#include <zorvo/MemMgr.h>
#include <zorvo/NlsUtils.h>

#include <cctype>
#include <climits>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>

// Filled once by FetchRangeTexts. pErrIntRange and pErrLongRange are the range texts that
// RangeMessage uses for integer and floating bounds. pErrFloatRange holds message kHexRangeMessage
// and is used only by the x directive.
char* pErrIntRange = nullptr;
char* pErrFloatRange = nullptr;
char* pErrLongRange = nullptr;

using namespace textmenu;

namespace {

constexpr char kInvalidDigit[] = "Invalid digit: '%c'\n"; // a blank shows between the quotes
constexpr char kInvalidNumberCharacter[] =
    "Invalid character '%c'\nThis text may contain \"0123456789.\"";

// These are numbers of texts in MENU_SET, read through Message or NlsFetchString. The two length
// texts below come from VALID_SET instead.
constexpr int kIntRangeMessage = 1003;
constexpr int kHexRangeMessage = 1004;
constexpr int kFloatCharacterMessage = 1006;
constexpr int kAlnumMessage = 1007;
constexpr int kAlphaMessage = 1008;
constexpr int kForbiddenMessage = 1009;
constexpr int kLiteralMessage = 1010;
constexpr int kOnePointMessage = 1020;
constexpr int kLongRangeMessage = 1024;
constexpr int kLengthRangeMessage = 42; // set 30
constexpr int kLengthExactMessage = 44; // set 30

// The accepted text keeps at most this many characters; the modifier sets
// at most kSetMax each. Characters beyond are dropped.
constexpr int kAcceptedMax = 511;
constexpr int kSetMax = 79;

std::string Format(const char* format, ...) ZV_PRINTF(1, 2);
// Formats printf-style into a fresh string through AppendFormatV.
std::string Format(const char* format, ...) {
    std::string text;
    va_list ap;
    va_start(ap, format);
    AppendFormatV(text, format, ap);
    va_end(ap);
    return text;
}

// Where a check without a word to the user puts its message; null: shown.
std::string* quietMessage = nullptr;

// While a capture string is set, only the first message of a run is kept and later ones are
// dropped. Without one, the message goes to PostMsg.
void Show(const std::string& message) {
    if (quietMessage) {
        if (quietMessage->empty())
            *quietMessage = message;
        return;
    }
    PostMsg("%s", message.c_str());
}

// The texts are fetched on the first call only. The guard tests pErrIntRange alone, so a null
// result there makes the next call fetch all three again.
void FetchRangeTexts() {
    if (pErrIntRange)
        return;
    pErrIntRange = NlsFetchString(pDrvCoreDB, nullptr, 0, MENU_SET, kIntRangeMessage);
    pErrFloatRange = NlsFetchString(pDrvCoreDB, nullptr, 0, MENU_SET, kHexRangeMessage);
    pErrLongRange = NlsFetchString(pDrvCoreDB, nullptr, 0, MENU_SET, kLongRangeMessage);
}

// Equal bounds choose the exact-length text: (4,4) gives text 44 and (2,8) gives text 42. Both
// texts receive min and max as int.
std::string LengthMessage(long min, long max) {
    const int number = min == max ? kLengthExactMessage : kLengthRangeMessage;
    return Format(Message(VALID_SET, number).c_str(), static_cast<int>(min), static_cast<int>(max));
}

bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

// Values above INT_MAX become INT_MAX. Callers pass only non-negative values built from digits.
long CapToInt(long long v) {
    return v > INT_MAX ? INT_MAX : static_cast<long>(v);
}

// What a step of the validator leads to.
struct Step {
    // Next goes on with the part's next directive. RangeChecked means a bounded check passed and
    // ends the part. PartFailed lets a following '|' alternative be tried. Finished ends the whole
    // run at once with its code, and its message has already been shown.
    enum Kind { Next, RangeChecked, PartFailed, Finished } kind = Next;
    int code = VALID_OK;
    std::optional<std::string> message = std::nullopt; // of a failed part
};

// Walks the format with f_ while reading the entry with in_. entry_ stays at the entry's start so
// each part or alternative can reread it, and accepted_ collects what the current part matched,
// for literal messages.
class Validator {
public:
    Validator(const char* entry, const char* format) : entry_(entry), in_(entry), f_(format) {}

    // With format "d(1,10)|t(3,5)" and entry "42", d reads 42 and the bounds 1..10 hold.
    // RangeChecked then skips to '|' and the run returns VALID_OK. With entry "99", d returns
    // Finished with VALID_RANGE and the alternative is never tried. Reaching '|' or the end after
    // directives that only returned Next also accepts the entry.
    int Run() {
        for (;;) {
            const char c = *f_;
            if (c == '\0' || c == '|')
                return VALID_OK;
            if (c == ' ' || c == '\t' || c == '\n') {
                ++f_;
                continue;
            }
            // '&' starts another part that checks the same entry from its start, so each part must
            // pass in turn.
            if (c == '&') {
                ++f_;
                Restart();
                continue;
            }
            const Step step = Directive(c);
            switch (step.kind) {
            case Step::Next:
                break;
            case Step::Finished:
                return step.code;
            // After a passing bounded check, the rest of the part is skipped. An '|' there accepts
            // the entry, while '&' goes on to the next part.
            case Step::RangeChecked:
                SkipToPartEnd();
                if (*f_ == '|')
                    return VALID_OK;
                break;
            // SkipToPartEnd stops at the first '|' or '&', so only a '|' ending the failed part
            // leads to another alternative. At '&' or the format's end, the failure is reported
            // with its message, if it has one.
            case Step::PartFailed:
                SkipToPartEnd();
                if (*f_ == '|') {
                    ++f_;
                    Restart();
                    break;
                }
                if (step.message)
                    Show(*step.message);
                return step.code;
            }
        }
    }

private:
    void Restart() {
        in_ = entry_;
        acceptedLen_ = 0;
        accepted_[0] = '\0';
    }
    void SkipToPartEnd() {
        while (*f_ && *f_ != '|' && *f_ != '&')
            ++f_;
    }
    void Accept(char c) {
        if (acceptedLen_ < kAcceptedMax) {
            accepted_[acceptedLen_++] = c;
            accepted_[acceptedLen_] = '\0';
        }
    }
    // Never moves past the format's terminating NUL, so a short or missing bound cannot run off
    // the format.
    void SkipOne() {
        if (*f_)
            ++f_;
    }
    // Consumes the one entry character after a number, whatever it is, unless the entry has ended.
    void SkipSeparator() {
        if (*in_)
            ++in_;
    }
    // Reads digits only, with no sign. Growth stops once n reaches INT_MAX and the result is
    // capped, so "99999999999" reads as INT_MAX.
    long ReadBound() {
        long long n = 0;
        while (IsDigit(*f_)) {
            if (n < INT_MAX)
                n = n * 10 + (*f_ - '0');
            ++f_;
        }
        return CapToInt(n);
    }
    // When nothing converts, strtod sets end to f_, so the cursor stays put and the bound is 0.
    // strtod also takes a sign, decimals and exponents, as in "-1.5".
    double ReadFloatBound() {
        char* end = nullptr;
        const double v = std::strtod(f_, &end);
        if (end)
            f_ = end;
        return v;
    }
    // "(min,max)": one character, min, one character, max, one character.
    // The bounds, and their texts as the format writes them (for the
    // message of a number outside them).
    void ReadBounds(long& min, long& max) {
        floatBounds_ = false;
        SkipOne();
        const char* at = f_;
        min = ReadBound();
        minText_ = BoundText(at, min);
        // A missing bound reads as 0, so "d()" gives max 0, which makes the directive skip its
        // range check.
        SkipOne();
        at = f_;
        max = ReadBound();
        maxText_ = BoundText(at, max);
        SkipOne();
    }
    void ReadFloatBounds(double& min, double& max) {
        floatBounds_ = true;
        SkipOne();
        const char* at = f_;
        min = ReadFloatBound();
        minText_ = BoundText(at, min);
        SkipOne();
        at = f_;
        max = ReadFloatBound();
        maxText_ = BoundText(at, max);
        SkipOne();
    }
    // Returns the bound as written, with blanks trimmed: "( 1, 10)" gives "1" and "10". An empty
    // text falls back to %g of the value, so "(,5)" shows min as "0".
    std::string BoundText(const char* from, double value) const {
        std::string text(from, static_cast<std::size_t>(f_ - from));
        const std::size_t first = text.find_first_not_of(' ');
        const std::size_t last = text.find_last_not_of(' ');
        text = first == std::string::npos ? "" : text.substr(first, last - first + 1);
        return text.empty() ? Format("%g", value) : text;
    }
    // The message of a number outside its bounds.
    std::string RangeMessage() const {
        // D and f bounds use pErrLongRange and d bounds use pErrIntRange; both are given the two
        // bound texts.
        return Format(floatBounds_ ? pErrLongRange : pErrIntRange, minText_.c_str(),
                      maxText_.c_str());
    }
    // Reads pairs after the bounds: "+c" adds c to the allowed set and "-c" adds it to the
    // excluded set, so "+_+-" allows '_' and '-'. A sign as the format's last character is left
    // unread. Both sets are cleared first, so they apply to one directive only.
    void ReadModifiers() {
        allowed_.clear();
        excluded_.clear();
        while ((*f_ == '+' || *f_ == '-') && f_[1] != '\0') {
            std::string& set = *f_ == '+' ? allowed_ : excluded_;
            if (set.size() < static_cast<std::size_t>(kSetMax))
                set += f_[1];
            f_ += 2;
        }
    }
    // A character of the whole entry that is not a digit or is excluded.
    const char* BadDigit() const {
        for (const char* p = entry_; *p; ++p)
            if (!IsDigit(*p) || excluded_.find(*p) != std::string::npos)
                return p;
        return nullptr;
    }
    // Fail defers the message so a later alternative can still accept the entry. Finish shows the
    // message now and ends the run.
    static Step Fail(int code, std::optional<std::string> message) {
        return {Step::PartFailed, code, std::move(message)};
    }
    static Step Finish(int code, const std::string& message) {
        Show(message);
        return {Step::Finished, code, {}};
    }

    // A 't' followed by '(' is a length check; any other 't' is a forbidden value, like '!'. Each
    // character without a case here must appear literally in the entry.
    Step Directive(char c) {
        switch (c) {
        case 'd':
            return Integer();
        case 'D':
            return LongNumber();
        case 'x':
            return Hexadecimal();
        case 'f':
            return Float();
        case 'A':
        case 'a':
        case 'p':
            return Characters(c);
        case 'L':
            return Length();
        case 't':
            return f_[1] == '(' ? Length() : Forbidden();
        case '!':
            return Forbidden();
        default:
            return Literal(c);
        }
    }

    // The character check comes before the range check, so "1x" reports the character. Leading
    // zeros are allowed ("0042" reads 42), and an empty entry reads 0, which fails any bounds
    // whose min is above 0.
    Step Integer() {
        ++f_;
        long long value = 0;
        for (; IsDigit(*in_); ++in_) {
            if (value < INT_MAX)
                value = value * 10 + (*in_ - '0');
            Accept(*in_);
        }
        SkipSeparator();
        long min = 0;
        long max = 0;
        ReadBounds(min, max);
        ReadModifiers();
        if (const char* bad = BadDigit())
            return Finish(VALID_CHARACTER, Format(kInvalidDigit, *bad));
        // Without a max, the directive only checks characters and returns Next, so the part goes
        // on.
        if (max == 0)
            return {};
        if (value < min || value > max)
            return Finish(VALID_RANGE, RangeMessage());
        return {Step::RangeChecked};
    }

    // Accumulates in double with no cap, so numbers beyond int range can be checked against bounds
    // such as "(0,9999999999)".
    Step LongNumber() {
        ++f_;
        double value = 0;
        for (; IsDigit(*in_); ++in_) {
            value = value * 10 + (*in_ - '0');
            Accept(*in_);
        }
        SkipSeparator();
        double min = 0;
        double max = 0;
        ReadFloatBounds(min, max);
        ReadModifiers();
        if (const char* bad = BadDigit())
            return Finish(VALID_CHARACTER, Format(kInvalidNumberCharacter, *bad));
        if (max == 0)
            return {};
        if (value < min || value > max)
            return Finish(VALID_RANGE, RangeMessage());
        return {Step::RangeChecked};
    }

    // Reads hex digits of either case, so "FF" is 255 and passes "x(0,255)". No modifiers are read
    // and the rest of the entry is not scanned. Its range message gets the bounds as unsigned
    // numbers rather than as their texts.
    Step Hexadecimal() {
        ++f_;
        long long value = 0;
        for (; std::isxdigit(static_cast<unsigned char>(*in_)); ++in_) {
            const char c = static_cast<char>(std::tolower(static_cast<unsigned char>(*in_)));
            if (value < INT_MAX)
                value = value * 16 + (IsDigit(c) ? c - '0' : c - 'a' + 10);
            Accept(*in_);
        }
        SkipSeparator();
        long min = 0;
        long max = 0;
        ReadBounds(min, max);
        if (max == 0)
            return {};
        if (value < min || value > max)
            return Finish(VALID_RANGE, Format(pErrFloatRange, static_cast<unsigned>(min),
                                              static_cast<unsigned>(max)));
        return {Step::RangeChecked};
    }

    // Everything from in_ to the end must be digits or '.', and this is checked before reading.
    // More than one point, as in "1.2.3", gives the one-point text with VALID_RANGE.
    Step Float() {
        ++f_;
        int points = 0;
        for (const char* p = in_; *p; ++p) {
            if (*p == '.')
                ++points;
            else if (!IsDigit(*p))
                return Finish(VALID_CHARACTER,
                              Format(Message(MENU_SET, kFloatCharacterMessage).c_str(), *p));
        }
        if (points > 1)
            return Finish(VALID_RANGE, Message(MENU_SET, kOnePointMessage));
        std::string number;
        for (; IsDigit(*in_) || *in_ == '.'; ++in_) {
            number += *in_;
            Accept(*in_);
        }
        SkipSeparator();
        const double value =
            number.empty() ? 0.0 : static_cast<float>(std::strtod(number.c_str(), nullptr));
        double min = 0;
        double max = 0;
        ReadFloatBounds(min, max);
        if (max == 0)
            return {};
        // The value and both bounds are compared after rounding to float, so an entry written
        // exactly as a bound, such as "0.1" against max 0.1, compares equal. An entry of "." alone
        // reads as 0.
        if (value < static_cast<float>(min) || value > static_cast<float>(max))
            return Finish(VALID_RANGE, RangeMessage());
        return {Step::RangeChecked};
    }

    // 'A' takes alphanumerics, 'a' takes letters and 'p' takes printable characters, plus any
    // character allowed by "+c"; the excluded set is not consulted. 'a' reports with the alpha
    // text, while 'A' and 'p' report with the alphanumeric text, given the character and the
    // allowed set.
    Step Characters(char kind) {
        ++f_;
        long min = 0;
        long max = 0;
        ReadBounds(min, max);
        ReadModifiers();
        for (; *in_; ++in_) {
            const auto u = static_cast<unsigned char>(*in_);
            const bool inClass = kind == 'A'   ? std::isalnum(u) != 0
                                 : kind == 'a' ? std::isalpha(u) != 0
                                               : std::isprint(u) != 0;
            if (!inClass && allowed_.find(*in_) == std::string::npos) {
                const int number = kind == 'a' ? kAlphaMessage : kAlnumMessage;
                return Fail(VALID_CHARACTER,
                            Format(Message(MENU_SET, number).c_str(), *in_, allowed_.c_str()));
            }
            Accept(*in_);
        }
        // The length checked is the whole entry's, not the number of characters read here.
        return CheckLength(min, max);
    }

    Step Length() {
        ++f_;
        long min = 0;
        long max = 0;
        ReadBounds(min, max);
        return CheckLength(min, max);
    }

    // Entry "abc" with "L(4,8)" is 3 long and fails with the range text. "L(3,3)" passes it and
    // ends the part.
    Step CheckLength(long min, long max) {
        if (max == 0)
            return {};
        const auto length = static_cast<long long>(std::strlen(entry_));
        if (length < min || length > max)
            return Fail(VALID_LENGTH, LengthMessage(min, max));
        return {Step::RangeChecked};
    }

    // The forbidden value is the text after the directive and one skipped character, up to ')' or
    // the format's end, so "!(abc)" rejects exactly "abc". Any other entry ends the whole run with
    // VALID_OK, and nothing after this directive is checked.
    Step Forbidden() {
        const char* start = f_ + 1;
        if (*start)
            ++start;
        const char* end = std::strchr(start, ')');
        const std::size_t n = end ? static_cast<std::size_t>(end - start) : std::strlen(start);
        if (std::strlen(entry_) == n && std::strncmp(entry_, start, n) == 0)
            return Finish(VALID_FORBIDDEN,
                          Format(Message(MENU_SET, kForbiddenMessage).c_str(), entry_));
        return {Step::Finished, VALID_OK, {}};
    }

    // A match consumes one character of both the entry and the format. A mismatch with nothing
    // accepted yet in the part fails without a message. Otherwise the message gets the entry
    // character, the expected one and the text accepted so far.
    Step Literal(char c) {
        if (*in_ != '\0' && *in_ == c) {
            Accept(c);
            ++in_;
            ++f_;
            return {};
        }
        if (acceptedLen_ == 0)
            return Fail(VALID_CHARACTER, std::nullopt);
        return Fail(VALID_CHARACTER,
                    Format(Message(MENU_SET, kLiteralMessage).c_str(), *in_, c, accepted_));
    }

    const char* entry_;
    const char* in_;
    const char* f_;
    char accepted_[kAcceptedMax + 1] = {};
    int acceptedLen_ = 0;
    // allowed_ and excluded_ hold the modifiers of the latest directive that read them. minText_
    // and maxText_ hold the bounds of the latest bounded directive, for RangeMessage.
    std::string allowed_;
    std::string excluded_;
    std::string minText_;
    std::string maxText_;
    bool floatBounds_ = false;
};

} // namespace

// A null or empty format accepts anything, and a null entry is checked as an empty one.
int ValidateEntry(const char* entry, const char* format) {
    if (!format || format[0] == '\0')
        return VALID_OK;
    FetchRangeTexts();
    return Validator(entry ? entry : "", format).Run();
}

// Runs ValidateEntry with messages captured instead of posted. It restores the previous capture
// target afterwards, so calls can nest. The one kept message has its line breaks turned to blanks
// and its leading blanks removed.
int textmenu::CheckEntry(const char* entry, const char* format, std::string* why) {
    std::string message;
    std::string* const saved = quietMessage;
    quietMessage = &message;
    const int result = ValidateEntry(entry, format);
    quietMessage = saved;
    for (char& c : message)
        if (c == '\n' || c == '\r')
            c = ' ';
    while (!message.empty() && message.front() == ' ')
        message.erase(0, 1);
    if (why)
        *why = message;
    return result;
}

// Skips one leading non-digit, reads min, skips one separator and returns max. For example,
// "(4,8)" stores 4 in *min and returns 8.
int getMinMax(const char* spec, int* min) {
    const char* p = spec ? spec : "";
    if (*p && !IsDigit(*p))
        ++p;
    const auto read = [&p] {
        long long n = 0;
        while (IsDigit(*p)) {
            if (n < INT_MAX)
                n = n * 10 + (*p - '0');
            ++p;
        }
        return static_cast<int>(CapToInt(n));
    };
    const int low = read();
    if (min)
        *min = low;
    if (*p)
        ++p;
    return read();
}

// Without a spec, the length must be exactly 4. Returns null when the length fits, and otherwise
// NlsBuf holding the exact or range length text.
char* ValidateEntryLen(const char* entry, const char* spec) {
    const long length = entry ? static_cast<long>(std::strlen(entry)) : 0;
    int min = 4;
    int max = 4;
    if (spec)
        max = getMinMax(spec, &min);
    if (length >= min && length <= max)
        return nullptr;
    Nlssprintf(NlsBuf, pDrvCoreDB, VALID_SET,
               min == max ? kLengthExactMessage : kLengthRangeMessage, min, max);
    return NlsBuf;
}

// Returns the first non-digit as an unsigned char value, which is never 0. Returns 0 when the
// entry is null, empty or all digits.
int ValidateEntryDigit(const char* entry) {
    for (const char* p = entry ? entry : ""; *p; ++p)
        if (!IsDigit(*p))
            return static_cast<unsigned char>(*p);
    return 0;
}

// Checks length before characters. It posts with PostMsg directly, so CheckEntry's capture does
// not take these messages.
int ValidateEntryTty(const char* entry, const char* spec) {
    if (const char* message = ValidateEntryLen(entry, spec)) {
        PostMsg("%s", message);
        return VALID_LENGTH;
    }
    if (const int bad = ValidateEntryDigit(entry)) {
        PostMsg(kInvalidDigit, bad);
        return VALID_CHARACTER;
    }
    return VALID_OK;
}
