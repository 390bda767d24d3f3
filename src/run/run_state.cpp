#include "framework/run_state.h"

#include "calibration/analyzers.h"
#include "calibration/replace.h"
#include "calibration/run_results.h"
#include "channel/channel_state.h"
#include "framework/alloc.h"
#include "input/elevseries.h"
#include "input/timeseries.h"
#include "output/q8.h"
#include "overland/bmp.h"
#include "overland/boundary.h"
#include "overland/dikes.h"
#include "overland/overland_state.h"
#include "overland/overland_lakes.h"
#include "overland/pumps.h"
#include "overland/wetlands.h"
#include "quality/nutrients.h"
#include "subsurface/drains.h"
#include "subsurface/wells.h"

namespace {

// Deletes an owned sub-record when present and clears the pointer.
template <class T> void delete_record(T*& p) {
    delete p;
    p = nullptr;
}

// Deletes an owned record array (made with new[]) when present and clears the pointer.
template <class T> void delete_records(T*& p) {
    delete[] p;
    p = nullptr;
}

// Deletes every analyzer of a run's list, each closing its own output file, so that the
// runs of a batch or calibration do not pile up analyzers and open files.
void delete_analyzer_list(analyzer*& head) {
    while (head) {
        analyzer* next = head->next;
        delete head;
        head = next;
    }
}

} // namespace

main_var_struct::main_var_struct()
    : options(std::make_unique<dunveloptions>()), job(std::make_unique<dunveljobcontrolrecord>()),
      precip(std::make_unique<dunvelprecip>()), chan(std::make_unique<channel_state>()),
      ov(std::make_unique<overland_state>()) {
    // Diagnostic names of the per-constituent totals, reported with a bad index.
    OV_MASS_INIT.set_name("OV_MASS_INIT");
    OV_MASS_FINAL.set_name("OV_MASS_FINAL");
    OV_MASS_OUT.set_name("OV_MASS_OUT");
    OV_QLAT_MASS.set_name("OV_QLAT_MASS");
    OV_MASS_DECAY.set_name("OV_MASS_DECAY");
    OV_POINT_MASS.set_name("OV_POINT_MASS");
    OV_EXFIL_MASS.set_name("OV_EXFIL_MASS");
    OV_PRECIP_MASS.set_name("OV_PRECIP_MASS");
    OV_INFIL_MASS.set_name("OV_INFIL_MASS");
    OV_MASS_ERROR.set_name("OV_MASS_ERROR");
    OV_LAND_MASS.set_name("OV_LAND_MASS");
    OV_LAND_MASS_INIT.set_name("OV_LAND_MASS_INIT");
    OV_LAND_MASS_FINAL.set_name("OV_LAND_MASS_FINAL");
    OV_UPTAKE_MASS.set_name("OV_UPTAKE_MASS");
    event_ov_mass_init.set_name("event_ov_mass_init");
    event_ov_decay_mass.set_name("event_ov_decay_mass");
    event_ov_uptake_mass.set_name("event_ov_uptake_mass");
    event_ov_infil_mass.set_name("event_ov_infil_mass");
    event_ov_exfil_mass.set_name("event_ov_exfil_mass");
    event_ov_qlat_mass.set_name("event_ov_qlat_mass");
    event_ov_mass_out.set_name("event_ov_mass_out");
    event_ov_point_mass.set_name("event_ov_point_mass");
    event_ov_precip_mass.set_name("event_ov_precip_mass");
    event_ov_land_mass.set_name("event_ov_land_mass");
    event_ov_neg_mass.set_name("event_ov_neg_mass");
    ov_out_dmt.set_name("ov_out_dmt");
    ov_point_dmt.set_name("ov_point_dmt");
    ov_decay_dmt.set_name("ov_decay_dmt");
    ov_infil_dmt.set_name("ov_infil_dmt");
    ov_qlat_dmt.set_name("ov_qlat_dmt");
    ov_uptake_dmt.set_name("ov_uptake_dmt");
    ov_kvl_dmt.set_name("ov_kvl_dmt");
    ov_kvl_dmt_in.set_name("ov_kvl_dmt_in");
    ov_kvl_dmt_out.set_name("ov_kvl_dmt_out");
    ov_precip_dmt.set_name("ov_precip_dmt");
    GLOBAL_MASS_CON_ERROR.set_name("GLOBAL_MASS_CON_ERROR");
    GLOBAL_MASS_DECAY.set_name("GLOBAL_MASS_DECAY");
    GLOBAL_MASS_INIT.set_name("GLOBAL_MASS_INIT");
    GLOBAL_MASS_FINAL.set_name("GLOBAL_MASS_FINAL");
    GLOBAL_POINT_SOURCE.set_name("GLOBAL_POINT_SOURCE");
    GLOBAL_MASS_OUT.set_name("GLOBAL_MASS_OUT");
    GLOBAL_GW_MASS.set_name("GLOBAL_GW_MASS");
    ov_exit_mass.set_name("ov_exit_mass");
    constituent_type.set_name("constituent_type");
    precip_conc.set_name("precip_conc");
    water_soil_partition_coef.set_name("water_soil_partition_coef");
    soil_mass.set_name("soil_mass");
    soil_conc.set_name("soil_conc");
}

main_var_struct::~main_var_struct() {
    // Arrays and owned records, block by block; release is a no-op on a null pointer, so
    // whatever this run never allocated costs nothing.
    // Input and output files
    // Grid, outlet and run control
    d_free(&null_dmap_a);
    d_free(&null_dmap_b);
    i_free(&null_imap);
    i_free(&rightcon);
    i_free(&belowcon);
    i_free(&leftcon);
    i_free(&abovecon);
    i2_free(&data);
    d_free(&tmpv);
    d_free(&theta_all);
    // Water-balance volumes, card switches and channel output files
    d_free(&qp_loc);
    d_free(&vol_loc);
    // Calendar of the current time and the per-process clocks
    // Cell arrays, weather record and process options
    d_free(&ks_map);
    d_free(&contam_map_values);
    d_free(&hc_map);
    d_free(&phi_map);
    d_free(&lam_map);
    d_free(&thr_map);
    d_free(&field_capacity);
    d_free(&thi);
    d_free(&surf);
    d_free(&infdep);
    d_free(&infdep_all);
    d_free(&infdep2);
    d_free(&fav);
    d_free(&sm_inf_depth);
    d_free(&sm_bottom_loss);
    i_free(&soiltype);
    d_free(&ri);
    d_free(&ri_eff);
    i_free(&iter_pond_1);
    i_free(&iter_n);
    i_free(&no_wat_prof);
    i_free(&iter_i_less_k);
    d_free(&teta_n);
    d_free(&vinf_n);
    d_free(&SFM);
    d_free(&inf_bound_vol);
    d_free(&Intercepted_Snow);
    d_free(&Sublimated_from_Canopy);
    d_free(&Drip_from_Canopy);
    d_free(&SHD);
    d_free(&LAI_Max);
    d_free(&LAI_Min);
    d_free(&alb);
    d_free(&veg);
    d_free(&Kt);
    d_free(&Rs);
    d_free(&Wp);
    d_free(&Ws1);
    d_free(&Ws1_L1);
    d_free(&Ws1_L2);
    d_free(&Ts);
    d_free(&fTs);
    d_free(&soil_depth);
    d_free(&root_depth);
    d_free(&direct_gridded);
    d_free(&diffuse_gridded);
    d_free(&cloud_cover_gridded);
    d_free(&temper_gridded);
    d_free(&rh_gridded);
    d_free(&pres_gridded);
    d_free(&vel_gridded);
    d_free(&elev);
    d_free(&sox);
    d_free(&soy);
    d_free(&sox2);
    d_free(&soy2);
    d_free(&qmap);
    d_free(&icep_stor);
    d_free(&icep_coef);
    d_free(&icep_dep);
    i_free(&snow_no_infil_cell);
    i_free(&lake_num);
    d2_free(&Temp_Daily_Avg);
    // Constituents
    d_free(&cell_conc_num);
    d_free(&q_cell_point);
    d_free(&ov_disp_coef_all);
    d_free(&ov_decay_coef_all);
    d_free(&ov_uptake_coef_all);
    d_free(&ov_cell_mass_all);
    d_free(&ov_precip_vol);
    d_free(&ov_exfil_vol);
    d_free(&soil_exfil_vol);
    d_free(&ov_qlat_vol);
    d_free(&ov_infil_vol);
    d_free(&conc_ov_cell);
    d_free(&mass_ov_cell);
    d_free(&disp_coef_ov_cell);
    d_free(&source_ov_cell);
    d2_free(&ov_sed_vol_eroded);
    d2_free(&ov_sed_vol_deposited);
    d2_free(&ov_sed_vol_qsx);
    d2_free(&ov_sed_vol_qsy);
    d2_free(&ov_sed_vol_susp);
    d2_free(&ov_vol_sed_susp);
    // Storm sewer and drains
    i_free(&nnodes);
    i2_free(&otc_node);
    i2_free(&inlet_type);
    d2_free(&slink_node_Zinv);
    d2_free(&slink_node_depth);
    d_free(&Q_junc);
    d2_free(&Q_node);
    i_free(&superlink_junc_gnum);
    i2_free(&superlink_node_gnum);
    i_free(&superlink_chan_con_node);
    i_free(&superlink_chan_con_link);
    d_free(&superlink_q_to_channel);
    d_free(&Q_tile_grid);
    d_free(&vol_tile_grid);
    d2_free(&superlink_tile_flow);
    d_free(&tilerecharge_to_gw);
    d_free(&chan_heads_to_superlink);
    d_free(&ov_superlink_vol);
    d2_free(&ov_superlink_sed);
    d_free(&event_ov_to_superlink_sed);
    d_free(&event_ov_from_superlink_sed);
    d_free(&GLOBAL_OV_TO_SUPERLINK_SED);
    d_free(&GLOBAL_OV_FROM_SUPERLINK_SED);
    d_free(&chan_superlink_vol);
    d2_free(&chan_superlink_sed);
    d_free(&event_chan_to_superlink_sed);
    d_free(&event_chan_from_superlink_sed);
    d_free(&GLOBAL_CHAN_TO_SUPERLINK_SED);
    d_free(&GLOBAL_CHAN_FROM_SUPERLINK_SED);
    d_free(&event_ov_to_superlink_sed_copy);
    d_free(&event_ov_from_superlink_sed_copy);
    d_free(&GLOBAL_OV_TO_SUPERLINK_SED_COPY);
    d_free(&GLOBAL_OV_FROM_SUPERLINK_SED_COPY);
    d_free(&superlink_q_to_cell);
    // Drains and the output locations (the channel's state goes with `chan`)
    delete_record(drain_vars);
    i_free(&hlink);
    i_free(&hnode);
    i_free(&gwflink);
    i_free(&gwfnode);
    i_free(&celrowloc);
    i_free(&celcolloc);
    i_free(&gnumlocater);
    i_free(&sjunc);
    i_free(&sl_link);
    i_free(&sl_node);
    // Channel and lake constituents
    d2_free(&q_node_mass);
    d_free(&chan_point_Q);
    d2_free(&chan_point_conc);
    d2_free(&chan_point_mass_flux);
    d2_free(&conc_qlat);
    d2_free(&chan_qlat_mass);
    d2_free(&chan_kvl_source);
    d_free(&chan_kvl_dmt);
    d_free(&chan_kvl_dmt_in);
    d_free(&chan_kvl_dmt_out);
    d2_free(&qriv_mass);
    d2_free(&chan_decay_coef);
    d2_free(&chan_disp);
    d2_free(&chan_mass);
    d_free(&chan_exit_mass);
    d2_free(&chan_gw_mass);
    d_free(&conc_chan_node);
    d_free(&mass_chan_node);
    d_free(&disp_coef_chan_node);
    d_free(&source_chan_node);
    d_free(&disp_flux);
    d_free(&advect_flux);
    d_free(&temp_disp_flux);
    d_free(&temp_advect_flux);
    d_free(&cstar);
    d_free(&mstar);
    d2_free(&lake_mass);
    d2_free(&lake_conc);
    d2_free(&lake_decay_coef);
    d2_free(&lake_decay_mass);
    d2_free(&lake_chan_exchange_mass);
    d2_free(&chan_node_mass);
    d2_free(&lake_gw_mass);
    d2_free(&lake_precip_mass);
    d2_free(&lake_chan_inflow_mass);
    d2_free(&lake_chan_outflow_mass);
    d2_free(&lake_ov_inflow_mass);
    d2_free(&lake_point_mass);
    d2_free(&lake_kvl_source);
    d_free(&lake_kvl_dmt);
    d_free(&lake_precip_vol);
    d_free(&lake_gw_vol);
    d_free(&conc_lake);
    d_free(&mass_lake);
    d_free(&source_lake);
    d_free(&LAKE_OV_INFLOW_MASS);
    d_free(&event_lake_ov_inflow_mass);
    d_free(&lake_ov_inflow_dmt);
    d_free(&LAKE_GW_MASS);
    d_free(&event_lake_gw_mass);
    d_free(&lake_gw_dmt);
    d_free(&LAKE_KVL_MASS_IN);
    d_free(&LAKE_KVL_MASS_OUT);
    d_free(&LAKE_POINT_MASS);
    d_free(&event_lake_point_mass);
    d_free(&lake_point_dmt);
    d_free(&LAKE_PRECIP_MASS);
    d_free(&event_lake_precip_mass);
    d_free(&lake_precip_dmt);
    d_free(&LAKE_CHAN_EXCHANGE_MASS);
    d_free(&event_lake_chan_exchange_mass);
    d_free(&lake_chan_exchange_dmt);
    d_free(&LAKE_DECAY_MASS);
    d_free(&event_lake_decay_mass);
    d_free(&lake_decay_dmt);
    d_free(&LAKE_MASS_INIT);
    d_free(&LAKE_MASS_FINAL);
    d_free(&LAKE_MASS_BALANCE);
    d_free(&event_lake_mass_init);
    d_free(&event_lake_mass_final);
    d_free(&event_lake_mass_balance);
    d_free(&LAKE_CHAN_INFLOW_MASS);
    d_free(&event_lake_chan_inflow_mass);
    d_free(&lake_chan_inflow_dmt);
    d_free(&LAKE_CHAN_OUTFLOW_MASS);
    d_free(&event_lake_chan_outflow_mass);
    d_free(&lake_chan_outflow_dmt);
    d3_free(&chan_qlat_sed_mass);
    d3_free(&soil_diss_frac);
    d3_free(&ov_susp_sed_conc);
    d2_free(&ov_susp_sed_mass);
    d2_free(&ov_soil_sed_mass);
    d_free(&event_chan_qlat_sed_mass);
    d_free(&CHAN_QLAT_SED_MASS);
    d2_free(&chan_tot_node_mass);
    d3_free(&chan_sed_contam_node_conc);
    d_free(&event_chan_outlet_sed_mass);
    d_free(&CHAN_OUTLET_SED_MASS);
    d_free(&event_chan_sed_source_mass);
    d_free(&CHAN_SED_SOURCE_MASS);
    d_free(&CHAN_TOT_NODE_MASS);
    d_free(&CHAN_SED_TOT_MASS);
    d2_free(&dissolved_chan_flux);
    d2_free(&attached_chan_flux);
    d3_free(&lake_sed_contam_conc);
    d2_free(&ov_lake_sed_source);
    d2_free(&chan_lake_sed_source);
    d2_free(&lake_tot_mass);
    d2_free(&lake_settled_sed_mass);
    d2_free(&lake_sed_contam_source);
    d_free(&lake_sed_contam_dmt);
    d2_free(&lake_fraction_dissolved);
    d3_free(&lake_sed_fract_attached);
    d_free(&event_ov_lake_sed_contam_mass);
    d_free(&event_chan_lake_sed_contam_mass);
    d_free(&event_lake_sed_contam_source_mass);
    d_free(&event_lake_settled_sed_mass);
    d_free(&OV_LAKE_SED_CONTAM_MASS);
    d_free(&CHAN_LAKE_SED_CONTAM_MASS);
    d_free(&LAKE_SED_CONTAM_SOURCE_MASS);
    d_free(&LAKE_SETTLED_SED_MASS);
    d_free(&CHAN_MASS_DECAY);
    d_free(&CHAN_MASS_INIT);
    d_free(&CHAN_MASS_FINAL);
    d_free(&CHAN_POINT_MASS);
    d_free(&CHAN_GW_MASS);
    d_free(&CHAN_LAT_MASS);
    d_free(&CHAN_MASS_OUT);
    d_free(&CHAN_KVL_MASS_OUT);
    d_free(&CHAN_KVL_MASS_IN);
    d_free(&CHAN_MASS_BALANCE);
    d_free(&event_chan_decay_mass);
    d_free(&event_chan_mass_init);
    d_free(&event_chan_point_mass);
    d_free(&event_chan_gw_mass);
    d_free(&event_chan_lat_mass);
    d_free(&event_chan_mass_out);
    d_free(&event_chan_kvl_mass_out);
    d_free(&event_chan_kvl_mass_in);
    d_free(&chan_gw_dmt);
    d_free(&chan_qout_dmt);
    d_free(&chan_point_dmt);
    d_free(&chan_decay_dmt);
    d_free(&chan_qlat_dmt);
    // Rain file and current rain event
    i_free(&nearest);
    d_free(&easting);
    d_free(&northing);
    T_2_free<char>(&radar_filenames);
    // Sediment
    delete_record(ov_sed);
    i_free(&snode);
    i_free(&slink);
    d2_free(&qsmax);
    d2_free(&qsmax_total);
    d2_free(&ov_sed_conc);
    d2_free(&GLOBAL_MASS_SED);
    d2_free(&GLOBAL_VOL_SED);
    d2_free(&sed_vol_overland_to_lake);
    d2_free(&SS_vol_overland_to_lake);
    d2_free(&SS_vol_lake_to_overland);
    d2_free(&SS_vol_lake_settled);
    d2_free(&SS_conc_lake);
    d2_free(&SS_conc_vol_lake);
    d2_free(&SS_vol_lake);
    i_free(&sand);
    d2_free(&SS_vol_chan_to_lake);
    d2_free(&SS_vol_lake_to_chan);
    d2_free(&GLOBAL_SS_vol_lake_to_chan);
    d2_free(&GLOBAL_SS_vol_chan_to_lake);
    d2_free(&GLOBAL_sed_vol_overland_to_lake);
    d2_free(&GLOBAL_SS_vol_lake_to_overland);
    d2_free(&GLOBAL_SS_vol_overland_to_lake);
    d2_free(&GLOBAL_SS_vol_lake_settled);
    d3_free(&qlat_lake);
    d2_free(&qlat_lake_sed);
    d_free(&sed_fall);
    d_free(&sed_density);
    d2_free(&lake_depo_vol);
    d_free(&tot_lake_depo_in);
    d_free(&lake_into_vol);
    d_free(&tot_lake_sand_in);
    d_free(&totalsand);
    d_free(&event_lake_sand_in);
    d_free(&event_lake_depo_in);
    d_free(&init_sed_vol_lake);
    d2_free(&new_bel);
    d2_free(&org_bel);
    d3_free(&qlat_sed);
    d3_free(&qlat_tot_sed);
    d3_free(&ch_wash_vol);
    d2_free(&SS_node_conc_vol);
    d2_free(&SS_node_conc);
    d3_free(&ch_sand_vol);
    d_free(&qs_out_chan_sand);
    d_free(&qs_out_chan_wash);
    d_free(&tot_sed_to_chan);
    d_free(&event_sed_to_chan);
    // Snow, frozen ground and their clocks
    d2_free(&chan_sed_conc);
    d_free(&snowdepth);
    d_free(&snowdepth_m);
    d3_free(&Melt_Waves);
    d_free(&Snowpack_Temp);
    d_free(&Snowpack_Density);
    d_free(&Prev_Timestep_Temp);
    d2_free(&sn_stat);
    d2_free(&snap_korve_params);
    d3_free(&wave);
    d_free(&CFGI);
    d2_free(&temp_hr);
    d_free(&daily_temp);
    d_free(&ATI_2);
    d_free(&D_2);
    d2_free(&SNOW_PRECIP_6HR);
    d_free(&H_Val);
    i_free(&St_Event);
    d_free(&TSNOW_P);
    d_free(&TSNOW_T);
    d_free(&PSNOW_Total);
    d_free(&Wq);
    d_free(&Wi);
    d_free(&MF_Max);
    d_free(&MF_Min);
    d_free(&fr_use);
    d_free(&SCF);
    d_free(&TIPM);
    d_free(&NMF);
    d_free(&fua);
    d_free(&PLWHC);
    d_free(&S2);
    d_free(&snow_melt_to_ov);
    // Overland lakes
    // Output switches and the option records
    d_free(&h_dep);
    // Card file names
    // Groundwater, Richards soil columns, weather gages and radiation
    d_free(&wetdep);
    d2_free(&THETA_ML);
    d_free(&gw_unsat_exchange);
    d_free(&qwell);
    d_free(&qwell_static);
    d_free(&qrecharge);
    d_free(&source);
    d_free(&exfiltrate);
    d_free(&river_source);
    d2_free(&av_qriv);
    d_free(&gwh);
    d_free(&elevgw_old);
    i_free(&gwbound);
    i_free(&og_gwbound_type);
    i_free(&yes_exfil);
    i_free(&num_unsat_cells);
    d_free(&TXX);
    d_free(&TYY);
    d_free(&DELX);
    d_free(&DELY);
    d_free(&STOR);
    d_free(&gw_Kx_hycond);
    d_free(&gw_Ky_hycond);
    d_free(&gw_array_porosity);
    i_free(&overland_depth_row);
    i_free(&overland_depth_col);
    i_free(&overland_wse_row);
    i_free(&overland_wse_col);
    i_free(&well_row);
    i_free(&well_column);
    d_free(&gw_inf_redist_theta);
    d_free(&Bdummy);
    d_free(&Fdummy);
    d_free(&Ddummy);
    d_free(&Edummy);
    d_free(&Hdummy);
    d_free(&Qdummy);
    d_free(&Adummy);
    d_free(&bottom_elev);
    d_free(&elevgw);
    d_free(&gw_flux);
    d2_free(&PHEAD);
    d2_free(&KHEAD);
    d2_free(&THETA);
    d2_free(&WATCAP);
    d2_free(&WATFLUX);
    d2_free(&SOURCE);
    d2_free(&KS);
    d2_free(&DZ);
    d2_free(&thehac);
    d2_free(&BChc);
    d2_free(&BP);
    d2_free(&LAM);
    d2_free(&THETAS);
    d2_free(&THETAR);
    d2_free(&THETAWP);
    d2_free(&THETAFC);
    d2_free(&ALPHA);
    d2_free(&BETA);
    d2_free(&AHAV);
    d2_free(&BHAV);
    d_free(&KRINTER);
    d_free(&A);
    d_free(&B);
    d_free(&C);
    d_free(&D);
    d_free(&PHEADOLD);
    d_free(&PHEADITER);
    d_free(&dtr);
    d_free(&avgks);
    d_free(&totaldz);
    i_free(&num1);
    i_free(&num2);
    i_free(&num3);
    i_free(&numcells);
    i_free(&numtot);
    i_free(&bound_type);
    d_free(&bottomfav);
    d_free(&gwrechage);
    d_free(&gwrechargecalc);
    d_free(&bottom_flux);
    d_free(&L1L2_Flux);
    d_free(&VOLCHANGE);
    d_free(&MASSERROR);
    d_free(&pot_et);
    d_free(&pot_aet);
    d_free(&DIRECT_EVAP);
    d2_free(&Gage_XYZ_Lev_P_rh_c_w_t_qh);
    d2_free(&GAGE_IDW);
    d2_free(&Dist_Cell2Gage);
    d3_free(&El_T_P_e_es_LR);
    release_hourly_shade();
    d_free(&R_short);
    d_free(&R_long);
    d_free(&inc_solar_rad);
    d_free(&Cell_Aspect_Eff_Rad_Percent);
    i_free(&LR_Num);
    i_free(&Hours_Since_Snow);
    i_free(&melt_occurred);
    i_free(&Snow_Accumulated_Hr);
    d_free(&albedo_w_snow);
    d_free(&temper_gridded_sum);
    d_free(&eff_temp_gridded);
    d_free(&inf_rich);
    // Summary values
    T_2_free<char>(&contamdescriptions);
    T_2_free<char>(&contamoutputfilenames);
    i_free(&cell_loc);
    i_free(&cell_num);
    i2_free(&cell_num_2);
    // Land-management coupling
    // Sub-records, options and totals
    d_free(&topo_dex);
    d_free(&upslope_area);
    d2_free(&gst_cgw_weight);
    d_free(&disch);
    d_free(&area_redux);
    // Soil table
    // Cell numbering, owned records, run flags and permafrost
    i2_free(&mask);
    i_free(&channel_cells);
    delete_record(calib_results);
    delete_analyzer_list(analyzer_list);
    i_free(&GIPL_soiltype);
    i_free(&permaf_mask);
    d2_free(&perma_tem);
    d_free(&snowdensity);
    d_free(&gipl_temperature);
    d_free(&U1);
    d2_free(&hydro_conduc);
    d2_free(&fr_lq_wat);
    d2_free(&THETA_GIPL);
    d2_free(&K_init);
    d_free(&extent_GIPLgw);
    i2_free(&node_toGIPL);
    i2_free(&node_fromGIPL);
    d_free(&SE);

    // The reservoir-model flux record closes its own file.
    q8FluxFree(&q8_data);

    // Process-wide lists that end with the run.
    tsDestroyTheList();
    elDestroyTheList();
    pmDestroyLists();
    wlDestroyWellList();
    rpDestroyReplaceSet();

    delete_record(nutr);
    // The members (file wrappers, growable arrays, sub-records) release themselves.
}

void main_var_struct::release_hourly_shade() {
    if (!hourly_shade) return;
    // Rows and table are made with new[] (rows 1..num_cells, 24 flags each).
    for (int c = 1; c <= num_cells; c++)
        delete[] hourly_shade[c];
    delete[] hourly_shade;
    hourly_shade = nullptr;
}
