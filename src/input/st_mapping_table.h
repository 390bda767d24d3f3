// Stream mapping tables: which tables a stream mapping-table file holds. The project reader
// asks once per run when ST_MAPPING_TABLE is given. The stream tables themselves are not part
// of this build yet (the card is refused at start-up); this entry point leaves every flag 0.
#pragma once

#include <string>

struct st_master_table_flags;

// Fills the stream-table presence flags of `file` and prints the check list unless quiet.
void StSetupMTableFlags(const std::string& file, st_master_table_flags* flags, int quiet);
