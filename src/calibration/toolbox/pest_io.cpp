#include "calibration/toolbox/pest_io.h"

#include <algorithm>
#include <cctype>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <unordered_map>

#include "calibration/calibration_messages.h"
#include "framework/checked_read.h"

namespace {

namespace msg = calibration_msg;

constexpr int kMaxFiles = 25;
constexpr int kMaxMarkers = 10000;

// The whole of an open file from its start.
std::string slurp(FILE* fp) {
    std::string text;
    std::rewind(fp);
    char buf[65536];
    std::size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, fp)) > 0)
        text.append(buf, n);
    return text;
}

bool read_whole(const std::string& name, std::string& text) {
    FILE* fp = std::fopen(name.c_str(), "rb");
    if (!fp) return false;
    text = slurp(fp);
    std::fclose(fp);
    return true;
}

// Opens files 1..count, named by name_of(k), for reading into the slots; refuses more than the
// table holds with the two lines `too_many1` and `too_many2`, and closes those opened when one
// fails.
template <typename NameOf>
int open_all(int count, NameOf name_of, FileWrite2* table, const char* too_many1,
             const char* too_many2) {
    if (count > kMaxFiles) {
        std::printf("\n%s\n%s\n\n", too_many1, too_many2);
        std::fflush(stdout);
        return 1;
    }
    for (int k = 1; k <= count; ++k) {
        table->fp[k] = std::fopen(name_of(k).c_str(), "rb");
        if (!table->fp[k]) {
            std::printf(msg::kCannotOpenFile, name_of(k).c_str());
            std::fflush(stdout);
            for (int j = 1; j < k; ++j) {
                std::fclose(table->fp[j]);
                table->fp[j] = nullptr;
            }
            return 1;
        }
    }
    return 0;
}

void close_all(int count, FileWrite2* table) {
    for (int k = 1; k <= count && k <= kMaxFiles; ++k)
        if (table->fp[k]) {
            std::fclose(table->fp[k]);
            table->fp[k] = nullptr;
        }
}

std::string lower(std::string s) {
    for (char& ch : s)
        ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
    return s;
}
std::string upper(std::string s) {
    for (char& ch : s)
        ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
    return s;
}

bool number_char(char ch) {
    return std::isdigit(static_cast<unsigned char>(ch)) || ch == '.' || ch == '+' || ch == '-' ||
           ch == 'E' || ch == 'e';
}

bool is_blank(char ch) {
    return ch == ' ' || ch == '\t';
}

// Follows one instruction file over one output file.
class instruction_run {
  public:
    instruction_run(const PESTControlFile& c, int k, std::string ins, std::string out,
                    tb_outputs& values)
        : c_(c), k_(k), ins_(std::move(ins)), out_(std::move(out)), values_(values) {}

    int run() {
        std::size_t first_end = ins_.find('\n');
        if (first_end == std::string::npos) first_end = ins_.size();
        const std::string header = ins_.substr(0, first_end);
        if (header.size() >= 5 && (header[0] == 'p' || header[0] == 'j') && header[1] == 'i' &&
            header[2] == 'f')
            marker_ = header[4];
        ip_ = first_end < ins_.size() ? first_end + 1 : first_end;
        while (ip_ < ins_.size()) {
            const char ch = ins_[ip_++];
            if (ch == '\n') {
                next_line();
            } else if (marker_ >= 0 && ch == static_cast<char>(marker_)) {
                if (find_text(ins_until(static_cast<char>(marker_)))) return 1;
            } else if (ch == 'l') {
                long n = 0;
                if (!ins_count(' ', "line count", &n)) return 1;
                std::size_t start = op_;
                // Once the output is used up, further lines leave the cursor at its end; a
                // count of any size then ends at once.
                for (long i = 0; i < n && start < out_.size(); ++i) {
                    start = op_;
                    next_line();
                }
                op_ = start;
            } else if (ch == 'w') {
                while (op_ < out_.size() && !is_blank(out_[op_]))
                    ++op_;
                while (op_ < out_.size() && is_blank(out_[op_]))
                    ++op_;
            } else if (ch == 't') {
                long n = 0;
                if (!ins_count(' ', "column count", &n)) return 1;
                move(n);
            } else if (ch == '[') {
                if (fixed_observation()) return 1;
            } else if (ch == '(') {
                std::printf("%s\n%s\n", msg::kSemiFixed1, msg::kSemiFixed2);
                std::fflush(stdout);
                std::exit(1);
            } else if (ch == '!') {
                if (free_observation()) return 1;
            }
        }
        return 0;
    }

  private:
    // Instruction characters up to `stop` (consumed), or to the end of the file.
    std::string ins_until(char stop) {
        const std::size_t start = ip_;
        while (ip_ < ins_.size() && ins_[ip_] != stop)
            ++ip_;
        std::string text = ins_.substr(start, ip_ - start);
        if (ip_ < ins_.size()) ++ip_;
        return text;
    }

    // A count or column of the instructions, the characters up to `stop`: its number ends at
    // the first white space (a count that ends its line runs on to the next blank) and is a
    // whole number; one beyond the int range is held at its end (the cursor stops at the
    // output's ends anyway), none reads 0. False after the message naming the line and word.
    bool ins_count(char stop, const char* what, long* n) {
        const std::size_t start = ip_;
        const std::string text = ins_until(stop);
        std::size_t end = 0;
        while (end < text.size() && !std::isspace(static_cast<unsigned char>(text[end])))
            ++end;
        const std::string word = text.substr(0, end);
        int v = 0;
        const read_fault f =
            word.empty() ? read_fault::none : check_int_word(word, INT_MIN, INT_MAX, &v);
        if (f == read_fault::none || f == read_fault::out_of_range) {
            *n = f == read_fault::none ? v : word[0] == '-' ? INT_MIN : INT_MAX;
            return true;
        }
        const auto line =
            1 + std::count(ins_.begin(), ins_.begin() + static_cast<long>(start), '\n');
        std::printf(msg::kReadingFailed, c_.instructionFiles[k_].OUTFLE.c_str(),
                    c_.instructionFiles[k_].INSFLE.c_str());
        std::printf(msg::kInsNotWhole, what, word.substr(0, 60).c_str(), static_cast<int>(line));
        std::fflush(stdout);
        return false;
    }

    void next_line() {
        while (op_ < out_.size() && out_[op_] != '\n')
            ++op_;
        if (op_ < out_.size()) ++op_;
    }
    void move(long n) {
        const long target = static_cast<long>(op_) + n;
        op_ = target < 0                                       ? 0
              : static_cast<std::size_t>(target) > out_.size() ? out_.size()
                                                               : static_cast<std::size_t>(target);
    }

    int fail(const char* format, const std::string& what) {
        std::printf(msg::kReadingFailed, c_.instructionFiles[k_].OUTFLE.c_str(),
                    c_.instructionFiles[k_].INSFLE.c_str());
        std::printf(format, what.c_str());
        std::fflush(stdout);
        return 1;
    }

    // Output lines from the cursor until one holds `text`; the cursor goes just after it.
    int find_text(const std::string& text) {
        while (op_ < out_.size()) {
            std::size_t end = out_.find('\n', op_);
            if (end == std::string::npos) end = out_.size();
            const std::size_t at = out_.substr(op_, end - op_).find(text);
            if (at != std::string::npos) {
                op_ += at + text.size();
                return 0;
            }
            op_ = end < out_.size() ? end + 1 : end;
        }
        return fail(msg::kEndBeforeText, text);
    }

    // The first observation named as written, in lower case or in upper case; 1 after the
    // message when the control file has no such observation.
    int store(const std::string& name, double value) {
        std::unordered_map<std::string, int>& index = values_.names;
        if (values_.names_of != &c_ || static_cast<int>(index.size()) > c_.NOBS) {
            index.clear();
            for (int i = c_.NOBS; i >= 1; --i)
                index[c_.observations[i].OBSNME] = i;
            values_.names_of = &c_;
        }
        int first = 0;
        for (const std::string& key : {name, lower(name), upper(name)}) {
            const auto it = index.find(key);
            if (it != index.end() && (first == 0 || it->second < first)) first = it->second;
        }
        // "dum" reads a value only to pass over it.
        if (first == 0 && lower(name) == "dum") return 0;
        if (first == 0) return fail(msg::kObsNotInControl, name);
        values_.value[first] = value;
        values_.read[first] = 1;
        return 0;
    }

    // [name]c1:c2 — a number read at column c1 relative to the cursor.
    int fixed_observation() {
        const std::string name = ins_until(']');
        long c1 = 0;
        if (!ins_count(':', "first column", &c1)) return 1;
        while (ip_ < ins_.size() && number_char(ins_[ip_]))
            ++ip_;
        if (ip_ < ins_.size()) ++ip_; // the character after c2, often the line end
        if (c1 != 1) move(c1 - 2);
        while (op_ < out_.size() && std::isspace(static_cast<unsigned char>(out_[op_])))
            ++op_;
        if (op_ >= out_.size()) return fail(msg::kEndBeforeValue, name);
        const char* start = out_.c_str() + op_;
        char* end = nullptr;
        const double v = std::strtod(start, &end);
        if (end == start) return fail(msg::kNoNumber, name);
        op_ += static_cast<std::size_t>(end - start);
        if (store(name, v)) return 1;
        // A line end right after the number (blanks and carriage returns aside) is passed.
        std::size_t look = op_;
        while (look < out_.size() &&
               (out_[look] == ' ' || out_[look] == '\t' || out_[look] == '\r'))
            ++look;
        if (look < out_.size() && out_[look] == '\n')
            op_ = look + 1;
        else if (look >= out_.size())
            op_ = look;
        return 0;
    }

    // !name! — the number at the cursor after blanks, 0 when none is there.
    int free_observation() {
        const std::string name = ins_until('!');
        while (op_ < out_.size() && is_blank(out_[op_]))
            ++op_;
        if (op_ >= out_.size()) return fail(msg::kEndBeforeValue, name);
        const std::size_t start = op_;
        while (op_ < out_.size() && number_char(out_[op_]))
            ++op_;
        const std::string digits = out_.substr(start, op_ - start);
        return store(name, digits.empty() ? 0.0 : std::strtod(digits.c_str(), nullptr));
    }

    const PESTControlFile& c_;
    int k_;
    std::string ins_, out_;
    tb_outputs& values_;
    int marker_ = -1;
    std::size_t ip_ = 0, op_ = 0;
};

} // namespace

int OpenPESTTemplateFiles(const PESTControlFile* c, FileWrite2* table) {
    return open_all(
        c->NTPLFLE, [c](int k) { return c->templates[k].TEMPFLE; }, table, msg::kTooManyTemplates1,
        msg::kTooManyTemplates2);
}

int ReadPESTTemplateFiles(PESTControlFile* c, FileWrite2* table) {
    for (int k = 1; k <= c->NTPLFLE; ++k) {
        PESTTemplateFile& t = c->templates[k];
        const std::string text = slurp(table->fp[k]);
        std::size_t first_end = text.find('\n');
        if (first_end == std::string::npos) first_end = text.size();
        if (first_end < 5 || (text[0] != 'p' && text[0] != 'j') || text[1] != 't' ||
            text[2] != 'f') {
            std::printf("\n");
            std::printf(msg::kNotTemplate, t.TEMPFLE.c_str());
            std::printf("\n");
            std::fflush(stdout);
            return 1;
        }
        const char marker = text[4];
        t.markerPositions.assign(1, 0);
        for (std::size_t i = first_end + 1; i < text.size(); ++i) {
            if (text[i] != marker) continue;
            if (static_cast<int>(t.markerPositions.size()) > kMaxMarkers) {
                std::printf(msg::kTooManyMarkers, t.TEMPFLE.c_str(), kMaxMarkers);
                std::fflush(stdout);
                return 1;
            }
            t.markerPositions.push_back(static_cast<int>(i + 1));
        }
        t.numFields = static_cast<int>(t.markerPositions.size() - 1) / 2;
        t.fieldParams.assign(t.numFields + 1, 0);
        for (int j = 1; j <= t.numFields; ++j) {
            std::string name;
            const int from = t.markerPositions[2 * j - 1];
            const int to = t.markerPositions[2 * j] - 1; // the closing marker itself
            for (int i = from; i < to; ++i)
                if (text[i] != marker && text[i] != ' ') name += text[i];
            const std::string lo = lower(name), up = upper(name);
            for (int p = 1; p <= c->NPAR; ++p)
                if (c->params[p].PARNME == up || c->params[p].PARNME == lo) {
                    t.fieldParams[j] = p;
                    break;
                }
        }
    }
    return 0;
}

int ClosePESTTemplateFiles(const PESTControlFile* c, FileWrite2* table) {
    close_all(c->NTPLFLE, table);
    return 0;
}

int OpenPESTInstructionFiles(const PESTControlFile* c, FileWrite2* table) {
    return open_all(
        c->NINSFLE, [c](int k) { return c->instructionFiles[k].INSFLE; }, table,
        msg::kTooManyInstructions1, msg::kTooManyInstructions2);
}

int ClosePESTInstructionFiles(const PESTControlFile* c, FileWrite2* table) {
    close_all(c->NINSFLE, table);
    return 0;
}

int tb_read_output(const PESTControlFile* c, int k, const FileWrite2* table, tb_outputs* out) {
    const PESTInstructionFile& f = c->instructionFiles[k];
    std::string output;
    if (!read_whole(f.OUTFLE, output)) {
        std::printf(msg::kReadingFailed, f.OUTFLE.c_str(), f.INSFLE.c_str());
        std::printf("%s", msg::kOutputMissing);
        std::fflush(stdout);
        return 1;
    }
    // Instruction files written with CR LF line ends read as those with LF: the carriage
    // return would otherwise be taken for the character after a column and leave its line end
    // to advance the output a line too far.
    std::string instructions = slurp(table->fp[k]);
    std::size_t kept = 0;
    for (std::size_t i = 0; i < instructions.size(); ++i)
        if (!(instructions[i] == '\r' && i + 1 < instructions.size() &&
              instructions[i + 1] == '\n'))
            instructions[kept++] = instructions[i];
    instructions.resize(kept);
    return instruction_run(*c, k, std::move(instructions), std::move(output), *out).run();
}

void tb_store_outputs(PESTControlFile* c, const tb_outputs& out, int value_set) {
    for (int i = 1; i <= c->NOBS; ++i) {
        if (!out.read[i]) continue;
        PESTObservation& o = c->observations[i];
        (value_set == VALUES_PERTURBED1   ? o.simulated1
         : value_set == VALUES_PERTURBED2 ? o.simulated2
                                          : o.simulated) = out.value[i];
    }
}

int ModelCommandLineOutput(PESTControlFile* c, const FileWrite*, int k, int value_set,
                           const FileWrite2* table) {
    tb_outputs out;
    out.value.assign(c->NOBS + 1, 0.0);
    out.read.assign(c->NOBS + 1, 0);
    const int status = tb_read_output(c, k, table, &out);
    tb_store_outputs(c, out, value_set);
    return status;
}

int CheckSTPFile() {
    FILE* fp = std::fopen("pest.stp", "r");
    if (!fp) return 0;
    // The request is the whole first word: "1.5" or "1x" asks for nothing, as a word does.
    char word[64] = {};
    int code = 999;
    if (std::fscanf(fp, "%63s", word) != 1 ||
        check_int_word(word, INT_MIN, INT_MAX, &code) != read_fault::none)
        code = 999;
    if (code == 1 || code == 2 || code == 3) {
        if (code == 2) std::printf("%s\n%s\n", msg::kStop2a, msg::kStop2b);
        if (code == 3) std::printf("%s\n", msg::kStop3);
        std::fflush(stdout);
        std::fflush(stderr);
        std::exit(0);
    }
    std::fclose(fp);
    std::remove("pest.stp");
    return 0;
}
