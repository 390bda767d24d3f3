#include "input/soil_map_name.h"

#include "framework/gfile.h"
#include "input/mapping_table.h"

namespace {
// Card codes of the two Richards tables of the mapping-table file.
constexpr int kRichardsHavercamp = 6;
constexpr int kRichardsBrooks = 7;
} // namespace

void GetSoilFileNameFromMappingTable(const std::string& table_file, int option, std::string& name) {
    if (option != 1 && option != 2) return;
    name.clear();
    gFILE file;
    if (!file.open(table_file, "r")) return;
    std::string index_file;
    if (SearchToCard(file, option == 1 ? kRichardsBrooks : kRichardsHavercamp, index_file))
        name = index_file;
    file.close();
}
