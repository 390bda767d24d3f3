// The message table: for every code that has one, the kind and the message text as a
// sequence of pieces (literal text or a member of the error record). main_err looks the
// stored code up here; nothing else in the program holds an error message of the table.
#include <algorithm>
#include <iterator>

#include "framework/errors.h"

namespace {

// The kinds of piece a message is built from: literal text, or a slot filled from the error record
// when the text is made (name, file, num1 or num2). PK_END is 0 and is also the default of
// msg_piece::kind, so every slot a row leaves unwritten is an end piece, and error_message_text
// stops there.
enum piece_kind : unsigned char { PK_END = 0, PK_TEXT, PK_NAME, PK_FILE, PK_NUM1, PK_NUM2 };

// One piece of a message: a kind and, for literal text only, the text. The table builds pieces
// only through lit and the four m_ constants below, or leaves them at their defaults. So in the
// table a slot piece or an end piece carries a null text, and error_message_text reads text only
// for PK_TEXT.
struct msg_piece {
    // PK_END by default. A slot left out of a row's brace list takes this value through aggregate
    // initialization, which is how rows shorter than max_pieces end their message.
    piece_kind kind = PK_END;
    // In the table it points at a string literal, which lasts for the whole run, so the table
    // keeps no copy of any message.
    const char* text = nullptr; // literal text of a PK_TEXT piece
};

// Wraps a literal as a text piece. It is constexpr so the whole table can be a constexpr constant
// built at compile time. Adjacent literals inside one lit call are joined by the compiler into one
// string, which is how a message of many lines, such as ERR_PRECIP_MISSING, takes a single slot.
constexpr msg_piece lit(const char* text) {
    return {PK_TEXT, text};
}
// Slot pieces for the four members of the error record a message can show. They carry no text of
// their own; error_message_text replaces each with the member's value when the message is made.
// Example: ERR_OPEN_FILE uses m_name, then m_file. With name "soil" and file "a.idx" it reads
// "Error: Unable to open soil file." followed by "  (File: a.idx)".
constexpr msg_piece m_name{PK_NAME, nullptr};
// The record's file member. Rows place name and file in their own order: ERR_THETA_LOCATION_OUT
// shows the file first and the name second, while ERR_CON_LOCATION_OUT and the rows after it do
// the reverse. A raiser therefore fills each member the way that code's row reads it.
constexpr msg_piece m_file{PK_FILE, nullptr};
// The record's num1, turned into text by std::to_string. ERR_INDEX_ID_LIMIT shows it after "[row
// ", and ERR_TIMESTEP_NOT_DIVISOR shows it as the time step.
constexpr msg_piece m_num1{PK_NUM1, nullptr};
// The record's num2. In the table it appears only in rows that also show num1 (ERR_XWIN_ORDINATES,
// ERR_WETLAND_ID_COUNT, ERR_INDEX_ID_LIMIT, ERR_AQENV_INDEX and ERR_SED_COUNT), and in each of
// them it comes after num1 in the text.
constexpr msg_piece m_num2{PK_NUM2, nullptr};

// The longest message (71) has seven pieces; unused slots stay PK_END.
constexpr int max_pieces = 7;

// One row of the table: a code, its kind, and up to max_pieces pieces. The pieces array has a
// fixed size, so every row is the same flat constexpr aggregate. A row written with more pieces
// than max_pieces does not compile, because it has too many initializers. Raising max_pieces is
// therefore the step before adding a longer message.
struct msg_row {
    // The ERR_ code the row answers. find_row matches it exactly, and the rows must rise strictly
    // by code, which the static_assert below checks at compile time.
    int code;
    // What error_code_kind reports for the code. A row may carry a message and still only warn
    // (EK_WARNING). It may also carry no message at all: ERR_CLEAR_STOP has EK_GO_ON and ERR_STOP
    // has EK_ERROR, because their raisers print their own text. The two EK_FATAL rows are the last
    // ones before those two.
    error_kind kind;
    // Filled from the front, and the first PK_END ends the message. An empty brace list, as in the
    // last two rows, leaves every slot PK_END, so their text is empty.
    msg_piece pieces[max_pieces];
};

// Sorted by code, one row per code.
constexpr msg_row message_table[] = {
    {ERR_DEBUG_FILE_OPEN, EK_ERROR, {lit("Error: Can't open file debug.out\n")}},
    {ERR_NO_PROJECT_ARG,
     EK_ERROR,
     {lit("Error: You must give the name of a valid KORVE project file as a command line\n"
          "argument.\n")}},
    {ERR_PROJECT_NOT_FOUND, EK_ERROR, {lit("Error: The specified project file was not found.\n")}},
    {ERR_OPEN_FILE,
     EK_ERROR,
     {lit("Error: Unable to open "), m_name,
      lit(" file.\n"
          "  (File: "),
      m_file, lit(")\n")}},
    {ERR_TALF_NOT_BUILT,
     EK_ERROR,
     {lit("Error: KORVE not compiled with TALF, but TALF file format specified\n")}},
    {ERR_ROUGHNESS_BOTH,
     EK_ERROR,
     {lit("Error: You have specified both spatially-varied and uniform Manning roughness\n"
          "using both the ROUGHNESS and MANNING_N project file cards.  Only one of\n"
          "these may be specified.  Select only one option.\n")}},
    {ERR_ET_METHOD_BOTH,
     EK_ERROR,
     {lit("Error: You have specified both the Penman Montieth and Deardorff\n"
          "evapo-transpiration calculation methods.  Only one may be \n"
          "specified for long-term simulations.  Select only one method.\n")}},
    {ERR_HMET_FORMAT_BOTH,
     EK_ERROR,
     {lit("Error: You have specified two of either the Surface Airways, SAMSON, or QTA\n"
          "hydromet. file input type.  Only one file type may be specified for GINT-\n"
          "term simulations.  Select only one method.  Check your project file.\n")}},
    {ERR_ET_METHOD_NONE,
     EK_ERROR,
     {lit("Error: You have specified neither the Penman Montieth or Deardorff\n"
          "evapo-transpiration calculation methods.  One method must be \n"
          "specified for long-term simulations.  Select only one method.\n")}},
    {ERR_PRECIP_BOTH,
     EK_ERROR,
     {lit("Error: You have specified both a rain gage file, and uniform rainfall\n"
          "options.  These options are mutually exclusive.  Please select\n"
          "only one option.\n")}},
    {ERR_PRECIP_MISSING,
     EK_ERROR,
     {lit("Error: You have an error in your input due to one of the following:\n"
          "\n"
          " - You have not specified a precipitation card in your project file.\n"
          "   One of either PRECIP_UNIF or PRECIP_FILE must be specified.\n"
          "   The PRECIP_FILE card must be followed by the name of the precipitation\n"
          "   input data file.  If PRECIP_UNIF is specified, then the RAIN_DURATION\n"
          "   and RAIN_INTENSITY cards must also be given, followed by the proper values\n"
          " - You have specified spatially-uniform rainfall with either a zero\n"
          "   rate or duration.  Please check that your rain rate in mm/h or\n"
          "   rain duration in minutes are both non-zero.\n")}},
    {ERR_XWIN_ORDINATES,
     EK_ERROR,
     {lit("Error: The number of X-windows plot ordinates "), m_num1,
      lit(" is greater than the dimension of the array "), m_num2, lit("\n")}},
    {ERR_XWIN_NOTHING_TO_PLOT,
     EK_ERROR,
     {lit("Error: The project file specifies X-Windows plotting, but does not specify what to "
          "plot.\n"
          "You must include one or more of the following cards: XRAIN, XDEPTH, or XINFDEP\n")}},
    {ERR_WARN_XWIN_CHAN_DEPTH,
     EK_WARNING,
     {lit("Warning: X-Windows Graphics Warning:\n"
          "The project file specifies X-Windows plotting of channel flow depth, but does\n"
          "not specify a channel routing method card.  This plotting routine\n"
          "can only plot channel flow depth when using channel routing.  Plotting of\n"
          "channel flow depth disabled.\n"
          "You must include the one of the following cards: CHAN_EXPLIC to enable\n"
          "plotting of channel flow depth in an X-window.\n"
          "\n")}},
    {ERR_XWIN_FREQ,
     EK_ERROR,
     {lit("Error: The project file specifies X-Windows plotting, but does not specify how often to "
          "plot.\n"
          "You must include the following card: X_FREQ  N, where N is the plotting frequency.\n")}},
    {ERR_WARN_XWIN_INFDEP,
     EK_WARNING,
     {lit("Warning: X-Windows Graphics Warning:\n"
          "The project file specifies X-Windows plotting of infiltrated depth, but does\n"
          "not specify an infiltration method card.  This plotting routine\n"
          "currently only plots infiltrated depth when using the Green & Ampt or\n"
          "Green & Ampt with redistribution methods.  Plotting of infiltrated depth\n"
          "disabled.\n"
          "You must include the one of the following cards: INF_REDIST or GREEN_AMPT\n"
          "to enable plotting of infiltrated depth in an X-window.\n"
          "\n")}},
    {ERR_WARN_XWIN_SURF,
     EK_WARNING,
     {lit("X-Windows Graphics Warning:\n"
          "The project file specifies X-Windows plotting of soil surface moisture, but\n"
          "does not specify an infiltration method card.  This plotting routine\n"
          "currently plots soil surface water content when using the Green & Ampt,\n"
          "Green & Ampt with redistribution or Richards Equation.  Plotting of soil\n"
          "surface water content disabled.\n"
          "You must include the one of the following cards: INF_REDIST, GREEN_AMPT\n"
          "or INF_RICHARDS to enable plotting of surface water content in an X-window.\n"
          "\n")}},
    {ERR_XWIN_INFDEP_AND_SURF,
     EK_ERROR,
     {lit(
         "Error: The project file specifies both plotting of cumulative infiltrated depth via the\n"
         "XINFDEP card and plotting of soil surface water content via the XSURF card.\n"
         "Only one of the cards may be present in the project, because they are drawn\n"
         "in the same region of the X-Window.  Remove one of the cards.\n")}},
    {ERR_XWIN_SIZE,
     EK_ERROR,
     {lit("Error: Either your XWIN_WIDTH is less than 750 or XWIN_HEIGHT is less than 500 pixels.\n"
          "These are the minimum values that allow legible plotting in the X-Window.  Make\n"
          "the values in your project file at least as large as these lower limits.\n"
          "Advanced apologies to those executing this program on a Palm Pilot.\n")}},
    {ERR_LONG_TERM_NEEDS_REDIST,
     EK_ERROR,
     {lit("Error: For long-term simulations, you must specify the redistribution form\n"
          "of the Green and Ampt infiltration equation.  Redistribution requires\n"
          "values of pore distribution index and residual saturation in addition\n"
          "to the 4 standard Green and Ampt parameters (hydraulic conductivity,\n"
          "capillary head, porosity, and initial soil moisture content).\n"
          "\n"
          "Change the infiltration option to Green & Ampt with redistribution\n"
          "and specify the 6 required parameters.\n")}},
    {ERR_ALBEDO_MISSING,
     EK_ERROR,
     {lit("Error: Albedo values not specified for long term simulation. Check project file.\n")}},
    {ERR_VEG_HEIGHT_MISSING,
     EK_ERROR,
     {lit(
         "Error: Vegetation height values not specified for Penman-Montieth long term simulation.\n"
         " Check project file.\n")}},
    {ERR_TRANS_COEFF_MISSING,
     EK_ERROR,
     {lit("Error: Transmission coeff. values not specified for Penman-Montieth long term "
          "simulation.\n"
          " Check project file.\n")}},
    {ERR_STOMATAL_RES_MISSING,
     EK_ERROR,
     {lit("Error: tomatal resistance values not specified for Penman-Montieth long term "
          "simulation.\n"
          " Check project file.\n")}},
    {ERR_WILTING_POINT_MISSING,
     EK_ERROR,
     {lit("Error: Wilting point values not specified for Penman-Montieth long term simulation.\n"
          " Check project file.\n")}},
    {ERR_GA_AND_LAYERED,
     EK_ERROR,
     {lit("Error: You have specified both Green and Ampt and multi-layered\n"
          "soil infiltration.  Please select only one in the \n"
          "project file.\n")}},
    {ERR_REDIST_AND_LAYERED,
     EK_ERROR,
     {lit("Error: You have specified both redistribution and multi-layered\n"
          "soil infiltration.  Please select only one in the \n"
          "project file. \n")}},
    {ERR_LAYERED_AND_RICHARDS,
     EK_ERROR,
     {lit("Error: You have specified both Layered Soil and Richards\n"
          "soil infiltration.  Please select only one in the \n"
          "project file. \n")}},
    {ERR_GA_AND_RICHARDS,
     EK_ERROR,
     {lit("Error: You have specified both Green and Ampt and Richards\n"
          "soil infiltration.  Please select only one in the \n"
          "project file. \n")}},
    {ERR_REDIST_AND_RICHARDS,
     EK_ERROR,
     {lit("Error: You have specified both redistribution and Richards\n"
          "soil infiltration.  Please select only one in the \n"
          "project file. \n")}},
    {ERR_RICHARDS_AND_LAYERED,
     EK_ERROR,
     {lit("Error: You have specified both Layered Soil and Richards\n"
          "soil infiltration.  Please select only one in the \n"
          "project file. \n")}},
    {ERR_AQUIFER_DELTA_Z_MISSING,
     EK_ERROR,
     {lit("Error: Groundwater cell vertical grid size not specified in project file.\n"
          "If you are simulating the influence of the water table on Richards\n"
          "equation, you must put the AQUIFER_DELTA_Z card in the project file.\n")}},
    {ERR_GA_AND_REDIST,
     EK_ERROR,
     {lit("Error: You have chosen both Green and Ampt and Redististribution\n"
          "Choose one or the other and try again\n")}},
    {ERR_CHAN_INIT_BOTH,
     EK_ERROR,
     {lit("Error: Both the drain and backwater channel initialization methods have been\n"
          "selected.  Only one method may be specified. \n")}},
    {ERR_CHAN_IMPLICIT,
     EK_ERROR,
     {lit("Error: Preissmann implicit channel routing is not supported by KORVE.\n"
          "Select explicit channel routing method. \n")}},
    {ERR_CHAN_IMPLICIT_AND_EXPLICIT,
     EK_ERROR,
     {lit("Error: Both the implicit and explicit channel routing methods have been\n"
          "selected.  Only one method may be specified. \n")}},
    {ERR_CHAN_EXPLICIT_AND_MESH,
     EK_ERROR,
     {lit("Error: Both the explicit and mesh channel routing methods have been\n"
          "selected.  Only one method may be specified.  Program terminated\n")}},
    {ERR_GW_POROSITY_BOTH,
     EK_ERROR,
     {lit("You have specified both spatially-varied and uniform porosity for\n"
          "groundwater soil using both the gw_unif_porosity and gw_porosity_map\n"
          "project file cards. Only one of these may be specified.\n"
          "Select only one option.\n")}},
    {ERR_WARN_GW_POROSITY_NONE,
     EK_WARNING,
     {lit("Warning: You have specified neither spatially-varied, uniform, or mapping table "
          "porosity for\n"
          "groundwater soil without using both the gw_unif_porosity and\n"
          "gw_porosity_map project file cards. Groundwater porosities will be the.\n"
          "same as those in the last layer of your soil input table.\n")}},
    {ERR_GW_HYCOND_BOTH,
     EK_ERROR,
     {lit("You have specified both spatially-varied and uniform hydraulic\n"
          "conductivity for groundwater soil using both the gw_unif_hycond and\n"
          "gw_hycond_map project file cards. Only one of these may be specified.\n"
          "Select only one option.\n")}},
    {ERR_WARN_GW_HYCOND_NONE,
     EK_WARNING,
     {lit("Warning: You have specified neither spatially-varied, uniform, or mapping table "
          "hydraulic \n"
          "conductivity for groundwater soil without using both the gw_unif_hycond\n"
          "and gw_hycond_map project file cards. Groundwater hydraulic conductivies \n"
          "will be taken from the soil input table.\n")}},
    {ERR_GW_AND_SACRAMENTO,
     EK_ERROR,
     {lit("Error: You have specified both groundwater routing and Sacramento soil moisture\n"
          "accounting.  These two methods are mutually-exclusive.  Use one or the other.\n")}},
    {ERR_TPX_NO_COMODEL,
     EK_ERROR,
     {lit("Error: You have specified that KORVE is being run within TPX, but you did\n"
          "not specify the model(s) that are being co-run.  The present options are:\n"
          "BRUK.  If you want to run with BRUK for instance, you must place the BRUK\n"
          "project file card in the project file. \n")}},
    {ERR_TPX_EVENT_NUM_MISSING,
     EK_ERROR,
     {lit("Error: KORVE is running within TPX in event mode.  The TPX_EVENT_NUM card\n"
          "was placed in the KORVE project file without an argument.  The\n"
          "TPX_EVENT_NUM card must be followed by a GINT int argument that specifies\n"
          "the event number to be simulated.  If 'TPX_EVENT_NUM 0' is specified,\n"
          "then KORVE writes out all available precip. events into the file named\n"
          "TPX_PRECIP.SUM, and terminates.  If the TPX_EVENT_NUM argument is greater than\n"
          "0, then that particular event is simulated.  Check the project file. \n")}},
    {ERR_TPX_GROUNDWATER,
     EK_ERROR,
     {lit("Error: Groundwater simulations in KORVE within the TPX environment\n"
          "are not yet supported. \n")}},
    {ERR_BRUK_WITHOUT_TPX,
     EK_ERROR,
     {lit("Error: You have specified that KORVE is being run with BRUK, but you did\n"
          "not specify that KORVE is being run within the TPX environment.\n"
          "KORVE only runs with BRUK in the TPX environment.  You must place the\n"
          "TPX project file card in the project file, and pay close attention to\n"
          "start-up conditions. (e.g. TPX_EVENT_NUM card). \n")}},
    {ERR_TALF_SOURCE,
     EK_ERROR,
     {lit("Error: Unable to open TALF data source "), m_name, lit(", "), m_file, lit(".\n")}},
    {ERR_THETA_LOCATION_OUT,
     EK_ERROR,
     {lit("Error: Can't open theta location output file: "), m_file,
      lit("\n"
          "You specify the name of the output file which will contain the soil moisture\n"
          "ordinates at the points specified in the file "),
      m_name,
      lit("\n"
          "This is done by using the OUT_THETA_LOCATION card in the project file.\n")}},
    {ERR_CON_LOCATION_OUT,
     EK_ERROR,
     {lit("Error: Can't open concentration location output file: "), m_name,
      lit("\n"
          "You specify the name of the output file which will contain the concentration\n"
          "ordinates at the points specified in the file "),
      m_file,
      lit("\n"
          "This is done by using the OUT_CON_LOCATION card in the project file.\n")}},
    {ERR_DEP_LOCATION_OUT,
     EK_ERROR,
     {lit("Error: Can't open depth location output file: "), m_name,
      lit("\n"
          "You specify the name of the output file which will contain the depth\n"
          "ordinates at the points specified in the file "),
      m_file,
      lit("\n"
          "This is done by using the OUT_DEP_LOCATION card in the project file.\n")}},
    {ERR_HYD_LOCATION_OUT,
     EK_ERROR,
     {lit("Error: Can't open hydrograph location output file: "), m_name,
      lit("\n"
          "You specify the name of the output file which will contain the hydrograph\n"
          "ordinates at the points specified in the file "),
      m_file,
      lit("\n"
          "This is done by using the OUT_HYD_LOCATION card in the project file.\n")}},
    {ERR_TIMESTEP_ZERO, EK_ERROR, {lit("Error: Time step is 0 seconds.\n")}},
    {ERR_TIMESTEP_OVER_60, EK_ERROR, {lit("Error: Time step is greater than 60 seconds.\n")}},
    {ERR_TIMESTEP_NOT_DIVISOR,
     EK_ERROR,
     {lit("Error: The time step ("), m_num1, lit(") must be evenly divisible into 60 seconds.\n")}},
    {ERR_WARN_HYD_FREQ_DEFAULT,
     EK_WARNING,
     {lit("Warning: Write hydrograph time step not specified, defaulting to 1 hour.\n")}},
    {ERR_OUTSLOPE,
     EK_ERROR,
     {lit("Error: Outlet slope not specified, is zero, or is negative.\n")}},
    {ERR_LAT_LON_MISSING,
     EK_ERROR,
     {lit("Error: Latitude and longitude of basin centroid required for long-term simulations.\n"
          "Specify these in the project file using keywords 'latitude' and 'longitude'\n")}},
    {ERR_GMT_MISSING,
     EK_ERROR,
     {lit("Error: GMT time offset required for long-term simulations.\n"
          "Specify the offset in the project file using keyword 'GMT'\n")}},
    {ERR_OUTPUT_OPEN, EK_ERROR, {lit("Error: Can't open output file: "), m_file, lit("\n")}},
    {ERR_TALF_OUTPUT_OPEN,
     EK_ERROR,
     {lit("Error: Unable to open the TALF file "), m_file, lit(" for output.\n")}},
    {ERR_TALF_GRID_GROUP,
     EK_ERROR,
     {lit("Error: Unable to open output data set group "), m_file, lit(" for writing in the grid "),
      m_name, lit(" of the TALF file.")}},
    {ERR_TALF_MAP_CREATE,
     EK_ERROR,
     {lit("Error: Unable to create "), m_file, lit(" map in the TALF file\n")}},
    {ERR_TALF_STREAM_GROUP,
     EK_ERROR,
     {lit("Error: Unable to open output data set group "), m_file,
      lit(" for writing in the stream "), m_name, lit(" of the TALF file.")}},
    {ERR_MTABLE_OPEN, EK_ERROR, {lit("Unable to open Mapping Table file: "), m_file, lit("\n")}},
    {ERR_INDEX_FILE_OPEN, EK_ERROR, {lit("Unable to open index file "), m_file, lit("\n")}},
    {ERR_MTABLE_EMPTY,
     EK_ERROR,
     {lit("Problem reading mapping table file -- no entries found in table "), m_name,
      lit(" (NUM_IDS is 0)\n")}},
    {ERR_WETLAND_ID_COUNT,
     EK_ERROR,
     {lit("There is a problem with the wetlands index map.  It contains\n"), m_num1,
      lit(" ID's, while the mapping table file contains "), m_num2,
      lit(" ID's.\n"
          "The index map and mapping table file must have the same number\n"
          "of ID's. \n")}},
    {ERR_WETLAND_ID_LIMIT,
     EK_ERROR,
     {lit("The number of wetland ids specified in the master table file \n"
          "is over 300!  This is highly unusual.  I'm bombing... in a   \n"
          "dazed and confused state.  So many wetlands!\n")}},
    {ERR_CONTAM_TABLES,
     EK_ERROR,
     {lit("Error reading the contaminant transport tables in the mapping table file.\n")}},
    {ERR_UNEXPECTED_EOF, EK_ERROR, {lit("Unexpected end of file in file: "), m_file, lit("\n")}},
    {ERR_INDEX_ID_LIMIT,
     EK_ERROR,
     {lit("Index ID exceeds table limit, file: "), m_file, lit(" [row "), m_num1, lit(":col "),
      m_num2, lit("]\n")}},
    {ERR_MAP_ROWS_COLS,
     EK_ERROR,
     {lit("Incorrect number of rows and columns in map: "), m_file, lit("\n")}},
    {ERR_MAP_ROWS, EK_ERROR, {lit("Incorrect number of rows in map: "), m_file, lit("\n")}},
    {ERR_MAP_COLS, EK_ERROR, {lit("Incorrect number of columns in map: "), m_file, lit("\n")}},
    {ERR_NUTRIENT_OUTPUT_OPEN,
     EK_ERROR,
     {lit("Error: There were "), m_num1,
      lit(" errors trying to open the nutrient output files.\n"
          "The last error was: unable to open nutrient output file "),
      m_file, lit(".\n")}},
    {ERR_AQENV_OPEN,
     EK_ERROR,
     {lit("Error: unable to open the aquatic environment file "), m_file, lit(".\n")}},
    {ERR_AQENV_HEADER,
     EK_ERROR,
     {lit("Error: The header for the aquatic environment file is invalid or does not match \n"
          " the current version. \n"
          " The aquatic environment file specified is: "),
      m_file,
      lit("\n"
          " The header should be : "),
      m_name}},
    {ERR_AQENV_INDEX,
     EK_ERROR,
     {lit("Error: An index ["), m_num1,
      lit("] in the aquatic environment table is greater than the\n"
          "number of IDs specified ["),
      m_num2, lit("]\n")}},
    {ERR_NUTRIENTS_CARD_ORDER,
     EK_ERROR,
     {lit("Error: The NUTRIENTS card in the project file must be specified before the "), m_name,
      lit(" card\n")}},
    {ERR_NUTRIENT_FILE_OPEN,
     EK_ERROR,
     {lit("Error: Unable to open the nutrient file "), m_file, lit("\n")}},
    {ERR_OV_AQENV_MAP_OPEN,
     EK_ERROR,
     {lit("Error: Unable to open the overland Aquatic Environment map.\n")}},
    {ERR_NUTRIENT_SUMMARY_OPEN,
     EK_ERROR,
     {lit("Error: Unable to open the nutrient summary file\n")}},
    {ERR_OV_PUMP_FILE_OPEN, EK_ERROR, {lit("Error: Unable to open the overland pump file\n")}},
    {ERR_OV_BOUNDARY_TABLE,
     EK_ERROR,
     {lit("Error: The OV_BOUNDARY card has been specified in the project file but the \n"
          "       OVERLAND_BOUNDARY table was not found...\n")}},
    {ERR_RATING_CURVE_USAGE,
     EK_ERROR,
     {lit("Error: Incorrect usage of the RATING_CURVE card. It should be STRUCTTYPE RATING_CURVE "
          "\"elev series name\"\n"
          "The elevation series is missing\n")}},
    {ERR_ELEV_SERIES_MISSING,
     EK_ERROR,
     {lit("Error: The elevation series for a RATING_CURVE card is not found. Make sure that the "
          "elevation series\n"
          " file is in the project file before the channel input file and that the elevation "
          "series is defined.")}},
    {ERR_SCHEDULED_RELEASE_USAGE,
     EK_ERROR,
     {lit("Error: Incorrect usage of the SCHEDULED_RELEASE card. It should be STRUCTTYPE "
          "SCHEDULED_RELEASE \"time series name\"\n"
          "The time series is missing\n")}},
    {ERR_RELEASE_SERIES_MISSING,
     EK_ERROR,
     {lit("Error: The time series for a SCHEDULED_RELEASE card is not found. Make sure that the "
          "time series\n"
          " file is in the project file before the channel input file and that the time series is "
          "defined.")}},
    {ERR_RULE_CURVE_USAGE,
     EK_ERROR,
     {lit("Error: Incorrect usage of the RULE_CURVE card. It should be STRUCTTYPE RULE_CURVE "
          "\"elev series name\"\n"
          "The elevation series is missing\n")}},
    {ERR_RULE_CURVE_SERIES_MISSING,
     EK_ERROR,
     {lit("Error: The elevation series for a RULE_CURVE card is not found. Make sure that the "
          "elevation series\n"
          " file is in the project file before the channel input file and that the elevation "
          "series is defined.")}},
    {ERR_SED_COUNT,
     EK_ERROR,
     {lit("Error: The number of sediments specified in the SEDIMENTS table is "), m_num1,
      lit(" while the number of sediments \n"
          "specified in the SED_EROS_PROPS table is "),
      m_num2, lit(". The values must match.\n")}},
    {ERR_SED_TABLE_MISSING,
     EK_ERROR,
     {lit("Error: Sediment transport specified but sediments table missing in the .cmt file.\n")}},
    {ERR_SED_EROS_TABLE,
     EK_ERROR,
     {lit("Error: Unable to read the soil erosion properties table from mapping table file\n")}},
    {ERR_ZERO_ROUGHNESS,
     EK_ERROR,
     {lit("Error: 0.0 values for roughness found. Check the roughness map/table\n")}},
    {ERR_WARN_Q8_NO_SEGMENTS,
     EK_WARNING,
     {lit("Warning: There are no segments in the Q8 segment map.\n")}},
    {ERR_WARN_Q8_FLUX_NO_SEGMENTS,
     EK_WARNING,
     {lit("Warning: The KORVE to Q8 internal segment flux option is turned on\n"
          "But there are no segments in the Q8 segment map or in the link-node to segment "
          "file.\n")}},
    {ERR_Q8_BAD_SEGMENT,
     EK_ERROR,
     {lit("Error: In the Q8 internal stream flux to segment file, some link/node pairs \n"
          "refer to a segment of 0 or a segment that is not in the segment map file.\n")}},
    {ERR_Q8_FLUX_FILE_OPEN,
     EK_ERROR,
     {lit("Error: Unable to open the Q8 internal flux output file ["), m_file, lit("].\n")}},
    {ERR_SEWER_SUPERJUNCTIONS,
     EK_ERROR,
     {lit("Too many super-junctions (>1000!) in superlink.  Your network is too large.\n")}},
    {ERR_SEWER_LINK_NODES,
     EK_ERROR,
     {lit("Too many nodes (>50!) in one link in superlink.  Your network is too large.\n")}},
    {ERR_SEWER_SUPERLINKS,
     EK_ERROR,
     {lit("Too many superlinks (>1000!) in superlink.  Your network is too large.\n")}},
    {ERR_RADAR_MAPPING, EK_ERROR, {lit("Error in creating radar mapping to grid.\n")}},
    {ERR_CALIB_COMP_DATA,
     EK_ERROR,
     {lit("Error: unable to read value for CALIB_COMP_DATA. Please provide one of DAILY, EVENT. "
          "\n")}},
    {ERR_CALIB_OBJ_FUNC,
     EK_ERROR,
     {lit("Error: unable to read value for CALIB_OBJ_FUNC. Please provide one of RMSE, HMLE. \n")}},
    {ERR_CALIB_SETTINGS,
     EK_ERROR,
     {lit("Error: Calibration is turned on but one or more values for CALIB_COMP_DATA, "
          "CALIB_OBJ_FUNC are invalid.\n")}},
    {ERR_OBS_FILE_OPEN,
     EK_ERROR,
     {lit("Error: Unable to calibration observed data file (CALIB_OBS_DATA) : "), m_file,
      lit(".\n")}},
    {ERR_OBS_HEADER,
     EK_ERROR,
     {lit("Error: Invalid header line in the observed data file. Should be OBS_DATA_FILE.\n")}},
    {ERR_OBS_NUM_LOCATIONS,
     EK_ERROR,
     {lit("Error: Invalid NUM_LOCATIONS line in the observed data file. \n"
          "It should be the second line in the file.\n")}},
    {ERR_OBS_NUM_DATA_POINTS,
     EK_ERROR,
     {lit("Error: Invalid NUM_DATA_POINTS line in the observed data file. \n"
          "It should be the third line in the file.\n")}},
    {ERR_OBS_LOCATION_COUNT,
     EK_ERROR,
     {lit("Error: The number of output locations in the observed data file \n"
          "does not match the number of output locations in the outlet \n"
          "hydrograph file.\n")}},
    {ERR_OBS_DATA_LINE,
     EK_ERROR,
     {lit("Error: Invalid data line in the observed data file. Check file.\n")}},
    {ERR_OBS_TOO_MANY_VALUES,
     EK_ERROR,
     {lit("Error: More event/daily values in the observed data file than specified by the "
          "NUM_DATA_POINTS value. Check file.\n")}},
    {ERR_OBS_LOCATION,
     EK_ERROR,
     {lit("Error: A location number is not valid in the observed data file. Check file.\n")}},
    {ERR_OBS_EOF,
     EK_ERROR,
     {lit("Error: Reached end of observed data file before finding all of the data values. Check "
          "file.\n")}},
    {ERR_STREAM_MAP_OPEN, EK_ERROR, {lit("Unable to open stream map file "), m_file, lit("\n")}},
    {ERR_STREAM_MAP_HEADER,
     EK_ERROR,
     {lit("Stream map file does not use correct header (file: "), m_file, lit(")\n")}},
    {ERR_STREAM_MAP_SIZE,
     EK_ERROR,
     {lit("NLINKS or MAXNODES card in stream map file does not match channel input file (file: "),
      m_file, lit(")\n")}},
    {ERR_STREAM_MAP_DATA,
     EK_ERROR,
     {lit("Error reading data from stream map file. Check to make sure that the correct number of "
          "\n"
          "data points exist for each link. (file: "),
      m_file, lit(")\n")}},
    {ERR_NUTRIENT_GRID_TABLE,
     EK_ERROR,
     {lit("Error: Nutrient constituent to use mapping table for input value but no mapping table "
          "exists (Grid): "),
      m_name, lit("\n")}},
    {ERR_NUTRIENT_STREAM_TABLE,
     EK_ERROR,
     {lit("Error: Nutrient constituent to use mapping table for input value but no mapping table "
          "exists (Stream): "),
      m_name, lit("\n")}},
    {ERR_ST_AQENV_MAP_OPEN,
     EK_ERROR,
     {lit("Error: Unable to open the stream Aquatic Environment map.\n")}},
    {ERR_CULVERT_CRIT_DEPTH, EK_ERROR, {lit("no convergence in culvert critical depth routine\n")}},
    {ERR_ARCH_CULVERT,
     EK_ERROR,
     {lit("arch culverts not yet supported in subroutine crit_calc() \n")}},
    {ERR_ROOT_NOT_BRACKETED, EK_ERROR, {lit("Root must be bracketed in ZBRENT\n")}},
    {ERR_CONTAM_COUNT,
     EK_ERROR,
     {lit("Error: The number of contaminants is not a positive value.\n")}},
    {ERR_GW_MTABLE,
     EK_ERROR,
     {lit("Error: the mapping table for the groundwater table is not set up correctly. Check index "
          "map file names.\n")}},
    {ERR_STREAM_HEAD_SERIES,
     EK_ERROR,
     {lit("Error: Stream head boundary time series ("), m_name,
      lit(") can not be found. Check project file.\n")}},
    {ERR_KVL_BULK_DENSITY,
     EK_ERROR,
     {lit("You are trying to simulate KVL soil dynamics without specifying a soil bulk density "
          "table.\n")}},
    {ERR_NUTRIENT_SUMMARY_FILE,
     EK_ERROR,
     {lit("Error: unable to open the nutrient summary file.\n")}},
    {ERR_PIPE_INVERT,
     EK_ERROR,
     {lit("Error: Pipe invert must be above the bottom of the aquifer\n")}},
    {ERR_SOIL_INDEX_MAP,
     EK_ERROR,
     {lit("You are trying to simulate Richards' Equation soil dynamics but without using a valid "
          "soil type index map.\n"
          "Index map filename = "),
      m_file, lit("\n")}},
    {ERR_GW_TILE_NAN, EK_ERROR, {lit("Error: NaN error in groundwater tile exchange\n")}},
    {ERR_SEWER_CRASH,
     EK_ERROR,
     {lit("KORVE crashed during an update of Superlink, Check your Superlink/Supernode "
          "network/numbering "),
      m_file, lit("\n")}},
    {ERR_OBS_FORMAT, EK_ERROR, {lit("Error: observed data file improperly formatted.\n")}},
    {ERR_MLGA_INDEX_MAP,
     EK_ERROR,
     {lit("You are trying to simulate MLGA soil dynamics but without using a valid soil type index "
          "map.\n"
          "Index map filename = "),
      m_file, lit("\n")}},
    {ERR_FATAL_CHANNEL_INPUT,
     EK_FATAL,
     {lit("Program termanated due to invalid channel input file "), m_file, lit("\n")}},
    {ERR_FATAL_DRAIN_NAN,
     EK_FATAL,
     {lit("Program termanated due to NaN in the non-SUPERLINK drain system "), m_file, lit("\n")}},
    {ERR_CLEAR_STOP, EK_GO_ON, {}},
    {ERR_STOP, EK_ERROR, {}},
};

// A compile-time check, run by the static_assert below, that each row's code is strictly above the
// one before it. A repeated code fails as well as a misplaced one, since find_row would otherwise
// reach only the first of two rows with the same code. Example: codes 10, 20, 20 pass at i = 1 and
// fail at i = 2, because 20 >= 20.
constexpr bool table_is_sorted() {
    // Starts at 1 so that each row is compared with its predecessor only.
    for (std::size_t i = 1; i < std::size(message_table); ++i)
        if (message_table[i - 1].code >= message_table[i].code) return false;
    return true;
}
// ERR_CLEAR_STOP (301) and ERR_STOP (4000) are the last two rows. This assert therefore also holds
// every code above them to less than 301. A new code of 301 or more must go in its sorted place
// among or after those two rows, or the build fails here.
static_assert(table_is_sorted(), "message table rows must be sorted by code, without repeats");

// Binary search for the row of `code`. lower_bound gives the first row whose code is not below
// `code`, and only an exact match counts. Example with rows coded 5, 7 and 9: looking up 7 lands
// on 7 and returns it; 8 lands on 9, which differs, so the result is null; 10 runs past the end,
// so the result is null. The search relies on the order the static_assert enforces.
const msg_row* find_row(int code) {
    // The comparator takes the row first and the searched code second, in the order lower_bound
    // passes them. It compares codes only, so kind and pieces play no part in the search.
    auto it = std::lower_bound(std::begin(message_table), std::end(message_table), code,
                               [](const msg_row& row, int c) { return row.code < c; });
    // Both tests are needed. The end iterator must not be dereferenced, and a row found with a
    // larger code belongs to the next code, not to this one.
    if (it == std::end(message_table) || it->code != code) return nullptr;
    // Points into the static table, so the row stays valid for every caller.
    return it;
}

} // namespace

// Maps a code to its row's kind, and a code with no row to EK_NO_ROW, which error_codes.h reads as
// a stop without a message. The framework's own two codes are found like any other: ERR_CLEAR_STOP
// gives EK_GO_ON and ERR_STOP gives EK_ERROR.
error_kind error_code_kind(int code) {
    const msg_row* row = find_row(code);
    return row ? row->kind : EK_NO_ROW;
}

// Builds the message of the code stored in `err` by walking its row's pieces in order. It appends
// literal text as written and, for each slot, the matching member of `err`. It returns an empty
// string both for a code with no row and for a row with no pieces. The text alone does not tell
// these two cases apart; error_code_kind does.
std::string error_message_text(const err_struct& err) {
    // Built up by appends and returned by value. It stays empty on an early return made before any
    // piece is added.
    std::string text;
    const msg_row* row = find_row(err.code);
    // No row, so the text is empty, matching the "no message" of EK_NO_ROW.
    if (!row) return text;
    // Walks at most max_pieces pieces. A row that fills all seven slots has no PK_END, so its walk
    // ends when the loop runs out, at the return below it.
    for (const msg_piece& piece : row->pieces) {
        switch (piece.kind) {
        case PK_END:
            // The first end piece finishes the message, and slots after it are never read. This is
            // why rows are written from the front with no gaps.
            return text;
        case PK_TEXT:
            // Appends the literal as written, line breaks included. A message's final newline,
            // where it has one, is part of its last literal, so the text carries its own line
            // ends.
            text += piece.text;
            break;
        case PK_NAME:
            // The record's name member, appended as it stands. For ERR_NUTRIENTS_CARD_ORDER it is
            // the card that needed NUTRIENTS before it; for ERR_OPEN_FILE it is the kind of file
            // that failed to open.
            text += err.name;
            break;
        case PK_FILE:
            // The record's file member. ERR_OPEN_FILE shows it inside "(File: ...)" after the
            // name.
            text += err.file;
            break;
        case PK_NUM1:
            // num1 as decimal text made by std::to_string, whose format follows num1's type. For
            // ERR_WETLAND_ID_COUNT it is the number of IDs the index map holds.
            text += std::to_string(err.num1);
            break;
        case PK_NUM2:
            // num2, also through std::to_string. For ERR_WETLAND_ID_COUNT it is the number of IDs
            // the mapping table file holds, shown after num1.
            text += std::to_string(err.num2);
            break;
        }
    }
    // Reached only when every slot of the row held a piece other than PK_END.
    return text;
}
