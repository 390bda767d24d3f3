#include "quality/transport_modules.h"

TMT_container::~TMT_container() {
    while (first) {
        transport_module_template* next = first->next;
        delete first;
        first = next;
    }
}
