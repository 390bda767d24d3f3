/*
 * Reads a PEST-format control file into a PESTControlFile through a word-and-line reader that
 * tracks the line of each item for refusal messages. ReadPESTControlFileData loads the whole file
 * into memory and hands it to read_control, which walks the sections in fixed order: control data,
 * an optional singular-value section, parameter groups, parameters, tie lines, observation groups,
 * observations, commands, template and instruction files, then optional prior information and
 * regularisation. Counts, words, bounds and names are checked on the way, and each failure prints
 * one message and returns 1. The "korve.in" list is built in a string while parameters are read
 * and written only after the whole read succeeds.
 */
#include "calibration/toolbox/pest_control.h"

#include <climits>
#include <cmath>
#include <cstdarg>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <unordered_map>

#include "calibration/calibration_messages.h"
#include "framework/checked_read.h"

namespace {

namespace msg = calibration_msg;

// printf into a string (file names and words may hold "%": they go in as arguments).
std::string text_of(const char* format, ...) {
    va_list args;
    va_start(args, format);
    va_list copy;
    va_copy(copy, args);
    // The first call, with a null buffer, only measures; it consumes its va_list, hence the copy,
    // leaving args for the real write.
    const int n = std::vsnprintf(nullptr, 0, format, copy);
    va_end(copy);
    // A negative length from vsnprintf gives an empty string rather than a huge allocation.
    std::string out(n > 0 ? static_cast<std::size_t>(n) : 0, '\0');
    // The + 1 lets vsnprintf put its terminating null into the string's own terminator slot.
    if (n > 0) std::vsnprintf(out.data(), out.size() + 1, format, args);
    va_end(args);
    return out;
}

bool is_blank(char ch) {
    // A carriage return is a blank, so CR LF files read as LF files.
    return ch == ' ' || ch == '\t' || ch == '\n' || ch == '\r' || ch == '\v' || ch == '\f';
}

// The control file as a stream of words and lines, with the line of every word for messages.
class ctl_reader {
  public:
    // The whole file is held in text_; pos_ is a byte offset into it and line_ the 1-based line at
    // pos_.
    ctl_reader(std::string text, std::string file)
        : text_(std::move(text)), file_(std::move(file)) {}

    // Next word, or false at the end of the file.
    bool word(std::string& out) {
        // Blanks are skipped through step so newlines advance line_; word_line_ is taken
        // afterwards, so a message names the word's own line.
        while (pos_ < text_.size() && is_blank(text_[pos_]))
            step();
        if (pos_ >= text_.size()) return false;
        word_line_ = line_;
        const std::size_t start = pos_;
        while (pos_ < text_.size() && !is_blank(text_[pos_]))
            ++pos_;
        out.assign(text_, start, pos_ - start);
        return true;
    }
    // Next whole line (without its line end and carriage return), or false at the end.
    bool line(std::string& out) {
        // Reads from the current position, so after word() this returns only the rest of that
        // line, possibly empty.
        if (pos_ >= text_.size()) return false;
        word_line_ = line_;
        const std::size_t start = pos_;
        while (pos_ < text_.size() && text_[pos_] != '\n')
            ++pos_;
        out.assign(text_, start, pos_ - start);
        if (!out.empty() && out.back() == '\r') out.pop_back();
        // The newline goes through step so line_ advances; a last line without a newline simply
        // ends at the end of text.
        if (pos_ < text_.size()) step();
        return true;
    }
    // Consumes the rest of the current line through its line end.
    void discard_rest() {
        // From the middle of a line this drops whatever follows on it; from a line start it drops
        // the whole next line.
        std::string ignored;
        line(ignored);
    }
    // Skips lines that hold only blanks, then gives the next line without consuming it.
    bool peek_line(std::string& out) {
        for (;;) {
            const std::size_t save = pos_;
            const int save_line = line_;
            if (!line(out)) return false;
            bool empty = true;
            for (char ch : out)
                empty = empty && is_blank(ch);
            // Blank lines are consumed for good; only a non-blank line is restored. A blank last
            // line is restored too and reported as false.
            if (!empty || pos_ >= text_.size()) {
                pos_ = save;
                line_ = save_line;
                return !empty;
            }
        }
    }

    // Prints the refusal of `what` at the line of the last word or line read.
    int refuse(const std::string& what) const {
        std::printf(msg::kCtlRefused, file_.c_str(), word_line_, what.c_str());
        std::fflush(stdout);
        return 1;
    }
    // The refusal of an end of file where `item` was expected.
    int refuse_end(const std::string& item) {
        // An end of file is reported at the line reached, not at the last word's line.
        word_line_ = line_;
        return refuse(text_of(msg::kCtlEndOfFile, item.c_str()));
    }

    // A required word; false after the message.
    bool need(std::string& out, const std::string& item) {
        if (word(out)) return true;
        refuse_end(item);
        return false;
    }
    bool need(int& out, const std::string& item) {
        std::string w;
        if (!need(w, item)) return false;
        int v = 0;
        if (check_int_word(w, INT_MIN, INT_MAX, &v) != read_fault::none) {
            refuse(text_of(msg::kCtlNotNumber, w.c_str(), item.c_str()));
            return false;
        }
        out = v;
        return true;
    }
    bool need(double& out, const std::string& item) {
        std::string w;
        if (!need(w, item)) return false;
        char* end = nullptr;
        const double v = std::strtod(w.c_str(), &end);
        // strtod must consume the whole word, so "1.5x" is refused; "inf" and "nan" parse here and
        // are caught by the finite check.
        if (w.empty() || *end != '\0') {
            refuse(text_of(msg::kCtlNotNumber, w.c_str(), item.c_str()));
            return false;
        }
        if (!std::isfinite(v)) {
            refuse(text_of(msg::kCtlNotFinite, w.c_str(), item.c_str()));
            return false;
        }
        out = v;
        return true;
    }
    // The line of the last word or line read.
    int last_line() const { return word_line_; }
    // The words of the whole file: no count of items can be larger.
    int total_words() const {
        int n = 0;
        for (std::size_t i = 0; i < text_.size(); ++i)
            if (!is_blank(text_[i]) && (i == 0 || is_blank(text_[i - 1]))) ++n;
        return n;
    }
    bool at_end() {
        // Consumes the blanks, including newlines, so a later line() starts at the next word
        // rather than at the old line's end.
        while (pos_ < text_.size() && is_blank(text_[pos_]))
            step();
        return pos_ >= text_.size();
    }

  private:
    void step() {
        // Only '\n' counts lines; a lone '\r' does not.
        if (text_[pos_] == '\n') ++line_;
        ++pos_;
    }
    std::string text_;
    std::string file_;
    std::size_t pos_ = 0;
    int line_ = 1;
    int word_line_ = 1;
};

bool one_of(const std::string& word, std::initializer_list<const char*> words) {
    for (const char* w : words)
        if (word == w) return true;
    return false;
}

int find_parameter(const PESTControlFile& c, const std::string& name) {
    // First match wins; 0 means absent, since element 0 of params is unused.
    for (int i = 1; i <= c.NPAR; ++i)
        if (c.params[i].PARNME == name) return i;
    return 0;
}

// One prior-information line: label, terms "factor * name" joined by + or -, "=", value,
// weight, group. 0, or 1 after a message.
int read_prior_item(ctl_reader& r, PESTControlFile& c, int item) {
    const std::string where = text_of(msg::kCtlPriorItem, item);
    std::string line;
    if (!r.peek_line(line)) return r.refuse_end(where);
    int terms = 0;
    // Terms are counted as '*' on the item's line before anything is read, fixing how many
    // factor-star-name-operator groups follow: "p1 2 * a + 3 * b = 4 1 g" has 2.
    for (char ch : line)
        terms += ch == '*';
    PESTPriorInfo& p = c.priorInfo[item];
    if (!r.need(p.PILBL, where)) return 1;
    // The limit is checked after the label is read so the message can name it.
    if (terms > 10) return r.refuse(text_of(msg::kCtlPriorTerms, p.PILBL.c_str()));
    p.numTerms = terms;
    p.PIFAC.assign(terms + 1, 0.0);
    p.termParams.assign(terms + 1, std::string());
    std::string op;
    for (int k = 1; k <= terms; ++k) {
        double factor;
        if (!r.need(factor, where)) return 1;
        // The operator read after term k-1 signs term k; the word read after the last term stands
        // where the "=" goes.
        if (k > 1 && op == "-") factor = -factor;
        p.PIFAC[k] = factor;
        std::string star;
        if (!r.need(star, where)) return 1;
        if (star != "*") {
            std::printf("%s", msg::kPriorError);
            std::fflush(stdout);
            return 1;
        }
        std::string name;
        if (!r.need(name, where)) return 1;
        const std::size_t log_at = name.find("log");
        // A name containing "log" that is not itself a parameter is taken as a log term: "log(k1)"
        // keeps "k1". A parameter actually named with "log" stays whole.
        if (log_at != std::string::npos && find_parameter(c, name) == 0) {
            const std::size_t open = name.find('(', log_at + 3);
            const std::size_t close =
                open == std::string::npos ? std::string::npos : name.find(')', open + 1);
            if (close == std::string::npos)
                return r.refuse(text_of(msg::kCtlPriorLog, p.PILBL.c_str(), name.c_str()));
            name = name.substr(open + 1, close - open - 1);
        }
        p.termParams[k] = name;
        if (!r.need(op, where)) return 1;
    }
    if (!r.need(p.PIVAL, where) || !r.need(p.WEIGHT, where) || !r.need(p.OBGNME, where)) return 1;
    r.discard_rest();
    return 0;
}

// An output file that the evaluation would delete before every model run must not be one of
// the toolbox's own inputs.
int check_output_names(ctl_reader& r, const PESTControlFile& c) {
    for (int i = 1; i <= c.NINSFLE; ++i) {
        const std::string& out = c.instructionFiles[i].OUTFLE;
        // The list also holds every instruction file, so an output file equal to any of them, or
        // to the control or project file, is refused.
        std::vector<std::string> kept = {c.controlFile, c.projectFile, "korve.in", "values.in"};
        for (int t = 1; t <= c.NTPLFLE; ++t)
            kept.push_back(c.templates[t].TEMPFLE);
        for (int k = 1; k <= c.NINSFLE; ++k)
            kept.push_back(c.instructionFiles[k].INSFLE);
        for (const std::string& name : kept)
            if (tb_same_file(out, name))
                return r.refuse(text_of(msg::kCtlOutputIsInput, out.c_str(), name.c_str()));
    }
    return 0;
}

int read_control(ctl_reader& r, PESTControlFile& c, std::string& korve_in) {
    std::string line;
    // The first two lines are kept whole, unparsed.
    if (!r.line(c.headerLines)) return r.refuse_end(msg::kCtlFirstLine);
    if (!r.line(c.controlHeader)) return r.refuse_end(msg::kCtlControlData);

    struct int_word {
        int* field;
        const char* name;
    };
    if (!r.need(c.RSTFLE, "RSTFLE") || !r.need(c.PESTMODE, "PESTMODE")) return 1;
    if (!one_of(c.PESTMODE, {"estimation", "prediction", "regularisation", "regularization"}))
        return r.refuse(text_of(msg::kCtlBadWord, c.PESTMODE.c_str(), "PESTMODE"));
    // Every item a count announces takes at least one word of the file: a count beyond them
    // is refused before it sizes anything.
    const int words = r.total_words();
    for (int_word w :
         {int_word{&c.NPAR, "NPAR"}, int_word{&c.NOBS, "NOBS"}, int_word{&c.NPARGP, "NPARGP"},
          int_word{&c.NPRIOR, "NPRIOR"}, int_word{&c.NOBSGP, "NOBSGP"},
          int_word{&c.NTPLFLE, "NTPLFLE"}, int_word{&c.NINSFLE, "NINSFLE"}}) {
        if (!r.need(*w.field, w.name)) return 1;
        if (*w.field < 0) return r.refuse(text_of(msg::kCtlNegative, w.name, *w.field));
        if (*w.field > words)
            return r.refuse(text_of(msg::kCtlCountBeyondFile, w.name, *w.field, words));
    }
    if (!r.need(c.PRECIS, "PRECIS") || !r.need(c.DPOINT, "DPOINT") || !r.need(c.NUMCOM, "NUMCOM") ||
        !r.need(c.JACFILE, "JACFILE") || !r.need(c.MESSFILE, "MESSFILE") ||
        !r.need(c.RLAMBDA1, "RLAMBDA1") || !r.need(c.RLAMFAC, "RLAMFAC") ||
        !r.need(c.PHIRATSUF, "PHIRATSUF") || !r.need(c.PHIREDLAM, "PHIREDLAM") ||
        !r.need(c.NUMLAM, "NUMLAM"))
        return 1;
    if (c.NUMLAM < 1) return r.refuse(text_of(msg::kCtlBelow, "NUMLAM", c.NUMLAM, 1));
    if (!r.need(c.RELPARMAX, "RELPARMAX") || !r.need(c.FACPARMAX, "FACPARMAX") ||
        !r.need(c.FACORIG, "FACORIG") || !r.need(c.controlWord23, msg::kCtlWord23) ||
        !r.need(c.PHIREDSWH, "PHIREDSWH") || !r.need(c.controlWord25, msg::kCtlWord25) ||
        !r.need(c.NOPTMAX, "NOPTMAX"))
        return 1;
    if (c.NOPTMAX < -1) return r.refuse(text_of(msg::kCtlBelow, "NOPTMAX", c.NOPTMAX, -1));
    if (!r.need(c.PHIREDSTP, "PHIREDSTP") || !r.need(c.NPHISTP, "NPHISTP") ||
        !r.need(c.NPHINORED, "NPHINORED") || !r.need(c.RELPARSTP, "RELPARSTP") ||
        !r.need(c.NRELPAR, "NRELPAR") || !r.need(c.ICOV, "ICOV") || !r.need(c.ICOR, "ICOR") ||
        !r.need(c.IEIG, "IEIG") || !r.need(c.slmMethod, "slmMethod") ||
        !r.need(c.slmFullUpdate, "slmFullUpdate") ||
        !r.need(c.slmFullUpdateRatio, "slmFullUpdateRatio") ||
        !r.need(c.slmCyclicColumns, "slmCyclicColumns") ||
        !r.need(c.repulsionDistance, "repulsionDistance") || !r.need(c.projectFile, "projectFile"))
        return 1;
    // Words after projectFile on its line are ignored.
    r.discard_rest();

    if (!r.line(line)) return r.refuse_end(msg::kCtlGroups);
    // Characters 3 to 10 reading "singular", as in "* singular value decomposition", open the
    // optional SVD section; otherwise this line is the groups header.
    if (line.size() >= 10 && line.compare(2, 8, "singular") == 0) {
        if (!r.need(c.SVDMODE, "SVDMODE") || !r.need(c.MAXSING, "MAXSING") ||
            !r.need(c.EIGTHRESH, "EIGTHRESH") || !r.need(c.EIGWRITE, "EIGWRITE"))
            return 1;
        r.discard_rest();
        if (!r.line(line)) return r.refuse_end(msg::kCtlGroups);
    }
    c.groupsHeader = line;

    // NPARGP + 1 elements with element 0 unused, like every section array below.
    c.groups.assign(c.NPARGP + 1, PESTParameterGroup());
    for (int i = 1; i <= c.NPARGP; ++i) {
        PESTParameterGroup& g = c.groups[i];
        const std::string item = text_of(msg::kCtlGroupItem, i);
        if (!r.need(g.PARGPNME, item) || !r.need(g.INCTYP, item) || !r.need(g.DERINC, item) ||
            !r.need(g.DERINCLB, item) || !r.need(g.FORCEN, item) || !r.need(g.DERINCMUL, item) ||
            !r.need(g.DERMTHD, item))
            return 1;
        if (!one_of(g.FORCEN, {"switch", "always_2", "always_3"}))
            return r.refuse(text_of(msg::kCtlBadWord, g.FORCEN.c_str(), "FORCEN"));
        if (!one_of(g.DERMTHD, {"parabolic", "outside_pts", "best_fit"}))
            return r.refuse(text_of(msg::kCtlBadWord, g.DERMTHD.c_str(), "DERMTHD"));
    }

    r.discard_rest();
    if (!r.line(c.paramsHeader)) return r.refuse_end(msg::kCtlParams);
    c.params.assign(c.NPAR + 1, PESTParameter());
    for (int i = 1; i <= c.NPAR; ++i) {
        PESTParameter& p = c.params[i];
        const std::string item = text_of(msg::kCtlParamItem, i);
        if (!r.need(p.PARNME, item) || !r.need(p.PARTRANS, item) || !r.need(p.PARCHGLIM, item) ||
            !r.need(p.PARVAL1, item) || !r.need(p.PARLBND, item) || !r.need(p.PARUBND, item) ||
            !r.need(p.PARGP, item) || !r.need(p.SCALE, item) || !r.need(p.OFFSET, item) ||
            !r.need(p.DERCOM, item))
            return 1;
        // The count heads the list only when a parameter exists, so with NPAR 0 "korve.in" is
        // written empty.
        if (i == 1) korve_in += text_of("%d\n", c.NPAR);
        // The format is chosen here, before the log conversion below, so tb_value_format sees
        // natural values: [k1] "%16.8lf".
        korve_in +=
            "[" + p.PARNME + "] \"" + tb_value_format(p.PARVAL1, p.PARLBND, p.PARUBND) + "\"\n";
        const bool adjustable = p.PARTRANS != "fixed" && p.PARTRANS != "tied";
        if (adjustable && p.PARLBND == p.PARUBND)
            return r.refuse(text_of(msg::kCtlEqualBounds, p.PARNME.c_str()));
        if (adjustable) {
            bool found = false;
            // Only adjustable parameters must name a group read above; fixed and tied ones may
            // name anything.
            for (int g = 1; g <= c.NPARGP && !found; ++g)
                found = c.groups[g].PARGPNME == p.PARGP;
            if (!found)
                return r.refuse(text_of(msg::kCtlNoGroup, p.PARNME.c_str(), p.PARGP.c_str()));
        }
    }

    // Conversion waits until every parameter is read; value and both bounds must be positive, and
    // 100 is then held as 2.
    for (int i = 1; i <= c.NPAR; ++i) {
        PESTParameter& p = c.params[i];
        if (p.PARTRANS != "log") continue;
        if (p.PARVAL1 <= 0.0 || p.PARLBND <= 0.0 || p.PARUBND <= 0.0) {
            std::printf(msg::kLogNotPositive, p.PARNME.c_str());
            std::printf("%s", msg::kProgramTerminating);
            std::fflush(stdout);
            return 1;
        }
        p.PARVAL1 = std::log10(p.PARVAL1);
        p.PARLBND = std::log10(p.PARLBND);
        p.PARUBND = std::log10(p.PARUBND);
    }

    // Tie lines follow the parameter lines, one per tied parameter in parameter order; a parent
    // may stand anywhere because all parameters are read.
    for (int i = 1; i <= c.NPAR; ++i) {
        PESTParameter& p = c.params[i];
        if (p.PARTRANS != "tied") continue;
        const std::string item = text_of(msg::kCtlTieItem, p.PARNME.c_str());
        if (!r.need(p.tieName, item) || !r.need(p.PARTIED, item)) return 1;
        const int parent = find_parameter(c, p.PARTIED);
        if (parent == 0)
            return r.refuse(text_of(msg::kCtlNoParent, p.PARNME.c_str(), p.PARTIED.c_str()));
        const PESTParameter& q = c.params[parent];
        const double parent_value = q.PARTRANS == "log" ? std::pow(10.0, q.PARVAL1) : q.PARVAL1;
        // DetermineTiedParamRatios divides by this natural value, so a zero parent is refused
        // here.
        if (parent_value == 0.0)
            return r.refuse(text_of(msg::kCtlZeroParent, p.PARNME.c_str(), p.PARTIED.c_str()));
    }
    for (int i = 1; i <= c.NPAR; ++i) {
        PESTParameter& p = c.params[i];
        // Log parameters were converted with their bounds, so exact equality compares in log
        // space.
        p.atUpperBound = p.PARVAL1 == p.PARUBND ? 1 : 0;
        p.atLowerBound = p.PARVAL1 == p.PARLBND ? 1 : 0;
    }

    r.discard_rest();
    if (!r.line(c.obsGroupsHeader)) return r.refuse_end(msg::kCtlObsGroups);
    c.obsGroups.assign(c.NOBSGP + 1, PESTObservationGroup());
    for (int i = 1; i <= c.NOBSGP; ++i)
        if (!r.need(c.obsGroups[i].OBGNME, text_of(msg::kCtlObsGroupItem, i))) return 1;

    r.discard_rest();
    if (!r.line(c.obsHeader)) return r.refuse_end(msg::kCtlObs);
    // The size is computed in size_t so the + 1 cannot overflow int.
    c.observations.assign(static_cast<std::size_t>(c.NOBS) + 1, PESTObservation());
    std::unordered_map<std::string, int> obs_lines; // observation name: its line
    for (int i = 1; i <= c.NOBS; ++i) {
        PESTObservation& o = c.observations[i];
        const std::string item = text_of(msg::kCtlObsItem, i);
        if (!r.need(o.OBSNME, item)) return 1;
        // The instruction files find observations by name: a second one would never be read.
        const auto [at, fresh] = obs_lines.emplace(o.OBSNME, r.last_line());
        if (!fresh) return r.refuse(text_of(msg::kCtlObsTwice, o.OBSNME.c_str(), at->second));
        if (!r.need(o.OBSVAL, item) || !r.need(o.WEIGHT, item)) return 1;
        // The objective squares the weight: a negative one would pass for its opposite.
        if (o.WEIGHT < 0.0)
            return r.refuse(text_of(msg::kCtlNegativeWeight, o.OBSNME.c_str(), o.WEIGHT));
        if (!r.need(o.OBGNME, item)) return 1;
    }

    r.discard_rest();
    if (!r.line(c.commandHeader)) return r.refuse_end(msg::kCtlCommand);
    if (!r.need(c.preBatchFile, msg::kCtlCommand)) return 1;
    // Without a second word the next section's header would be taken for the command.
    if (!r.word(c.postBatchFile) || c.postBatchFile[0] == '*') return r.refuse(msg::kCtlNoCommand);

    r.discard_rest();
    if (!r.line(c.ioHeader)) return r.refuse_end(msg::kCtlInputOutput);
    // Templates come first in the section, then instruction files, each as two words.
    c.templates.assign(c.NTPLFLE + 1, PESTTemplateFile());
    for (int i = 1; i <= c.NTPLFLE; ++i)
        if (!r.need(c.templates[i].TEMPFLE, msg::kCtlInputOutput) ||
            !r.need(c.templates[i].INFLE, msg::kCtlInputOutput))
            return 1;
    c.instructionFiles.assign(c.NINSFLE + 1, PESTInstructionFile());
    for (int i = 1; i <= c.NINSFLE; ++i)
        if (!r.need(c.instructionFiles[i].INSFLE, msg::kCtlInputOutput) ||
            !r.need(c.instructionFiles[i].OUTFLE, msg::kCtlInputOutput))
            return 1;
    if (check_output_names(r, c)) return 1;

    // The file may end here; prior items announced by NPRIOR may not be missing.
    r.discard_rest();
    c.priorInfo.assign(c.NPRIOR + 1, PESTPriorInfo());
    // A file ending before the prior section is complete only when NPRIOR is 0.
    if (!r.line(c.priorHeader)) {
        if (c.NPRIOR > 0) return r.refuse_end(text_of(msg::kCtlPriorItem, 1));
        return 0;
    }
    for (int i = 1; i <= c.NPRIOR; ++i)
        if (read_prior_item(r, c, i)) return 1;

    // A regularisation header with nothing after it leaves regWeightFactor at 0; values missing at
    // the end keep their zero defaults, and WFINIT, read or not, becomes regWeightFactor.
    if (!r.line(c.regulHeader) || r.at_end()) return 0;
    for (double* v : {&c.PHIMLIM, &c.PHIMACCEPT, &c.FRACPHIM, &c.WFINIT, &c.WFMIN, &c.WFMAX,
                      &c.WFFAC, &c.WFTOL}) {
        if (r.at_end()) break;
        if (!r.need(*v, msg::kCtlRegularisation)) return 1;
    }
    c.regWeightFactor = c.WFINIT;
    return 0;
}

} // namespace

std::string tb_value_format(double value, double lower, double upper) {
    double smallest = 0.0;
    for (double v : {value, lower, upper}) {
        const double m = std::fabs(v);
        // Tracks the smallest nonzero magnitude below 1e-3 among the three values.
        if (m != 0.0 && m < 1e-3 && (smallest == 0.0 || m < smallest)) smallest = m;
    }
    if (smallest == 0.0) return "%16.8lf";
    // 2.5e-5: floor(log10) is -5, giving 12 decimals and "%16.12lf"; the cap is 30.
    int decimals = 7 - static_cast<int>(std::floor(std::log10(smallest)));
    if (decimals > 30) decimals = 30;
    // "%%" passes a literal '%' through text_of.
    return text_of("%%16.%dlf", decimals);
}

void Delay() {
    // volatile keeps the counting loop from being removed; the wait is 500 million increments, so
    // its length depends on the machine.
    volatile long counter = 0;
    while (counter <= 499999999)
        counter = counter + 1;
}

void ErrorMessage() {
    std::printf("%s\n", calibration_msg::kNoMemory);
    Delay();
}

bool tb_same_file(const std::string& a, const std::string& b) {
    std::error_code ec;
    // absolute then weakly_canonical resolves "." and ".." and symbolic links of existing parts,
    // so "./x/../case.pst" matches "case.pst".
    const auto pa = std::filesystem::weakly_canonical(std::filesystem::absolute(a, ec), ec);
    const auto pb = std::filesystem::weakly_canonical(std::filesystem::absolute(b, ec), ec);
    return pa == pb;
}

int ReadPESTControlFileData(PESTControlFile* c, int argc, char** argv) {
    *c = PESTControlFile();
    // A name with no dot gets ".pst": "case" opens "case.pst", while "./case" holds a dot and is
    // opened as given.
    std::string name = argc > 2 && argv[2] ? argv[2] : "";
    if (name.find('.') == std::string::npos) name += ".pst";
    c->controlFile = name;

    // Binary mode keeps carriage returns, which the reader treats as blanks.
    std::ifstream in(name, std::ios::binary);
    if (!in) {
        std::fprintf(stderr, msg::kCannotOpen, name.c_str());
        Delay();
        return 1;
    }
    std::ostringstream all;
    // The whole file is read at once so the reader can count its words before any array is sized.
    all << in.rdbuf();
    ctl_reader reader(all.str(), name);
    std::string list;
    const int status = read_control(reader, *c, list);
    // Written only for a control file that was read: a run that stops before it knows its
    // project leaves nothing in the working folder.
    if (status != 0) return status;
    // trunc replaces any list left by an earlier run.
    std::ofstream korve_in("korve.in", std::ios::binary | std::ios::trunc);
    korve_in << list;
    korve_in.close();
    // Checking after close also catches a failure in the final flush.
    if (!korve_in) {
        std::printf(msg::kCannotWrite, "korve.in");
        std::fflush(stdout);
        return 1;
    }
    return status;
}
