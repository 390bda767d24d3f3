// The -ms run mode: N random starts, each evaluated once, then a full search from each in the
// order drawn, both passes tabulated in "slm_qel_ms1.rec".
#pragma once

// The mode as the command line starts it: 0 after a completed search, 1 when the mode refuses
// its command line, settings or control file, or a step fails.
int ms_qel(int argc, char** argv);
