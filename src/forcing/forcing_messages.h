// Screen and summary-file texts of the forcing processes (rain file and rain events, radar
// grids, rain on the surface, weather, evapotranspiration parameters, interception), kept in
// one place. Texts with % conversions are printf formats; the others are printed as they stand.
#pragma once

namespace forcing_msg {

// ---- Rain events: start-up pass, event reading, date checks -----------------------------
inline constexpr const char* kNoRainData =
    "Data was not correctly read from the rainfall input file.\n";
// Has no conversion and ends its line, so it can stand after any other message.
inline constexpr const char* kVerifyFormat = "Verify the file format.\n";
// Takes one %s, the file's name, placed right after the colon with no space.
inline constexpr const char* kOptimizeOpenFailed =
    "Problem opening optimization output file named:%s for writing\n";
inline constexpr const char* kOptimizeOutput = "writing output for optimization to file %s\n";
// The file name is fixed inside the text, so it takes no argument.
inline constexpr const char* kTpxSummaryOpenFailed =
    "Unable to open file TPX_PRECIP.SUM for writing. Program terminated\n";
// Takes the rain file's name, then the largest event count accepted, as an int.
inline constexpr const char* kTooManyEvents =
    "\nERROR: The precipitation file %s holds more than %d events.\n";
// The events of a long-term run's rain file one after the other (file, event numbers, dates as
// year/month/day hour:minute).
inline constexpr const char* kEventsSameStart =
    "Error: rain file %s: events %d and %d both start on %s; each event needs a start of its "
    "own.\n";
// Five conversions: file, later event, its date text, earlier event, its date text. Both dates are
// %s, so the caller formats them first.
inline constexpr const char* kEventsOutOfOrder =
    "Error: rain file %s: event %d starts on %s, before event %d, which starts on %s; the events "
    "must be in date order.\n";
// An event may start at the previous event's last record, so only a strictly earlier start reaches
// this text.
inline constexpr const char* kEventStartsInPrevious =
    "Error: rain file %s: event %d starts on %s, before event %d ends on %s (its last record); "
    "an event may start at the last record of the one before it, not earlier.\n";
inline constexpr const char* kUnexpectedEndGage =
    "Unexpected end of file in rain gage data file.\n";
// Holds two lines, each ended by its own newline.
inline constexpr const char* kCheckFormatTerminated =
    "Check the format of the data file.\nProgram terminated.\n";
// Takes the event number and three whole numbers; a space precedes the final newline.
inline constexpr const char* kCheckEventAfter = "Check rain event %d, event after %d %d %d \n";
inline constexpr const char* kEndOfRainFile = "End of precipitation input file reached.\n";
inline constexpr const char* kEventCountTpx = "Precip. file contains %d events.\n";
inline constexpr const char* kEventCountLongTerm = "Precip. file contains %d events\n";
// Takes the event count. kNoLongTermCard follows on the next line with the reason only the first
// event runs.
inline constexpr const char* kEventCountFirstOnly =
    "Precip. file contains %d events, simulating first event only\n";
inline constexpr const char* kNoLongTermCard =
    "because LONG_TERM project file card not set in project file.\n";
inline constexpr const char* kTpxSummaryWritten =
    "KORVE wrote precipitation data event summary to file: exchange/TPX_PRECIP.SUM\n";
inline constexpr const char* kNoSimulations = "No simulations performed.  KORVE terminated.\n";
// Starts with two blank lines; takes the requested event number.
inline constexpr const char* kTpxEventRequested =
    "\n\nTPX has requested that KORVE run event %d.\n";
// Printed with kTpxTooFewEvents: the file name, then the event count that falls short.
inline constexpr const char* kTpxPrecipFile = "The precip file specified in the project file: %s\n";
inline constexpr const char* kTpxTooFewEvents = "contains only %d events.  PROGRAM TERMINATED.\n\n";
inline constexpr const char* kTpxSearching =
    "Searching through precip input file for TPX event %d\n";
// %3d pads the event number to three places, e.g. 7 prints as "  7". The summary variant below
// adds a leading "---".
inline constexpr const char* kReadingEvent = "reading precip. data for event %3d from file: %s\n";
inline constexpr const char* kReadingEventSummary =
    "---reading precip. data for event %3d from file: %s\n";
inline constexpr const char* kReadingRain = "reading precip data from file: %s\n";
inline constexpr const char* kDatesTerminating = "Program terminating.  Check your dates.\n";
// Takes two longs, then a %s that kWeatherStarts or kWeatherEnds fits. The line ends after "in",
// and kWeatherMonth then supplies month and year as longs.
inline constexpr const char* kRainMonthBeyond =
    "\nRaingage Data starts in month %ld of %ld while hmet data %s in\n";
inline constexpr const char* kWeatherStarts = "starts";
inline constexpr const char* kWeatherEnds = "ends";
inline constexpr const char* kWeatherMonth = "month %ld of %ld\n";
inline constexpr const char* kWeatherBegins = "begins";
// Paired with kWeatherDay. Each %ld needs a long argument; an int passed in its place is undefined
// behaviour in printf.
inline constexpr const char* kRainDayBeyond =
    "\nRaingage data starts on day %ld of month %ld in year %ld\n";
inline constexpr const char* kWeatherDay =
    "while the hmet data %s on day %ld of month %ld in year %ld\n";
inline constexpr const char* kCheckDates = "Check your dates.\n";
// The hour variant: four longs for the rain start, then kWeatherHour with a verb and four longs.
inline constexpr const char* kRainHourBeyond =
    "\nRaingage data starts on hour %ld day %ld month %ld in year %ld\n";
inline constexpr const char* kWeatherHour =
    "while the hmet data %s on hour %ld day %ld of month %ld in year %ld\n";
inline constexpr const char* kCheckTimesDates = "Check your times and dates.\n";
// Takes two record numbers, the event number and the file name, in that order.
inline constexpr const char* kRecordsNotApart =
    "\nERROR: Records %d and %d of rain event %d in the precipitation file %s are not a positive "
    "time apart.\n";
inline constexpr const char* kLongPeriod = "WARNING: you have a long delta t in your precip file\n";
// Takes the gage number, then the rain period.
inline constexpr const char* kNegativeGageRate =
    "You have a negative precip value for gage %d, rain period %d\n";
inline constexpr const char* kCheckRainEvent = "Check your rainfall inputs for event %d \n";
inline constexpr const char* kNoNearestGage =
    "Failure to identify closest raingauge in find_neighbor\n";
inline constexpr const char* kCheckGageCoords =
    "check rain gage data file, particularly gage coordinates\n";
// Both years are longs; kWeatherEnded has the same shape.
inline constexpr const char* kWeatherNotStarted =
    "\nRaingage Data starts in %ld, hydromet data doesn't start until %ld.\n";
inline constexpr const char* kWeatherEnded =
    "\nRaingage Data starts in %ld, hydromet data ends in %ld.\n";
inline constexpr const char* kUsingRainFile = "using precipitation data from file: %s\n";
inline constexpr const char* kTpxListing =
    "\n\nReading precip file to write TPX summary in file: TPX_PRECIP.SUM\n";
inline constexpr const char* kDateCheckFailed =
    "Error: KORVE failed on date check for precip event %d\n";
inline constexpr const char* kUnexpectedEndGauge =
    "Unexpected end of file in rain gauge data file.\n";
// Takes the event number and file name. kAllEventsDone and kTerminatingNormally can follow it.
inline constexpr const char* kEventNotFound =
    "Precip data for event %d was not found in file: %s\n";
inline constexpr const char* kAllEventsDone =
    "KORVE assumes this means all events have been simulated.\n";
inline constexpr const char* kTerminatingNormally = "Program terminating normally.\n";

// ---- Rain file reader -------------------------------------------------------------------
inline constexpr const char* kNoEventCard1 =
    "There is a problem with your rainfall input file.  KORVE cannot\n";
// The second of three parts printed in order as one message; takes the event number.
inline constexpr const char* kNoEventCard2 =
    "find the first event card.  Check the format of the rainfall input for event %d\n";
inline constexpr const char* kNoEventCard3 = "file.\n";
inline constexpr const char* kNoCountCards1 =
    "\nThere is a problem with your rainfall input file.  KORVE cannot\n";
// Ends with "entitled:", so the event's title comes from the caller before kNoCountCards3.
inline constexpr const char* kNoCountCards2 =
    "find the NRPDS or NRGAG card for the event entitled:\n";
inline constexpr const char* kNoCountCards3 = "Check the format of the rainfall input file.\n";
// Also ends with "entitled:" to make room for the title.
inline constexpr const char* kNoCoordCard =
    "\nCannot find gage coordinate card in rainfall input file for event entitled:\n";
inline constexpr const char* kCheckRainFormat = "Check rainfall input file format.\n";
inline constexpr const char* kErrorBanner = "\nERROR:\n";
inline constexpr const char* kRecordKinds =
    "\nThere is a problem in the precipitation input file.\n";
// Alternatives for the line after kRecordKinds: several card types given, or none.
inline constexpr const char* kSeveralKinds =
    "More than one precipitation data card type has been specified.\n";
inline constexpr const char* kNoKind =
    "At least one precipitation data card type must be specified.\n";
inline constexpr const char* kOneKindPerEvent =
    "There may only be one of the following card types per event:\n";
inline constexpr const char* kKindsThree = "     1) RADAR\n     2) GAGES\n     3) RATES\n";
// The four-kind list puts ACCUM on the RATES line, set off by spaces.
inline constexpr const char* kKindsFour =
    "     1) RADAR\n     2) GAGES\n     3) RATES    4) ACCUM\n";
inline constexpr const char* kCheckPrecipExiting =
    "Check the precipitation input file.  KORVE exiting\n";
// Opens the report that kEventTitled continues with the event title; kDataErrorInFile also names
// the file.
inline constexpr const char* kDataError =
    "There is a data error in the precipitation file.  This error occurred in the\n";
inline constexpr const char* kEventTitled = "EVENT titled:\n %s\n";
// Ends with spaces and no newline, so the recorded time is printed right after it.
// kEarlierThanPrevious does the same for the previous line's time.
inline constexpr const char* kRecordTime =
    "On line no. %ld, the given time of the recorded data is:    ";
inline constexpr const char* kEarlierThanPrevious =
    "Which is earlier than the date/time on the previous line:  ";
// Ends mid-sentence; kExitingOnError or kAccumCumulative completes it.
inline constexpr const char* kMustCorrect =
    "This error in your precipitation input file must be corrected before KORVE\n";
inline constexpr const char* kExitingOnError = "can continue.  Program exiting on error.\n";
inline constexpr const char* kDataErrorInFile =
    "There is a data error in the precipitation file %s.  This error occurred in the\n";
// Takes the line number as a long; the time follows on the same line.
inline constexpr const char* kSameAsPrevious =
    "On line no. %ld, the given time of the recorded data is the same as on the previous line:  ";
inline constexpr const char* kPeriodLength =
    "A rain period must have a length.  Program exiting on error.\n";
// %8.5lf gives width 8 with five decimals, e.g. 12.3 prints as "12.30000".
inline constexpr const char* kAccumValue =
    "On line no. %ld, the accumulated precip. for gage number %d is: %8.5lf mm\n";
inline constexpr const char* kAccumLessThanPrevious =
    "Which is less than the accumulated precip. on the previous line: %8.5lf mm\n";
// Continues kMustCorrect; kAccumMonotonic finishes the sentence.
inline constexpr const char* kAccumCumulative =
    "can continue.  Accumulated precip is CUMULATIVE.  The values should increase\n";
inline constexpr const char* kAccumMonotonic = "monotonically.  Program exiting on error.\n";
// Takes five ints: year, month, day, hour and minute last read.
inline constexpr const char* kLastDate =
    "\n last year %d last month %d last day %d last hour %d last minute %d \n";
// Takes the event number, file and maximum title length.
inline constexpr const char* kTitleTooLong =
    "\nERROR: The title of event %d in the precipitation file %s is longer than %d characters.\n";
inline constexpr const char* kNrgagWordTooLong =
    "\nERROR: The NRGAG word of event %d in the precipitation file %s (line %ld) is longer than %d "
    "characters.\n";
// Takes the event number, file, line as a long, and the word as read, shown in quotes.
inline constexpr const char* kNrgagNotCount =
    "\nERROR: The NRGAG card of event %d in the precipitation file %s (line %ld) gives \"%s\", "
    "which is neither a gage count nor FILES.\n";
inline constexpr const char* kNrpdsNotNumber =
    "\nERROR: The NRPDS card of event %d in the precipitation file %s (line %ld) does not give a "
    "number of records.\n";
// Takes the event number, file, line and record count. A phrase that kEventWithRadarFiles or
// kEventPlain fits goes in the %s, then the upper bound.
inline constexpr const char* kNrpdsOutOfRange =
    "\nERROR: The NRPDS card of event %d in the precipitation file %s (line %ld) gives %d records; "
    "%s holds 1 to %d.\n";
inline constexpr const char* kEventWithRadarFiles = "an event with radar grid files";
inline constexpr const char* kEventPlain = "an event";
// Takes the event number, file and gage count.
inline constexpr const char* kNoGages = "\nERROR: Event %d in the precipitation file %s has %d "
                                        "rain gages; a gage event needs at least one.\n";
// The last conversion is %lld, so the limit must be passed as a long long.
inline constexpr const char* kTooManyValues =
    "\nERROR: Event %d in the precipitation file %s (line %ld) has %d rain gages of %d records, "
    "more than the %lld values an event may hold.\n";
// Takes the file, line, NRPDS record count and event number, in that order.
inline constexpr const char* kRecordAfterEvent =
    "\nERROR: The precipitation file %s has a record on line %ld after the %d records that NRPDS "
    "gives event %d; NRPDS must count every record of its event.\n";
inline constexpr const char* kRecordBeforeEvent =
    "\nERROR: The precipitation file %s has a record on line %ld before its first EVENT card.\n";
// Takes the record, event, file, line and month as read.
inline constexpr const char* kBadMonth = "\nERROR: Record %d of event %d in the precipitation file "
                                         "%s (line %ld) is dated in month %d.\n";
inline constexpr const char* kRadarNameTooLong =
    "\nERROR: The radar grid file name of record %d of event %d in the precipitation file %s is "
    "longer than %d characters.\n";
// The banner and the two texts after it carry leading spaces inside their lines.
inline constexpr const char* kGageErrorBanner = "\n ERROR: \n";
inline constexpr const char* kCheckGageRecord = "\n check out gage input for precip record %d\n";
inline constexpr const char* kLookAtGage = "\n look at gage %d \n";
inline constexpr const char* kRadarNamesNotRadar =
    "\nERROR: Event %d in the precipitation file %s names radar grid files, but its records are "
    "not RADAR records.\n";

// ---- Radar grids ------------------------------------------------------------------------
inline constexpr const char* kRadarHeaderUnreadable =
    "Error: unable to read radar header in file %s\n";
inline constexpr const char* kRadarNotAllocated = "Error: precip data not allocated\n";
inline constexpr const char* kRadarCellOutside = "Error!! p_I=%d, p_J=%d\n";
inline constexpr const char* kRadarOpenFailed = "Error: unable to open radar precip file %s\n";
inline constexpr const char* kRadarReadFailed = "Error in reading radar precip file %s\n";
// Takes the file, its columns and rows, then the event grid's columns and rows.
inline constexpr const char* kRadarGridMismatch =
    "Error: radar precip file %s is a grid of %d columns and %d rows; the event's radar grid has "
    "%d columns and %d rows.\n";
// Takes the value as a double, then the two cell indices.
inline constexpr const char* kRadarHighValue = "Warning: suspiciously high value of precipitation: "
                                               "(%lf) in cell (%d,%d) from radar rainfall.\n";
// Both peak texts are in mm/hr; the first gives the peak read, the second the peak applied.
inline constexpr const char* kRadarPeakRead = "Peak rainfall rate read: %lf mm/hr\n";
inline constexpr const char* kRadarCellCount = "Error: cellnum=%d, totcells=%d\n";
inline constexpr const char* kRadarPeakApplied = "Peak rainfall applied to watershed: %lf mm/hr\n";

// ---- Spreading of the rain over the cells -----------------------------------------------
inline constexpr const char* kReadingRadarFile = "Reading radar precip file %s.\n";
inline constexpr const char* kNegativeRain =
    "A negative rainfall has been detected for overland cell %d, check your rainfall input for "
    "negative values\n";

// ---- Rain to the surface ----------------------------------------------------------------
inline constexpr const char* kDepthNotReal = "A non-real number for water depth has been detected "
                                             "for overland cell %d after applying rainfall\n";
inline constexpr const char* kNegativeDepth =
    "A negative depth has been detected for overland cell %d after applying rainfall, check your "
    "rainfall input for negative values\n";

// ---- Weather files ----------------------------------------------------------------------
inline constexpr const char* kHmetFileIs = "Hourly weather file: %s\n";
// Takes the file name only.
inline constexpr const char* kHmetNoRecords =
    "Error: hourly weather file %s holds no weather records.\n";
// Takes the file, line, then year, month, day and hour as found.
inline constexpr const char* kHmetBadDate =
    "Error: hourly weather file %s, line %d: %d %d %d hour %d is not a date and hour of its "
    "format.\n";
// A weather value the air cannot hold (file, year, month, day, hour, what, the value as
// read, the value in the unit of the check, the range of the check).
inline constexpr const char* kHmetValueOutOfRange =
    "Error: hourly weather file %s, %d %d %d hour %d: the %s %s (%s) is outside %s\n";
// The same in a gridded hour (grid file, row, column, year, month, day, hour, then as above).
inline constexpr const char* kHmetGridValueOutOfRange =
    "Error: weather grid %s, row %d, column %d, %d %d %d hour %d: the %s %s (%s) is outside "
    "%s\n";
// The checked quantities of a weather record, in the order of their checks: name, the unit of
// the check and its range as the messages print them.
inline constexpr const char* kHmetQuantity[] = {
    "pressure",         "relative humidity", "cloud cover",       "wind speed",
    "direct radiation", "global radiation",  "diffuse radiation", "air temperature",
};
// Parallel to kHmetQuantity, eight entries each. Index i pairs with kHmetQuantity[i], e.g. 7 gives
// air temperature with deg C.
inline constexpr const char* kHmetQuantityUnit[] = {
    "mbar", "percent", "tenths", "m/s", "W/m2", "W/m2", "W/m2", "deg C",
};
// Index 7 gives "-90..60 deg C"; these ranges are printed text only.
inline constexpr const char* kHmetQuantityRange[] = {
    "300..1100 mbar",   "0..100 percent",   "0..10 tenths",     "0..infinity m/s",
    "0..infinity W/m2", "0..infinity W/m2", "0..infinity W/m2", "-90..60 deg C",
};
// A missing value that no earlier hour can replace (file, year, month, day, hour, what).
inline constexpr const char* kHmetValueMissing =
    "Error: hourly weather file %s, %d %d %d hour %d: the %s is missing and no earlier hour "
    "gives a value to take in its place\n";
// Takes the grid file, row, column, date and hour, and the quantity's name.
inline constexpr const char* kHmetGridValueMissing =
    "Error: weather grid %s, row %d, column %d, %d %d %d hour %d: the %s is missing and no "
    "earlier hour gives a value to take in its place\n";
// A grid that cannot be opened on the first hour of the weather (grid file, what).
inline constexpr const char* kHmetGridMissingFirst =
    "Error: weather grid %s cannot be opened, and no earlier hour gives the %s to take in its "
    "place\n";
// A fixed column field that is no number (file, line, first and last column, the field's
// text, "number" / "whole number" / "finite number").
inline constexpr const char* kHmetColumnNotNumber =
    "Error: hourly weather file %s, line %d: columns %d-%d, \"%s\", are not a %s\n";
// The three texts that fill the last %s of kHmetColumnNotNumber.
inline constexpr const char* kHmetColumnKind[] = {"number", "whole number", "finite number"};
// A number that runs on beside its columns (file, line, first and last column, the column
// beside them, the line's text around them).
inline constexpr const char* kHmetColumnRunsOn =
    "Error: hourly weather file %s, line %d: the number in columns %d-%d runs on into column %d "
    "(\"%s\"): a value written a column off\n";
// Takes the line and the parameter number. The two texts after it follow with the format table.
inline constexpr const char* kHmetQtaProblem =
    "Error: Problem encountered in hmet_QTA file, line %d, near parameter %d\n\n";
inline constexpr const char* kHmetQtaCheckFormat =
    "Make sure your file is in the correct format, including making sure\nall input data are "
    "listed as floats or ints as specified in the following\nformat table:\n";
// The table lists eleven columns; its last line gives each column's type.
inline constexpr const char* kHmetQtaFormat =
    " Format:\n1   2   3   4    5     6           7        8         9    10        11  \nYr  Mo  "
    "Day Hr  Press. RelHumidity SkyCover WindSpeed Temp DirectRad GlobalRad\nint int int int "
    "float  int         int      int       int  float     float\n\n";
// The QTA text counts lines as an int; the NCDC one below uses a long.
inline constexpr const char* kHmetQtaEnd = "End of hmet_QTA file encountered after %d lines\n";
inline constexpr const char* kHmetNcdcEnd = "End of hmet_NCDC file encountered after %ld lines\n";
inline constexpr const char* kHmetNcdcLineTooLong =
    "Line too long in hmet_NCDC input file.  Program exiting\n";
// Takes the file, line, value count and the most a line holds.
inline constexpr const char* kHmetNcdcTooManyValues =
    "Error: hourly weather file %s, line %d: %d values on one line; a line holds at most %d.\n";
inline constexpr const char* kHmetNcdcCountHead = "DRAD GRAD PRES RHUM TMPD TSKC WIND\n";
// Seven counts, in the order of the seven labels in kHmetNcdcCountHead.
inline constexpr const char* kHmetNcdcCounts = " %d  %d  %d  %d  %d  %d  %d\n";
// One of three texts, each comparing a quantity's day count with temperature's: relative humidity
// here, then cloud cover and wind.
inline constexpr const char* kHmetNcdcRhMismatch =
    "There is an error in the Surface Airways hydrometeorology\ndata file.  There appears to be "
    "a different number of \ndays of rel. humidity data than temperature data.  Rel. hum.\ndata "
    "is required for each day.  Examine the file and supply\nthe missing data.  Program "
    "terminating\n\n";
inline constexpr const char* kHmetNcdcTsMismatch =
    "There is an error in the Surface Airways hydrometeorology\ndata file.  There appear to be a "
    "different number of days\nof cloud cover data than temperature data.  Clouds data is\n"
    "required for each day.  Examine the file and supply the \nmissing data.  Program "
    "terminating\n\n";
inline constexpr const char* kHmetNcdcWiMismatch =
    "There is an error in the Surface Airways hydrometeorology\ndata file.  There appear to be "
    "different number of days of wind data than temperature data.  Wind speed data is\n"
    "required for each day.  Examine the file and supply the \nmissing data.  Program "
    "terminating\n\n";
inline constexpr const char* kHmetAsciiProblem =
    "Error: Problem encountered in hmet_ASCII file, line %d \n\n";
inline constexpr const char* kHmetAsciiCheckFormat =
    "Make sure your file is in the correct format, including making sure\nthe dates are in "
    "integers and in the following format:\n";
// The example shows the ten-digit date and hour a line carries.
inline constexpr const char* kHmetAsciiFormat = " Format:\nyyyymmddhh\n2008050100int\n\n";
inline constexpr const char* kHmetAsciiEnd = "End of hmet_ASCII file encountered after %d lines\n";
// Takes the file, line and maximum name length.
inline constexpr const char* kHmetStemTooLong =
    "Error: hourly weather file %s, line %d: a name of more than %d characters.\n";
inline constexpr const char* kHmetCountsDiffer = "\n\nERROR!!! Counts DO NOT MATCH\n";
inline constexpr const char* kHmetNoMemory = "\nERROR!!  Memory NOT Allocated!\n";
inline constexpr const char* kHmetGridHeader =
    "Error: the header of weather grid %s cannot be read, or its size or cell size is out of "
    "range.\n";
// What the checked reads of a weather grid call its numbers.
inline constexpr const char* kHmetGridHeaderValue = "weather grid header value";
// Both grid labels are plain words handed to the checked reads.
inline constexpr const char* kHmetGridValue = "weather grid value";
// Takes the file name, then the header's columns and rows.
inline constexpr const char* kHmetGridShort =
    "Error: weather grid %s holds fewer values than the %d columns and %d rows of its header.\n";
// One per grid of an hour, in the order the grids are read.
inline constexpr const char* kHmetCannotOpen[] = {
    "ERROR!!! CANNOT OPEN Cloud FILE\n",
    "ERROR!!! CANNOT OPEN Precip FILE\n",
    "ERROR!!! CANNOT OPEN Pressure FILE\n",
    "ERROR!!! CANNOT OPEN Relative Humidity FILE\n",
    "ERROR!!! CANNOT OPEN Temperature FILE\n",
    "ERROR!!! CANNOT OPEN Direct Radiation FILE\n",
    "ERROR!!! CANNOT OPEN Global Radiation FILE\n",
    "ERROR!!! CANNOT OPEN Wind Speed FILE\n",
};
// Same order and count as kHmetCannotOpen, so one grid index picks both texts. This order differs
// from kHmetQuantity's.
inline constexpr const char* kHmetFilling[] = {
    "Filling Cloud Array\n",
    "Filling Precipitation Array\n",
    "Filling Pressure Array\n",
    "Filling Relative Humidity Array\n",
    "Filling Temperature Array\n",
    "Filling Direct Radiation Array\n",
    "Filling Global Radiation Array\n",
    "Filling Wind Speed Array\n",
};
// Takes the wind value used in its place, as a double.
inline constexpr const char* kHmetNoWind = "NO WIND VALUE READ, using %lf \n";
inline constexpr const char* kHmetXError =
    "\nERROR!! in the conversion of X coordinates in the ASCII HMET\n";
inline constexpr const char* kHmetYError =
    "\nERROR!! in the conversion of Y coordinates in the ASCII HMET\n";

// ---- Evapotranspiration parameters ------------------------------------------------------
inline constexpr const char* kAlbedoFromFile = "reading albedo map from file: %s\n";
// The file variants take the map's file name and end their line; the table variants take nothing
// and have no newline.
inline constexpr const char* kAlbedoFromTable =
    "reading albedo table and map from the master table file";
inline constexpr const char* kVegHeightFromFile = "reading vegetation-height map from file: %s\n";
inline constexpr const char* kVegHeightFromTable =
    "reading vegetation-height table and map from the master table file";
inline constexpr const char* kTransmissionFromFile =
    "reading transmission-coefficient map from file: %s\n";
inline constexpr const char* kTransmissionFromTable =
    "reading transmission-coefficient table and map from the master table file";
inline constexpr const char* kCanopyResistanceFromFile =
    "reading canopy resistance map from file: %s\n";
inline constexpr const char* kCanopyResistanceFromTable =
    "reading canopy resistance table and map from the master table file";
inline constexpr const char* kWiltingPointFromFile = "reading wilting point map from file: %s\n";
inline constexpr const char* kWiltingPointFromTable =
    "reading wilting point table and map from the master table file";
// The soil-moisture pair follows the same file and table pattern.
inline constexpr const char* kSoilMoistureFromFile = "reading soil moisture map from file: %s\n";
inline constexpr const char* kSoilMoistureFromTable =
    "reading soil moisture table and map from the master table file";

// ---- Canopy interception ----------------------------------------------------------------
inline constexpr const char* kStorageFromFile = "reading interception storage from file: %s\n";
inline constexpr const char* kStorageFromTable =
    "reading interception storage table and map from master table file";
// Same pattern for the interception coefficient as for storage above.
inline constexpr const char* kCoeffFromFile = "reading interception coeff. from file: %s\n";
inline constexpr const char* kCoeffFromTable =
    "reading interception coeff. table and map from the master table file";

// ---- Sun position and terrain shading ---------------------------------------------------
inline constexpr const char* kJulianDayIssue =
    "We have an Issue with the Julian Day, Please Fix!!!!     ";
// These issue texts end with spaces and no newline, so the caller's next output joins their line.
inline constexpr const char* kHourAngleIssue =
    "We have an Issue with the Hour Angle, Please Fix!!!!     ";
// Takes the weather hour; the accepted range is 0..24.
inline constexpr const char* kSunHourOutside =
    "Error: the weather hour %d lies outside 0..24; the sun's position and the terrain shading "
    "of that hour cannot be found.\n";
inline constexpr const char* kZenithIssue =
    "We have an Issue with the Zenith Angle, Please Fix!!!!     ";
inline constexpr const char* kShadedRasterError =
    "\nError With 'Calculate_Shaded_Raster' function!!";
// Begins with four blank lines.
inline constexpr const char* kAngleRidiculous =
    "\n\n\n\nERROR IN FINDING THE NEXT CELL, THE ANGLE IS RIDONKULOUS!!!!!!!!!!!!!!! \n";
inline constexpr const char* kFixAndStartOver = "Please Fix and Start Over!!!   ";
inline constexpr const char* kElevationFinderError =
    "WE HAVE AN ERROR IN THE ELEVATION FINDER!!!!!!!!!!!!!!!!!!";
// Takes the mask's active cell count, then the shading table's count.
inline constexpr const char* kShadeCellCount =
    "Error: the watershed mask has %d active cells; the shading table has %d.\n";

// ---- Elevation bands and the hourly weather step ----------------------------------------
inline constexpr const char* kBandAssignError = "\nError in Assigning Elevation Bands!!!!";
// Both band texts start with a newline and end without one.
inline constexpr const char* kBandLapseError = "\nError in Elevation Bands for Lapse Rates";
inline constexpr const char* kEndOfMeteorology =
    "End of meteorology data reached.  KORVE terminated";
// Takes the orographic gage file's name.
inline constexpr const char* kOrogHeaderBad =
    "Error: the header of the orographic gage file %s does not give two different gage "
    "elevations.\n";
// Takes the file and the line number sought.
inline constexpr const char* kOrogLineMissing =
    "Error: the orographic gage file %s has no readable line %d (year, month, day, hour and "
    "temperature) for the weather hour.\n";
// A weather record not one hour after the record before it (file, line, the date found, the
// date expected).
inline constexpr const char* kHmetRecordOutOfStep =
    "Error: hourly weather file %s, line %d: the record of %d %d %d hour %d is not one hour "
    "after the record before it; %d %d %d hour %d was expected. A missing hour is written "
    "with the missing-value codes, not left out or repeated.\n";
// The same of an orographic gage line.
inline constexpr const char* kOrogLineOutOfStep =
    "Error: the orographic gage file %s, line %d: %d %d %d hour %d is not one hour after the "
    "line before it; %d %d %d hour %d was expected. The file has one line per weather hour.\n";
// With a start date, the first record at or after it lies more than an hour after it (file,
// line, the record's date, the start's date, hour and minute).
inline constexpr const char* kHmetStartNotCovered =
    "Error: hourly weather file %s, line %d: the first record at or after the start date is "
    "%d %d %d hour %d, more than an hour after the start, %d %d %d %02d:%02d. The weather "
    "must cover the run from its start.\n";

// ---- Evapotranspiration ------------------------------------------------------------------
inline constexpr const char* kCloudAboveOne =
    "WARNING: Cloud cover > 1.0 in evapo_trans - possible problem with hmet file ";
inline constexpr const char* kTransmissionZero =
    "You have a vegetation transmission coefficient of 0.0 in cell %d \n";
// Takes the cell number; kTransmissionSetToOne, with no newline, follows either transmission text.
inline constexpr const char* kTransmissionNegative =
    "Your vegetation transmission coefficient for cell %d is less than zero, this is not "
    "allowed \n";
inline constexpr const char* kTransmissionSetToOne =
    "KORVE will set the value to 1.0.  Check your evapotranspiration inputs ";
// Takes the cell number; kGroundTempWeather follows with the hour's weather.
inline constexpr const char* kGroundTempNotConverging =
    "Ground temperature not converging in cell %d, check your hydrometeorological inputs \n";
inline constexpr const char* kGroundTempWeather =
    "P= %4.0lf KPa T= %4.0lf K rh= %4.3lf v= %4.2lf m/s cloud cover= %4.3lf direct= %6.0lf "
    "W/m^2 diffuse= %6.0lf W/m^2 \n";
// Takes an int, then two doubles.
inline constexpr const char* kRaNegative = "%d %lf %lf\n";
// Has no newline.
inline constexpr const char* kRaNotANumber = "Ra is not a number in evapo-trans ";
// Takes the cell number; the AET text below has the same shape.
inline constexpr const char* kPetNotANumber =
    "A non-real number for PET has been detected for overland cell %d \n";
inline constexpr const char* kAetNotANumber =
    "A non-real number AET has been detected for overland cell %d \n";
inline constexpr const char* kThetaAllNotANumber = "Theta_all for cell %d is not a number \n";
// Takes the date as three ints, the hour padded to two, and soil moisture as %7.2lf.
inline constexpr const char* kLongTermLine =
    "longterm %d/%d/%d  %2d:00 Avg. Soil Moisture: %7.2lf  \n";
// Rates have four decimals and theta two, e.g. 0.01234 prints as "0.0123".
inline constexpr const char* kEtScreenLine =
    "%d/%d/%d %2d:00 PET cm/h %6.4lf AET cm/h %6.4lf Infil cm/h %6.4lf Theta %5.2lf \n";
// Date and hour, then nine values, one per evap_out header column after the hour. There is no
// newline, so the layer values can follow.
inline constexpr const char* kEvapOutLine =
    "%d/%d/%d  %2d:00 %12.6lf %12.6lf %12.6lf %12.6lf %12.6lf %12.6lf %12.6lf %12.6lf %12.6lf";
// The two layer values under kEvapLayers, three spaces apart; also no newline.
inline constexpr const char* kEvapOutLayers = "%12.6lf   %12.6lf";

// ---- Forcing's cards --------------------------------------------------------------------
inline constexpr const char* kLongTermNeedsRainFile =
    "A long-term run takes its events from a rain file (PRECIP_FILE): a run of snowmelt or\n"
    "groundwater alone needs one too, with a single event of no rain; the run then covers its\n"
    "TOT_TIME or END_TIME.\n";

} // namespace forcing_msg
