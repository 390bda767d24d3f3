#include "soil/card_file.h"

#include <cstring>
#include <string>
#include <vector>

#include "framework/gfile.h"
#include "framework/text.h"

int card_number(da_line& line, const char* const* cards, int count) {
    std::string word;
    if (!daReadString(line, word)) return count;
    for (int i = 0; i < count; ++i)
        if (cmp(word, cards[i], false)) return i;
    return count;
}

card_read read_card_values(gFILE& file, const char* header, const char* const* cards, int count,
                           int needed, const std::function<bool(int card, da_line& line)>& take) {
    da_line line;
    std::string word;
    if (!daGetWholeLine(line, file) || !daReadString(line, word) ||
        word.compare(0, std::strlen(header), header) != 0)
        return card_read::bad_header;
    std::vector<int> seen(count + 1, 0);
    for (int values = 0; values < needed;) {
        if (!daGetWholeLine(line, file)) return card_read::early_end;
        const int card = card_number(line, cards, count);
        if (card == 0 || card == count || !take(card, line)) continue;
        ++seen[card];
        ++values;
    }
    for (int n : seen)
        if (n > 1) return card_read::duplicate;
    return card_read::ok;
}
