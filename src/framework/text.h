// Text-token readers: every input file is plain text read line by line and taken apart
// word by word from the front. Used by the project-file reader, the mapping-table, map,
// series and boundary readers, and the file wrapper (quote removal).
//
// How a reader uses this module
// -----------------------------
//     da_line line;
//     while (daGetLine(line, file)) {          // next line, line end removed
//         if (line.cut) { ...line longer than 24,999 characters: report it... }
//         std::string word;  int n;  double x;
//         daReadString(line, word);             // first word (quotes handled)
//         daReadInt(line, &n);                  // next word as an int
//         daReadDouble(line, &x);               // next word as a double
//         const char* rest = line.rest();       // what is left of the line
//     }
//
// A da_line holds the text of the line and a read position. Each word reader takes the
// first word of the unread rest and moves the position past it and the delimiters that
// follow, so taking all words of a line costs time linear in its length. `rest()` is the
// unread text exactly as it would stand in a line buffer from whose front every word
// taken had been deleted (quote rewrites included, see daReadString).
//
// Character classes (they differ on purpose):
//   word delimiter: blank, TAB, comma, line feed, CR      (word readers and cmp)
//   whitespace:     blank, TAB, line feed, CR, NUL        (IsWhitespace, PointerToXthWord)
// A line end is a line feed or a CR LF pair: files written with either read alike, and a
// lone CR inside a line is a blank. The double quote is the only quoting character and
// counts only at the start of a word.
//
// No function here reports through the error record: a 0 result is the only failure, and
// the caller decides what it means. The one message printed is the refusal of a word
// longer than DA_MAX_WORD characters.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

class gFILE;

// Line limit of daGetLine: a line buffer of 25,000 characters holds 24,999 and the terminator.
inline constexpr size_t DA_LINE_SIZE = 25000;
// Longest word the word readers hand out (the longest file name an option record holds).
inline constexpr size_t DA_MAX_WORD = 2055;

// One input line and the read position of the word readers.
struct da_line {
    std::string text; // the line as read (line end removed), with any quote rewrites
    size_t pos = 0;   // start of the unread rest within `text`
    // Set by the line readers: true when the read stopped at its character limit before the
    // end of the text line; the next read then continues that same text line.
    bool cut = false;

    da_line() = default;
    explicit da_line(std::string s, size_t start = 0) : text(std::move(s)), pos(start) {
        if (pos > text.size()) pos = text.size();
    }

    // The unread rest of the line, NUL-terminated; valid until the line is changed.
    const char* rest() const { return text.c_str() + pos; }
    std::string_view rest_view() const { return std::string_view(text).substr(pos); }
    size_t rest_size() const { return text.size() - pos; }
    // True when nothing is left to read.
    bool at_end() const { return pos >= text.size(); }
    // Replaces the line by `s` and reads it from its start.
    void set(std::string s) {
        text = std::move(s);
        pos = 0;
        cut = false;
    }
    // Passes over n characters of the rest (at most to its end).
    void skip(size_t n) { pos = (n >= rest_size()) ? text.size() : pos + n; }
};

// ---- Line readers ----------------------------------------------------------------------
// All three return 1 when a line was read and 0 otherwise. They return 0 without reading
// when the file is not open or its end-of-file indicator is already set, and 0 when nothing
// could be read; in both cases `line` keeps its text, position and flag as they were (after
// the last line the line still holds what was left of it). A line read has its line end
// removed (a line feed, a CR LF pair, or a CR that ends the file), is cut at an embedded NUL,
// is passed through the line filter when one is installed (daSetLineFilter below), and is
// read from its start (pos = 0). An empty text line is returned as empty text with result 1.
// The line limits count the characters of the line without its end.

// Reads the next line, at most 24,999 characters. A longer text line comes in pieces: this
// piece has `cut` set and the next call continues with the rest of the same text line. A line
// of exactly 24,999 characters is read whole (its line feed is consumed, `cut` stays clear).
int daGetLine(da_line& line, gFILE& file);
// As daGetLine, with the limit size-1 characters given by the caller; size < 2 reads nothing
// and returns 0.
int daGetDataLine(da_line& line, gFILE& file, int size);
// As daGetLine, but a text line of any length is read whole (`cut` is always clear).
int daGetWholeLine(da_line& line, gFILE& file);

// A rewriting of every line the line readers return, installed by a higher layer: parameter
// replacement puts the trial values of batch and calibration runs into the input lines this
// way, from the moment it is switched on. None is installed at program start.
using da_line_filter = void (*)(std::string& line);
// Installs `filter` for every line read from now on; nullptr removes it.
void daSetLineFilter(da_line_filter filter);

// ---- Word readers ----------------------------------------------------------------------
// Each takes the first word of the rest of `line` and returns 1 when a word was taken, 0
// otherwise; on 0 the read position is unchanged.

// Takes the first word as text. Leading delimiters are passed over. A word that begins with
// a double quote runs, delimiters included, to the next double quote or the end of the line;
// its quotes are not part of it (a quote inside an unquoted word is an ordinary character).
// On success `word` holds it and the position moves past it, its closing quote and the
// delimiters that follow. Returns 0 with `word` empty when only delimiters remain, when the
// word is empty (two adjacent quotes: both are then overwritten with blanks in the line and
// the position stays), and when the word is longer than DA_MAX_WORD characters (a message is
// printed, the line is left unchanged: a word is never cut).
int daReadString(da_line& line, std::string& word);
// Takes the first word (no quote handling) and converts it as sscanf "%lf" does: the longest
// valid numeric prefix counts, and a word with no numeric prefix gives 0 with result 1 (the
// result says a word was there, not that a number was). Stores 0 and returns 0 when only
// delimiters remain, or when the word holds only white space that is not a delimiter (a
// vertical tab or form feed); the line is then unchanged.
int daReadDouble(da_line& line, double* value);
// The same as daReadDouble.
int daReadFloat(da_line& line, double* value);
// As daReadDouble with the conversion of sscanf "%d" ("3.7" gives 3); a value beyond the int
// range is held at INT_MIN or INT_MAX.
int daReadInt(da_line& line, int* value);
// The same as daReadInt.
int daReadLong(da_line& line, int* value);
// Reads a quoted text: passes over delimiters, drops the character reached (taken to be the
// opening quote, whatever it is), and takes what follows up to the next double quote or the
// end of the line; then passes over the following delimiters. Returns 1 (even for an empty
// text), or 0 when only delimiters remain or the text is longer than DA_MAX_WORD (message).
int daReadDelimitedString(da_line& line, std::string& word);

// ---- String functions ------------------------------------------------------------------

// Removes one trailing line feed and a CR before it.
void daRemoveEoln(char* s);
void daRemoveEoln(std::string& s);
// Removes one trailing CR: what a CR LF line end leaves once its line feed is gone (for readers
// that take lines off a stream themselves).
void daRemoveCR(std::string& s);
// Deletes n characters at 0-based position pos; returns 0, or -1 when pos lies beyond the
// terminator (pos equal to the length changes nothing and returns 0).
int daInDelete(char* s, unsigned pos, unsigned n);
int daInDelete(std::string& s, unsigned pos, unsigned n);
// Removes one leading and then one trailing double quote; null or empty text is left alone.
void daRemoveQuote(char* s);
void daRemoveQuote(std::string& s);
// Lower-cases every character in place (C library tolower).
void daMakeLowercase(char* s);
void daMakeLowercase(std::string& s);
// True for the word delimiters: blank, TAB, comma, line feed and CR.
bool daIsDelimiter(char c);
// True for blank, TAB, line feed, CR and NUL.
bool IsWhitespace(char c);
// Points at the first character of the n-th whitespace-separated word of s (n from 1); at
// the last character of s when s has fewer than n words; at s itself when s is empty.
// Callers use it with n = 2 as "the text from the second word to the end of the line".
const char* PointerToXthWord(int n, const char* s);
char* PointerToXthWord(int n, char* s);
// True when the first words of a and b (taken by the rules of daReadString, arguments
// unchanged) are equal whole words; without case_sensitive the case is ignored. A text with
// no word equals an empty keyword.
bool cmp(std::string_view a, std::string_view b, bool case_sensitive);
// True when the two texts are exactly equal.
bool cmp(std::string_view a, std::string_view b);
