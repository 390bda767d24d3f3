/*
 * Reads numbers from input words and checks them, turning each failure into one stop-level error
 * that names the file, line and quantity. The check_ functions only sort a word into a read_fault.
 * report_read_fault turns a fault into its message, and the checked_ and read_ wrappers join the
 * two; the read_ ones also move a da_line past the word. word_stream and line_at_position serve
 * readers of plain FILE streams. The bound functions test values already read against physical
 * ranges, singly or over a masked map.
 */
#include "framework/checked_read.h"

#include <cctype>

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <system_error>

#include "framework/errors.h"
#include "framework/framework_messages.h"
#include "framework/text.h"

namespace {

namespace msg = framework_msg;

// A range end as the messages print it: an int without decimals, the open ends as words.
std::string bound_text(double v) {
    // Ends at or beyond DBL_MAX either way print as words, so a caller with an open range passes
    // -DBL_MAX or DBL_MAX; other ends print with %.10g, 90 as "90" and 0.25 as "0.25".
    if (v <= -DBL_MAX) return "-infinity";
    if (v >= DBL_MAX) return "infinity";
    char text[40];
    std::snprintf(text, sizeof text, "%.10g", v);
    return text;
}

} // namespace

bool out_of_range_is_underflow(const char* b, const char* e) {
    // The text is copied because strtod needs a terminated string; "1e-400" reads finite and below
    // 1, so true, while "1e400" reads infinite, so false.
    const std::string text(b, e);
    const double v = std::strtod(text.c_str(), nullptr);
    return std::isfinite(v) && std::fabs(v) < 1.0;
}

// Leaves the line where it is; `after` also counts the delimiters behind the word, so skipping it
// puts the line at the next word. An empty result means no word is left.
std::string_view peek_word(const da_line& line, std::size_t* after) {
    const std::string_view rest = line.rest_view();
    std::size_t i = 0;
    while (i < rest.size() && daIsDelimiter(rest[i]))
        ++i;
    std::size_t j = i;
    while (j < rest.size() && !daIsDelimiter(rest[j]))
        ++j;
    std::size_t k = j;
    while (k < rest.size() && daIsDelimiter(rest[k]))
        ++k;
    *after = k;
    return rest.substr(i, j - i);
}

read_fault check_double_word(std::string_view word, double lo, double hi, double* value) {
    if (word.empty()) return read_fault::missing;
    const char* b = word.data();
    const char* e = word.data() + word.size();
    // from_chars takes no leading plus, so one is dropped; "+-5", "++5" and a lone "+" keep it and
    // fail as not numbers.
    if (*b == '+' && e - b > 1 && b[1] != '-' && b[1] != '+') ++b;
    double v = 0.0;
    const auto r = std::from_chars(b, e, v);
    // A word with anything after the number, such as "12abc", is not a number rather than a partly
    // read one.
    if (r.ec == std::errc::invalid_argument || r.ptr != e) return read_fault::not_number;
    if (r.ec == std::errc::result_out_of_range) {
        // from_chars leaves the value as it was when a number is beyond a double either way:
        // one too small reads as 0, as the C library reads it; one too large has no value.
        if (out_of_range_is_underflow(b, e))
            v = 0.0;
        else
            return read_fault::not_finite;
    } else if (!std::isfinite(v)) {
        // from_chars reads "inf" and "nan", so these land here.
        return read_fault::not_finite;
    }
    *value = v;
    // The value is stored before the range test, so the caller sees an out-of-range number; on the
    // other faults *value is left untouched.
    if (!(v >= lo && v <= hi)) return read_fault::out_of_range;
    return read_fault::none;
}

namespace {

// The whole of `word` as plain decimal digits (a sign allowed) within [lo, hi].
read_fault check_int_digits(std::string_view word, int lo, int hi, int* value) {
    if (word.empty()) return read_fault::missing;
    const char* b = word.data();
    const char* e = word.data() + word.size();
    if (*b == '+' && e - b > 1 && b[1] != '-' && b[1] != '+') ++b;
    long long v = 0;
    const auto r = std::from_chars(b, e, v, 10);
    if (r.ec == std::errc::invalid_argument) return read_fault::not_number;
    // A partial integer read is not_integer when the whole word reads as a double ("1.5", "2e3")
    // and not_number otherwise ("12abc").
    if (r.ptr != e) {
        double d = 0.0;
        const auto rd = std::from_chars(b, e, d);
        return rd.ec == std::errc() && rd.ptr == e ? read_fault::not_integer
                                                   : read_fault::not_number;
    }
    // Outside [lo, hi] the stored value is clamped into int's range: "3000000000" with hi INT_MAX
    // stores INT_MAX.
    if (r.ec == std::errc::result_out_of_range || v < lo || v > hi) {
        *value = v < INT_MIN ? INT_MIN : v > INT_MAX ? INT_MAX : static_cast<int>(v);
        return read_fault::out_of_range;
    }
    *value = static_cast<int>(v);
    return read_fault::none;
}

} // namespace

read_fault check_int_word(std::string_view word, int lo, int hi, int* value) {
    const read_fault plain = check_int_digits(word, lo, hi, value);
    // Only a word that failed as plain digits gets the further looks below; success or a range
    // fault returns at once.
    if (plain != read_fault::not_integer && plain != read_fault::not_number) return plain;
    // Other programs write whole numbers with decimals ("90.0", "90."): the digits before a
    // fraction of zeros are the number.
    const std::size_t point = word.find('.');
    // "90.0" and "90." read as 90; ".0", with no digit before the point, and "90.5" fall through
    // to the double test.
    if (point != std::string_view::npos && point > 0 &&
        std::isdigit(static_cast<unsigned char>(word[point - 1])) &&
        word.find_first_not_of('0', point + 1) == std::string_view::npos)
        return check_int_digits(word.substr(0, point), lo, hi, value);
    double d = 0.0;
    // A word that is no number at all keeps its plain fault. One that reads as a double, or lies
    // beyond a double's range, is an exponent fault when it has e or E ("1e3", "1e999"). Otherwise
    // it is not finite for "inf" or "nan" and not an integer for "90.5".
    const read_fault as_double = check_double_word(word, -DBL_MAX, DBL_MAX, &d);
    if (as_double != read_fault::none && as_double != read_fault::not_finite) return plain;
    if (word.find_first_of("eE") != std::string_view::npos) return read_fault::exponent;
    return as_double == read_fault::not_finite ? as_double : plain;
}

bool report_read_fault(read_fault fault, const read_place& at, const char* what,
                       std::string_view word, double lo, double hi) {
    const std::string file(at.file);
    // The message shows at most 60 characters of the word.
    const std::string w(word.substr(0, 60));
    // Every fault raises a stop error and returns false; only none returns true.
    switch (fault) {
    case read_fault::none:
        return true;
    case read_fault::missing:
        raise_error(ERR_STOP, msg::kValueMissing, file.c_str(), at.line, what);
        break;
    case read_fault::not_number:
        // A word in brackets is a replacement key, not a mistyped number: the user looks at
        // the replacement cards, or learns that this file takes no keys.
        raise_error(ERR_STOP,
                    w.front() != '['   ? msg::kValueNotNumber
                    : at.keys_replaced ? msg::kValueUnreplacedKey
                                       : msg::kValueKeyNotReplacedHere,
                    file.c_str(), at.line, what, w.c_str());
        break;
    case read_fault::not_integer:
        raise_error(ERR_STOP, msg::kValueNotInteger, file.c_str(), at.line, what, w.c_str());
        break;
    case read_fault::not_finite:
        raise_error(ERR_STOP, msg::kValueNotFinite, file.c_str(), at.line, what, w.c_str());
        break;
    case read_fault::exponent:
        raise_error(ERR_STOP, msg::kValueExponent, file.c_str(), at.line, what, w.c_str());
        break;
    case read_fault::out_of_range:
        raise_error(ERR_STOP, msg::kValueOutOfRange, file.c_str(), at.line, what, w.c_str(),
                    bound_text(lo).c_str(), bound_text(hi).c_str());
        break;
    }
    return false;
}

bool checked_double_word(std::string_view word, const read_place& at, const char* what,
                         double* value, double lo, double hi) {
    const read_fault f = check_double_word(word, lo, hi, value);
    return f == read_fault::none || report_read_fault(f, at, what, word, lo, hi);
}

bool checked_int_word(std::string_view word, const read_place& at, const char* what, int* value,
                      int lo, int hi) {
    const read_fault f = check_int_word(word, lo, hi, value);
    return f == read_fault::none || report_read_fault(f, at, what, word, lo, hi);
}

bool read_checked_double(da_line& line, const read_place& at, const char* what, double* value,
                         double lo, double hi) {
    std::size_t after = 0;
    const std::string_view word = peek_word(line, &after);
    const bool ok = checked_double_word(word, at, what, value, lo, hi);
    // A faulty word is consumed too, so the next read starts after it; when no word is left
    // nothing is skipped.
    if (!word.empty()) line.skip(after);
    return ok;
}

bool read_checked_int(da_line& line, const read_place& at, const char* what, int* value, int lo,
                      int hi) {
    std::size_t after = 0;
    const std::string_view word = peek_word(line, &after);
    const bool ok = checked_int_word(word, at, what, value, lo, hi);
    if (!word.empty()) line.skip(after);
    return ok;
}

namespace {

// A line with no word left reads 0 (within the range, or the range's Error line); otherwise the
// checked reader `read` takes the word.
template <class T, class Read>
bool read_optional(da_line& line, const read_place& at, const char* what, T* value, T lo, T hi,
                   Read read) {
    std::size_t after = 0;
    // No word left reads as 0: with range [1, 10] an empty line stores 0 and reports the word "0"
    // as outside 1 to 10.
    if (!peek_word(line, &after).empty()) return read(line, at, what, value, lo, hi);
    *value = 0;
    return (0 >= lo && 0 <= hi) ||
           report_read_fault(read_fault::out_of_range, at, what, "0", lo, hi);
}

} // namespace

bool read_optional_double(da_line& line, const read_place& at, const char* what, double* value,
                          double lo, double hi) {
    return read_optional(line, at, what, value, lo, hi, read_checked_double);
}

bool read_optional_int(da_line& line, const read_place& at, const char* what, int* value, int lo,
                       int hi) {
    return read_optional(line, at, what, value, lo, hi, read_checked_int);
}

int words_left(const da_line& line) {
    // Counts on a copy so the caller's line stays where it is.
    da_line rest(std::string(line.rest_view()));
    int n = 0;
    for (std::size_t after = 0; !peek_word(rest, &after).empty(); rest.skip(after))
        ++n;
    return n;
}

bool report_twice(const read_place& at, const char* what, long long id, int first_line) {
    const std::string file(at.file);
    // Names the id with the line of its first appearance and the current line; always false, so
    // callers can return it.
    raise_error(ERR_STOP, msg::kValueTwice, file.c_str(), what, id, first_line, at.line);
    return false;
}

int line_at_position(std::FILE* fp) {
    // Counts newlines from the file's start up to the current offset, then seeks back: after
    // "a\nb\n" (offset 4) it returns 3. The cost grows with the offset; a null stream or a failed
    // ftell gives 1.
    if (fp == nullptr) return 1;
    const long pos = std::ftell(fp);
    if (pos < 0) return 1;
    std::rewind(fp);
    int line = 1;
    for (long i = 0; i < pos; ++i) {
        const int c = std::fgetc(fp);
        if (c == EOF) break;
        if (c == '\n') ++line;
    }
    std::fseek(fp, pos, SEEK_SET);
    return line;
}

std::string_view word_stream::next() {
    word_.clear();
    if (fp_ == nullptr) return word_;
    int c = std::fgetc(fp_);
    while (c != EOF && std::isspace(c)) {
        if (c == '\n') ++line_;
        c = std::fgetc(fp_);
    }
    if (c == EOF) return word_;
    // A word's line is the one where it starts, taken after the whitespace before it.
    word_line_ = line_;
    while (c != EOF && !std::isspace(c)) {
        word_.push_back(static_cast<char>(c));
        c = std::fgetc(fp_);
    }
    // The character that ended the word is pushed back, so a newline behind it is counted by the
    // next call. The returned view is of word_ and lasts until the next call.
    if (c != EOF) std::ungetc(c, fp_);
    return word_;
}

// ---- Physical bounds ------------------------------------------------------------------------

bool within_bound(double v, phys_bound b) {
    // A NaN or infinity fails every bound.
    if (!std::isfinite(v)) return false;
    switch (b) {
    case phys_bound::fraction:
        return v >= 0.0 && v <= 1.0;
    case phys_bound::non_negative:
        return v >= 0.0;
    case phys_bound::positive:
        return v > 0.0;
    case phys_bound::porosity:
        return v > 0.0 && v <= 1.0;
    }
    return false;
}

const char* bound_words(phys_bound b) {
    switch (b) {
    case phys_bound::fraction:
        return "from 0 to 1";
    case phys_bound::non_negative:
        return "0 or more";
    case phys_bound::positive:
        return "more than 0";
    case phys_bound::porosity:
        return "more than 0 and at most 1";
    }
    return "";
}

bool check_bound_at(double v, phys_bound b, const std::string& where, const char* what) {
    if (within_bound(v, b)) return true;
    raise_error(ERR_STOP, msg::kValueBound, where.c_str(), what, v, bound_words(b));
    return false;
}

std::string place_text(const read_place& at) {
    return "file " + std::string(at.file) + ", line " + std::to_string(at.line);
}

bool check_bound(double v, phys_bound b, const read_place& at, const char* what) {
    // The place text is built only when the value fails.
    return within_bound(v, b) || check_bound_at(v, b, place_text(at), what);
}

bool check_below(double v, double limit, const std::string& where, const char* what,
                 const char* limit_what) {
    // Strict: a value equal to the limit fails, and so does NaN.
    if (v < limit) return true;
    raise_error(ERR_STOP, msg::kValueNotBelow, where.c_str(), what, v, limit_what, limit);
    return false;
}

bool check_between(double v, double low, double high, const std::string& where, const char* what,
                   const char* low_what, const char* high_what) {
    // Both ends are included; NaN fails.
    if (v >= low && v <= high) return true;
    raise_error(ERR_STOP, msg::kValueNotBetween, where.c_str(), what, v, low_what, low, high_what,
                high);
    return false;
}

bool read_bounded_double(da_line& line, const read_place& at, const char* what, double* value,
                         phys_bound b) {
    // A read fault stops before the bound check, so a bad word gives one error line.
    return read_checked_double(line, at, what, value) && check_bound(*value, b, at, what);
}

bool check_map_bound(const double* values, int* const* mask, int rows, int cols, phys_bound b,
                     std::string_view map, const char* what) {
    // Scans the map row by row from 1; mask 0 marks a cell outside the area, and other mask
    // numbers index `values`. Only the first failing cell is reported, by map, row and column.
    for (int r = 1; r <= rows; ++r)
        for (int c = 1; c <= cols; ++c) {
            const int i = mask[r][c];
            if (i == 0 || within_bound(values[i], b)) continue;
            return check_bound_at(values[i], b,
                                  "map " + std::string(map) + ", row " + std::to_string(r) +
                                      ", column " + std::to_string(c),
                                  what);
        }
    return true;
}
