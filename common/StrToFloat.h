// Text-to-number conversion of the window edits.
// Exports: EConvertError, StrToFloat, LocaleDecimalSeparator, TrimBlanks.
#pragma once

#include <stdexcept>
#include <string>
#include <string_view>

// Raised for a text that is not a number; the message is the one shown to the user.
class EConvertError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

// The decimal separator of the current C locale (LC_NUMERIC), '.' when it has none.
char LocaleDecimalSeparator();

// Converts an edit's text to a double. Accepted: blanks before and after, an optional sign,
// digits with at most one decimal separator (at least one digit in all), and an optional
// exponent "e"/"E" with an optional sign and at least one digit. Refused with
// "'<text>' is not a valid floating point value": anything else, including "nan", "inf",
// group separators and values whose magnitude overflows to infinity.
double StrToFloat(std::string_view text, char decimalSeparator);
double StrToFloat(std::string_view text);

// The text without the blanks that StrToFloat accepts before and after a number.
std::string_view TrimBlanks(std::string_view text);
