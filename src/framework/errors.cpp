/*
 * Central error reporting built around the global errptr record. report_error fills in the code,
 * name, file and two numbers, then calls main_err. main_err prints the message to stdout and to
 * the optional summary file, decides by the code's kind whether execution stops, and ends the run
 * through FreeAndExit only when both stop and fatal are set. The raise_error variants print only
 * the caller's own text and set code and stop, leaving the decision to a later main_err call,
 * which raise_warning makes at once.
 */
#include "framework/errors.h"

#include <cstdarg>
#include <cstdio>

#include "framework/framework_messages.h"
#include "framework/gfile.h"

err_struct errptr;

// Set only by Set_Pause; FreeAndExit reads it to wait for a key before returning.
static int pause_at_end = 0;

FILE* summary_stream() {
    // Returns null when no summary file is attached, so callers must check before writing.
    return errptr.out != nullptr ? errptr.out->get_fp() : nullptr;
}

void output_error(gFILE* out, const std::string& text) {
    // Text always goes to stdout; the file copy is skipped when out or its FILE pointer is null.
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
    // Any positive code prints a newline and sets stop first; the warning and go-on cases below
    // then clear stop again.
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
    // Both flags are needed: an EK_ERROR code sets stop but not fatal, so the code is reset to
    // ERR_NONE and the run goes on.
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

void raise_error(int code) {
    errptr.code = code;
    const error_kind kind = error_code_kind(code);
    // Only records the code and stop flag; nothing is printed and main_err is not called here.
    if (kind != EK_WARNING && kind != EK_GO_ON) errptr.stop = 1;
}

namespace {

FILE* stream_of(err_outlet where) {
    return where == err_outlet::error_stream ? stderr : stdout;
}

} // namespace

void raise_error(int code, const char* format, ...) {
    va_list ap;
    va_start(ap, format);
    std::vfprintf(stdout, format, ap);
    va_end(ap);
    raise_error(code);
}

void raise_error(int code, err_outlet where, const char* format, ...) {
    va_list ap;
    va_start(ap, format);
    std::vfprintf(stream_of(where), format, ap);
    va_end(ap);
    raise_error(code);
}

void raise_error(int code, const std::string& text, err_outlet where) {
    std::fwrite(text.data(), 1, text.size(), stream_of(where));
    raise_error(code);
}

std::string err_vformat(const char* format, va_list ap) {
    va_list again;
    va_copy(again, ap);
    // The null-buffer call only measures the length and consumes ap, so the second call uses the
    // copy; for "%d" with 42, n is 2 and 3 bytes are written, including the terminator. A negative
    // n yields an empty string.
    const int n = std::vsnprintf(nullptr, 0, format, ap);
    std::string s(n > 0 ? static_cast<std::size_t>(n) : 0, '\0');
    if (n > 0) std::vsnprintf(s.data(), s.size() + 1, format, again);
    va_end(again);
    return s;
}

std::string err_format(const char* format, ...) {
    va_list ap;
    va_start(ap, format);
    std::string s = err_vformat(format, ap);
    va_end(ap);
    return s;
}

bool raise_refusal(int code) {
    raise_error(code);
    return false;
}

void raise_warning(int code) {
    raise_error(code);
    // raise_error only sets flags, so main_err runs immediately to print the message and settle
    // stop.
    main_err(&errptr);
}

void raise_planned_end() {
    raise_error(ERR_STOP);
    // Only the flag is added after ERR_STOP; no message is printed here.
    errptr.planned_end = 1;
}

void Set_Pause() { pause_at_end = 1; }

void FreeAndExit() {
    // Waits for a key only after Set_Pause has been called.
    if (pause_at_end != 0) {
        std::fputs(framework_msg::kTerminatedHitKey, stderr);
        (void)std::getchar();
    }
}

void FreeAndExitNoErr() {
    // The process-wide series and well lists are emptied here once their modules exist.
    std::fflush(stdout);
    // Flushes both streams so buffered output is written out before the process ends.
    std::fflush(stderr);
}
