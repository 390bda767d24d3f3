#include "framework/gprint.h"

#include <cstdarg>
#include <cstdio>
#include <string>

#include "framework/errors.h"
#include "framework/gfile.h"

namespace {

// Holds the print file for the whole process; closed at program exit.
struct printfile {
    gFILE file;
};

printfile pf;

int print_format = 0; // 0 standard output, 1 print file, 2 web

} // namespace

int gprint(const char* format, ...) {
    va_list args;
    va_start(args, format);
    int result = 0;
    switch (print_format) {
    case 2: {
        // Built in a growing string: each line feed becomes five characters.
        std::string web;
        for (const char* p = format; *p != '\0'; ++p) {
            if (*p == '\n')
                web += "<br/>";
            else
                web += *p;
        }
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-nonliteral"
        result = std::vprintf(web.c_str(), args);
#pragma GCC diagnostic pop
        break;
    }
    case 1:
        if (pf.file.get_fp() != nullptr) result = std::vfprintf(pf.file.get_fp(), format, args);
        break;
    default:
        if (!errptr.quiet) result = std::vprintf(format, args);
        break;
    }
    va_end(args);
    return result;
}

bool set_print_to_file(const char* name) {
    if (!pf.file.open(name, "w")) return false;
    print_format = 1;
    return true;
}

void set_print_to_web() {
    print_format = 2;
}

void ResetPrintMode() {
    print_format = 0;
    pf.file.close();
}
