// Screen and summary-file texts of the input folder (project file and cards, checks, grids
// and mapping tables, time and elevation series, xy boundary inputs, the start-up chain's
// file opening), kept in one place. Texts with % conversions are printf formats; the others
// are printed as they stand.
#pragma once

namespace input_msg {

// ---- Project file -----------------------------------------------------------------------
inline constexpr const char* kProjectOpenFailed = "Error opening project file named: %s\n";
// The three adjacent literals join into one text that ends in its own newline, so it is printed
// whole with no newline added by the caller.
inline constexpr const char* kProjectBadHeader =
    "File Does not Appear to be a Valid KORVE/DUNVEL Project file\n"
    "Perhaps you Should Issue a 'dos2unix' Command if you are on a Unix machine?\n"
    "KORVE Terminating....\n";
// Takes one string, the card word as found; its closing newline lets the place text that follows
// start on a line of its own.
inline constexpr const char* kUnknownCard = "Warning: unknown card found in the project file: %s\n";
// Follows kUnknownCard in a project reading (line, project file).
inline constexpr const char* kUnknownCardPlace =
    "         on line %d of the project file %s; the line is ignored.\n";
// Takes one string, the project file name.
inline constexpr const char* kProjectIsFolder =
    "Error: the project file %s is a folder, not a file.\n";
// Arguments in order: the int line number, the project file name, then the length limit, which
// must be passed as a size_t to match %zu.
inline constexpr const char* kProjectLineTooLong =
    "Error: line %d of the project file %s is longer than %zu characters.\n";

// ---- Reading of the project file --------------------------------------------------------
inline constexpr const char* kFinishedProject = "\nfinished reading project file\n";
// Takes the project file name; it starts without the blank line that kFinishedProject opens with.
inline constexpr const char* kReadingProject = "reading run parameters from project file: %s\n";

// ---- Project cards ----------------------------------------------------------------------
inline constexpr const char* kCardNameTooLong =
    "Error: the name on line %d of the project file %s is longer than the %zu characters "
    "that card allows.\n";
// Same argument order as kProjectLineTooLong: int line, file name, then a size_t limit for %zu.
inline constexpr const char* kCardKeywordTooLong =
    "Error: the keyword on line %d of the project file %s is longer than %zu characters.\n";
// Takes the line number, then the file name; the refused argument itself is not printed.
inline constexpr const char* kCardWordRefused =
    "Error: line %d of the project file %s: the card's argument was refused.\n";
// Takes one int, the thread level asked for; kThreadsRefused takes the same int when the level
// cannot be set.
inline constexpr const char* kThreadsSet = "Setting the thread level to %d.\n";
inline constexpr const char* kThreadsRefused = "Error: unable to set the thread level to %d.\n";
// Takes one int, the units flag, printed as a plain decimal.
inline constexpr const char* kUnitsFlag = "Units flag = %d\n";

// ---- Consistency checks -----------------------------------------------------------------

// ---- Watershed mask and elevation -------------------------------------------------------
inline constexpr const char* kGridSizeDiffers =
    "\nThe grid size specified in the project file: %7.4f m differs from\n";
// Second of three texts printed in turn: kGridSizeDiffers takes the project's grid size, this one
// a dimension name as a string and the header's cell size as a double, and kGridSizeCheck ends the
// message; both sizes print at width 7 with 4 decimals.
inline constexpr const char* kGridSizeDimension =
    "the %s dimension of the raster grid cells %7.4f m as calculated\n";
// Ends the grid-size message with a blank line; it has no conversions.
inline constexpr const char* kGridSizeCheck =
    "from the WATERSHED_MASK header.  Check your data to make sure they agree.\n"
    "KORVE terminating.\n\n";
// Has no conversions.
inline constexpr const char* kMaskMapOpenFailed =
    "Error: unable to open mask map file for writing\n";
// Takes two strings: the kind of map being read, then its file name.
inline constexpr const char* kReadingStartMap = "reading %s from file: %s\n";
// Takes one string, the TALF grid name.
inline constexpr const char* kReadingMaskTalf = "reading watershed mask from TALF grid: %s\n";
// Takes one int, the number of cells counted in the watershed.
inline constexpr const char* kCellCount = "number of grid cells in watershed: %d\n";
// Takes two strings, both naming the TALF source of the elevation map.
inline constexpr const char* kReadingElevationTalf =
    "reading elevation map from TALF grid: %s, %s\n";
// A date or time card naming no real moment (card, its fields).
inline constexpr const char* kNoSuchDate =
    "Error: the project card %s gives the date %d %d %d (year, month, day), which is no day of "
    "the calendar.\n";
// Takes the card name as a string, then the hour and the minute as ints; 24 0 is the one time past
// 23 59 that the text names as valid.
inline constexpr const char* kNoSuchTime =
    "Error: the project card %s gives the time %d %d (hour, minute), which is no time of day "
    "(0 0 to 23 59, or 24 0).\n";
// Has no conversions and opens and ends with a blank line, so it stands apart from the lines
// around it.
inline constexpr const char* kOutletOutside =
    "\nThe outlet row and column you specified in the project file are not\n"
    "inside the watershed mask.  Check the outlet row and column again, and\n"
    "make sure they are correctly specified in the project file using the\n"
    "OUTROW and OUTCOL project file cards.  KORVE terminating.\n\n";
// Takes one int, the number of the outlet cell.
inline constexpr const char* kOutletCell = "outlet is in grid cell: %d\n";

// ---- Cell connectivity and slopes -------------------------------------------------------
inline constexpr const char* kBuildingConnectivity =
    "building cell to cell connectivity information\n";

// ---- GRASS maps -------------------------------------------------------------------------
inline constexpr const char* kMapRowsCols = "Incorrect number of rows and columns in map: %s\n";
// The three size texts differ only in the dimension they name, and each takes only the map name;
// the numbers themselves are printed by kMapSizes.
inline constexpr const char* kMapRows = "Incorrect number of rows in map: %s\n";
inline constexpr const char* kMapCols = "Incorrect number of columns in map: %s\n";
// Takes one string, the file name.
inline constexpr const char* kMapEof = "Unexpected end of file in file: %s\n";
// Takes the map name, then the category ID and its cell count as ints; read_grass_map's quiet flag
// keeps these lines off the screen.
inline constexpr const char* kMapCategoryCount = "In map %s category %d has %d values\n";
// Takes only the map name.
inline constexpr const char* kMapOnlyZeros = "Warning: Map contains only zero values. Map: %s\n";
// Takes the count first and the map name second, the reverse of most map texts here; quiet also
// keeps this warning off the screen.
inline constexpr const char* kMapZeroCells =
    "Warning: Map contains %d cells with zero values. Map: %s\n";
// Takes only the map name.
inline constexpr const char* kMapBadHeader = "Error: unable to read the header of map: %s\n";
// Takes the token as read (a string), its row and its column as ints, then the map name.
inline constexpr const char* kMapNotInteger =
    "Error: value \"%s\" at row %d, column %d of map %s is not an integer.\n";
// Takes the ID as an int, then the row, the column and the map name.
inline constexpr const char* kMapNegativeId =
    "Error: negative ID %d at row %d, column %d of map %s.\n";
// After a size message: what the project's grid asks and what the header gives.
inline constexpr const char* kMapSizes =
    "Expected %d rows and %d columns (the project's grid), found %d rows and %d columns.\n";
// A row line of a real-valued map with fewer values than the header's columns (row, map,
// values found, columns).
inline constexpr const char* kMapShortRow =
    "Error: row %d of map %s holds %d values; its header gives %d columns.\n";
// Same argument order as kMapNotInteger; this text is for a token that is no number at all, while
// kMapNotFinite is for one that reads as an infinity or NaN.
inline constexpr const char* kMapNotNumber =
    "Error: value \"%s\" at row %d, column %d of map %s is not a number.\n";
inline constexpr const char* kMapNotFinite =
    "Error: value \"%s\" at row %d, column %d of map %s is not a finite number.\n";

// ---- Mapping tables ---------------------------------------------------------------------
inline constexpr const char* kTableCheckHead = "\nChecking 2D grid mapping tables...\n";
// Takes the int row, the table name and the file name, then the whole offending line as a string,
// printed after the colon on a line of its own.
inline constexpr const char* kTableBadId =
    "Error: row %d of table %s in mapping table file %s has no ID "
    "of 1 or more in characters 1-6:\n%s\n";
// Takes the table name, the file name, the rows read before the end, then the NUM_IDS value.
inline constexpr const char* kTableMissingRow =
    "Error: table %s in mapping table file %s ends after %d of its rows (NUM_IDS is %d).\n";
inline constexpr const char* kTableCountTooLarge =
    "Error: %s %d on line %d of mapping table file %s is "
    "more than the %d a table may hold.\n";
// A table count that is no whole number of 0 or more (card, word, line, file).
// A value row of a mapping table that does not give its values from character 87 on (file,
// line, table).
inline constexpr const char* kTableRowNoValues =
    "Error: file %s, line %d: the %s row gives no values from character 87; a row holds its ID "
    "in characters 1-6, its description in characters 7-86 and its values from character 87 "
    "on.\n";
// A number that begins in the description and runs into the values (file, line, the number,
// table).
inline constexpr const char* kTableRowValueEarly =
    "Error: file %s, line %d: the number \"%s\" of the %s row begins before character 87 and "
    "runs into it, so it would be cut; the values begin at character 87, after the description "
    "in characters 7-86.\n";
// Takes the card word, the count as its text (a string, since it is no number), the line and the
// file.
inline constexpr const char* kTableCountBad =
    "Error: %s \"%s\" on line %d of mapping table file %s is not a count of 0 or more.\n";
// A table count beyond the lines of its file (card, count, line, file).
inline constexpr const char* kTableCountBeyondFile =
    "Error: %s %d on line %d of mapping table file %s is more than the file's lines could "
    "hold.\n";
// Takes the cell's row and column as ints, the index map name, then the ID found.
inline constexpr const char* kTableIdBelowOne =
    "Error: watershed cell at row %d, column %d of index map %s has ID %d; every watershed cell "
    "needs an ID of 1 or more.\n";

// ---- Stream mapping tables --------------------------------------------------------------
inline constexpr const char* kStTableCheckHead = "\nChecking stream mapping table file...\n";
// Takes the line number and the file name, then the full line text, which prints after a newline.
inline constexpr const char* kStTableBadRowId =
    "Error: the row on line %d of stream mapping table file %s "
    "has no ID of 1 or more in characters 1-6:\n%s\n";
// Takes five arguments: the table name, the file name, the line where the table ended, the rows
// read, and the rows expected.
inline constexpr const char* kStTableMissingRow =
    "Error: table %s in stream mapping table file %s ends at line %d after %d of its %d rows.\n";
// Takes the NUM_IDS value, the line, the file, then the largest count a table may hold.
inline constexpr const char* kStTableTooManyRows =
    "Error: NUM_IDS %d on line %d of stream mapping table "
    "file %s is more than the %d a table may hold.\n";
// Takes the link number, the file name, the ID found, the table name and the top ID; for example,
// with a top ID of 8 the valid IDs are 1 to 8.
inline constexpr const char* kStTableBadLinkId =
    "Error: link %d in stream map file %s has ID %d; the IDs of table %s run from 1 to %d.\n";

// ---- Time series ------------------------------------------------------------------------
inline constexpr const char* kTsFileNotFound = "Error: Time series file not found [%s]\n";
// Takes the number of series as an int first, then the file name.
inline constexpr const char* kTsFileCount = "%d time series read from file %s\n";
// Takes one string, the series name.
inline constexpr const char* kTsSeriesRead = "Read time series %s\n";
// Has no conversions; the texts with [%s] below take the series name.
inline constexpr const char* kTsNoSeries =
    "Error: attempting to extract a value from a time series that does not exist.\n";
inline constexpr const char* kTsNoEntries =
    "Error: attempting to extract a value from a time series [%s] with no entries.\n";
inline constexpr const char* kTsMessedUp =
    "Error: something is really messed up with your time series [%s].\n";
// Takes the series name and ends without a newline, so kTsAddOk or kTsAddFail finishes the same
// line.
inline constexpr const char* kTsAdding = "Adding table to list: %s... ";
inline constexpr const char* kTsAddOk = "Success!\n";
inline constexpr const char* kTsAddFail = "Failure, table not found.\n";
// Takes one int, the index sought; the run of spaces and the newline before "index" are part of
// the printed text.
inline constexpr const char* kTsUnknownIndex =
    "Error: attempting to extract a value from an unknown time series in the time series "
    "table.    Check the mapping table file (.cmt). The specified time series index is %d, but "
    "the \nindex is not found in the time series index table.\n";
// Takes the data line number, the series name and the file name; each data line must hold five
// integers and then one value.
inline constexpr const char* kTsBadLine =
    "Error: data line %d of time series [%s] in file %s does not "
    "hold five integers and a value.\n";
// Takes the series name, the file name, then the data line where the order broke.
inline constexpr const char* kTsOrder =
    "Error: the times of time series [%s] in file %s are not in "
    "increasing order (data line %d).\n";
// Takes the line number, the file name, then how many values must follow the date.
inline constexpr const char* kTsXyBadLine =
    "Error: line %d of file %s does not hold a date and %d values.\n";
// Takes the file name first and the line second, the reverse of kTsXyBadLine.
inline constexpr const char* kTsXyOrder =
    "Error: the dates of the table in file %s are not in increasing order (line %d).\n";
// Takes one string, the series name.
inline constexpr const char* kTsNoStart =
    "Error: relative time series [%s] cannot be placed in time: "
    "the simulation start is not set.\n";

// ---- Elevation series -------------------------------------------------------------------
inline constexpr const char* kEsFileNotFound = "Error: Elevation series file not found [%s]\n";
// Same order as kTsFileCount: the series count, then the file name.
inline constexpr const char* kEsFileCount = "%d elevation series read from file %s\n";
inline constexpr const char* kEsNoSeries =
    "Error: attempting to extract a value from an elevation series that does not exist.\n";
inline constexpr const char* kEsNoEntries =
    "Error: attempting to extract a value from an elevation series [%s] with no entries.\n";
inline constexpr const char* kEsMessedUp =
    "Error: something is really messed up with your elevation series [%s].\n";
// Has no conversions, unlike kTsUnknownIndex, which prints the index sought.
inline constexpr const char* kEsUnknownIndex =
    "Error: attempting to extract a value from an unknown elevation series in the elevation "
    "series table.    Check the mapping table file (.cmt).\n";
// Takes the data line, the series name and the file name, in the same order as kTsBadLine.
inline constexpr const char* kEsBadLine = "Error: data line %d of elevation series [%s] in file %s "
                                          "does not hold an elevation and a value.\n";
// Takes the series name, the file name, then the data line where the order broke.
inline constexpr const char* kEsOrder =
    "Error: the elevations of elevation series [%s] in file %s are "
    "not in increasing order (data line %d).\n";

// ---- XY boundary input files ------------------------------------------------------------
inline constexpr const char* kXyOpen = "Error: unable to open %s xy boundary input file.\n";
// Takes two strings: the boundary kind, then the header text that the file's first line did not
// match.
inline constexpr const char* kXyType = "Error: file used for %s xy boundary input file is not of "
                                       "appropriate type. File header does not match %s.\n";
// Takes one string, the boundary kind.
inline constexpr const char* kXyNoPoints = "Warning: No points in %s xy boundary input file.\n";
// The stream texts have the kind and the header word written in, so they take no arguments.
inline constexpr const char* kXyStOpen = "Error: unable to open stream xy boundary input file.\n";
inline constexpr const char* kXyStType =
    "Error: file used for stream xy boundary input file is not of appropriate type. File "
    "header does not match XY_STREAM_HYDROGRAPHS.\n";
inline constexpr const char* kXyStNoPoints =
    "Warning: No points in the stream xy boundary input file.\n";
// Has no conversions.
inline constexpr const char* kXyKeyedHeader =
    "Error: incorrectly formatted header for stream xy time series boundary input file.\n";
// Takes one string, the series name; kXyWhere (file, line) and kXyWhereFile (file) are indented to
// sit under an error like this one.
inline constexpr const char* kXyNoSeries =
    "Error!!! unable to find time series [%s] for the xy boundary stream time series file.\n"
    "         Perhaps the related TIME_SERIES_FILE card in the project file is below the "
    "XYBDYINPUT_STTIMESERIES card?\n";
inline constexpr const char* kXyWhere = "       (file %s, line %d)\n";
inline constexpr const char* kXyWhereFile = "       (file %s)\n";
// Takes the line and the file, then a phrase for the first %s, the int value count, and a phrase
// for the last %s; the phrases below fit these slots, giving for example "does not hold two labels
// and then 3 cell numbers".
inline constexpr const char* kXyValueCount =
    "Error: line %d of xy boundary input file %s does not hold %s and then %d %s.\n";
// Takes the file, the number of points it gives, then the limit, all after the file as ints.
inline constexpr const char* kXyTooManyPoints =
    "Error: xy boundary input file %s gives %d points, more than the %d a file may hold.\n";
// Takes the line, the file, then the length limit as an int, not a size_t as in the project-file
// texts.
inline constexpr const char* kXyLongName =
    "Error: the series name on line %d of xy boundary input file %s is longer than %d "
    "characters.\n";
// Phrases for the first %s of kXyValueCount; they hold no newline and no conversions.
inline constexpr const char* kXyTwoLabels = "two labels";
inline constexpr const char* kXyOneLabel = "a label";
// Phrases for the last %s of kXyValueCount.
inline constexpr const char* kXyCellNumbers = "cell numbers";
inline constexpr const char* kXyCoordinates = "coordinates";

// ---- XY boundary interpolation ----------------------------------------------------------
inline constexpr const char* kXyCell =
    "Error: xy boundary input file %s, line %d names cell %d; the "
    "watershed has cells 1 to %d.\n";
// Takes the cell count, the boundary kind, the first cell number, then the kind again, so the same
// string is passed twice.
inline constexpr const char* kXyNoSource =
    "Error: %d %s boundary cells (the first is cell %d) are to be interpolated from xy "
    "boundary points, but no %s xy interpolation file with points was read.\n";
// Has no conversions.
inline constexpr const char* kXyStreamsUnapplied =
    "Warning: stream xy boundary inputs are matched to the channel network but not applied "
    "to it.\n";

// ---- Output locations -------------------------------------------------------------------
inline constexpr const char* kLocationsEof = "End of file reached in file %s, exiting\n";
// Takes three ints, separated by spaces, with a space left before the newline.
inline constexpr const char* kLocationCell = "%d  %d   %d \n";
// Takes the file name, then the first token of the file as text.
inline constexpr const char* kLocationsBadCount =
    "Error: location file %s begins with \"%s\", which is not a location count.\n";
// Takes the file name, then the count as an int.
inline constexpr const char* kLocationsNegativeCount =
    "Error: location file %s gives the negative count %d.\n";
// Takes the file, the int count, then the limit, which must be a long long to match %lld.
inline constexpr const char* kLocationsTooMany =
    "Error: location file %s gives the count %d, more than the %lld a location list may hold.\n";
// Takes the file, the location count, the soil-node limit per location, then the entry limit as a
// long long.
inline constexpr const char* kLocationsTooManyNodes =
    "Error: location file %s gives %d locations of up to %d soil nodes, more than the %lld "
    "entries a location list may hold.\n";
// Takes the record number, the file, then the token as a string.
inline constexpr const char* kLocationsNotInteger =
    "Error: record %d of location file %s holds \"%s\", which is not an integer.\n";
// Takes the record, the file, the row and the column given, then the grid's row and column counts.
inline constexpr const char* kLocationsOutsideGrid =
    "Error: record %d of location file %s gives row %d, "
    "column %d, outside the grid of %d rows and %d columns.\n";
// Takes the record, the file, the number of nodes listed, then the largest count the first line
// allows.
inline constexpr const char* kLocationsNodeCount =
    "Error: record %d of location file %s lists %d soil nodes; "
    "the file's first line allows 0 to %d.\n";
// Takes the record, the file, the node listed, then the top node index.
inline constexpr const char* kLocationsSoilNode =
    "Error: record %d of location file %s lists soil node %d; "
    "the soil columns hold nodes 0 to %d.\n";

} // namespace input_msg
