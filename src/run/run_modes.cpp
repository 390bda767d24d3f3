#include "run/run_modes.h"

#include <climits>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "calibration/batch.h"
#include "calibration/toolbox/evaluation.h"
#include "calibration/toolbox/mlsl.h"
#include "calibration/toolbox/multistart.h"
#include "calibration/toolbox/slm_mode.h"
#include "calibration/toolbox/trajectory.h"
#include "framework/errors.h"
#include "framework/gfile.h"
#include "run/driver.h"
#include "run/run_context.h"
#include "run/startup_order.h"
#include "run/run_messages.h"

namespace {

constexpr double kVersion = 7.0;
constexpr char kVersionLetter = ' ';
constexpr long kFormMax = 1024; // characters of form data the web mode accepts

bool is_web_version = false;
bool arg_refused = false; // the last parse refused a file name or a run count

// Copies an argument into the command's file name; false (after the message) when it does
// not fit.
bool take_file_name(command_struct* command, const char* argument) {
    const std::size_t capacity = sizeof command->input_file;
    if (std::strlen(argument) >= capacity) {
        std::printf(run_msg::kArgumentTooLong, static_cast<int>(capacity - 1));
        arg_refused = true;
        return false;
    }
    std::memcpy(command->input_file, argument, std::strlen(argument) + 1);
    return true;
}

// The run count written after the two letters of "-b" or "-m": the digits right after them
// (a sign is no digit), 1 when there are none; -1 when the digits do not fit an int.
int run_count_of(const char* flag) {
    const char* p = flag + 2;
    if (*p < '0' || *p > '9') return 1;
    long long count = 0;
    for (; *p >= '0' && *p <= '9'; ++p) {
        count = count * 10 + (*p - '0');
        if (count > INT_MAX) return -1;
    }
    return static_cast<int>(count);
}

// Writes `text` with the characters that HTML gives a meaning to escaped.
void echo_html(const char* text) {
    for (const char* p = text; *p != '\0'; ++p) {
        switch (*p) {
        case '&':
            std::fputs("&amp;", stdout);
            break;
        case '<':
            std::fputs("&lt;", stdout);
            break;
        case '>':
            std::fputs("&gt;", stdout);
            break;
        case '"':
            std::fputs("&quot;", stdout);
            break;
        default:
            std::fputc(*p, stdout);
        }
    }
}

} // namespace

void unencode(const char* start, const char* end, char* destination) {
    const char* p = start;
    char* out = destination;
    while (p < end) {
        if (*p == '+') {
            *out++ = ' ';
            ++p;
        } else if (*p == '%' && end - p > 2) {
            // The two characters after "%" are consumed whether or not they read as hex.
            const char digits[3] = {p[1], p[2], '\0'};
            unsigned int code = 0;
            *out++ = std::sscanf(digits, "%2x", &code) == 1 ? static_cast<char>(code) : '?';
            p += 3;
        } else {
            // A "%" among the last two bytes has no two characters to read: kept as it is.
            *out++ = *p++;
        }
    }
    *out++ = '\n';
    *out = '\0';
}

void main_web_start(const char* content_length, std::FILE* in) {
    std::printf("%s%c%c\n", "Content-Type:text/text;charset=iso-8859-1", 13, 10);
    std::printf(run_msg::kWebStarting, kVersion, kVersionLetter);
    long length = -1;
    if (content_length == nullptr || std::sscanf(content_length, "%ld", &length) != 1 ||
        length < 0 || length > kFormMax) {
        std::printf(run_msg::kWebBadForm);
        return;
    }
    char form[kFormMax + 1] = {};
    char decoded[kFormMax + 2] = {};
    if (in == nullptr || std::fgets(form, static_cast<int>(length) + 1, in) == nullptr)
        form[0] = '\0';
    unencode(form, form + std::strlen(form), decoded);
    echo_html(form);
}

int main_parseflags(int argc, char** argv, command_struct* command) {
    *command = command_struct{};
    arg_refused = false;
    int count = 1;
    if (argc < 2) {
        main_printhelp();
        return -1;
    }
    if (argc == 2) {
        // A lone argument is always a project file, "-v" and "-h" included.
        if (!take_file_name(command, argv[1])) return -1;
        command->run_mode = RUN_SINGLE;
        return 1;
    }
    const char* flag = argv[1];
    auto starts = [flag](const char* prefix, std::size_t n) {
        return std::strncmp(flag, prefix, n) == 0;
    };
    if (starts("-slm", 2)) {
        command->run_mode = RUN_SLM;
    } else if (std::strcmp(flag, "-ms") == 0) {
        command->run_mode = RUN_MS;
    } else if (starts("-tr", 2)) {
        command->run_mode = RUN_TR;
    } else if (starts("-mlsl", 4)) {
        command->run_mode = RUN_MLSL;
    } else if (starts("-c", 2)) {
        command->run_mode = RUN_SCE;
    } else if (starts("-b", 2) || starts("-m", 2)) {
        count = run_count_of(flag);
        if (count < 0) {
            // Digits beyond an int are no count a user meant: the usage, and a failure.
            main_printhelp();
            arg_refused = true;
            return -1;
        }
        command->run_mode = starts("-b", 2) ? RUN_BATCH : RUN_MONTECARLO;
    } else if (starts("-h", 2)) {
        command->run_mode = RUN_HELP;
    } else if (starts("-v", 2)) {
        command->run_mode = RUN_VERSION;
        return count;
    } else {
        main_printhelp();
        return -1;
    }
    if (!take_file_name(command, argv[2])) {
        command->run_mode = RUN_NONE;
        return -1;
    }
    return count;
}

void main_printhelp() {
    std::fputs(run_msg::kUsage, stdout);
}

void main_version() {
    std::printf(run_msg::kVersionBanner, kVersion, kVersionLetter);
    std::fputs(run_msg::kCredit, stdout);
}

void main_help(const char*) {}

// The toolbox's model evaluations run the whole model in this process, without a results record.
static int toolbox_model_run(const char* project, const char* flag) {
    return main_korve(project, nullptr, flag);
}

// The files the toolbox's model run reads, as the run will read them.
static std::vector<tb_model_input> toolbox_model_inputs(const char* project, const char* flag) {
    std::vector<tb_model_input> inputs;
    for (const run_input_file& f : main_list_inputs(project, flag))
        inputs.push_back(
            {f.card, f.card == "project file" ? f.name : ResolvedFileName(f.name, false)});
    return inputs;
}

int korve_main(int argc, char** argv) {
    is_web_version = argc > 0 && argv[0] != nullptr && std::strstr(argv[0], "web") != nullptr;
    if (is_web_version) {
        main_web_start(std::getenv("CONTENT_LENGTH"), stdin);
    } else {
        std::printf(run_msg::kParallelVersion, kVersion, kVersionLetter, mpidata.GetNPes());
        std::fflush(stdout);
    }
    // The whole card table, before any project file is read (the SCE mode reads one for its
    // folder before its first run).
    install_process_cards();
    command_struct command;
    const int count = main_parseflags(argc, argv, &command);
    tb_set_model_run(toolbox_model_run);
    tb_set_input_list(toolbox_model_inputs);
    calib_set_model_run(main_korve);
    // A file name or run count refused: a run was asked for and could not be made.
    int status = arg_refused ? 1 : 0;
    if (count != -1) {
        switch (command.run_mode) {
        case RUN_SINGLE: {
            mpidata.SetupPartitions(count);
            // A fatal code reaches the shell as it is; any other stop as 1.
            status = main_korve(command.input_file, nullptr, argv[1]);
            if (status == ERR_STOP) status = 1;
            break;
        }
        case RUN_SCE:
            mpidata.SetupPartitions(count);
            status = mpidata.main_sce(command.input_file);
            break;
        case RUN_BATCH:
            mpidata.SetupPartitions(count);
            // Every run is made; the shell is told when one of them was stopped by an error.
            status = mpidata.main_batch(count, command.input_file, argv[1]) != 0 ? 1 : 0;
            break;
        case RUN_VERSION:
            main_version();
            break;
        case RUN_HELP:
            main_help(command.input_file);
            break;
        case RUN_MONTECARLO:
            mpidata.SetupPartitions(count);
            status = mpidata.main_montecarlo(count, command.input_file) == 1 ? 0 : 1;
            break;
        case RUN_SENSITIVITY:
            mpidata.main_sensitivity(command.input_file);
            break;
        // The toolbox modes' own status reaches the shell (a stop request ends the process
        // with 0 inside the search).
        case RUN_SLM:
            status = slm_qel(argc, argv) != 0 ? 1 : 0;
            break;
        case RUN_MS:
            status = ms_qel(argc, argv) != 0 ? 1 : 0;
            break;
        case RUN_TR:
            status = tr_qel(argc, argv) != 0 ? 1 : 0;
            break;
        case RUN_MLSL:
            status = mlsl_qel(argc, argv) != 0 ? 1 : 0;
            break;
        default:
            break;
        }
    }
    if (is_web_version) std::printf(run_msg::kWebPageEnd);
    std::fflush(stdout);
    return status;
}
