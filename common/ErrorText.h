// Text of the error box.
// Exports: ErrorBoxText.
#pragma once

#include <string>

// The message as the error box shows it: a "." is appended when the last character sorts
// after "." (compared as an unsigned byte); an empty message stays empty.
std::string ErrorBoxText(std::string message);
