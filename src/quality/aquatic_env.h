// The aquatic-environment file of the nutrient model: its parameter records and the overland
// and stream maps that give every cell and stream node a record id. The nutrient start-up reads
// the file and its overland map; the channel set-up reads the stream map.
#pragma once

class gFILE;
class nutr_aqenv;
class main_var_struct;

// Reads the file named in `aqenv->file` and its overland id map; errors 76, 77, 78, 81, or a
// stop (code 4000) for a record id below 1.
void ntraq_ReadAqEnv_ov(nutr_aqenv* aqenv, main_var_struct* var);
// Reads the stream id map.
void ntraq_ReadAqEnv_st(nutr_aqenv* aqenv, main_var_struct* var);
// Reads one line; true when it begins with the file's header.
bool ntraq_IsAqEnvFile(gFILE& file);
// From the start of the file, the overland and stream map names; how many were found (0..2).
int ntraq_Read_mapnames(gFILE& file, nutr_aqenv* aqenv);
// From the start of the file, the record count of the first NUM_IDS line; 1 when found.
int ntraq_Read_num_ids(gFILE& file, nutr_aqenv* aqenv);
// Reads the records from the current position to the end; 0 after an error.
int ntraq_Read_ids(gFILE& file, nutr_aqenv* aqenv);
// Reads the overland id map (error 81 when it does not open).
void ntraq_Read_OV_Map(nutr_aqenv* aqenv, main_var_struct* var);
// Sizes the stream ids (all 1) and reads the stream id map over them.
void ntraq_Read_ST_Map(nutr_aqenv* aqenv, main_var_struct* var);
