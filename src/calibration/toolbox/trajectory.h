// The -tr run mode: N random samples evaluated once and ranked, then up to M local searches,
// the first from the best sample and each later one from the unused candidate among the M best
// that lies farthest from every point visited so far; each search is repelled by the points
// visited before it began. Tabulated in "slm_qel_ms2.rec".
#pragma once

// The mode as the command line starts it: 0 after a completed search, 1 when the mode refuses
// its command line, settings or control file, or a step fails.
int tr_qel(int argc, char** argv);
