// The message table: placeholder until the table lands.
#include "framework/errors.h"

error_kind error_code_kind(int code) {
    if (code == ERR_CLEAR_STOP) return EK_GO_ON;
    return EK_NO_ROW;
}

std::string error_message_text(const err_struct&) { return std::string(); }
