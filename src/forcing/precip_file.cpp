#include "forcing/precip_file.h"

#include <algorithm>
#include <cctype>
#include <cfloat>
#include <climits>
#include <cstdio>
#include <string>
#include <string_view>

#include "forcing/forcing_messages.h"
#include "forcing/radar.h"
#include "framework/alloc.h"
#include "framework/checked_read.h"
#include "framework/errors.h"
#include "framework/gfile.h"
#include "framework/size_limits.h"
#include "framework/text.h"

namespace {

// Tokens passed over while looking for a card before the file is taken as malformed.
constexpr int card_search_limit = 10000;
// Keywords are read as words of at most five characters and known by their first four.
constexpr size_t keyword_size = 5;

// EVENT cards found since the file was last read from its beginning (for one message).
int events_found = 0;

// Reads the rain file token by token from its stream; line ends matter only where a caller
// asks for the rest of a line.
class precip_scanner {
  public:
    precip_scanner(FILE* f, std::string_view name) : fp(f), file_name(name) {}

    // Passes over white space; false at the end of the file.
    bool skip_space() {
        int c;
        while ((c = std::getc(fp)) != EOF) {
            if (!std::isspace(c)) {
                std::ungetc(c, fp);
                return true;
            }
        }
        return false;
    }
    // Next word, cut after `max` characters (the rest then is the next word); false at the
    // end of the file.
    bool word(std::string& w, size_t max) {
        w.clear();
        if (!skip_space()) return false;
        int c;
        while (w.size() < max && (c = std::getc(fp)) != EOF) {
            if (std::isspace(c)) {
                std::ungetc(c, fp);
                break;
            }
            w.push_back(static_cast<char>(c));
        }
        return true;
    }
    // Next keyword, lower-cased.
    bool keyword(std::string& w) {
        if (!word(w, keyword_size)) return false;
        for (char& ch : w)
            ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
        return true;
    }
    // The next word as a number, the whole word (kept in `w` for messages): its fault, missing
    // at the end of the file.
    read_fault number(int* v, std::string& w) {
        return word(w, std::string::npos) ? check_int_word(w, INT_MIN, INT_MAX, v)
                                          : read_fault::missing;
    }
    read_fault number(double* v, std::string& w) {
        return word(w, std::string::npos) ? check_double_word(w, -DBL_MAX, DBL_MAX, v)
                                          : read_fault::missing;
    }
    // The Error line of a number's fault, naming the file, the line and the word; the stop.
    int refuse(read_fault f, const char* what, const std::string& w) {
        report_read_fault(f, place(), what, w, -DBL_MAX, DBL_MAX);
        return 0;
    }
    // The rest of the current line without its line end (LF or CR LF); `eol` tells whether a
    // line end closed it.
    void rest_of_line(std::string& s, bool& eol) {
        s.clear();
        eol = false;
        int c;
        while ((c = std::getc(fp)) != EOF) {
            if (c == '\n') {
                eol = true;
                break;
            }
            s.push_back(static_cast<char>(c));
        }
        daRemoveCR(s);
    }
    // Line (from 1) of the current position, counted afresh: used for messages only.
    long line_number() { return line_at_position(fp); }
    // The current position for a value's message: the words of this file are read off its
    // stream, not through the line readers, so no replacement key is replaced in them.
    read_place place() { return {file_name, static_cast<int>(line_number()), false}; }

  private:
    FILE* fp;
    std::string_view file_name;
};

// A word in brackets where a count belongs: a replacement key, which this file cannot take.
bool is_key(const std::string& w) {
    return !w.empty() && w.front() == '[';
}

bool is_card(const std::string& w, const char* key) {
    return w.size() >= 4 && w.compare(0, 4, key) == 0;
}

std::string lower(std::string s) {
    for (char& ch : s)
        ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
    return s;
}

// 1 when a is later than b, -1 when earlier, 0 when equal (minutes are the finest unit).
int compare_dates(const date& a, const date& b) {
    const int ka[5] = {a.year, a.month, a.day, a.hour, a.minute};
    const int kb[5] = {b.year, b.month, b.day, b.hour, b.minute};
    for (int i = 0; i < 5; ++i)
        if (ka[i] != kb[i]) return ka[i] > kb[i] ? 1 : -1;
    return 0;
}

// The stop after the caller's message.
int stop_with(int result) {
    raise_error(ERR_STOP);
    return result;
}

// The stop with its message.
template <class... A> int stop_with(int result, const char* format, A... a) {
    raise_error(ERR_STOP, err_format(format, a...));
    return result;
}

void report_no_event_card(int event) {
    std::printf(forcing_msg::kNoEventCard1);
    std::printf(forcing_msg::kNoEventCard2, event);
    std::printf(forcing_msg::kNoEventCard3);
}

void report_no_count_cards(const std::string& title) {
    std::printf(forcing_msg::kNoCountCards1);
    std::printf(forcing_msg::kNoCountCards2);
    std::printf("   %s\n\n", title.c_str());
    std::printf(forcing_msg::kNoCountCards3);
}

void report_no_coord_card(const std::string& title) {
    std::printf(forcing_msg::kNoCoordCard);
    std::printf("       %s\n\n", title.c_str());
    std::printf(forcing_msg::kCheckRainFormat);
}

// Two or more record kinds in one event (`several`), or none.
void report_record_kinds(bool several) {
    std::printf(forcing_msg::kErrorBanner);
    std::printf(forcing_msg::kRecordKinds);
    if (several)
        std::printf(forcing_msg::kSeveralKinds);
    else
        std::printf(forcing_msg::kNoKind);
    std::printf(forcing_msg::kOneKindPerEvent);
    if (several)
        std::printf(forcing_msg::kKindsThree);
    else
        std::printf(forcing_msg::kKindsFour);
    std::printf(forcing_msg::kCheckPrecipExiting);
}

void print_date(const date& d) {
    std::printf("%ld/%ld/%ld %ld:%2.2ld\n", long(d.year), long(d.month), long(d.day), long(d.hour),
                long(d.minute));
}

void report_earlier_date(const std::string& title, int record, const date& now,
                         const date& before) {
    std::printf(forcing_msg::kErrorBanner);
    std::printf(forcing_msg::kDataError);
    std::printf(forcing_msg::kEventTitled, title.c_str());
    std::printf(forcing_msg::kRecordTime, long(record));
    print_date(now);
    std::printf(forcing_msg::kEarlierThanPrevious);
    print_date(before);
    std::printf(forcing_msg::kMustCorrect);
    std::printf(forcing_msg::kExitingOnError);
}

// A record dated like the one before it would make a rain period of no length.
void report_equal_date(const std::string& file, const std::string& title, int record,
                       const date& d) {
    std::printf(forcing_msg::kErrorBanner);
    std::printf(forcing_msg::kDataErrorInFile, file.c_str());
    std::printf(forcing_msg::kEventTitled, title.c_str());
    std::printf(forcing_msg::kSameAsPrevious, long(record));
    print_date(d);
    std::printf(forcing_msg::kPeriodLength);
}

void report_accum_decrease(const std::string& title, int record, int gage, double value,
                           double before) {
    std::printf(forcing_msg::kErrorBanner);
    std::printf(forcing_msg::kDataError);
    std::printf(forcing_msg::kEventTitled, title.c_str());
    std::printf(forcing_msg::kAccumValue, long(record), gage, value);
    std::printf(forcing_msg::kAccumLessThanPrevious, before);
    std::printf(forcing_msg::kMustCorrect);
    std::printf(forcing_msg::kAccumCumulative);
    std::printf(forcing_msg::kAccumMonotonic);
}

int end_in_date(const date& last) {
    std::printf(forcing_msg::kLastDate, last.year, last.month, last.day, last.hour, last.minute);
    return -1;
}

// Reads a radar grid file name: the first word of the rest of the record's line, or of the
// next line when the date ended its line. False at the end of the file.
bool read_radar_name(gFILE& file, std::string& name) {
    da_line line;
    if (!daGetLine(line, file)) return false;
    if (daReadString(line, name)) return true;
    if (line.rest_view().find_first_not_of(" \t\r,") != std::string_view::npos) return true;
    if (!daGetLine(line, file)) return false;
    daReadString(line, name);
    return true;
}

// Bytes every COORD card takes at the least: its four-letter keyword alone (the two numbers
// and the line end come on top), so a file shorter than this many per gage surely ends
// inside the cards.
constexpr long long kCoordCardBytesMin = 4;
// Record columns made before the first record is read; more are made as records come.
constexpr int kRecordColumnsFirst = 1024;

// Bytes from the stream's position to its end; -1 for a stream that cannot seek.
long long bytes_left(FILE* fp) {
    const long pos = std::ftell(fp);
    if (pos < 0 || std::fseek(fp, 0, SEEK_END) != 0) return -1;
    const long end = std::ftell(fp);
    if (std::fseek(fp, pos, SEEK_SET) != 0 || end < pos) return -1;
    return end - pos;
}

} // namespace

int read_precip_data(gFILE& file, int* nrgag, int* nrpds, int* precip_radar, int* precip_gages,
                     int* precip_rates, int* precip_accum, fixed_array_1d<double>& easting,
                     fixed_array_1d<double>& northing, flex_array_2d<double>& gage_values,
                     date* event_dates, char** radar_filenames, radar_container* radar) {
    *precip_radar = 0;
    *precip_gages = 0;
    *precip_rates = 0;
    *precip_accum = 0;
    FILE* fp = file.get_fp();
    if (fp == nullptr) return 0;
    if (std::ftell(fp) == 0) events_found = 0;
    const std::string fname = file.get_file_name();
    precip_scanner in(fp, fname);
    std::string tok;

    // The EVENT card and the title on the rest of its line.
    for (int tokens = 0;; ++tokens) {
        if (tokens >= card_search_limit) {
            report_no_event_card(events_found);
            return stop_with(0);
        }
        if (!in.keyword(tok)) return 0;
        if (is_card(tok, "even")) break;
        // A record outside an event is one NRPDS did not count: passing over it would lose it.
        if (is_card(tok, "gage") || is_card(tok, "rate") || is_card(tok, "accu") ||
            is_card(tok, "rada")) {
            if (events_found == 0)
                return stop_with(0, forcing_msg::kRecordBeforeEvent, fname.c_str(),
                                 in.line_number());
            return stop_with(0, forcing_msg::kRecordAfterEvent, fname.c_str(), in.line_number(),
                             *nrpds, events_found);
        }
    }
    const int event = ++events_found;
    std::string title;
    bool eol = false;
    in.rest_of_line(title, eol);
    if (title.size() > size_t(PRECIP_TITLE_MAX)) {
        return stop_with(0, forcing_msg::kTitleTooLong, event, fname.c_str(), PRECIP_TITLE_MAX);
    }
    if (eol) title += '\n';

    // The NRGAG and NRPDS cards, in either order.
    int gages = *nrgag;
    int records = *nrpds;
    bool radar_files = false;
    bool have_gages = false;
    bool have_records = false;
    int cards = 0;
    for (int tokens = 0; cards < 2;) {
        if (!in.keyword(tok)) return -1;
        if (is_card(tok, "nrga")) {
            std::string w;
            if (!in.word(w, std::string::npos)) return -1;
            if (w.size() > size_t(PRECIP_NRGAG_WORD_MAX)) {
                return stop_with(0, forcing_msg::kNrgagWordTooLong, event, fname.c_str(), in.line_number(),
                            PRECIP_NRGAG_WORD_MAX);
            }
            // The count is the whole word, within the int range before anything is sized from
            // it ("1O" is no count, nor is a number beyond int).
            int n = 0;
            const read_fault fault = check_int_word(w, INT_MIN, INT_MAX, &n);
            if (whole_number_fault(fault) || is_key(w)) {
                report_read_fault(fault, in.place(), "NRGAG gage count", w, 1, RAIN_VALUES_MAX);
                return 0;
            }
            if (fault == read_fault::none) {
                gages = n;
                radar_files = false;
            } else if (lower(w).find("files") != std::string::npos) {
                gages = -1;
                radar_files = true;
            } else {
                return stop_with(0, forcing_msg::kNrgagNotCount, event, fname.c_str(), in.line_number(),
                            w.c_str());
            }
            have_gages = true;
            ++cards;
        } else if (is_card(tok, "nrpd")) {
            std::string w;
            if (!in.word(w, std::string::npos)) return -1;
            int n = 0;
            const read_fault fault = check_int_word(w, INT_MIN, INT_MAX, &n);
            if (whole_number_fault(fault) || is_key(w)) {
                report_read_fault(fault, in.place(), "NRPDS record count", w, 1,
                                  PRECIP_MAX_RECORDS);
                return 0;
            }
            if (fault != read_fault::none) {
                return stop_with(0, forcing_msg::kNrpdsNotNumber, event, fname.c_str(), in.line_number());
            }
            records = n;
            have_records = true;
            ++cards;
        } else if (++tokens >= card_search_limit) {
            report_no_count_cards(title);
            return stop_with(0);
        }
    }
    // Two cards of one kind end the search too: the other count must not be a stale one.
    if (!have_gages || !have_records) {
        report_no_count_cards(title);
        return stop_with(0);
    }
    const int max_records = radar_files ? PRECIP_MAX_RADAR_FILES : PRECIP_MAX_RECORDS;
    if (records < 1 || records > max_records) {
        return stop_with(0, forcing_msg::kNrpdsOutOfRange, event, fname.c_str(), in.line_number(), records,
                    radar_files ? forcing_msg::kEventWithRadarFiles : forcing_msg::kEventPlain,
                    max_records);
    }
    if (!radar_files && gages < 1) {
        return stop_with(0, forcing_msg::kNoGages, event, fname.c_str(), gages);
    }
    if (!radar_files && count_product(gages, records) > RAIN_VALUES_MAX) {
        return stop_with(0, forcing_msg::kTooManyValues, event, fname.c_str(), in.line_number(), gages,
                    records, RAIN_VALUES_MAX);
    }
    *nrgag = gages;
    *nrpds = records;

    // Every gage has a COORD card: a file too short to hold them ends inside them, and no array
    // is sized for a count the file cannot hold.
    const long long left = bytes_left(fp);
    if (gages > 0 && left >= 0 && left < kCoordCardBytesMin * static_cast<long long>(gages))
        return -1;
    // The record columns grow as the records are read, so the memory follows the file read.
    const auto grow_columns = [&](int columns) {
        gage_values.make_atleast_size(radar_files ? 0 : gages + 1, columns + 1, 0.0);
        return gage_values.row_length >= columns + 1 &&
               (radar_files || gage_values.row_count >= gages + 1);
    };
    if (!grow_columns(std::min(records, kRecordColumnsFirst)))
        return 0; // the growth was refused and has stopped the run

    // Gage coordinates, one COORD card per gage.
    if (gages < 1) {
        easting.alloc(1, "easting");
        northing.alloc(1, "northing");
        if (easting == nullptr || northing == nullptr) return 0;
        easting[1] = 0.0;
        northing[1] = 0.0;
    } else {
        easting.alloc(gages, "easting");
        northing.alloc(gages, "northing");
        if (easting == nullptr || northing == nullptr) return 0;
        for (int g = 1; g <= gages; ++g) {
            if (!in.keyword(tok)) return -1;
            if (!is_card(tok, "coor")) {
                report_no_coord_card(title);
                return stop_with(0);
            }
            std::string w;
            for (double* coord : {&easting[g], &northing[g]}) {
                const read_fault f = in.number(coord, w);
                if (f == read_fault::missing) return -1;
                if (f != read_fault::none) return in.refuse(f, "COORD gage coordinate", w);
            }
            std::string comment;
            in.rest_of_line(comment, eol);
        }
    }

    // The dated records.
    date last;
    std::string first_name;
    for (int m = 1; m <= records; ++m) {
        if (gage_values.row_length < m + 1 &&
            !grow_columns(static_cast<int>(std::min<long long>(records, 2LL * m))))
            return 0;
        if (!in.keyword(tok)) return end_in_date(last);
        int* fields[5] = {&last.year, &last.month, &last.day, &last.hour, &last.minute};
        for (int* f : fields) {
            std::string w;
            const read_fault fault = in.number(f, w);
            if (fault == read_fault::missing) return end_in_date(last);
            if (fault != read_fault::none) return in.refuse(fault, "record date", w);
        }
        if (is_card(tok, "gage")) *precip_gages = 1;
        if (is_card(tok, "rate")) *precip_rates = 1;
        if (is_card(tok, "accu")) *precip_accum = 1;
        if (is_card(tok, "rada")) *precip_radar = 1;
        const int kinds = *precip_gages + *precip_rates + *precip_accum + *precip_radar;
        if (kinds != 1) {
            report_record_kinds(kinds > 1);
            return stop_with(0);
        }
        if (last.year <= 99) last.year += 1900;
        // The month indexes the month-length table of the period lengths.
        if (last.month < 1 || last.month > 12) {
            return stop_with(0, forcing_msg::kBadMonth, m, event, fname.c_str(), in.line_number(),
                        last.month);
        }
        date d;
        d.year = last.year;
        d.month = last.month;
        d.day = last.day;
        d.hour = last.hour;
        d.minute = last.minute;
        event_dates[m] = d;
        if (m >= 2) {
            const int order = compare_dates(d, event_dates[m - 1]);
            if (order < 0) {
                report_earlier_date(title, m, d, event_dates[m - 1]);
                return stop_with(0);
            }
            if (order == 0) {
                report_equal_date(fname, title, m, d);
                return stop_with(0);
            }
        }
        if (radar_files) {
            std::string name;
            if (!read_radar_name(file, name)) return end_in_date(last);
            if (name.size() > size_t(PRECIP_RADAR_NAME_MAX)) {
                return stop_with(0, forcing_msg::kRadarNameTooLong, m, event, fname.c_str(),
                            PRECIP_RADAR_NAME_MAX);
            }
            if (m == 1) first_name = name;
            if (radar_filenames != nullptr)
                std::snprintf(radar_filenames[m - 1], PRECIP_RADAR_NAME_SIZE, "%s", name.c_str());
            continue;
        }
        for (int g = 1; g <= gages; ++g) {
            double v = 0.0;
            std::string w;
            const read_fault fault = in.number(&v, w);
            if (fault == read_fault::not_number || fault == read_fault::missing) {
                std::printf(forcing_msg::kGageErrorBanner);
                std::printf(forcing_msg::kCheckGageRecord, m);
                std::printf(forcing_msg::kLookAtGage, g);
                if (fault == read_fault::missing) return -1;
            }
            if (fault != read_fault::none) return in.refuse(fault, "gage value", w);
            gage_values[g][m] = v;
            if (*precip_accum && m >= 2 && v < gage_values[g][m - 1]) {
                report_accum_decrease(title, m, g, v, gage_values[g][m - 1]);
                return stop_with(0);
            }
        }
    }

    if (radar_files) {
        if (*precip_radar != 1) {
            return stop_with(0, forcing_msg::kRadarNamesNotRadar, event, fname.c_str());
        }
        *precip_radar = 2;
        *nrgag = 1;
        if (ReadRadarHeader(radar, first_name.c_str()) != 0) {
            print_radar_header_error(first_name.c_str());
            return stop_with(0);
        }
    }
    return 1;
}
