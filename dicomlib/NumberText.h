#pragma once
// Locale-independent readers of the decimal and integer strings of a dataset (DS, IS and private texts), so
// a user's decimal comma never changes a spacing, a position or a shutter edge, and no value read from a file
// can overflow an integer.
#include <cstdint>
#include <string_view>

#include "dicomlib/IOD.h"

namespace numtext {

// The value bytes of an element up to its length or its first zero byte; empty when the element is absent,
// has no bytes or has an undefined length.
std::string_view ElementText(const IOD* elt);
// As atoi: leading blanks skipped, an optional sign, the digits that follow; 0 without digits. Saturates at
// the 32-bit limits instead of overflowing.
int32_t ToInt(std::string_view text);
// A whole number and nothing else: blanks around, an optional sign, digits, within 32 bits. False (out
// unchanged) for anything more or less: "3abc", "1e9" and "4294967297" are not numbers of this kind.
bool ReadWholeInt(std::string_view text, int32_t& out);
// As sscanf "%lf": leading blanks skipped, then the longest decimal number. False (out unchanged) when no
// number starts there or the number is not finite.
bool ReadDouble(std::string_view text, double& out);
// As atof: ReadDouble, else 0.0.
double ToDouble(std::string_view text);

} // namespace numtext
