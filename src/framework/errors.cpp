#include "framework/errors.h"

#include <cstdio>

#include "framework/framework_messages.h"
#include "framework/gfile.h"

err_struct errptr;

static int pause_at_end = 0;

void output_error(gFILE* out, const std::string& text) {
    std::fwrite(text.data(), 1, text.size(), stdout);
    if (out != nullptr && out->get_fp() != nullptr)
        std::fwrite(text.data(), 1, text.size(), out->get_fp());
}

void report_error(int code, const std::string& name, const std::string& file, int num1, int num2) {
    errptr.code = code;
    errptr.name = name;
    errptr.file = file;
    errptr.num1 = num1;
    errptr.num2 = num2;
    main_err(&errptr);
}

void main_err(err_struct* err) {
    if (err->code > 0) {
        output_error(err->out, "\n");
        err->stop = 1;
    }
    switch (error_code_kind(err->code)) {
    case EK_WARNING:
        output_error(err->out, error_message_text(*err));
        err->stop = 0;
        break;
    case EK_ERROR:
        output_error(err->out, error_message_text(*err));
        break;
    case EK_FATAL:
        output_error(err->out, error_message_text(*err));
        err->fatal = 1;
        break;
    case EK_GO_ON:
        err->stop = 0;
        break;
    case EK_NO_ROW:
        break;
    }
    if (err->stop > 0 && err->fatal != 0) {
        std::fputs(framework_msg::kTerminated, stdout);
        FreeAndExit();
    } else {
        err->code = ERR_NONE;
    }
}

void PrintErr(const char* name, int, int) {
    std::printf(framework_msg::kAllocFailed, name ? name : "");
}

void raise_stop() {
    errptr.code = ERR_STOP;
    errptr.stop = 1;
}

void raise_planned_end() {
    raise_stop();
    errptr.planned_end = 1;
}

void Set_Pause() { pause_at_end = 1; }

void FreeAndExit() {
    if (pause_at_end != 0) {
        std::fputs(framework_msg::kTerminatedHitKey, stderr);
        (void)std::getchar();
    }
}

void FreeAndExitNoErr() {
    // The process-wide series and well lists are emptied here once their modules exist.
    std::fflush(stdout);
    std::fflush(stderr);
}
