#include "soil/card_file.h"

#include <sys/stat.h>

#include <cstring>
#include <string>
#include <vector>

#include "framework/checked_read.h"
#include "framework/gfile.h"
#include "framework/text.h"

int card_number(da_line& line, const char* const* cards, int count) {
    std::string word;
    if (!daReadString(line, word)) return count;
    for (int i = 0; i < count; ++i)
        if (cmp(word, cards[i], false)) return i;
    return count;
}

card_read read_card_values(
    gFILE& file, const char* header, const char* const* cards, int count, int needed,
    const std::function<card_take(int card, da_line& line, const read_place& at)>& take,
    card_twice* twice) {
    da_line line;
    std::string word;
    if (!daGetWholeLine(line, file) || !daReadString(line, word) ||
        word.compare(0, std::strlen(header), header) != 0)
        return card_read::bad_header;
    const std::string name = file.get_file_name();
    std::vector<int> seen(count + 1, 0);
    card_twice first_repeat;
    int line_no = 1;
    for (int values = 0; values < needed;) {
        if (!daGetWholeLine(line, file)) return card_read::early_end;
        ++line_no;
        const int card = card_number(line, cards, count);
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
    if (first_repeat.card == 0) return card_read::ok;
    if (twice != nullptr) *twice = first_repeat;
    return card_read::duplicate;
}

bool is_folder(gFILE& file) {
    struct stat st {};
    return file.get_fp() != nullptr && fstat(fileno(file.get_fp()), &st) == 0 &&
           S_ISDIR(st.st_mode);
}
