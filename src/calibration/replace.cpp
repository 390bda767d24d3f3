#include "calibration/replace.h"

#include <cctype>
#include <cerrno>
#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "calibration/calibration_messages.h"
#include "framework/errors.h"
#include "framework/gfile.h"
#include "framework/gprint.h"
#include "framework/run_state.h"
#include "framework/text.h"
#include "input/input_view.h"

namespace {

enum rp_type : int { RP_INT = 0, RP_FLOAT = 1, RP_STRING = 2 };

// One key of the replacement list.
struct replace_set {
    std::string key;        // the key with both brackets
    std::string format;     // printf format of the value, checked when the key was read
    int type = RP_INT;      // which of the values below the format prints
    double dvalue = 0.0;    // value of a floating key
    int ivalue = 0;         // value of an integer key
    std::string svalue;     // value of a string key
    bool has_value = false; // a value was set since the key was read
    bool used = false;      // substituted since the values were last set
};

// Limits of the file formats (the widths the toolbox and users write to).
constexpr std::size_t max_key = 27;
constexpr std::size_t max_format = 11;
constexpr std::size_t max_svalue = 249;
constexpr std::size_t max_list_line = 253;
// No width or precision above the work area can ever give a line that fits.
constexpr long max_field = rp_max_line;

std::vector<replace_set> rplist; // in the order of the parameter-list file
int Replace_Setup = 0;           // the replacement switch; never set back to 0
int linenum = 0;                 // 0-based value-file line for the next value read
int total_replaced = 0;          // substitutions since the last reset
int calibration_trial = 0;       // a run of the calibration callback is being made
int line_required = 0;           // a batch run: its own line or none
int line_missing = 0;            // the last value read lacked its required line

enum search_result { RP_REPLACED, RP_NO_MATCH, RP_REFUSED };

// From here on every line the line readers return passes through the substitution.
void switch_on() {
    Replace_Setup = 1;
    daSetLineFilter(rpReplaceValues);
}

// Messages are written as plain text: keys, lines and file names may hold "%".
void say(const std::string& text) {
    std::fwrite(text.data(), 1, text.size(), stdout);
}

// Reads one line without its line end (and without a carriage return before it);
// false at the end of the file when nothing was left to read.
bool read_line(FILE* fp, std::string& line) {
    line.clear();
    int c;
    bool any = false;
    while ((c = std::fgetc(fp)) != EOF) {
        any = true;
        if (c == '\n') break;
        line.push_back(static_cast<char>(c));
    }
    daRemoveCR(line);
    return any;
}

// Reads the key count as fscanf's "%d " would: leading white space, an optional sign,
// digits, then every blank and line end after it. False when no integer is there.
bool read_count(FILE* fp, int& n) {
    int c = std::fgetc(fp);
    while (c != EOF && std::isspace(c))
        c = std::fgetc(fp);
    bool negative = false;
    if (c == '-' || c == '+') {
        negative = c == '-';
        c = std::fgetc(fp);
    }
    long long value = 0;
    bool digits = false;
    while (c != EOF && std::isdigit(c)) {
        digits = true;
        value = value * 10 + (c - '0');
        if (value > INT_MAX) return false;
        c = std::fgetc(fp);
    }
    if (!digits) return false;
    while (c != EOF && std::isspace(c))
        c = std::fgetc(fp);
    if (c != EOF) std::ungetc(c, fp);
    n = static_cast<int>(negative ? -value : value);
    return true;
}

// Takes the next word of `text` from `pos`: a run of characters up to a blank or tab, or a
// double-quoted string without its quotes. False when no word is left.
bool next_word(const std::string& text, std::size_t& pos, std::string& word) {
    word.clear();
    while (pos < text.size() && (text[pos] == ' ' || text[pos] == '\t' || text[pos] == '\r'))
        ++pos;
    if (pos >= text.size()) return false;
    if (text[pos] == '"') {
        std::size_t end = text.find('"', pos + 1);
        if (end == std::string::npos) end = text.size();
        word = text.substr(pos + 1, end - pos - 1);
        pos = end < text.size() ? end + 1 : end;
        return true;
    }
    while (pos < text.size() && text[pos] != ' ' && text[pos] != '\t' && text[pos] != '\r')
        word.push_back(text[pos++]);
    return true;
}

// Reads digits of a width or precision; false when the number is larger than the work area.
bool read_field(const std::string& f, std::size_t& j) {
    long value = 0;
    while (j < f.size() && std::isdigit(static_cast<unsigned char>(f[j]))) {
        value = value * 10 + (f[j] - '0');
        if (value > max_field) return false;
        ++j;
    }
    return true;
}

// Decides the type of a key from its format and checks that the format holds exactly one
// conversion, for a value of that type, with nothing else printf would interpret: a user's
// format is handed to printf later, so anything it could misread is refused here.
bool check_format(const std::string& f, int& type) {
    // The type is decided by the letters: the last d, f or s of the format wins.
    int letter_type = -1;
    for (char c : f) {
        if (c == 'd') letter_type = RP_INT;
        if (c == 'f') letter_type = RP_FLOAT;
        if (c == 's') letter_type = RP_STRING;
    }
    int conversions = 0;
    char conv = 0;
    std::string flags;
    bool long_mod = false;
    for (std::size_t i = 0; i < f.size();) {
        if (f[i] != '%') {
            ++i;
            continue;
        }
        if (i + 1 < f.size() && f[i + 1] == '%') {
            i += 2;
            continue;
        }
        std::size_t j = i + 1;
        flags.clear();
        while (j < f.size() && std::strchr("-+ #0", f[j]) != nullptr)
            flags.push_back(f[j++]);
        if (!read_field(f, j)) return false;
        if (j < f.size() && f[j] == '.') {
            ++j;
            if (!read_field(f, j)) return false;
        }
        long_mod = false;
        if (j < f.size() && f[j] == 'l') {
            long_mod = true;
            ++j;
        }
        if (j >= f.size()) return false;
        conv = f[j];
        ++conversions;
        i = j + 1;
    }
    if (conversions != 1) return false;

    int conv_type;
    const char* allowed_flags;
    if (conv == 'd') {
        conv_type = RP_INT;
        allowed_flags = "-+ 0";
    } else if (std::strchr("fFeEgG", conv) != nullptr) {
        conv_type = RP_FLOAT;
        allowed_flags = "-+ #0";
    } else if (conv == 's') {
        conv_type = RP_STRING;
        allowed_flags = "-";
    } else {
        return false;
    }
    // An exponent or general conversion declares a floating key by itself.
    if (letter_type < 0 && conv_type == RP_FLOAT) letter_type = RP_FLOAT;
    if (letter_type != conv_type) return false;
    if (long_mod && conv_type != RP_FLOAT) return false;
    for (char c : flags)
        if (std::strchr(allowed_flags, c) == nullptr) return false;
    type = conv_type;
    return true;
}

// The entry's value printed with its format; false when printf fails.
bool format_value(const replace_set& e, std::string& out) {
    const char* f = e.format.c_str();
    auto print = [&](char* buf, std::size_t size) {
        if (e.type == RP_INT) return std::snprintf(buf, size, f, e.ivalue);
        if (e.type == RP_FLOAT) return std::snprintf(buf, size, f, e.dvalue);
        return std::snprintf(buf, size, f, e.svalue.c_str());
    };
    int n = print(nullptr, 0);
    if (n < 0) return false;
    out.assign(static_cast<std::size_t>(n) + 1, '\0');
    print(out.data(), out.size());
    out.resize(static_cast<std::size_t>(n));
    return true;
}

// A decimal integer as "%d" reads it; 0 when the word is not one or does not fit an int.
int parse_int(const std::string& word) {
    errno = 0;
    char* end = nullptr;
    long v = std::strtol(word.c_str(), &end, 10);
    if (end == word.c_str() || errno == ERANGE || v > INT_MAX || v < INT_MIN) return 0;
    return static_cast<int>(v);
}

// A decimal real as "%lf" reads it; 0 when the word is not one (hexadecimal, inf and nan
// are no decimal numbers).
double parse_double(const std::string& word) {
    std::size_t k = 0;
    if (k < word.size() && (word[k] == '+' || word[k] == '-')) ++k;
    if (k >= word.size() || !(std::isdigit(static_cast<unsigned char>(word[k])) || word[k] == '.'))
        return 0.0;
    if (word.find_first_of("xX") != std::string::npos) return 0.0;
    char* end = nullptr;
    double v = std::strtod(word.c_str(), &end);
    if (end == word.c_str() || !std::isfinite(v)) return 0.0;
    return v;
}

search_result search_and_replace(std::string& line, int position, int& length) {
    const auto p = static_cast<std::size_t>(position);
    for (replace_set& e : rplist) {
        if (line.compare(p, e.key.size(), e.key) != 0) continue;
        if (!e.has_value) {
            say(calibration_msg::kNoValueForKey + e.key + ": " + line + "\n");
            return RP_REFUSED;
        }
        std::string value;
        const std::size_t rest = static_cast<std::size_t>(length) - p - e.key.size();
        if (!format_value(e, value) ||
            p + value.size() + rest > static_cast<std::size_t>(rp_max_line)) {
            raise_error(ERR_STOP, calibration_msg::kReplacing + e.key +
                                      calibration_msg::kLineLongerThan +
                                      std::to_string(rp_max_line) +
                                      calibration_msg::kCharactersAfter + line + "\n");
            return RP_REFUSED;
        }
        line.replace(p, e.key.size(), value);
        length = static_cast<int>(line.size());
        ++total_replaced;
        e.used = true;
        return RP_REPLACED;
    }
    return RP_NO_MATCH;
}

void improper_line(const std::string& line) {
    say(calibration_msg::kImproperLine + line + "\n");
}

// The key column of the reports, as "%-14s = " would print it.
std::string padded_key(const std::string& key) {
    std::string s = key;
    if (s.size() < 14) s.append(14 - s.size(), ' ');
    return s.append(" = ");
}

void write_file(FILE* file, const std::string& text) {
    if (file != nullptr) std::fwrite(text.data(), 1, text.size(), file);
}

// Writes a report of one line per key after `head` and a closing empty line: to the file
// with two blanks before the key, and, unless quiet is 1, to the screen with one.
template <class Tail>
void write_key_report(FILE* file, int quiet, const std::string& head, Tail tail) {
    std::string to_file = head;
    std::string to_screen = head;
    for (const replace_set& e : rplist) {
        const std::string column = padded_key(e.key);
        const std::string rest = tail(e);
        to_file.append("  ").append(column).append(rest);
        to_screen.append(" ").append(column).append(rest);
    }
    to_file.append("\n");
    to_screen.append("\n");
    write_file(file, to_file);
    if (quiet != 1) gprint("%s", to_screen.c_str());
}

void set_calibration_values(const double* values, int first, int n) {
    for (std::size_t k = 0; k < rplist.size() && k < static_cast<std::size_t>(std::max(n, 0));
         ++k) {
        replace_set& e = rplist[k];
        e.dvalue = values[k + static_cast<std::size_t>(first)];
        // An integer key takes the nearest integer; a string key has no numeric value.
        if (e.type == RP_INT) {
            double r = std::nearbyint(e.dvalue);
            e.ivalue = std::isfinite(r) && r <= INT_MAX && r >= INT_MIN ? static_cast<int>(r) : 0;
        }
        if (e.type != RP_STRING) e.has_value = true;
    }
    switch_on();
}

// A card of a calibration trial's project would undo the trial: a new list loses the trial
// values, a value file overwrites them.
int trial_card_skipped(const char* card) {
    say(std::string(calibration_msg::kTrialCardSkipped1) + card +
        calibration_msg::kTrialCardSkipped2);
    return 0;
}

// Stops the run: the value file `name` has no selected line; `why` ends the message.
void value_line_missing(const std::string& name, const char* why) {
    raise_error(ERR_STOP, calibration_msg::kErrorLine +
                              std::to_string(static_cast<long>(linenum) + 1) +
                              calibration_msg::kOfValueFile + name + why);
}

} // namespace

int DoingReplace() {
    return Replace_Setup;
}

int rpCardParameterList(const std::string& name) {
    if (calibration_trial) return trial_card_skipped("REPLACE_PARAMS");
    return rpSetupParameterList(name);
}

int rpCardValueFile(const std::string& name) {
    if (calibration_trial) return trial_card_skipped("REPLACE_VALS");
    return rpReadValueFile(name);
}

void main_sumfile_replacement(main_var_struct* var) {
    if (!summary_stream() || DoingReplace() == 0) return;
    rpPrintValuesInList(summary_stream(), var->toolbox_mode);
}

void rpReplaceValues(std::string& line) {
    int length = static_cast<int>(line.size());
    for (int p = 0; p < length; ++p) {
        if (line[static_cast<std::size_t>(p)] != '[') continue;
        // After a substitution the scan goes on inside the inserted value; every substitution
        // is held to the work area, so the line cannot grow without end.
        if (search_and_replace(line, p, length) == RP_NO_MATCH)
            say(calibration_msg::kNoMatch + line + "\n");
    }
}

int rpSearchAndReplace(std::string& line, int position, int& length) {
    return search_and_replace(line, position, length) == RP_REPLACED ? 1 : 0;
}

int rpSetupParameterList(const std::string& name) {
    rpDestroyReplaceSet();
    gFILE fp;
    std::string open_name = name;
    if (!fp.open(open_name, "r")) {
        say(calibration_msg::kListOpenFailed);
        // The wrapper leaves a missing input to its reader: name it here.
        char named[4200];
        std::snprintf(named, sizeof named, calibration_msg::kCannotOpenFile, open_name.c_str());
        say(named);
        return -1;
    }
    int n = 0;
    if (!read_count(fp.get_fp(), n)) {
        say(calibration_msg::kListNoCount);
        fp.close();
        return -1;
    }
    if (n < 0) {
        // No key would reach its lines: every trial would run on the file's own values.
        fp.close();
        raise_error(ERR_STOP, calibration_msg::kListNegativeCount, name.c_str(), n);
        return -1;
    }
    std::string line;
    for (int i = 0; i < n; ++i) {
        if (!read_line(fp.get_fp(), line)) {
            say(calibration_msg::kListEndAfter + std::to_string(i) +
                calibration_msg::kListExpecting + std::to_string(n) + "\n");
            fp.close();
            return -1;
        }
        if (line.size() > max_list_line) {
            improper_line(line);
            say(calibration_msg::kLineAtMost + std::to_string(max_list_line) +
                calibration_msg::kCharacters);
            continue;
        }
        rpAddReplaceSet(line, name);
    }
    fp.close();
    return 0;
}

int rpAddReplaceSet(const std::string& line, const std::string& file) {
    const std::size_t open = line.rfind('[');
    const std::size_t close = line.rfind(']');
    if (open == std::string::npos || close == std::string::npos || close < open) {
        improper_line(line);
        return -1;
    }
    replace_set e;
    e.key = line.substr(open, close - open + 1);
    std::size_t pos = close + 1;
    next_word(line, pos, e.format);
    if (e.key.size() > max_key) {
        improper_line(line);
        say(calibration_msg::kKeyAtMost + std::to_string(max_key) + calibration_msg::kKeyAtMostEnd);
        return -1;
    }
    if (e.format.size() > max_format || !check_format(e.format, e.type)) {
        improper_line(line);
        raise_error(ERR_STOP, calibration_msg::kFormatRule + (calibration_msg::kRefusedFormat + e.key) +
                                  calibration_msg::kInListFile + file + "\n");
        return -1;
    }
    rplist.push_back(std::move(e));
    return 0;
}

void rpDestroyReplaceSet() {
    rplist.clear();
}

void rpSetLinenum(int n) {
    linenum = n;
}

void rpSetLineRequired(int on) {
    line_required = on;
    line_missing = 0;
}

int rpLineMissing() {
    return line_missing;
}

int rpReadValueFile(const std::string& name) {
    gFILE fp;
    std::string open_name = name;
    if (!fp.open(open_name, "r")) {
        say(calibration_msg::kValueFileOpen + name);
        return -1;
    }
    if (linenum < 0) {
        fp.close();
        value_line_missing(name, calibration_msg::kLineMissing);
        return -1;
    }
    std::string line, last;
    int last_index = -1;
    for (int i = 0; i <= linenum && read_line(fp.get_fp(), line); ++i) {
        last.swap(line);
        last_index = i;
    }
    fp.close();
    line_missing = 0;
    if (line_required && last_index < linenum) {
        // Another run's values under this run's name would report results for values that
        // were never given.
        line_missing = 1;
        value_line_missing(name, calibration_msg::kBatchLineMissing);
        return -1;
    }
    if (last_index < 0) {
        raise_error(ERR_STOP,
                    calibration_msg::kErrorValueFile + name + calibration_msg::kNoValueLine);
        return -1;
    }
    rpSetupValuesInList(last);
    switch_on();
    return 0;
}

void rpSetupValuesInList(const std::string& line) {
    std::size_t pos = 0;
    std::string word;
    for (replace_set& e : rplist) {
        const bool present = next_word(line, pos, word);
        if (!present) word.clear();
        if (e.type == RP_INT) {
            e.ivalue = parse_int(word);
        } else if (e.type == RP_FLOAT) {
            e.dvalue = parse_double(word);
        } else {
            if (word.size() > max_svalue) {
                say(calibration_msg::kValueOfKey + e.key + calibration_msg::kCutTo +
                    std::to_string(max_svalue) + calibration_msg::kCharacters);
                word.resize(max_svalue);
            }
            e.svalue = word;
        }
        e.has_value = true;
        e.used = false;
    }
    total_replaced = 0;
}

void rpCalibReplace_sce(const double* values, int n) {
    set_calibration_values(values, 1, n);
}

void rpCalibReplace(const double* values, int n) {
    set_calibration_values(values, 0, n);
}

int rpListSize() {
    return static_cast<int>(rplist.size());
}

std::string rpFirstStringKey() {
    for (const replace_set& e : rplist)
        if (e.type == RP_STRING) return e.key;
    return std::string();
}

void rpSetCalibrationTrial(int on) {
    calibration_trial = on;
}

void rpPrintValuesInList(FILE* file, int quiet) {
    write_key_report(file, quiet, calibration_msg::kUsingValues, [](const replace_set& e) {
        std::string value;
        format_value(e, value);
        return value.append("\n");
    });
}

void report_total_replaced(FILE* file, int quiet) {
    const std::string head = calibration_msg::kTotalReplaced + std::to_string(total_replaced) +
                             calibration_msg::kWasUsed;
    write_key_report(file, quiet, head, [](const replace_set& e) {
        return std::string(e.used ? calibration_msg::kYes : calibration_msg::kNo);
    });
    total_replaced = 0;
}

void rpWriteFileHeader(gFILE& file) {
    std::string text;
    for (const replace_set& e : rplist)
        text += e.key + "\t";
    write_file(file, text);
}

void rpResetReplaceState() {
    rplist.clear();
    Replace_Setup = 0;
    daSetLineFilter(nullptr);
    linenum = 0;
    total_replaced = 0;
    calibration_trial = 0;
    line_required = 0;
    line_missing = 0;
}
