// The texts of the folders' message headers (src/<folder>/<folder>_messages.h) against their
// golden file, byte for byte, and the scheme they follow: one header per folder, its texts in
// the namespace <folder>_msg, every text of every header listed below. A new text joins the
// list and the golden file; a changed text fails here until its golden entry changes too.
#include <gtest/gtest.h>

#include <cstddef>
#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "calibration/calibration_messages.h"
#include "channel/channel_messages.h"
#include "forcing/forcing_messages.h"
#include "framework/framework_messages.h"
#include "input/input_messages.h"
#include "output/output_messages.h"
#include "overland/overland_messages.h"
#include "quality/quality_messages.h"
#include "run/run_messages.h"
#include "soil/soil_messages.h"

#include "golden_messages.h"

namespace {

namespace fs = std::filesystem;

// The listed texts by name; an array lists each element as "<name>[i]".
struct text_list {
    // The text of each listed constant, keyed by its spelled name with the namespace, for example
    // "calibration_msg::kYes". Each array element gets its own key, so the golden file must hold
    // one entry per element.
    std::map<std::string, std::string> texts;
    std::set<std::string> names; // as declared: arrays without an index

    void add(const std::string& name, const char* text) {
        // insert's second is false when the name is already present, so listing a name twice fails
        // and names it; the text is stored either way.
        EXPECT_TRUE(names.insert(name).second) << name << " listed twice";
        texts[name] = text;
    }
    // Chosen only for a real array, whose length N is deduced from the reference. With N = 2 and
    // the name "x_msg::kA", the keys are "x_msg::kA[0]" and "x_msg::kA[1]", while names gets
    // "x_msg::kA" once.
    template <std::size_t N> void add(const std::string& name, const char* const (&array)[N]) {
        EXPECT_TRUE(names.insert(name).second) << name << " listed twice";
        // Every element from 0 to N - 1 is stored, so an array's golden entries must cover all of
        // them.
        for (std::size_t i = 0; i < N; ++i)
            texts[name + "[" + std::to_string(i) + "]"] = array[i];
    }
};

// Stringizing keeps the argument as written, namespace included, so a key matches its golden name
// only when the constant is spelled here the same way. Called as l.TEXT(...), the macro expands to
// l.add(...), and the type of x picks the overload.
#define TEXT(x) add(#x, x)

// The list is built once, on the first call, and both tests share it. A "listed twice" failure is
// therefore reported inside whichever test calls this first.
const text_list& listed() {
    static const text_list list = [] {
        // Order in this list has no effect: texts is a map and names is a set, so only which names
        // appear, and how often, is checked.
        text_list l;
        // calibration
        l.TEXT(calibration_msg::kNoValueForKey);
        // Each entry must name a declared constant, so removing a text from its header stops this
        // file from compiling until its entry here goes too.
        l.TEXT(calibration_msg::kReplacing);
        l.TEXT(calibration_msg::kLineLongerThan);
        l.TEXT(calibration_msg::kCharactersAfter);
        l.TEXT(calibration_msg::kImproperLine);
        l.TEXT(calibration_msg::kNoMatch);
        l.TEXT(calibration_msg::kListOpenFailed);
        l.TEXT(calibration_msg::kListNoCount);
        l.TEXT(calibration_msg::kListEndAfter);
        l.TEXT(calibration_msg::kListExpecting);
        l.TEXT(calibration_msg::kLineAtMost);
        l.TEXT(calibration_msg::kCharacters);
        l.TEXT(calibration_msg::kKeyAtMost);
        l.TEXT(calibration_msg::kKeyAtMostEnd);
        l.TEXT(calibration_msg::kFormatRule);
        l.TEXT(calibration_msg::kRefusedFormat);
        l.TEXT(calibration_msg::kInListFile);
        l.TEXT(calibration_msg::kValueFileOpen);
        l.TEXT(calibration_msg::kErrorLine);
        l.TEXT(calibration_msg::kOfValueFile);
        l.TEXT(calibration_msg::kLineMissing);
        l.TEXT(calibration_msg::kErrorValueFile);
        l.TEXT(calibration_msg::kNoValueLine);
        l.TEXT(calibration_msg::kLongerThan);
        l.TEXT(calibration_msg::kValueOfKey);
        l.TEXT(calibration_msg::kCutTo);
        l.TEXT(calibration_msg::kUsingValues);
        l.TEXT(calibration_msg::kTotalReplaced);
        l.TEXT(calibration_msg::kWasUsed);
        // Short texts are compared like all the rest: one changed byte, such as a trailing space,
        // fails the golden check.
        l.TEXT(calibration_msg::kYes);
        l.TEXT(calibration_msg::kNo);
        l.TEXT(calibration_msg::kModeNotAvailable);
        // channel
        l.TEXT(channel_msg::kPrematureHeader);
        // The channel block is the largest; a new channel text can be added anywhere in it, since
        // order is not checked.
        l.TEXT(channel_msg::kFewNodes);
        l.TEXT(channel_msg::kReadingLink);
        l.TEXT(channel_msg::kManningZero);
        l.TEXT(channel_msg::kFewPairs);
        l.TEXT(channel_msg::kElementSum);
        l.TEXT(channel_msg::kManyUpstream);
        l.TEXT(channel_msg::kConnectCount);
        l.TEXT(channel_msg::kPrematureConnect);
        l.TEXT(channel_msg::kNoTrapSection);
        l.TEXT(channel_msg::kNoNumInterp);
        l.TEXT(channel_msg::kTooManyX1);
        l.TEXT(channel_msg::kReadingSections);
        l.TEXT(channel_msg::kSummary);
        l.TEXT(channel_msg::kSubsurfaceMismatch);
        l.TEXT(channel_msg::kAtLine);
        l.TEXT(channel_msg::kBadHeader);
        l.TEXT(channel_msg::kNotPositive);
        l.TEXT(channel_msg::kTooLarge);
        l.TEXT(channel_msg::kLinkRange);
        l.TEXT(channel_msg::kDownstreamRange);
        l.TEXT(channel_msg::kUpstreamCount);
        l.TEXT(channel_msg::kNodeRange);
        l.TEXT(channel_msg::kNodesRange);
        l.TEXT(channel_msg::kPairsRange);
        l.TEXT(channel_msg::kPairSpace);
        l.TEXT(channel_msg::kCountRange);
        l.TEXT(channel_msg::kListPastEnd);
        l.TEXT(channel_msg::kNoLink);
        l.TEXT(channel_msg::kNoNode);
        l.TEXT(channel_msg::kNoLake);
        l.TEXT(channel_msg::kBeforeHeader);
        l.TEXT(channel_msg::kConnectAfterLink);
        l.TEXT(channel_msg::kNotBreakpoint);
        l.TEXT(channel_msg::kNotStructure);
        l.TEXT(channel_msg::kUnknownStructType);
        l.TEXT(channel_msg::kNoElement);
        l.TEXT(channel_msg::kSectionOrder);
        l.TEXT(channel_msg::kShortSection);
        l.TEXT(channel_msg::kFewCompNodes);
        l.TEXT(channel_msg::kStructureNodes);
        l.TEXT(channel_msg::kNoBreakpointSection);
        l.TEXT(channel_msg::kUnknownPointSource);
        l.TEXT(channel_msg::kNoBedParameters);
        l.TEXT(channel_msg::kBadTrapezoid);
        l.TEXT(channel_msg::kGstHeader);
        l.TEXT(channel_msg::kGstNoStreamcells);
        l.TEXT(channel_msg::kGstFewStreamcells);
        l.TEXT(channel_msg::kGstFinished);
        l.TEXT(channel_msg::kOutsideGrid);
        l.TEXT(channel_msg::kOutsideWatershed);
        l.TEXT(channel_msg::kGstTooMany);
        l.TEXT(channel_msg::kGstNoCell);
        l.TEXT(channel_msg::kGstTooManyPieces);
        l.TEXT(channel_msg::kGstNodeRange);
        l.TEXT(channel_msg::kLocationLink);
        l.TEXT(channel_msg::kLocationNode);
        l.TEXT(channel_msg::kPumpFlowType);
        l.TEXT(channel_msg::kLakeMinWse);
        l.TEXT(channel_msg::kLakeInitWse);
        l.TEXT(channel_msg::kLakeMaxWse);
        l.TEXT(channel_msg::kLakeCoords);
        l.TEXT(channel_msg::kLakeLosses);
        l.TEXT(channel_msg::kLakeBelowCells);
        l.TEXT(channel_msg::kLakeRating);
        l.TEXT(channel_msg::kPairsDiffer);
        l.TEXT(channel_msg::kDropSecondPairs);
        l.TEXT(channel_msg::kDropFirstPairs);
        l.TEXT(channel_msg::kLevelsDiffer);
        l.TEXT(channel_msg::kLevelCount);
        l.TEXT(channel_msg::kLevelSpacing);
        l.TEXT(channel_msg::kIslandsFirstInterp);
        l.TEXT(channel_msg::kIslandsFirst);
        l.TEXT(channel_msg::kIslandsRest);
        l.TEXT(channel_msg::kEqualNeighbours);
        l.TEXT(channel_msg::kInvalidTable);
        l.TEXT(channel_msg::kFlatSection);
        l.TEXT(channel_msg::kTableSpace);
        l.TEXT(channel_msg::kUpdateStopped);
        l.TEXT(channel_msg::kUpdateCapped);
        l.TEXT(channel_msg::kUpdateNoConvergence);
        l.TEXT(channel_msg::kEventNegArea);
        l.TEXT(channel_msg::kExTrapNegArea);
        l.TEXT(channel_msg::kExBpNegArea);
        l.TEXT(channel_msg::kExBpTableMax);
        l.TEXT(channel_msg::kExBpNoTable);
        l.TEXT(channel_msg::kExDtNegArea);
        // Numbered names such as these are separate constants with separate golden entries; the
        // tests neither join them nor check their sequence.
        l.TEXT(channel_msg::kExDtRoot1);
        l.TEXT(channel_msg::kExDtDepth2);
        l.TEXT(channel_msg::kExDtRoot3);
        l.TEXT(channel_msg::kExDtYabf);
        l.TEXT(channel_msg::kExDtDepth4);
        l.TEXT(channel_msg::kExTrapNegDepth);
        l.TEXT(channel_msg::kExBpNegDepth);
        // The digit is part of the name, so this key is distinct from kExBpTableMax above.
        l.TEXT(channel_msg::kExBpTableMax2);
        l.TEXT(channel_msg::kExDtNegDepth);
        l.TEXT(channel_msg::kLakeRemoveRating);
        l.TEXT(channel_msg::kLakeRemovePool);
        l.TEXT(channel_msg::kLakeDry);
        l.TEXT(channel_msg::kLakeMaxExtent);
        l.TEXT(channel_msg::kLakeMerged);
        l.TEXT(channel_msg::kLakeTaking);
        l.TEXT(channel_msg::kLinkFileOpen);
        l.TEXT(channel_msg::kReadingLinkMap);
        l.TEXT(channel_msg::kConLink);
        l.TEXT(channel_msg::kConLinkRange);
        l.TEXT(channel_msg::kReadingChannelInput);
        l.TEXT(channel_msg::kSettingUpGst);
        l.TEXT(channel_msg::kDone);
        l.TEXT(channel_msg::kNodeSpacing);
        l.TEXT(channel_msg::kShortLinksFile);
        l.TEXT(channel_msg::kShortLinksHead);
        l.TEXT(channel_msg::kShortLinksRow);
        l.TEXT(channel_msg::kBadThalwegFile);
        l.TEXT(channel_msg::kBadThalwegHead);
        l.TEXT(channel_msg::kBadThalwegRow);
        l.TEXT(channel_msg::kHotstartShort);
        l.TEXT(channel_msg::kHotstartNode);
        l.TEXT(channel_msg::kHotstartEnds);
        l.TEXT(channel_msg::kHotstartLong);
        l.TEXT(channel_msg::kXyMatchHead);
        l.TEXT(channel_msg::kXyMatch);
        l.TEXT(channel_msg::kPointOpen);
        l.TEXT(channel_msg::kPointSearch);
        l.TEXT(channel_msg::kPointNoNumpt);
        l.TEXT(channel_msg::kPointNoPoint);
        l.TEXT(channel_msg::kPointNoNrpds);
        l.TEXT(channel_msg::kPointLast);
        l.TEXT(channel_msg::kPointEofStart);
        l.TEXT(channel_msg::kPointEofLoop);
        l.TEXT(channel_msg::kPointCount);
        l.TEXT(channel_msg::kPointPlace);
        l.TEXT(channel_msg::kPointNumber);
        l.TEXT(channel_msg::kPointNotInput);
        l.TEXT(channel_msg::kCulvZeroLength1);
        l.TEXT(channel_msg::kCulvZeroLength2);
        l.TEXT(channel_msg::kZbrentFailed1);
        l.TEXT(channel_msg::kZbrentFailed2);
        l.TEXT(channel_msg::kZbrentProblem);
        l.TEXT(channel_msg::kZbrentBracket);
        l.TEXT(channel_msg::kZbrentMaxIter);
        l.TEXT(channel_msg::kLinkErrorFirst);
        l.TEXT(channel_msg::kLinkErrorNext);
        l.TEXT(channel_msg::kStructManyUpstream);
        l.TEXT(channel_msg::kStructNoUpstream);
        l.TEXT(channel_msg::kStructIsOutlet);
        l.TEXT(channel_msg::kSagWeirShape);
        l.TEXT(channel_msg::kOvalInletControl);
        l.TEXT(channel_msg::kOutletFewNodes);
        l.TEXT(channel_msg::kOutletNegativeSlope);
        l.TEXT(channel_msg::kCaptureProblem);
        l.TEXT(channel_msg::kNodeTaken);
        l.TEXT(channel_msg::kLinkTaken);
        l.TEXT(channel_msg::kLinkReleased);
        l.TEXT(channel_msg::kDepthNaN);
        l.TEXT(channel_msg::kNodeReleased);
        l.TEXT(channel_msg::kLakeVolumeNegative);
        l.TEXT(channel_msg::kLateralNaN);
        l.TEXT(channel_msg::kAreaNaN);
        l.TEXT(channel_msg::kNegativeDepth);
        l.TEXT(channel_msg::kProgramStopped);
        l.TEXT(channel_msg::kSubStepTooSmall);
        l.TEXT(channel_msg::kCourantNotPositive);
        l.TEXT(channel_msg::kQlatSedNaN);
        // forcing
        l.TEXT(forcing_msg::kNoRainData);
        l.TEXT(forcing_msg::kVerifyFormat);
        l.TEXT(forcing_msg::kOptimizeOpenFailed);
        l.TEXT(forcing_msg::kOptimizeOutput);
        l.TEXT(forcing_msg::kTpxSummaryOpenFailed);
        l.TEXT(forcing_msg::kTooManyEvents);
        l.TEXT(forcing_msg::kUnexpectedEndGage);
        l.TEXT(forcing_msg::kCheckFormatTerminated);
        l.TEXT(forcing_msg::kCheckEventAfter);
        l.TEXT(forcing_msg::kEndOfRainFile);
        l.TEXT(forcing_msg::kEventCountTpx);
        l.TEXT(forcing_msg::kEventCountLongTerm);
        l.TEXT(forcing_msg::kEventCountFirstOnly);
        l.TEXT(forcing_msg::kNoLongTermCard);
        l.TEXT(forcing_msg::kTpxSummaryWritten);
        l.TEXT(forcing_msg::kNoSimulations);
        l.TEXT(forcing_msg::kTpxEventRequested);
        l.TEXT(forcing_msg::kTpxPrecipFile);
        l.TEXT(forcing_msg::kTpxTooFewEvents);
        l.TEXT(forcing_msg::kTpxSearching);
        l.TEXT(forcing_msg::kReadingEvent);
        l.TEXT(forcing_msg::kReadingEventSummary);
        l.TEXT(forcing_msg::kReadingRain);
        l.TEXT(forcing_msg::kRainMonthBeyond);
        l.TEXT(forcing_msg::kWeatherStarts);
        l.TEXT(forcing_msg::kWeatherEnds);
        l.TEXT(forcing_msg::kWeatherMonth);
        l.TEXT(forcing_msg::kWeatherBegins);
        l.TEXT(forcing_msg::kRainDayBeyond);
        l.TEXT(forcing_msg::kWeatherDay);
        l.TEXT(forcing_msg::kCheckDates);
        l.TEXT(forcing_msg::kRainHourBeyond);
        l.TEXT(forcing_msg::kWeatherHour);
        l.TEXT(forcing_msg::kCheckTimesDates);
        l.TEXT(forcing_msg::kRecordsNotApart);
        l.TEXT(forcing_msg::kLongPeriod);
        l.TEXT(forcing_msg::kNegativeGageRate);
        l.TEXT(forcing_msg::kCheckRainEvent);
        l.TEXT(forcing_msg::kNoNearestGage);
        l.TEXT(forcing_msg::kCheckGageCoords);
        l.TEXT(forcing_msg::kWeatherNotStarted);
        l.TEXT(forcing_msg::kWeatherEnded);
        l.TEXT(forcing_msg::kUsingRainFile);
        l.TEXT(forcing_msg::kTpxListing);
        l.TEXT(forcing_msg::kDateCheckFailed);
        // This name and kUnexpectedEndGage above differ in spelling, so each needs its own entry
        // here and its own golden entry.
        l.TEXT(forcing_msg::kUnexpectedEndGauge);
        l.TEXT(forcing_msg::kEventNotFound);
        l.TEXT(forcing_msg::kAllEventsDone);
        l.TEXT(forcing_msg::kTerminatingNormally);
        l.TEXT(forcing_msg::kDatesTerminating);
        l.TEXT(forcing_msg::kNoEventCard1);
        l.TEXT(forcing_msg::kNoEventCard2);
        l.TEXT(forcing_msg::kNoEventCard3);
        l.TEXT(forcing_msg::kNoCountCards1);
        l.TEXT(forcing_msg::kNoCountCards2);
        l.TEXT(forcing_msg::kNoCountCards3);
        l.TEXT(forcing_msg::kNoCoordCard);
        l.TEXT(forcing_msg::kCheckRainFormat);
        l.TEXT(forcing_msg::kErrorBanner);
        l.TEXT(forcing_msg::kRecordKinds);
        l.TEXT(forcing_msg::kSeveralKinds);
        l.TEXT(forcing_msg::kNoKind);
        l.TEXT(forcing_msg::kOneKindPerEvent);
        l.TEXT(forcing_msg::kKindsThree);
        l.TEXT(forcing_msg::kKindsFour);
        l.TEXT(forcing_msg::kCheckPrecipExiting);
        l.TEXT(forcing_msg::kDataError);
        l.TEXT(forcing_msg::kEventTitled);
        l.TEXT(forcing_msg::kRecordTime);
        l.TEXT(forcing_msg::kEarlierThanPrevious);
        l.TEXT(forcing_msg::kMustCorrect);
        l.TEXT(forcing_msg::kExitingOnError);
        l.TEXT(forcing_msg::kDataErrorInFile);
        l.TEXT(forcing_msg::kSameAsPrevious);
        l.TEXT(forcing_msg::kPeriodLength);
        l.TEXT(forcing_msg::kAccumValue);
        l.TEXT(forcing_msg::kAccumLessThanPrevious);
        l.TEXT(forcing_msg::kAccumCumulative);
        l.TEXT(forcing_msg::kAccumMonotonic);
        l.TEXT(forcing_msg::kLastDate);
        l.TEXT(forcing_msg::kTitleTooLong);
        l.TEXT(forcing_msg::kNrgagWordTooLong);
        l.TEXT(forcing_msg::kNrgagNotCount);
        l.TEXT(forcing_msg::kNrpdsNotNumber);
        l.TEXT(forcing_msg::kNrpdsOutOfRange);
        l.TEXT(forcing_msg::kEventWithRadarFiles);
        l.TEXT(forcing_msg::kEventPlain);
        l.TEXT(forcing_msg::kNoGages);
        l.TEXT(forcing_msg::kTooManyValues);
        l.TEXT(forcing_msg::kBadMonth);
        l.TEXT(forcing_msg::kRadarNameTooLong);
        l.TEXT(forcing_msg::kGageErrorBanner);
        l.TEXT(forcing_msg::kCheckGageRecord);
        l.TEXT(forcing_msg::kLookAtGage);
        l.TEXT(forcing_msg::kRadarNamesNotRadar);
        l.TEXT(forcing_msg::kRadarHeaderUnreadable);
        l.TEXT(forcing_msg::kRadarNotAllocated);
        l.TEXT(forcing_msg::kRadarCellOutside);
        l.TEXT(forcing_msg::kRadarOpenFailed);
        l.TEXT(forcing_msg::kRadarReadFailed);
        l.TEXT(forcing_msg::kRadarGridMismatch);
        l.TEXT(forcing_msg::kRadarHighValue);
        l.TEXT(forcing_msg::kRadarPeakRead);
        l.TEXT(forcing_msg::kRadarCellCount);
        l.TEXT(forcing_msg::kRadarPeakApplied);
        l.TEXT(forcing_msg::kReadingRadarFile);
        l.TEXT(forcing_msg::kNegativeRain);
        l.TEXT(forcing_msg::kDepthNotReal);
        // kNegativeDepth is also declared under channel_msg; the namespace prefix keeps the two
        // keys apart both in texts and in names.
        l.TEXT(forcing_msg::kNegativeDepth);
        l.TEXT(forcing_msg::kHmetFileIs);
        l.TEXT(forcing_msg::kHmetNoRecords);
        l.TEXT(forcing_msg::kHmetBadDate);
        l.TEXT(forcing_msg::kHmetQtaProblem);
        l.TEXT(forcing_msg::kHmetQtaCheckFormat);
        l.TEXT(forcing_msg::kHmetQtaFormat);
        l.TEXT(forcing_msg::kHmetQtaEnd);
        l.TEXT(forcing_msg::kHmetNcdcEnd);
        l.TEXT(forcing_msg::kHmetNcdcLineTooLong);
        l.TEXT(forcing_msg::kHmetNcdcTooManyValues);
        l.TEXT(forcing_msg::kHmetNcdcCountHead);
        l.TEXT(forcing_msg::kHmetNcdcCounts);
        l.TEXT(forcing_msg::kHmetNcdcRhMismatch);
        l.TEXT(forcing_msg::kHmetNcdcTsMismatch);
        l.TEXT(forcing_msg::kHmetNcdcWiMismatch);
        l.TEXT(forcing_msg::kHmetAsciiProblem);
        l.TEXT(forcing_msg::kHmetAsciiCheckFormat);
        l.TEXT(forcing_msg::kHmetAsciiFormat);
        l.TEXT(forcing_msg::kHmetAsciiEnd);
        l.TEXT(forcing_msg::kHmetStemTooLong);
        l.TEXT(forcing_msg::kHmetCountsDiffer);
        l.TEXT(forcing_msg::kHmetNoMemory);
        l.TEXT(forcing_msg::kHmetGridHeader);
        l.TEXT(forcing_msg::kHmetGridShort);
        l.TEXT(forcing_msg::kHmetCannotOpen);
        l.TEXT(forcing_msg::kHmetFilling);
        l.TEXT(forcing_msg::kHmetNoWind);
        l.TEXT(forcing_msg::kHmetXError);
        l.TEXT(forcing_msg::kHmetYError);
        l.TEXT(forcing_msg::kAlbedoFromFile);
        l.TEXT(forcing_msg::kAlbedoFromTable);
        l.TEXT(forcing_msg::kVegHeightFromFile);
        l.TEXT(forcing_msg::kVegHeightFromTable);
        l.TEXT(forcing_msg::kTransmissionFromFile);
        l.TEXT(forcing_msg::kTransmissionFromTable);
        l.TEXT(forcing_msg::kCanopyResistanceFromFile);
        l.TEXT(forcing_msg::kCanopyResistanceFromTable);
        l.TEXT(forcing_msg::kWiltingPointFromFile);
        l.TEXT(forcing_msg::kWiltingPointFromTable);
        l.TEXT(forcing_msg::kSoilMoistureFromFile);
        l.TEXT(forcing_msg::kSoilMoistureFromTable);
        l.TEXT(forcing_msg::kStorageFromFile);
        l.TEXT(forcing_msg::kStorageFromTable);
        l.TEXT(forcing_msg::kCoeffFromFile);
        l.TEXT(forcing_msg::kCoeffFromTable);
        l.TEXT(forcing_msg::kJulianDayIssue);
        l.TEXT(forcing_msg::kHourAngleIssue);
        l.TEXT(forcing_msg::kSunHourOutside);
        l.TEXT(forcing_msg::kZenithIssue);
        l.TEXT(forcing_msg::kShadedRasterError);
        l.TEXT(forcing_msg::kAngleRidiculous);
        l.TEXT(forcing_msg::kFixAndStartOver);
        l.TEXT(forcing_msg::kElevationFinderError);
        l.TEXT(forcing_msg::kShadeCellCount);
        // framework
        l.TEXT(framework_msg::kAllocSizeZero);
        l.TEXT(framework_msg::kFlexBadRange);
        l.TEXT(framework_msg::kFlexBadPointers1d);
        l.TEXT(framework_msg::kFlexBadPointers2d);
        l.TEXT(framework_msg::kFlexBadPointers3d);
        l.TEXT(framework_msg::kTerminated);
        l.TEXT(framework_msg::kAllocFailed);
        l.TEXT(framework_msg::kTerminatedHitKey);
        l.TEXT(framework_msg::kNewFilenameFailed);
        l.TEXT(framework_msg::kFileStillOpen);
        l.TEXT(framework_msg::kFilePointerCorrupt);
        l.TEXT(framework_msg::kFileListing);
        l.TEXT(framework_msg::kWordTooLong);
        l.TEXT(framework_msg::kArrayListing);
        // input
        l.TEXT(input_msg::kProjectOpenFailed);
        l.TEXT(input_msg::kProjectBadHeader);
        l.TEXT(input_msg::kUnknownCard);
        l.TEXT(input_msg::kProjectLineTooLong);
        l.TEXT(input_msg::kFinishedProject);
        l.TEXT(input_msg::kReadingProject);
        l.TEXT(input_msg::kUnitsFlag);
        l.TEXT(input_msg::kEchoAlpha);
        l.TEXT(input_msg::kEchoBeta);
        l.TEXT(input_msg::kEchoTheta);
        l.TEXT(input_msg::kEchoChannelGridsize);
        l.TEXT(input_msg::kEchoMinimumFlow);
        l.TEXT(input_msg::kEchoChannelTimeStep);
        l.TEXT(input_msg::kEchoDrainageTime);
        l.TEXT(input_msg::kEchoLinks);
        l.TEXT(input_msg::kEchoNodes);
        l.TEXT(input_msg::kCardNameTooLong);
        l.TEXT(input_msg::kCardKeywordTooLong);
        l.TEXT(input_msg::kCardWordRefused);
        l.TEXT(input_msg::kRetenDepthUsage);
        l.TEXT(input_msg::kThreadsSet);
        l.TEXT(input_msg::kThreadsRefused);
        l.TEXT(input_msg::kTpxRunning);
        l.TEXT(input_msg::kTpxShareFile);
        l.TEXT(input_msg::kTpxEventCall);
        // kCourantNotPositive is also listed under channel_msg; each is compared under its own
        // prefix, and their texts may differ.
        l.TEXT(input_msg::kCourantNotPositive);
        l.TEXT(input_msg::kSoilMapNameTooLong);
        l.TEXT(input_msg::kGridSizeDiffers);
        l.TEXT(input_msg::kGridSizeDimension);
        l.TEXT(input_msg::kGridSizeCheck);
        l.TEXT(input_msg::kMaskMapOpenFailed);
        l.TEXT(input_msg::kReadingStartMap);
        l.TEXT(input_msg::kReadingMaskTalf);
        l.TEXT(input_msg::kCellCount);
        l.TEXT(input_msg::kReadingElevationTalf);
        l.TEXT(input_msg::kOutletOutside);
        l.TEXT(input_msg::kOutletCell);
        l.TEXT(input_msg::kBuildingConnectivity);
        l.TEXT(input_msg::kMapRowsCols);
        l.TEXT(input_msg::kMapRows);
        l.TEXT(input_msg::kMapCols);
        l.TEXT(input_msg::kMapEof);
        l.TEXT(input_msg::kMapCategoryCount);
        l.TEXT(input_msg::kMapOnlyZeros);
        l.TEXT(input_msg::kMapZeroCells);
        l.TEXT(input_msg::kMapBadHeader);
        l.TEXT(input_msg::kMapNotInteger);
        l.TEXT(input_msg::kMapNegativeId);
        l.TEXT(input_msg::kTableCheckHead);
        l.TEXT(input_msg::kTableBadId);
        l.TEXT(input_msg::kTableMissingRow);
        l.TEXT(input_msg::kTableCountTooLarge);
        l.TEXT(input_msg::kTableIdBelowOne);
        l.TEXT(input_msg::kStTableCheckHead);
        l.TEXT(input_msg::kStTableBadRowId);
        l.TEXT(input_msg::kStTableMissingRow);
        l.TEXT(input_msg::kStTableTooManyRows);
        l.TEXT(input_msg::kStTableBadLinkId);
        l.TEXT(input_msg::kTsFileNotFound);
        l.TEXT(input_msg::kTsFileCount);
        l.TEXT(input_msg::kTsSeriesRead);
        l.TEXT(input_msg::kTsNoSeries);
        l.TEXT(input_msg::kTsNoEntries);
        l.TEXT(input_msg::kTsMessedUp);
        l.TEXT(input_msg::kTsAdding);
        l.TEXT(input_msg::kTsAddOk);
        l.TEXT(input_msg::kTsAddFail);
        l.TEXT(input_msg::kTsUnknownIndex);
        l.TEXT(input_msg::kTsBadLine);
        l.TEXT(input_msg::kTsOrder);
        l.TEXT(input_msg::kTsXyBadLine);
        l.TEXT(input_msg::kTsXyOrder);
        l.TEXT(input_msg::kTsNoStart);
        l.TEXT(input_msg::kEsFileNotFound);
        l.TEXT(input_msg::kEsFileCount);
        l.TEXT(input_msg::kEsNoSeries);
        l.TEXT(input_msg::kEsNoEntries);
        l.TEXT(input_msg::kEsMessedUp);
        l.TEXT(input_msg::kEsUnknownIndex);
        l.TEXT(input_msg::kEsBadLine);
        l.TEXT(input_msg::kEsOrder);
        l.TEXT(input_msg::kXyTwoLabels);
        l.TEXT(input_msg::kXyOneLabel);
        l.TEXT(input_msg::kXyCellNumbers);
        l.TEXT(input_msg::kXyCoordinates);
        l.TEXT(input_msg::kXyOpen);
        l.TEXT(input_msg::kXyType);
        l.TEXT(input_msg::kXyNoPoints);
        l.TEXT(input_msg::kXyStOpen);
        l.TEXT(input_msg::kXyStType);
        l.TEXT(input_msg::kXyStNoPoints);
        l.TEXT(input_msg::kXyKeyedHeader);
        l.TEXT(input_msg::kXyNoSeries);
        l.TEXT(input_msg::kXyWhere);
        l.TEXT(input_msg::kXyWhereFile);
        l.TEXT(input_msg::kXyValueCount);
        l.TEXT(input_msg::kXyTooManyPoints);
        l.TEXT(input_msg::kXyLongName);
        l.TEXT(input_msg::kXyCell);
        l.TEXT(input_msg::kXyNoSource);
        l.TEXT(input_msg::kXyStreamsUnapplied);
        l.TEXT(input_msg::kLocationsEof);
        l.TEXT(input_msg::kLocationCell);
        l.TEXT(input_msg::kLocationsBadCount);
        l.TEXT(input_msg::kLocationsNegativeCount);
        l.TEXT(input_msg::kLocationsTooMany);
        l.TEXT(input_msg::kLocationsTooManyNodes);
        l.TEXT(input_msg::kLocationsNotInteger);
        l.TEXT(input_msg::kLocationsOutsideGrid);
        l.TEXT(input_msg::kLocationsNodeCount);
        l.TEXT(input_msg::kLocationsSoilNode);
        // output
        l.TEXT(output_msg::kSummaryBanner);
        l.TEXT(output_msg::kProjectLine);
        l.TEXT(output_msg::kCrashHead);
        // Screen and summary variants are separate constants, each with its own golden text, so
        // changing one does not require changing the other.
        l.TEXT(output_msg::kCrashCellScreen);
        l.TEXT(output_msg::kCrashCellSummary);
        l.TEXT(output_msg::kCrashElev);
        l.TEXT(output_msg::kCrashTail);
        l.TEXT(output_msg::kCrashAdvice);
        l.TEXT(output_msg::kCardRefused);
        l.TEXT(output_msg::kNeedsInfiltration);
        l.TEXT(output_msg::kNeedsLongTerm);
        l.TEXT(output_msg::kNeedsWaterTable);
        l.TEXT(output_msg::kOpeningFile);
        l.TEXT(output_msg::kCantOpenMap);
        l.TEXT(output_msg::kLinkNodeCantOpen);
        l.TEXT(output_msg::kLinkNodeCantWrite);
        l.TEXT(output_msg::kMapDepth);
        l.TEXT(output_msg::kMapSnowDepth);
        l.TEXT(output_msg::kMapDischarge);
        l.TEXT(output_msg::kMapRain);
        l.TEXT(output_msg::kMapInfDepth);
        l.TEXT(output_msg::kMapInfRate);
        l.TEXT(output_msg::kMapSurfMoist);
        l.TEXT(output_msg::kMapSedFlux);
        l.TEXT(output_msg::kMapGwHead);
        l.TEXT(output_msg::kMapGwCum);
        l.TEXT(output_msg::kMapGwInc);
        l.TEXT(output_msg::kGiplNoProfile);
        l.TEXT(output_msg::kProgressCms);
        l.TEXT(output_msg::kProgressCfs);
        l.TEXT(output_msg::kMaxYp);
        l.TEXT(output_msg::kMinYp);
        l.TEXT(output_msg::kMaxQp);
        l.TEXT(output_msg::kMinQp);
        l.TEXT(output_msg::kTwoKindsOfLakes);
        l.TEXT(output_msg::kNoUnsaturatedCells);
        l.TEXT(output_msg::kBadSoilMoisture);
        l.TEXT(output_msg::kFinishedEvent);
        l.TEXT(output_msg::kEventFileWarning);
        l.TEXT(output_msg::kEventScreenWarning);
        l.TEXT(output_msg::kEventScreenError);
        l.TEXT(output_msg::kCheckSummaryFile);
        l.TEXT(output_msg::kNegativeErrorNote);
        l.TEXT(output_msg::kPositiveErrorNote);
        l.TEXT(output_msg::kRunFileWarning);
        l.TEXT(output_msg::kRunScreenWarning);
        l.TEXT(output_msg::kSacramentoNote);
        l.TEXT(output_msg::kDikeLines);
        l.TEXT(output_msg::kGwHotstartFail);
        l.TEXT(output_msg::kAdjustElevFail);
        l.TEXT(output_msg::kSatSourceFail);
        l.TEXT(output_msg::kOvHotstartFail);
        l.TEXT(output_msg::kQrzAbort);
        // overland
        l.TEXT(overland_msg::kNanBeforeRouting);
        l.TEXT(overland_msg::kNanAfterRouting);
        l.TEXT(overland_msg::kRainEndedScreen);
        l.TEXT(overland_msg::kRainEndedSummary);
        l.TEXT(overland_msg::kAdeEntryNaN);
        l.TEXT(overland_msg::kAdeEntryNegative);
        l.TEXT(overland_msg::kAdeProgramStopped);
        l.TEXT(overland_msg::kAdeGreen);
        l.TEXT(overland_msg::kAdeStepTooSmall);
        l.TEXT(overland_msg::kExplicitChanging);
        l.TEXT(overland_msg::kExplicitCannotDivide);
        l.TEXT(overland_msg::kExplicitReset);
        l.TEXT(overland_msg::kExplicitNeedSplitX);
        l.TEXT(overland_msg::kExplicitNeedSplitY);
        l.TEXT(overland_msg::kExplicitCelerity);
        l.TEXT(overland_msg::kExplicitHeight);
        l.TEXT(overland_msg::kExplicitDepth);
        l.TEXT(overland_msg::kRetentionMap);
        l.TEXT(overland_msg::kRetentionTable);
        l.TEXT(overland_msg::kRoughnessMap);
        l.TEXT(overland_msg::kRoughnessTable);
        l.TEXT(overland_msg::kRoughExpTable);
        l.TEXT(overland_msg::kInvalidUniformRoughness);
        l.TEXT(overland_msg::kZeroRoughness);
        l.TEXT(overland_msg::kSnowDarcyWins);
        l.TEXT(overland_msg::kBlockageTable);
        l.TEXT(overland_msg::kSweMap);
        l.TEXT(overland_msg::kHotstartMap);
        l.TEXT(overland_msg::kRatingRow);
        l.TEXT(overland_msg::kBmpReading);
        l.TEXT(overland_msg::kBmpNoMappingTable);
        l.TEXT(overland_msg::kBmpNoTable);
        l.TEXT(overland_msg::kBmpConCount);
        l.TEXT(overland_msg::kBmpArea);
        l.TEXT(overland_msg::kDikeCantOpen);
        l.TEXT(overland_msg::kDikeReadingMap);
        l.TEXT(overland_msg::kLowspotNotLowspot);
        l.TEXT(overland_msg::kLowspotNoSpots);
        l.TEXT(overland_msg::kSpotAlongTop);
        l.TEXT(overland_msg::kDikeTop);
        l.TEXT(overland_msg::kSpotAlongRight);
        l.TEXT(overland_msg::kDikeRight);
        l.TEXT(overland_msg::kSpotAlongBottom);
        l.TEXT(overland_msg::kDikeBottom);
        l.TEXT(overland_msg::kSpotAlongLeft);
        l.TEXT(overland_msg::kDikeLeft);
        l.TEXT(overland_msg::kSpotOutside);
        l.TEXT(overland_msg::kSpotFraction);
        l.TEXT(overland_msg::kSpotDirection);
        l.TEXT(overland_msg::kDikeNotAdjacent);
        l.TEXT(overland_msg::kSpotNotOnDike);
        l.TEXT(overland_msg::kSpotBelowCrest);
        l.TEXT(overland_msg::kSpotBelowCell);
        l.TEXT(overland_msg::kSpotBelowOtherCell);
        l.TEXT(overland_msg::kSpotAlongDike);
        l.TEXT(overland_msg::kLakeReadingMap);
        l.TEXT(overland_msg::kLakeCantOpen);
        l.TEXT(overland_msg::kLakeNumberTooLarge);
        l.TEXT(overland_msg::kLakeCard);
        l.TEXT(overland_msg::kLakeBadHeader);
        l.TEXT(overland_msg::kLakeNoCards);
        l.TEXT(overland_msg::kLakeWrongCount);
        l.TEXT(overland_msg::kLakeBadNumber);
        l.TEXT(overland_msg::kLakeTerminated);
        l.TEXT(overland_msg::kLakeCellAbove);
        l.TEXT(overland_msg::kLakeNotEnoughVolume);
        l.TEXT(overland_msg::kWetlandsSimulating);
        l.TEXT(overland_msg::kWetlandsNoMemory);
        l.TEXT(overland_msg::kWetlandIdNotInMap);
        l.TEXT(overland_msg::kWetlandMapIdNoRow);
        // quality
        l.TEXT(quality_msg::kReadingSediments);
        l.TEXT(quality_msg::kReadingErosionProps);
        l.TEXT(quality_msg::kBadSedimentRow);
        l.TEXT(quality_msg::kErosionIdWithoutRow);
        l.TEXT(quality_msg::kNanSuspended);
        l.TEXT(quality_msg::kNanEroded);
        l.TEXT(quality_msg::kNanDeposited);
        // run
        l.TEXT(run_msg::kWebStarting);
        l.TEXT(run_msg::kWebBadForm);
        // Banners, usage notes and credits go through the same byte comparison, so any change of
        // wording or spacing needs a golden update.
        l.TEXT(run_msg::kVersionBanner);
        l.TEXT(run_msg::kParallelVersion);
        l.TEXT(run_msg::kWebPageEnd);
        l.TEXT(run_msg::kUsage);
        l.TEXT(run_msg::kCredit);
        l.TEXT(run_msg::kArgumentTooLong);
        l.TEXT(run_msg::kInitTime);
        l.TEXT(run_msg::kRunning);
        l.TEXT(run_msg::kRunningSummary);
        l.TEXT(run_msg::kRunTimeOfProcess);
        l.TEXT(run_msg::kRunTime);
        l.TEXT(run_msg::kMapFreqDefault);
        l.TEXT(run_msg::kGridSide);
        l.TEXT(run_msg::kCellSize);
        l.TEXT(run_msg::kGridCells);
        l.TEXT(run_msg::kNegativeCount);
        l.TEXT(run_msg::kTooManyLocations);
        l.TEXT(run_msg::kLocationOutside);
        l.TEXT(run_msg::kNoStartDate);
        l.TEXT(run_msg::kRainShorterThanStep);
        l.TEXT(run_msg::kStartAfterLastEvent);
        l.TEXT(run_msg::kStepNotMultiple);
        // A soil_msg name placed among the run texts counts exactly like one in the soil block.
        // Listing it again there would fail as listed twice.
        l.TEXT(soil_msg::kEvapAtEventStart);
        l.TEXT(run_msg::kInitialized);
        l.TEXT(run_msg::kDuration);
        // The same holds for these soil_msg names: each may appear only once across the whole
        // list, whatever block it sits in.
        l.TEXT(soil_msg::kMoistureOutOfRange);
        l.TEXT(soil_msg::kMoistureRaised);
        l.TEXT(soil_msg::kMoistureLowered);
        l.TEXT(soil_msg::kBadMoisture);
        l.TEXT(run_msg::kEndOfData);
        l.TEXT(run_msg::kBelowCutoff);
        l.TEXT(run_msg::kEndOfTpxEvent);
        l.TEXT(run_msg::kExchangeReadFailStart);
        l.TEXT(run_msg::kExchangeReadFailEvent);
        l.TEXT(run_msg::kExchangeWriteFail);
        l.TEXT(run_msg::kExchangeShareFileFail);
        l.TEXT(run_msg::kExchangeReadingMaps);
        l.TEXT(run_msg::kNotInThisBuild);
        l.TEXT(run_msg::kCardWithValue);
        // soil
        l.TEXT(soil_msg::kConductivityFromFile);
        l.TEXT(soil_msg::kConductivityFromTable);
        l.TEXT(soil_msg::kCapillaryFromFile);
        l.TEXT(soil_msg::kCapillaryFromTable);
        l.TEXT(soil_msg::kPorosityFromFile);
        l.TEXT(soil_msg::kPorosityFromTable);
        l.TEXT(soil_msg::kPoreIndexFromFile);
        l.TEXT(soil_msg::kPoreIndexFromTable);
        l.TEXT(soil_msg::kResidualFromFile);
        l.TEXT(soil_msg::kResidualFromTable);
        l.TEXT(soil_msg::kSoilMapFromFile);
        l.TEXT(soil_msg::kUniformMoisture);
        l.TEXT(soil_msg::kAreaReductionFromFile);
        l.TEXT(soil_msg::kAreaReductionFromTable);
        l.TEXT(soil_msg::kMoistureHotstart);
        l.TEXT(soil_msg::kMissingParameter);
        l.TEXT(soil_msg::kAreaReductionOpen);
        l.TEXT(soil_msg::kAbovePorosity);
        l.TEXT(soil_msg::kBelowResidual);
        l.TEXT(soil_msg::kLakeBelowCell);
        l.TEXT(soil_msg::kNoConvergence);
        l.TEXT(soil_msg::kThetaAboveOne);
        l.TEXT(soil_msg::kMultiLayerNotReal);
        l.TEXT(soil_msg::kSoilMoistureNotReal);
        l.TEXT(soil_msg::kLambda);
        l.TEXT(soil_msg::kSuction);
        l.TEXT(soil_msg::kPorosity);
        l.TEXT(soil_msg::kFieldCapacity);
        l.TEXT(soil_msg::kWilting);
        l.TEXT(soil_msg::kResidual);
        l.TEXT(soil_msg::kInitial);
        l.TEXT(soil_msg::kConductivity2);
        l.TEXT(soil_msg::kConductivity3);
        l.TEXT(soil_msg::kThickness);
        l.TEXT(soil_msg::kProblems);
        l.TEXT(soil_msg::kLongLine);
        l.TEXT(soil_msg::kSoilCount);
        l.TEXT(soil_msg::kSoilId);
        l.TEXT(soil_msg::kEnd);
        // The last entry. A new soil text can go anywhere in this block, but it also needs a
        // golden entry, or the first test fails for it.
        l.TEXT(soil_msg::kCellSoil);
        // Returned into the function-local static, whose initialisation the language runs once,
        // even with concurrent callers.
        return l;
    }();
    return list;
}

std::string read_file(const fs::path& path) {
    // Binary mode keeps the bytes as stored, so line endings are not translated before the regexes
    // run. A file that fails to open yields an empty string, and the namespace ASSERT below then
    // fails for it.
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

} // namespace

// Every listed text is its golden text, byte for byte, and every golden text is listed.
TEST(FolderMessages, EveryTextMatchesGolden) {
    // Each golden element supplies a name and a text, as the structured binding below unpacks.
    const auto golden = korve_test::read_folder_golden();
    // Taken by reference; this may be the first call, which builds the list and reports any
    // duplicate listing.
    const auto& texts = listed().texts;
    // An empty golden set would otherwise fail the reverse loop once for each listed name; this
    // stops the test with one failure instead.
    ASSERT_FALSE(golden.empty());
    std::set<std::string> seen;
    for (const auto& [name, text] : golden) {
        // Catches a name that occurs more than once among the golden entries; seen also serves the
        // reverse check below.
        EXPECT_TRUE(seen.insert(name).second) << name << " twice in the golden file";
        auto it = texts.find(name);
        if (it == texts.end()) {
            // An unlisted golden name has nothing to compare with, so it is reported and skipped.
            ADD_FAILURE() << name << " is in the golden file but not listed";
            continue;
        }
        // std::string equality covers every byte, embedded newlines and trailing spaces included,
        // and a failure prints both texts under the name.
        EXPECT_EQ(it->second, text) << name;
    }
    // The reverse direction: a listed name or array element that has no golden entry.
    for (const auto& [name, text] : texts)
        EXPECT_TRUE(seen.count(name)) << name << " has no golden text";
}

// Each folder's texts live in src/<folder>/<folder>_messages.h, namespace <folder>_msg, and
// every text declared there is listed above (so none escapes the golden comparison).
TEST(FolderMessages, OneHeaderPerFolderAndEveryTextListed) {
    // KORVE_SOURCE_DIR must be defined by the build as the path of src; every directory below it
    // is scanned.
    const fs::path src = KORVE_SOURCE_DIR;
    // Matches declarations of the form inline constexpr const char* kName = or kName[] =,
    // capturing the name; the spacing around * and the brackets may vary. A declaration written in
    // any other form is not counted, and so is not required to be listed.
    const std::regex text_decl(
        R"(inline\s+constexpr\s+const\s+char\s*\*\s*(k\w+)\s*(\[\s*\])?\s*=)");
    // The namespace must begin a line after a newline, so one on a file's very first line is not
    // found. Only the first match is used, and every text in the file is credited to that
    // namespace.
    const std::regex namespace_decl(R"(\nnamespace\s+(\w+)\s*\{)");
    // Prefixed names collected from every header, compared at the end with the names the list
    // holds.
    std::set<std::string> declared;
    // Recursive, so a *_messages.h at any depth is found and then held to the layout checks below.
    for (const auto& entry : fs::recursive_directory_iterator(src)) {
        const std::string file = entry.path().filename().string();
        // Only the file name part is tested against the suffix; anything that is not a regular
        // file is skipped.
        if (!entry.is_regular_file() || !file.ends_with("_messages.h")) continue;
        // The directory holding the header, for example "soil" for src/soil/soil_messages.h.
        const std::string folder = entry.path().parent_path().filename().string();
        // The header must sit directly in a folder of src: src/channel/channel_messages.h passes,
        // while a header one level deeper fails because its grandparent is src/channel.
        EXPECT_EQ(entry.path().parent_path().parent_path(), src) << entry.path();
        EXPECT_EQ(file, folder + "_messages.h") << entry.path();
        const std::string text = read_file(entry.path());
        std::smatch ns;
        // ASSERT because, without a namespace, the names below cannot be prefixed; it ends the
        // whole test and leaves later headers unchecked.
        ASSERT_TRUE(std::regex_search(text, ns, namespace_decl)) << entry.path();
        // The namespace must be the folder name plus _msg, which matches the prefixes used in the
        // list above.
        EXPECT_EQ(ns[1].str(), folder + "_msg") << entry.path();
        // Names are prefixed with the namespace as in the list, so they compare directly with
        // names. A name declared twice under one namespace, in one header or across several, fails
        // here.
        for (std::sregex_iterator it(text.begin(), text.end(), text_decl), end; it != end; ++it)
            EXPECT_TRUE(declared.insert(ns[1].str() + "::" + (*it)[1].str()).second)
                << (*it)[1].str() << " declared twice in " << entry.path();
    }
    // Set equality checks both ways: a declared text that is not listed, and a listed name the
    // scan did not find. Arrays count once on each side, since names holds them without an index.
    EXPECT_EQ(declared, listed().names);
}
