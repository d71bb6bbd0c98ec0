// Text-to-number conversion of the window edits.
#include "StrToFloat.h"

#include <cctype>
#include <clocale>
#include <cmath>
#include <cstdlib>

namespace {

// The six blanks are listed by value, so the set that TrimBlanks strips does not change with the
// locale the way isspace's can.
bool IsBlank(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
}
bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

// The message quotes the text as it was given, blanks included, not the trimmed number.
[[noreturn]] void Refuse(std::string_view text) {
    throw EConvertError("'" + std::string(text) + "' is not a valid floating point value");
}

} // namespace

// A separator longer than one character cannot be matched against a single char, so it falls back
// to '.' just like a missing one.
char LocaleDecimalSeparator() {
    const std::lconv* conv = std::localeconv();
    if (conv != nullptr && conv->decimal_point != nullptr && conv->decimal_point[0] != '\0' &&
        conv->decimal_point[1] == '\0')
        return conv->decimal_point[0];
    return '.';
}

// Trims both ends: "  2.5\t" gives "2.5", and a text of blanks only gives an empty view, which
// StrToFloat refuses because it has no digit.
std::string_view TrimBlanks(std::string_view text) {
    std::size_t begin = 0;
    std::size_t end = text.size();
    while (begin < end && IsBlank(text[begin]))
        ++begin;
    while (end > begin && IsBlank(text[end - 1]))
        --end;
    return text.substr(begin, end - begin);
}

double StrToFloat(std::string_view text) {
    return StrToFloat(text, LocaleDecimalSeparator());
}

double StrToFloat(std::string_view text, char decimalSeparator) {
    const std::string_view number = TrimBlanks(text);
    const std::size_t end = number.size();

    // Validate the whole grammar first, then build a canonical "C" spelling for strtod, so
    // the result does not depend on the process locale.
    std::string canonical;
    std::size_t i = 0;
    if (i < end && (number[i] == '+' || number[i] == '-'))
        canonical += number[i++];
    // Counts the digits on both sides of the separator together, so "5." and ".5" pass while a
    // lone separator is refused.
    int digits = 0;
    while (i < end && IsDigit(number[i])) {
        canonical += number[i++];
        ++digits;
    }
    if (i < end && number[i] == decimalSeparator) {
        canonical += '.';
        ++i;
        while (i < end && IsDigit(number[i])) {
            canonical += number[i++];
            ++digits;
        }
    }
    if (digits == 0)
        Refuse(text);
    if (i < end && (number[i] == 'e' || number[i] == 'E')) {
        canonical += 'e';
        ++i;
        if (i < end && (number[i] == '+' || number[i] == '-'))
            canonical += number[i++];
        int expDigits = 0;
        while (i < end && IsDigit(number[i])) {
            canonical += number[i++];
            ++expDigits;
        }
        if (expDigits == 0)
            Refuse(text);
    }
    // Anything left over, such as "1.2.3" or "4x", is refused here.
    if (i != end)
        Refuse(text);

    // strtod reads "." as the separator only in the "C" numeric locale; swap it for the
    // current locale's one when they differ.
    const char cSeparator = LocaleDecimalSeparator();
    if (cSeparator != '.')
        for (char& c : canonical)
            if (c == '.')
                c = cSeparator;
    char* stop = nullptr;
    const double value = std::strtod(canonical.c_str(), &stop);
    // An overflow such as "1e999" comes back from strtod as infinity and is refused; an underflow
    // to zero is accepted.
    if (stop == nullptr || *stop != '\0' || std::isinf(value))
        Refuse(text);
    return value;
}
