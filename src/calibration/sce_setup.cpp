// Set-up of the SCE-UA record: the SCE input file, the initialiser by values, the checks of
// the control values with their defaults and warnings, the observed data.
#include <algorithm>
#include <cctype>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "calibration/calibration_messages.h"
#include "calibration/observed.h"
#include "calibration/sce.h"
#include "framework/checked_read.h"
#include "framework/text.h"
#include "input/project_file.h"

namespace {

// ngs outside 1..1319 makes check_input fail. The number of points ngs·npg is capped at 1320, so
// ngs = 4 allows npg up to 1320 / 4 = 330.
constexpr int kMaxComplexes = 1319;
constexpr int kPopulationLimit = 1320;
// nps may not exceed 50, nor npg.
constexpr int kMaxSubComplex = 50;
constexpr int kMaxKstop = 19; // the criterion ring holds 20 loops
constexpr int kDefaultKstop = 5;
// Used only when the file gives iseed = 0. The initialiser by values keeps whatever seed it is
// given.
constexpr int kDefaultSeed = 3737;

// The numbers after the name lines, read as one stream in which line ends count as blanks.
// As with a formatted read, a word that does not begin with a number stops the stream: it
// and everything after it convert to nothing.
class number_stream {
  public:
    // Reads from the file's current position to its end. A null fp gives empty text, so the first
    // read fails.
    explicit number_stream(std::FILE* fp) {
        int c;
        while (fp != nullptr && (c = std::fgetc(fp)) != EOF)
            text.push_back(static_cast<char>(c));
    }
    // A number must be its whole word: "13O" or "2.5" for a count, and NaN or infinity for a
    // value, stop the stream as letters do.
    bool next_int(int& value) {
        if (!start()) return false;
        // The word runs to the next blank. check_int_word must accept all of it within int's
        // range, so "13O" fails.
        std::size_t end = pos;
        while (end < text.size() && !std::isspace(static_cast<unsigned char>(text[end])))
            ++end;
        int v = 0;
        if (check_int_word(std::string_view(text).substr(pos, end - pos), INT_MIN, INT_MAX, &v) !=
            read_fault::none)
            return fail();
        value = v;
        pos = end;
        return true;
    }
    bool next_double(double& value) {
        if (!start()) return false;
        char* end = nullptr;
        const double v = std::strtod(text.c_str() + pos, &end);
        // strtod may stop inside a word, so word_ends insists the number reaches a blank or the
        // end. isfinite rejects "nan", "inf" and overflow to HUGE_VAL.
        if (end == text.c_str() + pos || !word_ends(end) || !std::isfinite(v)) return fail();
        value = v;
        pos = static_cast<std::size_t>(end - text.c_str());
        return true;
    }
    // The line of the file the stream stands on, the first line of the stream being `first`.
    int line(int first) const {
        // Worked example: with first = 4 and two line ends before pos, the result is 6. A failed
        // read leaves pos at the start of the offending word, so the line points at it.
        int n = first;
        for (std::size_t i = 0; i < pos && i < text.size(); ++i)
            if (text[i] == '\n') ++n;
        return n;
    }

  private:
    static bool word_ends(const char* p) {
        return *p == '\0' || std::isspace(static_cast<unsigned char>(*p));
    }
    bool start() {
        // Once stuck, every later read fails and leaves its target unchanged, so targets keep the
        // values they had before the read.
        if (stuck) return false;
        while (pos < text.size() && std::isspace(static_cast<unsigned char>(text[pos])))
            ++pos;
        if (pos >= text.size()) return fail();
        return true;
    }
    bool fail() {
        stuck = true;
        return false;
    }
    std::string text;
    std::size_t pos = 0;
    // Set by the first failed read and never cleared.
    bool stuck = false;
};

// A name line: its first word, or a double-quoted string with its blanks.
std::string name_line(gFILE& file) {
    da_line line;
    std::string word;
    // A line that cannot be read gives an empty string.
    if (daGetLine(line, file)) daReadString(line, word);
    return word;
}

} // namespace

// obs_data belongs to this object. read_obs deletes the previous one before making a new one.
optim_sce::~optim_sce() {
    output_file.close();
    log_file.close();
    delete obs_data;
}

std::string optim_sce::formatted(const char* format, int value) {
    // Text longer than 255 characters is cut short by snprintf.
    char text[256];
    std::snprintf(text, sizeof text, format, value);
    return text;
}

void optim_sce::say(const std::string& text) {
    std::fwrite(text.data(), 1, text.size(), stdout);
}

void optim_sce::say_both(const std::string& text) {
    say(text);
    // The output file gets the text only when output is on and the file is open, while stdout
    // always gets it.
    if (write_output == 1 && output_file)
        std::fwrite(text.data(), 1, text.size(), output_file.get_fp());
}

int optim_sce::init_sce(const char* input_file, const char* output_name, int write_out,
                        int read_names) {
    // ready stays 0 unless the file is read, no check fails and any output file requested opens.
    // Warnings from check_input still leave ready at 1. The output file is opened only after the
    // checks, so their messages in this call go to a file only if one opened earlier is still
    // open.
    read_file_names = read_names;
    ready = 0;
    gFILE in;
    if (!in.open(input_file, "r")) {
        std::printf(calibration_msg::kSceCantOpenInput, input_file);
        return ready;
    }
    if (read_sce(in) == 0) ready = check_input() != -1 ? 1 : 0;
    in.close();
    write_output = write_out;
    if (write_output == 1 && !output_file.open(output_name, "w")) {
        std::printf(calibration_msg::kSceCantOpenOutput, output_name);
        ready = 0;
    }
    return ready;
}

bool optim_sce::check_bounds(int j, const char* message) {
    // Equal bounds fail. The message gets j as its printf argument.
    if (bl[static_cast<std::size_t>(j)] < bu[static_cast<std::size_t>(j)]) return true;
    std::printf(message, j);
    return false;
}

int optim_sce::read_sce(gFILE& file) {
    say(std::string(calibration_msg::kSceEnterScein) + "\n");
    if (read_file_names == 1) {
        project_file = name_line(file);
        dqReadDUNVELProjectPath(project_file);
        param_list_file = name_line(file);
        obs_file_name = name_line(file);
    }
    number_stream numbers(file.get_fp());
    // The Part's texts name no file: the line after them does.
    const int first = read_file_names == 1 ? 4 : 1;
    auto where = [&] {
        std::printf(calibration_msg::kSceWhere, file.get_file_name().c_str(), numbers.line(first));
    };
    ideflt = 0;
    int n = 0;
    // Order in the file: maxn, kstop, pcento in percent, ngs, iseed, ideflt, n. && stops at the
    // first one that fails.
    const bool seven = numbers.next_int(maxn) && numbers.next_int(kstop) &&
                       numbers.next_double(pcento) && numbers.next_int(ngs) &&
                       numbers.next_int(iseed) && numbers.next_int(ideflt) && numbers.next_int(n);
    if (!seven) {
        say(std::string(calibration_msg::kSceSevenNumbers) + "\n");
        where();
        return -1;
    }
    // Worked example: 0.1 in the file becomes 0.001.
    pcento /= 100.0;
    if (iseed == 0) iseed = kDefaultSeed;
    if (n < 1) {
        std::printf(calibration_msg::kSceNoParameters, n);
        where();
        return -1;
    }
    num_params = n;
    int six[6] = {0, 0, 0, 0, 0, 0};
    // Six integers, npg, nps, nspl, mings, iniflg and iprint, are always consumed, even when
    // ideflt ≠ 1 and check_input replaces them. With ideflt = 1 and only four present, the last
    // two and every record read as 0. The bounds check at j = 1 then stops the read.
    for (int& v : six)
        numbers.next_int(v);
    if (ideflt == 1) {
        npg = six[0];
        nps = six[1];
        nspl = six[2];
        mings = six[3];
        iniflg = six[4];
        iprint = six[5];
    }
    // The arrays grow with the records read: a count far beyond the file's records stops at
    // the first missing record (its bounds read as 0 and 0) before anything large is made.
    a.assign(1, 0.0);
    bl.assign(1, 0.0);
    bu.assign(1, 0.0);
    for (int j = 1; j <= n; ++j) {
        double record[3] = {0.0, 0.0, 0.0};
        for (double& v : record)
            numbers.next_double(v);
        a.push_back(record[0]);
        bl.push_back(record[1]);
        bu.push_back(record[2]);
        if (!check_bounds(j, calibration_msg::kSceBoundOrder)) {
            where();
            return -1;
        }
    }
    return 0;
}

int optim_sce::init_sce(int n, int maxn_, int kstop_, double pcento_, int iseed_, int ngs_,
                        int ideflt_, int npg_, int nps_, int nspl_, int mings_, int iniflg_,
                        int iprint_, const char* output_name, int open_output, int read_names,
                        const char* project, const char* param_list, const double* a_,
                        const double* bl_, const double* bu_) {
    ready = 0;
    // The output file is opened before n is checked, so it can stay open when ready is 0.
    // write_output becomes 1 only here and otherwise keeps its earlier value.
    num_params = n;
    maxn = maxn_;
    kstop = kstop_;
    pcento = pcento_;
    iseed = iseed_;
    ngs = ngs_;
    ideflt = ideflt_;
    npg = npg_;
    nps = nps_;
    nspl = nspl_;
    mings = mings_;
    iniflg = iniflg_;
    iprint = iprint_;
    read_file_names = read_names;
    output_path = output_name != nullptr ? output_name : "";
    project_file = project != nullptr ? project : "";
    param_list_file = param_list != nullptr ? param_list : "";
    if (open_output) {
        if (!output_file.open(output_path, "w")) {
            std::printf(calibration_msg::kSceCantOpenOutput, output_path.c_str());
            return ready;
        }
        write_output = 1;
    }
    if (n < 1) {
        std::printf(calibration_msg::kSceNoParameters, n);
        return ready;
    }
    // Each array is read from index 0 to n, so the caller passes n + 1 elements, slot 0 included.
    a.assign(a_, a_ + n + 1);
    bl.assign(bl_, bl_ + n + 1);
    bu.assign(bu_, bu_ + n + 1);
    bool bounds_ok = true;
    for (int j = 1; j <= n; ++j)
        bounds_ok = check_bounds(j, calibration_msg::kSceBoundOrderValues) && bounds_ok;
    const int checks = check_input();
    ready = bounds_ok && checks != -1 ? 1 : 0;
    return ready;
}

int optim_sce::check_input() {
    const int n = num_params;
    // Without ideflt = 1 the values come from n. Worked example: n = 3 gives npg 7, nps 4, nspl 7
    // and mings = ngs.
    if (ideflt != 1) {
        npg = 2 * n + 1;
        nps = n + 1;
        nspl = 2 * n + 1;
        mings = ngs;
        iniflg = 0;
        iprint = 0;
    }
    int warnings = 0;
    int status = 0;
    // An ngs out of range is the only error, returning −1 with the other checks skipped. Otherwise
    // the result is the number of values replaced.
    if (ngs < 1 || ngs > kMaxComplexes) {
        say_both(formatted(calibration_msg::kSceNgs, ngs));
        status = -1;
    } else {
        if (kstop < 0 || kstop > kMaxKstop) {
            say_both(std::string(calibration_msg::kSceKstop1) + "\n" +
                     formatted(calibration_msg::kSceKstop2, kstop) + calibration_msg::kSceKstop3 +
                     "\n");
            kstop = kDefaultKstop;
            ++warnings;
        }
        if (mings < 1 || mings > ngs) {
            say_both(formatted(calibration_msg::kSceMings, mings) +
                     calibration_msg::kSceSetDefault + "\n");
            mings = ngs;
            ++warnings;
        }
        if (npg < 2 || npg > kPopulationLimit / std::max(ngs, 1)) {
            say_both(formatted(calibration_msg::kSceNpg, npg) + calibration_msg::kSceValidDefault +
                     "\n");
            npg = 2 * n + 1;
            ++warnings;
        }
        // This compares with npg as the check above may just have replaced it.
        if (nps < 2 || nps > npg || nps > kMaxSubComplex) {
            say_both(formatted(calibration_msg::kSceNps, nps) + calibration_msg::kSceValidDefault +
                     "\n");
            nps = n + 1;
            ++warnings;
        }
        if (nspl < 1) {
            say_both(std::string(calibration_msg::kSceNspl1) + "\n" +
                     formatted(calibration_msg::kSceNspl2, nspl));
            nspl = npg;
            ++warnings;
        }
        // The product in a wider type: two valid-looking factors must not wrap around.
        const long long points = static_cast<long long>(ngs) * npg;
        // npg can exceed 1320 / ngs after being reset to 2n + 1. Worked example: ngs = 10 and n =
        // 100 give npg 201, so points = 2010 > 1320 and ngs drops to 2.
        if (points > kPopulationLimit) {
            say_both(formatted(calibration_msg::kScePopulation1, static_cast<int>(points)) +
                     calibration_msg::kScePopulation2 + "\n");
            ngs = 2;
            npg = 2 * n + 1;
            nps = n + 1;
            nspl = 2 * n + 1;
            ++warnings;
        }
        if (warnings > 0) say_both(formatted(calibration_msg::kSceWarningTotal, warnings));
        status = warnings;
    }
    // Flushed so the messages reach the file before the caller goes on.
    if (write_output == 1 && output_file) std::fflush(output_file.get_fp());
    return status;
}

int optim_sce::read_obs() {
    delete obs_data;
    obs_data = new observed_data();
    return obs_data->read_observed_weighted_peakvol(obs_file_name.c_str());
}

void optim_sce::set_obs(int count, const double* values, const double* value_weights) {
    // values and value_weights are read from index 1 to count. A count ≤ 0 leaves only the index-0
    // placeholders.
    nobs = count > 0 ? count : 0;
    observed.assign(1, 0.0);
    weights.assign(1, 0.0);
    for (int i = 1; i <= nobs; ++i) {
        observed.push_back(values[i]);
        weights.push_back(value_weights[i]);
    }
}

void optim_sce::get_best(double* dst) const {
    // dst[1..num_params] is filled, stopping early when bestx is shorter. dst[0] is not written,
    // and an empty bestx writes nothing.
    for (int j = 1; j <= num_params && j < static_cast<int>(bestx.size()); ++j)
        dst[j] = bestx[static_cast<std::size_t>(j)];
}
