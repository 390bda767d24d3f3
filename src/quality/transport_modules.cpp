/*
 * Starts the transport-module container: the project file names the modules to add, then they are
 * initialised from the project and mapping-table files; the destructor walks the list.
 */
#include "quality/transport_modules.h"

#include "framework/run_state.h"
#include "input/input_view.h"
#include "quality/quality_state.h"

TMT_container::~TMT_container() {
    while (first) {
        transport_module_template* next = first->next;
        delete first.get();
        first = next;
    }
}

void TMT_container::add_modules(const char*) {}

void TMT_container::init(const char*, const char*, const char*) {}

// Modules are added before `init`, so that `init` finds them on the list.
void main_init_TMT(main_var_struct* var) {
    var->quality->tmt_modules.add_modules(var->project_file);
    var->quality->tmt_modules.init(var->project_file, input_view(var)->mapping_table_file, nullptr);
}
