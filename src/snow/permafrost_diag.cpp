/*
 * Buffers the text of each permafrost diagnostic file in memory and writes it to disk only when
 * needed. gipl_diag_printf appends to `next`. gipl_diag_commit writes at once on the first call,
 * and afterwards keeps changed text as pending. gipl_diag_flush, called through gipl_diag_output,
 * writes the pending text.
 */
#include "snow/permafrost_diag.h"

#include <cstdarg>
#include <cstdio>

#include "framework/gfile.h"
#include "framework/run_state.h"
#include "snow/snow_state.h"

void gipl_diag_printf(gipl_diag_file& d, const char* format, ...) {
    char buf[256];
    va_list ap;
    va_start(ap, format);
    // vsnprintf returns the full length needed even when the buffer is too small.
    const int n = std::vsnprintf(buf, sizeof buf, format, ap);
    va_end(ap);
    if (n < 0) return;
    if (static_cast<size_t>(n) < sizeof buf) {
        d.next.append(buf, static_cast<size_t>(n));
        return;
    }
    const size_t at = d.next.size();
    // When the text is too long, it is formatted again straight into the string. The +1 leaves
    // room for the terminator, and ap is restarted because the first pass consumed it.
    d.next.resize(at + static_cast<size_t>(n) + 1);
    va_start(ap, format);
    std::vsnprintf(d.next.data() + at, static_cast<size_t>(n) + 1, format, ap);
    va_end(ap);
    d.next.resize(at + static_cast<size_t>(n));
}

namespace {

bool write_file(gipl_diag_file& d, const std::string& text) {
    gFILE f;
    // On failure, written stays false, so the next commit tries a direct write again.
    if (!f.open(d.name, "w")) {
        std::puts(d.no_open);
        return false;
    }
    if (!text.empty()) std::fwrite(text.data(), 1, text.size(), f);
    f.close();
    d.last = text;
    d.written = true;
    return true;
}

} // namespace

bool gipl_diag_commit(gipl_diag_file& d, const char* name, const char* no_open) {
    d.name = name;
    d.no_open = no_open;
    if (!d.written) return write_file(d, d.next);
    // Text equal to what the file holds leaves nothing pending.
    d.has_pending = d.next != d.last;
    if (d.has_pending) d.pending = d.next;
    return true;
}

bool gipl_diag_flush(gipl_diag_file& d) {
    if (!d.has_pending || d.name == nullptr) return true;
    // Cleared before writing, so a failed write is not retried until a later commit brings new
    // text.
    d.has_pending = false;
    return write_file(d, d.pending);
}

void gipl_diag_output(main_var_struct* var) {
    snow_state& s = *var->snow;
    for (gipl_diag_file* d :
         {&s.gipl_profile_diag, &s.gipl_hydrocon_diag, &s.gipl_trans_diag, &s.gipl_ga_diag})
        (void)gipl_diag_flush(*d);
}
