#include "framework/text.h"

#include <cctype>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "framework/framework_messages.h"
#include "framework/gfile.h"

namespace {

constexpr size_t npos = std::string::npos;

da_line_filter line_filter = nullptr; // applied to every line read; none at program start

size_t skip_delimiters(std::string_view s, size_t i) {
    while (i < s.size() && daIsDelimiter(s[i]))
        ++i;
    return i;
}

size_t find_delimiter(std::string_view s, size_t i) {
    while (i < s.size() && !daIsDelimiter(s[i]))
        ++i;
    return i;
}

// Where the first word of a text lies, by the rules of daReadString.
struct word_span {
    bool found = false;        // false when the text holds only delimiters
    size_t begin = 0, end = 0; // the word's characters
    size_t open_quote = npos;  // position of its opening quote, if quoted
    size_t close_quote = npos; // position of its closing quote, if there is one
    size_t after = 0;          // first position after the word (and its closing quote)
};

word_span scan_word(std::string_view s) {
    word_span w;
    size_t i = skip_delimiters(s, 0);
    if (i >= s.size()) return w;
    w.found = true;
    if (s[i] == '"') {
        w.open_quote = i;
        w.begin = i + 1;
        size_t q = s.find('"', w.begin);
        if (q == npos) {
            w.end = w.after = s.size();
        } else {
            w.close_quote = q;
            w.end = q;
            w.after = q + 1;
        }
    } else {
        w.begin = i;
        w.end = w.after = find_delimiter(s, i);
    }
    return w;
}

// The one message of this module; a word is refused rather than cut.
void report_long_word(std::string_view word) {
    std::printf(framework_msg::kWordTooLong, word.size(), DA_MAX_WORD,
                std::string(word.substr(0, 60)).c_str());
}

// The next character of a text line, with a CR LF pair, and a CR that ends the file, read as
// one line feed: a file written with CR LF line ends reads as the same file with LF ones. A
// lone CR is returned as it is (the character after it goes back to the stream).
int line_char(FILE* fp) {
    const int c = getc_unlocked(fp);
    if (c != '\r') return c;
    const int d = getc_unlocked(fp);
    if (d == '\n' || d == EOF) return '\n';
    ungetc(d, fp);
    return c;
}

// What every line read gets before it is handed out.
void finish_line(da_line& line) {
    // Text after an embedded NUL would be invisible through rest(); drop it.
    size_t z = line.text.find('\0');
    if (z != npos) line.text.resize(z);
    if (line_filter != nullptr) {
        line_filter(line.text);
        line.pos = 0;
    }
}

// Reads up to max_chars characters of the next text line into `line`.
int get_line(da_line& line, gFILE& file, size_t max_chars) {
    FILE* fp = file.get_fp();
    if (fp == nullptr || std::feof(fp)) return 0;
    flockfile(fp);
    int c = line_char(fp);
    if (c == EOF) {
        funlockfile(fp);
        return 0;
    }
    line.text.clear();
    line.pos = 0;
    line.cut = false;
    while (c != '\n') {
        line.text.push_back(static_cast<char>(c));
        if (line.text.size() >= max_chars) {
            // A line of exactly the limit is whole; anything more comes with the next call.
            // A lone CR met here cannot go back behind the character already pushed back; it
            // is a blank, and the cut separates the pieces as it would have.
            int d = line_char(fp);
            if (d != '\n' && d != EOF) {
                if (d != '\r') ungetc(d, fp);
                line.cut = true;
            }
            break;
        }
        c = line_char(fp);
        if (c == EOF) break;
    }
    funlockfile(fp);
    finish_line(line);
    return 1;
}

// The line buffer of get_whole_line, one per thread, kept between lines.
struct whole_line_buffer {
    char* text = nullptr;
    size_t size = 0;
    ~whole_line_buffer() { std::free(text); }
};

// Reads the next text line whole into `line`: the same line as get_line without a limit gives,
// taken from the stream a run of characters at a time rather than one by one (the map readers
// pass millions of characters through here).
int get_whole_line(da_line& line, gFILE& file) {
    FILE* fp = file.get_fp();
    if (fp == nullptr || std::feof(fp)) return 0;
    static thread_local whole_line_buffer buf;
    const ssize_t got = getdelim(&buf.text, &buf.size, '\n', fp);
    if (got <= 0) return 0;
    size_t n = static_cast<size_t>(got);
    // A line feed, a CR LF pair, or a CR that ends the file ends the line (see line_char).
    if (buf.text[n - 1] == '\n') {
        --n;
        if (n > 0 && buf.text[n - 1] == '\r') --n;
    } else if (buf.text[n - 1] == '\r') {
        --n;
    }
    line.text.assign(buf.text, n);
    line.pos = 0;
    line.cut = false;
    finish_line(line);
    return 1;
}

// Takes the first word of the rest as a token for number conversion and the offset past it
// and its following delimiters; false when the line is to be left unchanged.
bool take_number_token(const da_line& line, std::string& token, size_t& next) {
    std::string_view s = line.rest_view();
    size_t i = skip_delimiters(s, 0);
    if (i >= s.size()) return false;
    size_t e = find_delimiter(s, i);
    token.assign(s.substr(i, e - i));
    // sscanf reports end of input for a token of white space only (a vertical tab or form
    // feed: the other white space delimits words).
    bool only_space = true;
    for (char c : token)
        if (!std::isspace(static_cast<unsigned char>(c))) only_space = false;
    if (only_space) return false;
    next = skip_delimiters(s, e);
    return true;
}

} // namespace

int daGetLine(da_line& line, gFILE& file) {
    return get_line(line, file, DA_LINE_SIZE - 1);
}

int daGetDataLine(da_line& line, gFILE& file, int size) {
    if (size < 2) return 0;
    return get_line(line, file, static_cast<size_t>(size) - 1);
}

int daGetWholeLine(da_line& line, gFILE& file) {
    return get_whole_line(line, file);
}

void daSetLineFilter(da_line_filter filter) {
    line_filter = filter;
}

int daReadString(da_line& line, std::string& word) {
    word.clear();
    std::string_view s = line.rest_view();
    word_span w = scan_word(s);
    if (!w.found) return 0;
    if (w.end == w.begin) {
        // Two adjacent quotes: the line keeps its text with both quotes blanked.
        line.text[line.pos + w.open_quote] = ' ';
        if (w.close_quote != npos) line.text[line.pos + w.close_quote] = ' ';
        return 0;
    }
    std::string_view found = s.substr(w.begin, w.end - w.begin);
    if (found.size() > DA_MAX_WORD) {
        report_long_word(found);
        return 0;
    }
    word.assign(found);
    line.pos += skip_delimiters(s, w.after);
    return 1;
}

int daReadDouble(da_line& line, double* value) {
    *value = 0.0;
    std::string token;
    size_t next = 0;
    if (!take_number_token(line, token, next)) return 0;
    double v = 0.0;
    if (std::sscanf(token.c_str(), "%lf", &v) == 1) *value = v;
    line.pos += next;
    return 1;
}

int daReadFloat(da_line& line, double* value) {
    return daReadDouble(line, value);
}

int daReadInt(da_line& line, int* value) {
    *value = 0;
    std::string token;
    size_t next = 0;
    if (!take_number_token(line, token, next)) return 0;
    // strtol takes the same prefix as "%d" but, unlike it, is defined beyond the int range.
    char* end = nullptr;
    long v = std::strtol(token.c_str(), &end, 10);
    if (end != token.c_str()) {
        if (v > INT_MAX) v = INT_MAX;
        if (v < INT_MIN) v = INT_MIN;
        *value = static_cast<int>(v);
    }
    line.pos += next;
    return 1;
}

int daReadLong(da_line& line, int* value) {
    return daReadInt(line, value);
}

int daReadDelimitedString(da_line& line, std::string& word) {
    word.clear();
    std::string_view s = line.rest_view();
    size_t i = skip_delimiters(s, 0);
    if (i >= s.size()) return 0;
    size_t begin = i + 1;
    size_t q = s.find('"', begin);
    size_t end = (q == npos) ? s.size() : q;
    size_t after = (q == npos) ? s.size() : q + 1;
    std::string_view found = s.substr(begin, end - begin);
    if (found.size() > DA_MAX_WORD) {
        report_long_word(found);
        return 0;
    }
    word.assign(found);
    line.pos += skip_delimiters(s, after);
    return 1;
}

void daRemoveEoln(char* s) {
    size_t n = std::strlen(s);
    if (n == 0 || s[n - 1] != '\n') return;
    s[--n] = '\0';
    if (n > 0 && s[n - 1] == '\r') s[n - 1] = '\0';
}

void daRemoveEoln(std::string& s) {
    if (s.empty() || s.back() != '\n') return;
    s.pop_back();
    daRemoveCR(s);
}

void daRemoveCR(std::string& s) {
    if (!s.empty() && s.back() == '\r') s.pop_back();
}

int daInDelete(char* s, unsigned pos, unsigned n) {
    size_t len = std::strlen(s) + 1;
    if (pos >= len) return -1;
    if (static_cast<size_t>(pos) + n >= len) {
        s[pos] = '\0';
        return 0;
    }
    std::memmove(s + pos, s + pos + n, len - pos - n);
    return 0;
}

int daInDelete(std::string& s, unsigned pos, unsigned n) {
    if (pos > s.size()) return -1;
    s.erase(pos, n);
    return 0;
}

void daRemoveQuote(char* s) {
    if (s == nullptr || *s == '\0') return;
    if (s[0] == '"') std::memmove(s, s + 1, std::strlen(s));
    size_t n = std::strlen(s);
    if (n > 0 && s[n - 1] == '"') s[n - 1] = '\0';
}

void daRemoveQuote(std::string& s) {
    if (s.empty()) return;
    if (s.front() == '"') s.erase(0, 1);
    if (!s.empty() && s.back() == '"') s.pop_back();
}

void daMakeLowercase(char* s) {
    for (; *s != '\0'; ++s)
        *s = static_cast<char>(std::tolower(static_cast<unsigned char>(*s)));
}

void daMakeLowercase(std::string& s) {
    for (char& c : s)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
}

bool daIsDelimiter(char c) {
    return c == ' ' || c == '\t' || c == ',' || c == '\n' || c == '\r';
}

bool IsWhitespace(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\0';
}

const char* PointerToXthWord(int n, const char* s) {
    if (*s == '\0') return s;
    int count = 0;
    const char* p = s;
    while (*p != '\0') {
        while (*p != '\0' && IsWhitespace(*p))
            ++p;
        if (*p == '\0') break;
        if (++count >= n) return p;
        while (*p != '\0' && !IsWhitespace(*p))
            ++p;
    }
    return s + std::strlen(s) - 1;
}

char* PointerToXthWord(int n, char* s) {
    return const_cast<char*>(PointerToXthWord(n, static_cast<const char*>(s)));
}

bool cmp(std::string_view a, std::string_view b, bool case_sensitive) {
    word_span wa = scan_word(a);
    word_span wb = scan_word(b);
    std::string_view x = a.substr(wa.begin, wa.end - wa.begin);
    std::string_view y = b.substr(wb.begin, wb.end - wb.begin);
    if (x.size() != y.size()) return false;
    for (size_t i = 0; i < x.size(); ++i) {
        unsigned char cx = static_cast<unsigned char>(x[i]);
        unsigned char cy = static_cast<unsigned char>(y[i]);
        if (!case_sensitive) {
            cx = static_cast<unsigned char>(std::tolower(cx));
            cy = static_cast<unsigned char>(std::tolower(cy));
        }
        if (cx != cy) return false;
    }
    return true;
}

bool cmp(std::string_view a, std::string_view b) {
    return a == b;
}
