// Screen and summary-file texts of the output folder (map and dataset writers, locations,
// progress line, summary start block and crash report, event and end-of-run balance, final
// maps), kept in one place. The lines of the event report and of the end-of-run balance stay
// in their modules as report layouts. Texts with % conversions are printf formats; the others
// are printed as they stand.
#pragma once

namespace output_msg {

// ---- Summary start block and crash report -----------------------------------------------
inline constexpr const char* kSummaryBanner = "_________KORVE start-up information________\n";
inline constexpr const char* kProjectLine = "Run parameters read from QRZ project file: %s\n";
inline constexpr const char* kCrashHead = "\nPROGRAM STOPPED FOR NEGATIVE DEPTH at j=%ld\n";
inline constexpr const char* kCrashCellScreen =
    "\nNegative overland depth at grid %d  row %d  column %d\n";
inline constexpr const char* kCrashCellSummary =
    "Negative overland depth at grid %d  row %d  column %d\n";
inline constexpr const char* kCrashElev = "elev[%d]=%lf time=%9.2lf\n";
inline constexpr const char* kCrashTail = "program stopped for negative depth at grid=%d\n";
// The advice text; the twelfth line is followed by an empty line.
inline constexpr const char* kCrashAdvice =
    "The depth in the above overland flow grid cell has become negative due to \n"
    "numerical oscillations.  Most likely there is a problem with the DEM\n"
    "at the location shown.  You should use an editor to view the DEM and \n"
    "look for cells with exactly the same elevation.  Edit the elevation\n"
    "values to produce at least a slight slope in the general downslope\n"
    "direction.  Another possible problem might be water accumulation in the\n"
    "overland flow plane behind a 'dam' in the DEM.  REMEMBER: this model \n"
    "requires a high-quality DEM.  The model should run with 10 to 30 second\n"
    "time step on most DEM's.  Shorten the time step as a last resort.  Before\n"
    "decreasing the timestep, please make sure you have removed flat regions\n"
    "or 'digital dams' from the DEM.  A 'bad' DEM will cause nothing but \n"
    "headaches.  This model will run very well on a well-prepared DEM.\n"
    "\n"
    "Experience has shown that editing the DEM to improve runoff calculation\n"
    "stability has a minor effect on the outflow hydrograph.  While it is\n"
    "possible that you can smooth the DEM too much, but minor modifications will\n"
    "not alter the hydrograph significantly.\n";

// ---- Output cards of processes that are off ---------------------------------------------
inline constexpr const char* kCardRefused =
    "Error: output card %s needs %s, which this run does not simulate.\n";
inline constexpr const char* kNeedsInfiltration =
    "an infiltration method (GREEN_AMPT, INF_REDIST, INF_LAYERED_SOIL or INF_RICHARDS)";
inline constexpr const char* kNeedsLongTerm = "a long-term run (LONG_TERM)";
inline constexpr const char* kNeedsWaterTable = "a water table (WATER_TABLE)";
inline constexpr const char* kNeedsChannel = "channel routing (DIFFUSIVE_WAVE or CHAN_EXPLIC)";
inline constexpr const char* kNeedsOvConTrans =
    "overland constituent transport (OV_CON_TRANS)";
inline constexpr const char* kConMapWithoutConstituent =
    "Error: output card OV_CON_MAP maps constituent 1, and this run has no constituent.\n";
inline constexpr const char* kNeedsChanConTrans =
    "channel constituent transport (CHAN_CON_TRANS) with channel routing";

// ---- Output folders that do not exist ---------------------------------------------------
// A map card's folder (folder, card).
inline constexpr const char* kMapFolderMissing =
    "Error: the folder %s that card %s names for its maps does not exist.\n";
// The folder of a file written at the end of the run (folder, card, file).
inline constexpr const char* kFileFolderMissing =
    "Error: the folder %s of the file that card %s names (%s) does not exist.\n";

// ---- Gridded map datasets ---------------------------------------------------------------
inline constexpr const char* kOpeningFile = "opening file %s\n";
inline constexpr const char* kCantOpenMap = "Can't open map for writing: %s\n";

// ---- Link-node datasets -----------------------------------------------------------------
inline constexpr const char* kLinkNodeCantOpen = "Error: unable to open file %s\n";
inline constexpr const char* kLinkNodeCantWrite = "Error writing to link/node file...\n";

// ---- Map step ---------------------------------------------------------------------------
inline constexpr const char* kMapDepth = "Can't open depth map for writing: %s\n";
inline constexpr const char* kMapDatasetsShareFile =
    "Error: the map datasets %s and %s would both be written into the file %s: with MAP_TYPE 1\n"
    "or 2 each map card names a dataset file of its own (with MAP_TYPE 0, a folder).\n";
inline constexpr const char* kMapSnowDepth = "Can't open snow depth map for writing: %s\n";
inline constexpr const char* kMapDischarge = "Can't open discharge map for writing: %s\n";
inline constexpr const char* kMapRain = "Can't open rainfall map for writing: %s\n";
inline constexpr const char* kMapInfDepth = "Can't open Cum. infilt. depth map for writing: %s\n";
inline constexpr const char* kMapInfRate = "Can't open infiltration rate map for writing: %s\n";
inline constexpr const char* kMapSurfMoist =
    "Can't open surface moisture content map for writing: %s\n";
inline constexpr const char* kMapSedFlux = "Can't open sediment flux map for writing: %s\n";
inline constexpr const char* kMapSuspSed =
    "Can't open suspended sediment map for writing: %s\n";
inline constexpr const char* kMapConc = "Can't open contaminant concentration map for writing: %s\n";
inline constexpr const char* kMapGwHead = "Can't open groundwater head map for writing: %s\n";
inline constexpr const char* kMapGwCum = "Can't open cum gw recharge map for writing: %s\n";
inline constexpr const char* kMapGwInc =
    "Can't open incremental groundwater recharge map for writing: %s\n";

// ---- Location and network series --------------------------------------------------------
inline constexpr const char* kGiplNoProfile =
    "Warning: the permafrost temperature output (OUT_GIPL_TEMP) shows watershed cell %d with "
    "the nodes of permafrost soil type %d, which this run does not have; only the time and the "
    "air temperature are written.\n";

// ---- Progress line and event peaks ------------------------------------------------------
inline constexpr const char* kProgressCms =
    "event %2d elapsed time %8.2lf  %2d/%2.2d/%2.2d %2.2d:%2.2d:%2.2d Qout=%16.8lf cms\n";
inline constexpr const char* kProgressCfs =
    "event %2d elapsed time %8.2lf  %2d/%2.2d/%2.2d %2.2d:%2.2d:%2.2d Qout=%16.8lf cfs\n";
inline constexpr const char* kMaxYp = "    ==> Max Yp (N %d, L %d) = %lf\n";
inline constexpr const char* kMinYp = "    ==> Min Yp (N %d, L %d) = %lf\n";
inline constexpr const char* kMaxQp = "    ==> Max Qp (N %d, L %d) = %lf\n";
inline constexpr const char* kMinQp = "    ==> Min Qp (N %d, L %d) = %lf\n";

// ---- End-of-event water balance ---------------------------------------------------------
inline constexpr const char* kTwoKindsOfLakes =
    "You are simulating overland lakes and perennial lakes, not recommended presently. Contact "
    "your KORVE developer for further advice\n";
inline constexpr const char* kNoUnsaturatedCells =
    "\n No Unsaturated Cells in Grid, No infiltration \n";
inline constexpr const char* kBadSoilMoisture = "problem with final soil moisture in cell: %d\n";
inline constexpr const char* kFinishedEvent = "finished event ";

// ---- Event report -----------------------------------------------------------------------
// The high-error warning of the summary file and of the screen.
inline constexpr const char* kEventFileWarning =
    " !!!!!!!!!!!!!!!!!!!!!!!!!!!!!WARNING!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!\n"
    " Mass conservation error is larger than typical values (<1 percent).\n"
    " This indicates a problem with your data set, or that you are using the model\n"
    " to simulate an extreme event which violates one or more assumptions made\n"
    " in the development of KORVE.  You should first check for errors in the\n"
    " channel inputs, including cross-sectional data.  A decrease in the model\n"
    " time step may also help alleviate this problem.\n\n";
inline constexpr const char* kEventScreenWarning =
    " !!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!WARNING!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!\n";
inline constexpr const char* kEventScreenError =
    " Mass conservation error is high for this event! %10.6lf percent. \n";
inline constexpr const char* kCheckSummaryFile =
    "Check the Summary File (*.sum) for more detail. \n \n";
inline constexpr const char* kNegativeErrorNote =
    "Note: negative mass conservation error indicates mass was gained.\n";
inline constexpr const char* kPositiveErrorNote =
    "Note: positive mass conservation error indicates mass was lost.\n";

// ---- End-of-run output ------------------------------------------------------------------
inline constexpr const char* kRunFileWarning =
    "WARNING:  Overall Mass balance ERROR is greater than 1 percent, CHECK YOUR MODEL! \n \n";
inline constexpr const char* kRunScreenWarning =
    "WARNING: Overall Mass Balance ERROR is high! %10.6lf percent \n";
inline constexpr const char* kSacramentoNote =
    "*overall mass balance error will not be zero when using the Sacramento\n"
    "model because of errors associated with interpolating hourly outflows to\n"
    "the channel routing time step, which is generally much less than one\n"
    "hour.  However, this error should be less than one percent, except for\n"
    "simulations of very short events (only a few hours long).\n \n";
inline constexpr const char* kDikeLines =
    "You specifed overland dikes and lowspots \n"
    "The following cells experienced flow from over the embankment \n"
    "If no cells are listed then there was no flow overtopping the dike \n"
    "Check the 'maskmap' to see the location of these cells \n";

// ---- Final maps and hot starts ----------------------------------------------------------
// The FLOOD_GRID map written to the fallback file of the working directory (its path).
inline constexpr const char* kFloodGridFallback = "The maximum depths went to %s instead.\n";
inline constexpr const char* kGwHotstartFail =
    "Can't open gw hot start map for writing out hotstart info: %s\n";
inline constexpr const char* kAdjustElevFail =
    "Can't open adjusted elevation map for writing: %s\n";
inline constexpr const char* kSatSourceFail =
    "Can't open map for writing out sat. source info: %s\n";
// The lateral-sediment table of the channels (card FYSSI), appended at the end of the run.
inline constexpr const char* kLateralSedimentFail =
    "Can't open lateral sediment table for appending: %s\n";
inline constexpr const char* kOvHotstartFail =
    "Can't open overland hotstart file for writing: %s\n";
// The soil-moisture hot start that could not be written at the end of the run (file).
inline constexpr const char* kSmHotstartFail =
    "Error: unable to write the soil moisture hot start file %s\n";
// An output asked for that could not be written at the end of the run (its file).
inline constexpr const char* kQrzFail = "Error: unable to write the QRZ hydrograph file %s\n";
inline constexpr const char* kFloodGridFail =
    "Error: unable to write the maximum depth map %s, nor its fallback maxdep_failsafe.asc\n";
inline constexpr const char* kQrzAbort =
    "\n\nError: Unable to open files to write the QRZ hydrograph file.\n Write aborted.";

// ---- Plot window ------------------------------------------------------------------------
// Printed through perror, which adds a colon and the system's description.
inline constexpr const char* kNoDisplay = "Cannot open display\n";
inline constexpr const char* kNoFont = "Cannot load font: timb18\n";

// ---- Sediment end-of-run summary ----------------------------------------------------------
// The channel bed elevations file, and the line when it cannot be opened (its name).
inline constexpr const char* kNewBedFile = "new_bed_elevations.txt";
inline constexpr const char* kNewBedOpenFailed =
    "Can't open the file for printing updated bed elevations: %s\n";

// ---- Reservoir-model (Q8) files -----------------------------------------------------------
inline constexpr const char* kQ8InflowOpen = "Error: unable to open the Q8 inflow file %s.\n";
inline constexpr const char* kQ8MapOpen = "Error: unable to open the Q8 segment map %s.\n";
inline constexpr const char* kQ8SegmentTooLarge =
    "Error: the Q8 segment map %s holds segment %d; segment numbers go up to %d.\n";
inline constexpr const char* kQ8ListOpen =
    "Error: unable to open the Q8 link/node to segment file %s.\n";
inline constexpr const char* kQ8ListCount =
    "Error: the Q8 link/node to segment file %s gives %d entries; it may hold up to %d.\n";
inline constexpr const char* kQ8ListLine =
    "Error: line %d of the Q8 link/node to segment file %s does not hold a link, a node and a "
    "segment.\n";
inline constexpr const char* kQ8ListOutside =
    "Error: line %d of the Q8 link/node to segment file %s names link %d, node %d, which is not "
    "in the channel network.\n";

// ---- XY output for a nested model ---------------------------------------------------------
inline constexpr const char* kXyNotActive =
    "Warning... an XY output point (x=%8.2lf, y=%8.2lf) is not located in an active cell. \n"
    "    The result will be the value of the single nearest neighbor.\n";
inline constexpr const char* kXyNoNeighbor =
    "Error: unable to find nearest neighbor for out-of-bound x/y value. Something is really "
    "messed up with your input. Reverting to cell id 1.\n";
// The points file and the inset mask: the first three are printed with a line end after them.
inline constexpr const char* kXyPointsNoName = "Error: filename for XY Output File not specified.";
inline constexpr const char* kXyPointsShort =
    "Warning!!! The number of points specified in the xy output file is more than the actual "
    "points in the file.";
inline constexpr const char* kXyMaskOpen = "Error: unable to open the XY output mask file.";
inline constexpr const char* kXyPointsOpen = "Error: unable to open the xy output file %s.\n";
inline constexpr const char* kXyPointsLine =
    "Error: line %d of the xy output file %s does not hold x, y and an id.\n";
inline constexpr const char* kXyMaskSize =
    "Error: the XY output mask file %s gives %d rows and %d columns of size %lf; a grid has 1 "
    "to %d rows and columns of a positive size.\n";
inline constexpr const char* kXyGwOpen = "Error: XY Groundwater output file name is not valid\n";
inline constexpr const char* kXyOvOpen = "Error: XY Overland Flow output file name is not valid\n";
// Printed with a line end after them.
inline constexpr const char* kXyCifOpen =
    "Error: unable to open the .cif file for reading for the stream boundary XY hydrograph ouput "
    "file";
inline constexpr const char* kXyStOpen =
    "Error: unable to open the stream boundary XY hydrograph ouput file";
inline constexpr const char* kXyCrossings =
    "KORVE identified %d stream link/nodes as crossing the inset mask boundary.\n";
inline constexpr const char* kXyCrossingOutside =
    "Error: line %d of the channel input file %s: link %d, node %d crosses the inset mask "
    "boundary but is not in the channel network.\n";

// A nutrient outlet file that cannot be opened: the species' display name and the file name.
inline constexpr const char* kNutrientConcOpen =
    "Error opening nutrient concentration output file (hydrograph style )\nfor the %s "
    "hydrograph file. \nGiven filename: %s\n";
inline constexpr const char* kNutrientMassOpen =
    "Error opening nutrient mass output file (hydrograph style )\nfor the %s hydrograph file. "
    "\nGiven filename: %s\n";
// A nutrient outlet line: time and the species' outlet value.
inline constexpr const char* kNutrientOutletLine = "%16.8lf %11.4lf\n";

// Header line of the mass-at-locations file: its head, then per location and constituent.
inline constexpr const char* kMassLocationHead = "Time  Flux (g/s)-";
inline constexpr const char* kMassLocationLoc = "Loc %d ";
inline constexpr const char* kMassLocationCon = "Con %d ";
inline constexpr const char* kMassLocationDiss = " Diss ";
inline constexpr const char* kMassLocationSorbed = " Sorbed ";

} // namespace output_msg
