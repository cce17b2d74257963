#include "dicomlib/NumberText.h"

#include <algorithm>
#include <charconv>
#include <climits>
#include <cmath>

namespace {

bool IsBlank(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

std::string_view SkipBlanks(std::string_view text) {
    std::size_t i = 0;
    while (i < text.size() && IsBlank(text[i]))
        ++i;
    return text.substr(i);
}

} // namespace

namespace numtext {

std::string_view ElementText(const IOD* elt) {
    if (!elt || !elt->m_value || elt->m_length == IOD::kUndefinedLength)
        return {};
    const auto* bytes = reinterpret_cast<const char*>(elt->m_value.get());
    // The stated length may exceed the bytes held, so the smaller of the two bounds the search.
    const std::size_t n = static_cast<std::size_t>(std::min<uint64_t>(elt->m_length, elt->m_valueCapacity));
    // The view borrows the element's memory and must not outlive it.
    return std::string_view(bytes, std::find(bytes, bytes + n, '\0') - bytes);
}

int32_t ToInt(std::string_view text) {
    text = SkipBlanks(text);
    bool negative = false;
    if (!text.empty() && (text[0] == '+' || text[0] == '-')) {
        negative = text[0] == '-';
        text.remove_prefix(1);
    }
    int64_t value = 0;
    for (char c : text) {
        if (c < '0' || c > '9')
            break;
        value = value * 10 + (c - '0');
        // The cap is one above INT32_MAX so that -2147483648 stays exact; the same digits without
        // a minus come down to 2147483647 in the clamp.
        if (value > int64_t{INT32_MAX} + 1) {
            value = int64_t{INT32_MAX} + 1;
            // Further digits only make it larger: it is saturated either way.
        }
    }
    value = negative ? -value : value;
    return static_cast<int32_t>(std::clamp<int64_t>(value, INT32_MIN, INT32_MAX));
}

bool ReadWholeInt(std::string_view text, int32_t& out) {
    text = SkipBlanks(text);
    while (!text.empty() && IsBlank(text.back()))
        text.remove_suffix(1);
    bool negative = false;
    if (!text.empty() && (text[0] == '+' || text[0] == '-')) {
        negative = text[0] == '-';
        text.remove_prefix(1);
    }
    if (text.empty())
        return false;
    int64_t value = 0;
    for (char c : text) {
        if (c < '0' || c > '9')
            return false;
        value = value * 10 + (c - '0');
        if (value > int64_t{INT32_MAX} + 1)
            return false;
    }
    value = negative ? -value : value;
    // 2147483648 passes the loop's limit and is refused here unless a minus made it INT32_MIN.
    if (value < INT32_MIN || value > INT32_MAX)
        return false;
    out = static_cast<int32_t>(value);
    return true;
}

bool ReadDouble(std::string_view text, double& out) {
    text = SkipBlanks(text);
    // from_chars takes no leading plus; sscanf does.
    if (!text.empty() && text[0] == '+') {
        text.remove_prefix(1);
        // Without this, from_chars would read the "-5" left of "+-5" as a number.
        if (!text.empty() && (text[0] == '+' || text[0] == '-'))
            return false;
    }
    double value = 0.0;
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // Text after the number is ignored, so "1.5abc" gives 1.5; "inf" parses without error and
    // fails only the finite test.
    if (error != std::errc() || end == text.data() || !std::isfinite(value))
        return false;
    out = value;
    return true;
}

double ToDouble(std::string_view text) {
    double value = 0.0;
    return ReadDouble(text, value) ? value : 0.0;
}

} // namespace numtext
