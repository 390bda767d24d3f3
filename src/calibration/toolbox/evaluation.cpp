#include "calibration/toolbox/evaluation.h"

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <sys/wait.h>

#include "calibration/calibration_messages.h"
#include "calibration/toolbox/params.h"

namespace {

tb_model_run model_run = nullptr;

// Runs the user's post-run command through the shell. `system` keeps SIGINT and SIGQUIT from
// the toolbox while the command runs; a command that one of them ended stops the toolbox as
// the signal would have, so that a Ctrl-C typed during the command is not lost.
void run_post_command(const std::string& command) {
    std::fflush(stdout);
    std::fflush(stderr);
    const int status = std::system(command.c_str());
    if (status != -1 && WIFSIGNALED(status)) {
        const int sig = WTERMSIG(status);
        if (sig == SIGINT || sig == SIGQUIT) {
            std::signal(sig, SIG_DFL);
            std::raise(sig);
        }
    }
}

tb_post_run post_run = run_post_command;

tb_input_list input_list = nullptr;

// The evaluation deletes each instruction output before the run: an output that is one of the
// model's inputs would be deleted with it. True after the message.
bool output_is_model_input(const PESTControlFile* c, const char* flag) {
    if (input_list == nullptr || c->NINSFLE < 1) return false;
    const std::vector<tb_model_input> inputs = input_list(c->projectFile.c_str(), flag);
    for (int k = 1; k <= c->NINSFLE; ++k) {
        const PESTInstructionFile& f = c->instructionFiles[k];
        for (const tb_model_input& in : inputs)
            if (tb_same_file(f.OUTFLE, in.path)) {
                std::printf(calibration_msg::kOutputIsModelInput, f.OUTFLE.c_str(),
                            f.INSFLE.c_str(), in.path.c_str(), in.card.c_str());
                std::fflush(stdout);
                return true;
            }
    }
    return false;
}

} // namespace

void tb_set_input_list(tb_input_list list) {
    input_list = list;
}

void tb_set_model_run(tb_model_run run) {
    model_run = run;
}

void tb_set_post_run(tb_post_run run) {
    post_run = run ? run : run_post_command;
}

int tb_evaluate_run(PESTControlFile* c, const char* flag, int value_set, int* model_calls) {
    if (GenerateValuesInput(c, value_set)) return 1;
    // Asked with the values just written: the project may take its file names from them.
    if (*model_calls == 0 && output_is_model_input(c, flag)) return 1;
    // Outputs of an earlier run must never pass for this run's.
    for (int k = 1; k <= c->NINSFLE; ++k)
        std::remove(c->instructionFiles[k].OUTFLE.c_str());
    if (!model_run) {
        std::printf("%s", calibration_msg::kNoModelRun);
        return 1;
    }
    model_run(c->projectFile.c_str(), flag);
    post_run(c->postBatchFile);
    ++*model_calls;
    return 0;
}

int tb_evaluate_read(const PESTControlFile* c, const FileWrite2* instructions, bool final,
                     tb_outputs* out) {
    out->value.assign(c->NOBS + 1, 0.0);
    out->read.assign(c->NOBS + 1, 0);
    int status = 0;
    for (int k = 1; k <= c->NINSFLE; ++k)
        if (tb_read_output(c, k, instructions, out) && status == 0) status = 1;
    // An observation left unread would be fitted at its old simulated value.
    for (int i = 1; status == 0 && i <= c->NOBS; ++i)
        if (!out->read[i]) {
            std::printf(calibration_msg::kObsNeverRead, c->observations[i].OBSNME.c_str());
            std::fflush(stdout);
            status = 1;
        }
    if (status == 0 && !final) CheckSTPFile();
    return status;
}

int tb_evaluate(PESTControlFile* c, const char* flag, const FileWrite2* instructions, int value_set,
                bool final, int* model_calls, tb_outputs* out) {
    if (tb_evaluate_run(c, flag, value_set, model_calls)) {
        out->value.assign(c->NOBS + 1, 0.0);
        out->read.assign(c->NOBS + 1, 0);
        return 1;
    }
    return tb_evaluate_read(c, instructions, final, out);
}
