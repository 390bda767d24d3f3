// Error codes of the error record; their messages live in the message table (errors.cpp).
#pragma once

enum error_code : int {
    ERR_NONE = 0,
    ERR_CLEAR_STOP = 301, // raiser printed its own warning; the run goes on
    ERR_STOP = 4000,      // raiser printed its own message; the run stops
};

// Kind of a code in the message table.
enum error_kind : int {
    EK_NO_ROW = 0, // no message; the run stops (0, 129, 137-199, 201-299, >301, 4000)
    EK_ERROR,      // message, the run stops
    EK_WARNING,    // message, the run goes on
    EK_FATAL,      // message, the run stops and the code stays set as the run's result
    EK_GO_ON,      // no message, the run goes on (301)
};

struct err_struct;
// The kind of `code` in the message table.
error_kind error_code_kind(int code);
