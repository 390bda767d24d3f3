#include "input/project_file.h"

#include <sys/stat.h>

#include <cstdio>
#include <memory>

#include "framework/errors.h"
#include "framework/gfile.h"
#include "framework/process_id.h"
#include "input/cards.h"
#include "input/input_messages.h"
#include "input/options.h"

namespace {

bool is_header(const std::string& text) {
    return text == "DUNVELPROJECT" || text == "KORVEPROJECT";
}

// Every reading starts from freshly constructed records, so nothing of an earlier run (and
// nothing a constructor might preset) reaches this one.
template <class T> void reconstruct(T& record) {
    std::destroy_at(&record);
    std::construct_at(&record);
}

void clear_records(dunveloptions& options, dunveljobcontrolrecord& job) {
    reconstruct(options);
    options.xy_out.input_type = 0; // its constructor says "none named" with -1
    reconstruct(job);
}

// The only non-zero values a run starts from.
void set_defaults(dunveloptions& o) {
    o.event_min_q = 0.1;
    o.tpx_event_num = -1;
}

bool open_project(gFILE& file, const std::string& path) {
    std::string name = path;
    if (file.open(name, "r")) return true;
    // The screen lines before it are to come before it in a log that takes both streams.
    std::fflush(stdout);
    std::fprintf(stderr, input_msg::kProjectOpenFailed, path.c_str());
    return false;
}

} // namespace

namespace {

// The card code of the line's first word (the word is taken off the line); `unknown` is set
// for a word that is no card, as against one passed over on purpose.
int lookup_card(da_line& line, std::string& word, bool& unknown) {
    unknown = false;
    if (daReadString(line, word) == 0) return DQ_IGNORE;
    daMakeLowercase(word);
    if (word[0] == '#' || word == "qrz" || word == "metric" || word == "simulation_input")
        return DQ_IGNORE;
    int code = dq_find_card(word);
    if (code >= 0) return code;
    unknown = true;
    return DQ_IGNORE;
}

bool warns_unknown_cards(int toolbox_mode) {
    return my_process_id() == 0 && toolbox_mode != 1;
}

} // namespace

int dqGetDUNVELCommand(da_line& line, int toolbox_mode) {
    std::string word;
    bool unknown = false;
    const int code = lookup_card(line, word, unknown);
    if (unknown && warns_unknown_cards(toolbox_mode))
        std::printf(input_msg::kUnknownCard, word.c_str());
    return code;
}

void dqReadDUNVELProject(const std::string& path, dq_records& rec, int toolbox_mode) {
    dunveloptions& options = rec.options;
    dunveljobcontrolrecord& job = rec.job;
    job.read_failed = 0;
    gFILE file;
    if (!open_project(file, path)) {
        job.read_failed = 1;
        return;
    }
    da_line line;
    // A folder opens for reading but holds no lines: its refusal names it, without the hint
    // about line ends that a text file would need.
    struct stat st {};
    if (fstat(fileno(file.get_fp()), &st) == 0 && S_ISDIR(st.st_mode)) {
        file.close();
        raise_error(ERR_STOP, input_msg::kProjectIsFolder, path.c_str());
        main_err(&errptr);
        return;
    }
    if (daGetLine(line, file) == 0 || line.cut || !is_header(line.text)) {
        std::fflush(stdout);
        file.close();
        raise_error(ERR_STOP, err_outlet::error_stream, "%s", input_msg::kProjectBadHeader);
        main_err(&errptr);
        return;
    }

    clear_records(options, job);
    set_defaults(options);
    for (int g = 0; g < dq_group_count; ++g) {
        const dq_card_section* section = dq_section(static_cast<dq_group_id>(g));
        if (section != nullptr && rec.group[g] != nullptr) section->reset(rec.group[g]);
    }

    const auto catalogue = dq_catalogue();
    int number = 1;
    while (daGetLine(line, file) != 0) {
        ++number;
        if (line.cut) {
            raise_error(ERR_STOP, input_msg::kProjectLineTooLong, number, path.c_str(), DA_LINE_SIZE - 1);
            break;
        }
        std::string word;
        bool unknown = false;
        const int code = lookup_card(line, word, unknown);
        if (unknown && warns_unknown_cards(toolbox_mode)) {
            // A misspelt card is most often an output the user will look for: the line says
            // where it is, and the event report keeps both lines.
            const std::string text = err_format(input_msg::kUnknownCard, word.c_str()) +
                                     err_format(input_msg::kUnknownCardPlace, number, path.c_str());
            std::fputs(text.c_str(), stdout);
            job.ignored_cards += text;
        }
        if (code == DQ_IGNORE) continue;
        dq_reader reader{rec, line, path, number, toolbox_mode};
        if (!dq_run_card(reader, catalogue[code])) break;
    }
    file.close();
}

void dqReadDUNVELProjectPath(const std::string& path) {
    gFILE file;
    if (!open_project(file, path)) return;
    const int folder_card = dq_find_card("project_folder");
    const int path_card = dq_find_card("project_path");
    da_line line;
    while (daGetLine(line, file) != 0) {
        int code = dqGetDUNVELCommand(line, 0);
        if (code != folder_card && code != path_card) continue;
        std::string folder;
        daReadString(line, folder);
        SetProjectFolder(folder);
        file.close();
        return;
    }
    file.close();
    SetProjectFolderFromPath(path);
}
