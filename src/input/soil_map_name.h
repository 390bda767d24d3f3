// Where the Richards soil tables of a mapping-table file keep their soil index map: a lookup in
// the mapping-table file. The file-opening step asks when a Richards, layered-soil or
// redistribution run names no soil type map of its own.
#pragma once

#include <string>

// For retention option 1 (Brooks-Corey) or 2 (Haverkamp), sets `name` to the index-map file
// of that Richards table in the mapping-table file `table_file`, or empty when the table (or
// the file) is missing; any other option leaves `name` as it is.
void GetSoilFileNameFromMappingTable(const std::string& table_file, int option, std::string& name);
