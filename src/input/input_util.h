// Small helpers shared by the series, map and mapping-table readers: number and token
// scanning over views into text the caller owns (no allocation, so the map readers can run it
// over millions of values), and printf-style formatting of their messages.
#pragma once

#include <charconv>
#include <climits>
#include <cmath>
#include <cstddef>
#include <cstdio>
#include <string>
#include <string_view>
#include <system_error>

#include "framework/checked_read.h"
#include "framework/errors.h"

namespace input_util {

// Blank, TAB, carriage return, line feed, vertical tab and form feed: the characters the C
// library's formatted input skips.
inline bool is_space(char c) {
    return c == ' ' || (c >= '\t' && c <= '\r');
}

// Separators of the series data lines: white space and commas.
inline bool is_series_sep(char c) {
    return is_space(c) || c == ',';
}

// Removes white space from both ends of `s`.
inline std::string_view trim(std::string_view s) {
    while (!s.empty() && is_space(s.front()))
        s.remove_prefix(1);
    while (!s.empty() && is_space(s.back()))
        s.remove_suffix(1);
    return s;
}

// Removes trailing blanks, TABs and carriage returns (how series names are compared).
inline std::string_view trim_name_end(std::string_view s) {
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r'))
        s.remove_suffix(1);
    return s;
}

// Longest numeric prefix of [p, end) as a double, like "%lf" without the white-space skip:
// returns the character after the number, or `p` itself when no number starts there.
inline const char* double_prefix(const char* p, const char* end, double& v) {
    const char* q = p;
    if (q < end && *q == '+' && q + 1 < end && *(q + 1) != '-' && *(q + 1) != '+') ++q;
    auto r = std::from_chars(q, end, v);
    if (r.ec == std::errc::invalid_argument) return p;
    if (r.ec == std::errc::result_out_of_range) {
        // Values beyond the double range read as the C library reads them: too large as an
        // infinity, too small as 0.
        if (out_of_range_is_underflow(q, r.ptr))
            v = 0.0;
        else
            v = (*q == '-') ? -HUGE_VAL : HUGE_VAL;
    }
    return r.ptr;
}

// Longest integer prefix of [p, end) like "%d": returns the character after it, or `p`
// when no integer starts there. `overflow` is set when the digits do not fit an int.
inline const char* int_prefix(const char* p, const char* end, int& v, bool& overflow) {
    const char* q = p;
    overflow = false;
    if (q < end && *q == '+' && q + 1 < end && *(q + 1) != '-' && *(q + 1) != '+') ++q;
    auto r = std::from_chars(q, end, v, 10);
    if (r.ec == std::errc::invalid_argument) return p;
    if (r.ec == std::errc::result_out_of_range) overflow = true;
    return r.ptr;
}

// True when the whole of `tok` is a whole number that fits an int, by the one rule of
// check_int_word ("1.0" is 1; "1.5", "1e0" and digits beyond an int are none).
inline bool whole_int(std::string_view tok, int& v) {
    bool overflow = false;
    const char* e = int_prefix(tok.data(), tok.data() + tok.size(), v, overflow);
    if (!tok.empty() && e == tok.data() + tok.size() && !overflow) return true;
    return check_int_word(tok, INT_MIN, INT_MAX, &v) == read_fault::none;
}

// True when the whole of `tok` is one real number (an infinity or NaN included).
inline bool whole_double(std::string_view tok, double& v) {
    if (tok.empty()) return false;
    const char* e = double_prefix(tok.data(), tok.data() + tok.size(), v);
    return e == tok.data() + tok.size();
}

// Splits off the next token of `s` (separators by `sep`); empty when none is left.
template <class Sep> inline std::string_view next_token(std::string_view& s, Sep sep) {
    std::size_t i = 0;
    while (i < s.size() && sep(s[i]))
        ++i;
    std::size_t j = i;
    while (j < s.size() && !sep(s[j]))
        ++j;
    std::string_view tok = s.substr(i, j - i);
    s.remove_prefix(j);
    return tok;
}

// "%d" on a text: leading white space skipped, longest integer prefix; false when none.
inline bool scan_int(std::string_view s, int& v) {
    std::size_t i = 0;
    while (i < s.size() && is_space(s[i]))
        ++i;
    bool overflow = false;
    const char* b = s.data() + i;
    const char* e = int_prefix(b, s.data() + s.size(), v, overflow);
    return e != b && !overflow;
}

// The ID of a fixed-width ID field: its first word, which must be a whole number that fits an
// int ("1.5" or "12ab" is no ID); false when it is not or the field is blank.
inline bool id_field(std::string_view field, int& v) {
    return whole_int(next_token(field, is_space), v);
}

// printf-style formatting into a string of any length.
template <class... A> std::string format(const char* f, A... a) {
    int n = std::snprintf(nullptr, 0, f, a...);
    std::string s(n > 0 ? static_cast<size_t>(n) : 0, '\0');
    if (n > 0) std::snprintf(s.data(), s.size() + 1, f, a...);
    return s;
}

// Writes a text on standard output as it is (a "%" in a name prints unchanged).
inline void print(const std::string& s) {
    std::fwrite(s.data(), 1, s.size(), stdout);
}

// Prints `text` on standard output and stops the run: code 4000 reported through the error
// record (main thread only; the record has no lock).
inline void stop_run(const std::string& text) {
    raise_error(ERR_STOP, text);
    main_err(&errptr);
}

} // namespace input_util
