KORVE_STREAM_INDEX_MAP_TABLES
ST_INDEX_MAP "v.smp" Reaches
ROUGHNESS Reaches
NUM_IDS 1.5
ID DESC N
1                                                                                     0.03x
