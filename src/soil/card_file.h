// The card files of the basin models (Sacramento, conceptual groundwater): a header word, then
// one keyword and value per line, case-insensitive, until every value card has been read.
// Used by their readers at start-up.
#pragma once

#include <functional>
#include <string>
#include <vector>

class gFILE;
class main_var_struct;
struct da_line;
struct read_place;

// bad_value: a value card whose value could not be used (its Error line printed, run stopped).
enum class card_read { ok, bad_header, early_end, duplicate, bad_value };
// What `take` made of a card line.
enum class card_take { skipped, value, bad_value };

// The card number of the line's first word among `cards` (0..count-1; `count` for an unknown
// word or an empty line); takes the word off the line.
int card_number(da_line& line, const char* const* cards, int count);
// The first value card read twice: its number and the lines of its first two readings.
struct card_twice {
    int card = 0, first_line = 0, second_line = 0;
};

// How far the reading went: the lines read (0 for an empty file) and, per card number, the
// line of its first value (0 when none was read).
struct card_progress {
    int lines = 0;
    std::vector<int> seen;
};

// Checks that the first word of line 1 begins with `header`, then reads cards until `needed`
// value cards are in. `take` stores the value of a card (`at` names the file and the line) and
// says whether it was a value card, or one whose value it refused; cards 0 and `count` (header
// again, unknown) are skipped. A value card read twice is a duplicate; `twice` then tells
// where. `progress`, when given, tells how far the reading went.
card_read read_card_values(
    gFILE& file, const char* header, const char* const* cards, int count, int needed,
    const std::function<card_take(int card, da_line& line, const read_place& at)>& take,
    card_twice* twice = nullptr, card_progress* progress = nullptr);

// The line naming the file and what it lacks, for a file whose header was refused or that
// ended before its values (`values`: the card numbers that must each be given once).
std::string card_file_lack(card_read r, const std::string& file, const char* header,
                           const char* const* cards, const std::vector<int>& values,
                           const card_progress& progress);

// True when the open file is a folder.
bool is_folder(gFILE& file);

// Opens the card file `name` of a basin model (its option card `card`) into `file` for its reader
// at start-up; `name` loses its surrounding double quotes, as with gFILE::open. The models feed
// the channel: without channel routing the run stops naming the card; a file that cannot be
// opened, or a folder, stops it with `open_msg` (a format taking the name), and then the folder
// line. False when the run stops (the file left closed).
bool open_basin_card_file(main_var_struct* var, const char* card, gFILE& file, std::string& name,
                          const char* open_msg);
