#include "snow/permafrost_diag.h"

#include <cstdarg>
#include <cstdio>

#include "framework/gfile.h"

void gipl_diag_printf(gipl_diag_file& d, const char* format, ...) {
    char buf[256];
    va_list ap;
    va_start(ap, format);
    const int n = std::vsnprintf(buf, sizeof buf, format, ap);
    va_end(ap);
    if (n < 0) return;
    if (static_cast<size_t>(n) < sizeof buf) {
        d.next.append(buf, static_cast<size_t>(n));
        return;
    }
    const size_t at = d.next.size();
    d.next.resize(at + static_cast<size_t>(n) + 1);
    va_start(ap, format);
    std::vsnprintf(d.next.data() + at, static_cast<size_t>(n) + 1, format, ap);
    va_end(ap);
    d.next.resize(at + static_cast<size_t>(n));
}

bool gipl_diag_commit(gipl_diag_file& d, const char* name, const char* no_open) {
    if (d.written && d.next == d.last) return true;
    gFILE f;
    if (!f.open(name, "w")) {
        std::puts(no_open);
        return false;
    }
    if (!d.next.empty()) std::fwrite(d.next.data(), 1, d.next.size(), f);
    f.close();
    d.last = d.next;
    d.written = true;
    return true;
}
