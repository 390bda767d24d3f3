// Container of pluggable constituent-transport modules: a list of modules that the
// container owns. No module exists yet, so the list stays empty.
#pragma once

#include "framework/deep_ptr.h"

class main_var_struct;

// Base of a transport module on the container's list.
class transport_module_template {
  public:
    virtual ~transport_module_template() = default;
    deep_ptr<transport_module_template> next; // next module of the list
};

class TMT_container {
  public:
    TMT_container() = default;
    // Deletes every module of the list.
    ~TMT_container();
    TMT_container(const TMT_container&) = delete;
    TMT_container& operator=(const TMT_container&) = delete;

    // Would add the modules a project names; no module type exists, so it adds none.
    void add_modules(const char* name);
    // Would initialise every module from the project and mapping-table files; the list is
    // empty, so nothing happens.
    void init(const char* name, const char* mapping_table_file, const char* third);

    deep_ptr<transport_module_template> first; // head of the module list
};

// Start-up: the transport modules.
void main_init_TMT(main_var_struct* var);
