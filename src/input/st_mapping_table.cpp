#include "input/st_mapping_table.h"

#include "input/mapping_flags.h"

void StSetupMTableFlags(const std::string&, st_master_table_flags*, int) {}
