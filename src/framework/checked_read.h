// Checked number readers: the next word of an input line must be a whole number (all of the
// word, not its leading digits), finite, and inside the range the quantity can take; anything
// else stops the run with an Error line naming the file and the line (code 4000). Used by the
// readers of the input files on top of the word readers of `text`; the quiet forms only say
// what was wrong, for readers that print a fixed message of their own first.
#pragma once

#include <cfloat>
#include <climits>
#include <cstddef>
#include <cstdio>
#include <string>
#include <string_view>

struct da_line;

// Why a word is not a value the reader can use.
enum class read_fault {
    none,
    missing,
    not_number,
    not_integer,
    not_finite,
    out_of_range,
    exponent, // a number in exponent form where a whole number is written plainly
};

// Where a reader is: the file's name and the 1-based line its words come from, and whether
// replacement keys are replaced in that file (its lines pass through the line readers); a key
// where a value belongs is then one no value replaced, otherwise one the file cannot take.
struct read_place {
    std::string_view file;
    int line = 0;
    bool keys_replaced = true;
};

// The next word of `line` (split as the word readers split) without taking it; *after is the
// offset past it and the delimiters that follow, for da_line::skip. Empty when none is left.
std::string_view peek_word(const da_line& line, std::size_t* after);

// For a number written in [b, e) that from_chars found beyond a double: true when it is too
// small (it reads as 0), false when it is too large (it overflows to infinity).
bool out_of_range_is_underflow(const char* b, const char* e);
// The whole of `word` as a finite double within [lo, hi] (a leading '+' is allowed).
read_fault check_double_word(std::string_view word, double lo, double hi, double* value);
// The whole of `word` as an int within [lo, hi], by the one rule for every whole number of
// an input file or card: digits with an optional sign, and a fraction of zeros after them
// ("90.0" and "90." read 90, since other programs write whole numbers so); a fraction that is
// not zero is not_integer, a number in exponent form ("1e3") exponent, and one beyond [lo, hi]
// (the int range at most) out_of_range.
read_fault check_int_word(std::string_view word, int lo, int hi, int* value);
// True for a number check_int_word refuses as a whole number (a fraction, an exponent form,
// one beyond its range), as against a word that is no number at all: readers with a message
// of their own for a word give these the Error line of report_read_fault.
inline bool whole_number_fault(read_fault f) {
    return f == read_fault::not_integer || f == read_fault::exponent ||
           f == read_fault::out_of_range;
}

// Prints the Error line of `fault` for the value `what` written `word` at `at` (range lo..hi),
// and raises the stop (code 4000). Always returns false.
bool report_read_fault(read_fault fault, const read_place& at, const char* what,
                       std::string_view word, double lo, double hi);

// Takes the next word of `line` as the value `what`; false after the Error line (the line's
// position is then past the word, or unchanged when no word was left).
bool read_checked_double(da_line& line, const read_place& at, const char* what, double* value,
                         double lo = -DBL_MAX, double hi = DBL_MAX);
bool read_checked_int(da_line& line, const read_place& at, const char* what, int* value,
                      int lo = INT_MIN, int hi = INT_MAX);
// As above where the file's format lets a value be left out: a line with no word left reads
// as 0 (and stays where it is); a word that is there must be a number all the same.
bool read_optional_double(da_line& line, const read_place& at, const char* what, double* value,
                          double lo = -DBL_MAX, double hi = DBL_MAX);
bool read_optional_int(da_line& line, const read_place& at, const char* what, int* value,
                       int lo = INT_MIN, int hi = INT_MAX);
// The number of words left on `line`.
int words_left(const da_line& line);
// As above on a word the reader has split off itself.
bool checked_double_word(std::string_view word, const read_place& at, const char* what,
                         double* value, double lo = -DBL_MAX, double hi = DBL_MAX);
bool checked_int_word(std::string_view word, const read_place& at, const char* what, int* value,
                      int lo = INT_MIN, int hi = INT_MAX);

// An id that must be unique given a second time: the Error line naming both lines, and the
// stop. Always returns false.
// The white-space separated words of a file read as one stream (line breaks do not matter),
// with the line each word begins on: for readers whose blocks may run across lines.
class word_stream {
  public:
    explicit word_stream(std::FILE* fp) : fp_(fp) {}
    // The next word; empty at the end of the file. Valid until the next call.
    std::string_view next();
    // The line (from 1) of the last word handed out (of the file's last word at its end).
    int line() const { return word_line_; }
    // Where that word stands in `file`: no line reader passes over these words, so keys are
    // not replaced in them.
    read_place place(std::string_view file) const { return {file, word_line_, false}; }

  private:
    std::FILE* fp_;
    std::string word_;
    int line_ = 1, word_line_ = 1;
};

// The line (from 1) that the read position of `fp` stands on, counted afresh from the start of
// the file; the position is kept. For messages only: it reads the file up to the position.
int line_at_position(std::FILE* fp);

bool report_twice(const read_place& at, const char* what, long long id, int first_line);

// ---- Physical bounds ------------------------------------------------------------------------
// The bounds no soil, water or structure can break, checked where each value is read: a value
// outside its bound stops the run (code 4000) with an Error line naming where it was read (the
// file and line, a card, a map cell or a table ID), the value and the bound. They hold whatever
// the value is a guess of; no bound here says what is plausible.
enum class phys_bound : unsigned char {
    fraction,     // 0 to 1: shares, albedo, weights
    non_negative, // 0 or more: conductivities, concentrations, rates, areas, lengths
    positive,     // more than 0: section dimensions, divisors, roughness, pore-size index
    porosity,     // more than 0 and at most 1
};

// True when `v` is a finite number within `b`.
bool within_bound(double v, phys_bound b);
// The bound in the messages' words ("from 0 to 1", "0 or more", ...).
const char* bound_words(phys_bound b);
// `v`, read at `at` as `what`, within `b`; otherwise the Error line and the stop (false).
bool check_bound(double v, phys_bound b, const read_place& at, const char* what);
// As check_bound where the value has no line of its own: `where` names it ("card SCF",
// "map por.asc, row 3, column 2", "table GREEN_AMPT_INFILTRATION of file v.cmt, ID 4").
bool check_bound_at(double v, phys_bound b, const std::string& where, const char* what);
// Takes the next word of `line` as a finite number within `b` (read_checked_double's messages
// for a word that is no such number).
bool read_bounded_double(da_line& line, const read_place& at, const char* what, double* value,
                         phys_bound b);
// `v` (the `what`) below `limit` (the `limit_what`), as a residual moisture below the porosity
// or a band's lower elevation below its upper; otherwise the Error line and the stop (false).
bool check_below(double v, double limit, const std::string& where, const char* what,
                 const char* limit_what);
// `v` (the `what`) from `low` to `high` (the `low_what` and the `high_what`); otherwise the Error
// line and the stop (false).
bool check_between(double v, double low, double high, const std::string& where, const char* what,
                   const char* low_what, const char* high_what);
// The `where` of a value read at `at`: "file F, line L".
std::string place_text(const read_place& at);
// The first active cell of `mask` (cells numbered 1..n in `values`) whose value lies outside
// `b` stops the run, naming the map, the cell's row and column and the value; true when none.
bool check_map_bound(const double* values, int* const* mask, int rows, int cols, phys_bound b,
                     std::string_view map, const char* what);
