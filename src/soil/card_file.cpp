/*
 * Reads the basin models' card files at start-up. open_basin_card_file first requires channel
 * routing, then opens the file and refuses a folder. read_card_values checks the header word, then
 * hands each known card line to the caller's take callback and counts value cards until it has the
 * number needed. Along the way it records the line of each card's first value and the first
 * repeat. When the header is refused or the file ends early, card_file_lack turns that record into
 * the message naming the cards never read.
 */
#include "soil/card_file.h"

#include <sys/stat.h>

#include <cstring>
#include <string>
#include <vector>

#include "framework/checked_read.h"
#include "framework/errors.h"
#include "framework/gfile.h"
#include "framework/text.h"
#include "input/input_view.h"
#include "soil/soil_messages.h"

int card_number(da_line& line, const char* const* cards, int count) {
    std::string word;
    // An empty line has no word and counts as unknown.
    if (!daReadString(line, word)) return count;
    for (int i = 0; i < count; ++i)
        if (cmp(word, cards[i], false)) return i;
    return count;
}

card_read read_card_values(
    gFILE& file, const char* header, const char* const* cards, int count, int needed,
    const std::function<card_take(int card, da_line& line, const read_place& at)>& take,
    card_twice* twice, card_progress* progress) {
    card_progress own;
    card_progress& at_end = progress != nullptr ? *progress : own;
    // The progress record is reset on each call; seen has count+1 entries, so index count stays
    // valid.
    at_end = card_progress();
    at_end.seen.assign(count + 1, 0);
    std::vector<int>& seen = at_end.seen;
    int& line_no = at_end.lines;
    da_line line;
    std::string word;
    if (!daGetWholeLine(line, file)) return card_read::bad_header;
    line_no = 1;
    if (!daReadString(line, word) || word.compare(0, std::strlen(header), header) != 0)
        return card_read::bad_header;
    const std::string name = file.get_file_name();
    card_twice first_repeat;
    // A repeated card also counts toward needed, so reading can stop before a card never given;
    // the result is then duplicate.
    for (int values = 0; values < needed;) {
        if (!daGetWholeLine(line, file)) return card_read::early_end;
        ++line_no;
        const int card = card_number(line, cards, count);
        // Card 0 (the header word again) and unknown words are passed over without calling take.
        if (card == 0 || card == count) continue;
        const card_take t = take(card, line, read_place{name, line_no});
        if (t == card_take::bad_value) return card_read::bad_value;
        if (t == card_take::skipped) continue;
        if (seen[card] == 0)
            seen[card] = line_no;
        else if (first_repeat.card == 0)
            first_repeat = card_twice{card, seen[card], line_no};
        ++values;
    }
    // A repeat is reported only after the needed values are in, and only the first one.
    if (first_repeat.card == 0) return card_read::ok;
    if (twice != nullptr) *twice = first_repeat;
    return card_read::duplicate;
}

std::string card_file_lack(card_read r, const std::string& file, const char* header,
                           const char* const* cards, const std::vector<int>& values,
                           const card_progress& progress) {
    if (r == card_read::bad_header)
        return err_format(progress.lines == 0 ? soil_msg::kCardFileEmpty
                                              : soil_msg::kCardFileHeader,
                          file.c_str(), header);
    std::string missing;
    // Lists each required card with no recorded line, separated by commas; with values {2, 5} and
    // nothing seen for card 5, only cards[5] is named.
    for (int c : values)
        if (c >= static_cast<int>(progress.seen.size()) || progress.seen[c] == 0)
            missing += (missing.empty() ? "" : ", ") + std::string(cards[c]);
    return err_format(soil_msg::kCardFileEnds, file.c_str(), progress.lines, missing.c_str());
}

bool is_folder(gFILE& file) {
    struct stat st {};
    return file.get_fp() != nullptr && fstat(fileno(file.get_fp()), &st) == 0 &&
           S_ISDIR(st.st_mode);
}

bool open_basin_card_file(main_var_struct* var, const char* card, gFILE& file, std::string& name,
                          const char* open_msg) {
    // The channel check comes before any file is opened.
    if (input_view(var)->chan_explic != 1) {
        raise_error(ERR_STOP, soil_msg::kNeedsChannel, card);
        return false;
    }
    const bool opened = file.open(name, "r");
    // A folder opens for reading and then reads as an empty file.
    const bool folder = opened && is_folder(file);
    if (!opened || folder) {
        file.close();
        raise_error(ERR_STOP, err_format(open_msg, name.c_str()) +
                                  (folder ? err_format(soil_msg::kFolderNotFile, name.c_str())
                                          : std::string()));
        return false;
    }
    return true;
}
