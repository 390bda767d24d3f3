// Screen and summary-file texts of the run folder (command line and run modes, the driver,
// project variables, per-cell arrays, time-step set-up, event start and end, TPX/BRUK
// exchange, cards not in this build), kept in one place. Texts with % conversions are printf
// formats; the others are printed as they stand.
#pragma once

namespace run_msg {

// ---- Command line and run modes ---------------------------------------------------------
inline constexpr const char* kUsage =
    "\n"
    "Usage: korve [-option] [inputfile]\n"
    "\n"
    " where -option is one of:\n"
    "      -c = SCE calibration mode (input file is the calibration control file)\n"
    "      -m = Monte Carlo calibration mode (input file is the calibration control file)\n"
    "      -b = batch mode (input file is the batch control file)\n"
    "      -s = sensitivity mode (input file is the sensitivity control file)\n"
    "      -v = display version information (no project will be run)\n"
    "  The c, m, b, and v commands are optional and if not present the input file is\n"
    " treated as the project file\n"
    "\n"
    "  For the -b option, the command line should be:\n"
    "      korve -b[num_batch] korve_inputfile\n"
    "\n"
    "  For the -c option, the command line should be:\n"
    "      korve -c sce_inputfile\n"
    "\n"
    "  For the -m option, the command line should be:\n"
    "      korve -m[num_batch] mc_inputfile\n"
    "\n"
    "  For the -s option, the command line should be:\n"
    "      korve -s sen_inputfile\n"
    "\n"
    "  For the -t option (and -tv), the command line should be:\n"
    "      korve -t[v]\n"
    "\n"
    "  where [num_batch] is the number of batch runs to make, sce_inputfile is the SCE input "
    "file, mc_intputfile is\n"
    "  the Monte Carlo input file, and sen_inputfile is the sensitivity input file.\n"
    "\n";
inline constexpr const char* kCredit =
    "    KORVE: a gridded, physically based,\n"
    "    distributed hydrologic model,\n"
    "    developed in the open by the\n"
    "    contributors of the KORVE project.\n"
    " \n"
    "    The SCE calibration routines follow the published\n"
    "    description of the shuffled complex evolution method.\n"
    " \n"
    "    Questions and reports:\n"
    "    the maintainers of the KORVE project,\n"
    "    through the project's issue tracker.\n"
    "    Please name the version shown above\n"
    "    and attach the project file concerned.\n"
    " \n"
    "    This version is meant for use with QRZ version 7.0 or later.\n"
    " \n";
inline constexpr const char* kArgumentTooLong =
    "Error: The file name given on the command line is longer than %d characters.\n";
inline constexpr const char* kWebStarting = "<title>KORVE Test Case</title><body><P> Web version "
                                            "of KORVE (%2.1lf%c) with SCE starting...</P><P>";
inline constexpr const char* kWebBadForm = "<P>Error in invocation - wrong FORM probably.";
inline constexpr const char* kVersionBanner = "\n    -- KORVE version %4.2lf%c --\n \n";
inline constexpr const char* kParallelVersion =
    "Parallel version of KORVE (%2.1lf%c) with SCE (OpenMP), %d total threads.\n";
inline constexpr const char* kWebPageEnd = "</P></body>\n";

// ---- Per-run driver ---------------------------------------------------------------------
inline constexpr const char* kInitTime = "total time to init(s): %8.1lf\n";
inline constexpr const char* kRunning = "Running....\n";
inline constexpr const char* kRunningSummary = "Running.... \n\n";
inline constexpr const char* kRunTimeOfProcess = "%d: Run time: %6.2lf(s) \n";
inline constexpr const char* kRunTime = "Run time: %6.2lf(s) \n";

// ---- Project variables ------------------------------------------------------------------
inline constexpr const char* kMapFreqDefault =
    "Warning: Write solution time step not specified, defaulting to 6 hours.\n";
inline constexpr const char* kGridSide = "Error: %s %d in the project file is outside 1..%d.\n";
inline constexpr const char* kCellSize =
    "Error: GRIDSIZE %g in the project file is outside %g..%g m.\n";
inline constexpr const char* kGridCells =
    "Error: ROWS %d and COLS %d in the project file give %lld "
    "grid cells, more than the %lld a grid may hold.\n";

// ---- Per-cell arrays --------------------------------------------------------------------
inline constexpr const char* kNegativeCount =
    "Error: The %s file %s gives a negative number of locations (%d) on line 1.\n";
inline constexpr const char* kTooManyLocations =
    "Error: The %s file %s gives %d locations on line 1, more than the %lld a list may hold.\n";
inline constexpr const char* kLocationOutside =
    "Error: Location %d of the %s file %s (line %d) lies outside the grid of %d rows and %d "
    "columns: row %d, column %d.\n";

// ---- Time-step set-up -------------------------------------------------------------------
inline constexpr const char* kNoStartDate =
    "You did not specify the starting date and time in the\n"
    "project file.  You must do this for simulations with\n"
    "uniform precipitation using the START_DATE and START_TIME\n"
    "cards.  Edit the project file.   Program terminated.\n";
inline constexpr const char* kRainShorterThanStep =
    "Error: The uniform rain lasts %g minutes, less than one overland time step of %g s:\n"
    "no rain would fall.  Lengthen RAIN_DURATION or shorten TIMESTEP.\n";
// A long-term run without START_DATE whose first rain event starts before the weather (rain
// file, the event's start, the first weather hour).
inline constexpr const char* kEventBeforeWeather =
    "Error: rain event 1 of the file %s starts on %s, before the run's start on %s (the first\n"
    "hour of the weather file); give a START_DATE to start the run after it.\n";
// A START_DATE inside a rain event (start, event number, its first and last records' dates).
inline constexpr const char* kStartInsideEvent =
    "START_DATE %04d %02d %02d %02d:%02d falls inside rain event %d (%s to %s): that event is "
    "skipped.\n";
inline constexpr const char* kStartAfterLastEvent =
    "Error: START_DATE %04d %02d %02d %02d:%02d lies after the start of the last rain event\n"
    "of the precipitation file; there is no event left to simulate.\n";
inline constexpr const char* kPositionOffGlobe =
    "Error: LATITUDE %g and LONGITUDE %g do not place the basin on the globe: latitude runs\n"
    "from -90 to 90 degrees (south negative), longitude from -180 to 180 (west negative).\n";
inline constexpr const char* kStepNotMultiple =
    "Error: %s gives a time step of %g s, which is not a whole multiple of the base time\n"
    "step of %g s; that process would never act.\n";
// (END_TIME year, month, day, hour, minute, the start's the same)
inline constexpr const char* kEndBeforeStart =
    "Error: the project card END_TIME gives %d %d %d %d %d, which lies before the run's start, "
    "%d %d %d %d %d (year, month, day, hour, minute).\n";

// ---- Event start ------------------------------------------------------------------------
inline constexpr const char* kInitialized = "Initialized Arrays\n";
inline constexpr const char* kDuration = "simulation duration %d minutes\n";

// ---- End of an event and of the run -----------------------------------------------------
inline constexpr const char* kEndOfData =
    "simulation ended normally; end of data for last event reached\n";
inline constexpr const char* kBelowCutoff =
    "simulation ended normally; peak flow after last event fell below cutoff value.\n";
inline constexpr const char* kEndOfTpxEvent = "End of TPX event %d\n";

// ---- TPX/BRUK exchange ------------------------------------------------------------------
// the start-up lines of a run with TPX, among the consistency checks
inline constexpr const char* kTpxRunning = "Running KORVE in TPX environment\n";
inline constexpr const char* kTpxShareFile = "KORVE will share data with BRUK through file: %s\n";
inline constexpr const char* kTpxEventCall =
    "This is an event call of KORVE by TPX, tpx_event_num=%d\n";
inline constexpr const char* kTpxNeedsRainFile =
    "Error: You have specified that KORVE is being run within TPX, but you did\n"
    "not specify a precipitation file.  TPX runs the events of the rain file that\n"
    "the PRECIP_FILE project file card names; uniform rain (PRECIP_UNIF) gives no\n"
    "events to run.  Place the PRECIP_FILE card in the project file. \n";
inline constexpr const char* kExchangeReadFailStart[] = {
    "1 Can't open soil moisture exchange file %s for reading\n",
    "1 Can't open roughness exchange file %s for reading\n",
    "1 Can't open Ksat exchange file %s for reading\n",
};
inline constexpr const char* kExchangeReadFailEvent[] = {
    "2 Can't open soil moisture exchange file %s for reading\n",
    "2 Can't open roughness exchange file %s for reading\n",
    "2 Can't open Ksat exchange file %s for reading\n",
};
inline constexpr const char* kExchangeWriteFail[] = {
    "Can't open soil moisture exchange file %s for writing\n",
    "Can't open roughness exchange file %s for writing\n",
    "Can't open Ksat exchange file %s for writing\n",
    "Can't open porosity exchange file %s for writing\n",
};
inline constexpr const char* kExchangeShareFileFail =
    "unable to open bruk exchange file for writing\n";
inline constexpr const char* kExchangeReadingMaps = "reading BRUK exchange maps\n";

// ---- The run's files, compared at start-up ------------------------------------------------
// An output that would replace an input: the output's name and who names it ("card X", "the
// project file", "a file the run names itself"), then the input's.
inline constexpr const char* kOutputOverInput =
    "Error: the output %s (%s) is the input %s (%s): the run would destroy one of its inputs.\n";
// Two outputs on one file, each as above.
inline constexpr const char* kOutputsOnOneFile =
    "Error: the outputs %s (%s) and %s (%s) are one file: one would overwrite the other.\n";
// The output folder as set.
inline constexpr const char* kOutputFolderUnusable =
    "Error: the folder %s of card OUTPUT_FOLDER (or REPLACE_FOLDER) cannot be made, or is a "
    "file: no output could be written there (a missing parent folder is not made).\n";

// ---- Cards not available in this build --------------------------------------------------
inline constexpr const char* kNotInThisBuild = "Error: %s is not available in this build.\n";
// A card refused for its value, as kNotInThisBuild names it: the card and the value.
inline constexpr const char* kCardWithValue = "%s %d";

} // namespace run_msg
