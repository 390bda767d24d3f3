// The estimation toolbox's run record, final report and restart file, byte for byte on small
// hand-made records.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>
#include <tuple>
#include <vector>

#include "calibration/toolbox/final_report.h"
#include "calibration/toolbox/one_based.h"
#include "calibration/toolbox/params.h"
#include "calibration/toolbox/restart.h"
#include "calibration/toolbox/run_record.h"
#include "calibration/toolbox/search_state.h"
#include "test_util.h"

namespace {

using korve_test::read_file;

// A record of parameters (name, PARTRANS, held value), observations (name, value, simulated,
// weight) in one group "og".
PESTControlFile record(const std::vector<std::tuple<std::string, std::string, double>>& params,
                       int nobs) {
    // Observation i has value i, simulated value i + 0.5 and weight 1, so each contributes 0.25.
    // The group phi is therefore 0.25 * nobs.
    PESTControlFile c;
    c.PESTMODE = "estimation";
    c.NPAR = static_cast<int>(params.size());
    // The parameter and observation vectors are one-based, so index 0 is left empty.
    c.params.resize(c.NPAR + 1);
    for (int i = 1; i <= c.NPAR; ++i) {
        c.params[i].PARNME = std::get<0>(params[i - 1]);
        c.params[i].PARTRANS = std::get<1>(params[i - 1]);
        c.params[i].PARVAL1 = std::get<2>(params[i - 1]);
        c.params[i].PARLBND = -10;
        c.params[i].PARUBND = 10;
    }
    c.NOBS = nobs;
    c.observations.resize(nobs + 1);
    for (int i = 1; i <= nobs; ++i) {
        c.observations[i].OBSNME = "o" + std::to_string(i);
        c.observations[i].OBSVAL = i;
        c.observations[i].simulated = i + 0.5;
        c.observations[i].WEIGHT = 1.0;
        c.observations[i].OBGNME = "og";
    }
    c.NOBSGP = 1;
    c.obsGroups.resize(2);
    c.obsGroups[1].OBGNME = "og";
    c.obsGroups[1].groupPhi = 0.25 * nobs;
    c.NPARGP = 1;
    c.NOPTMAX = 10;
    // Counts the adjustable parameters the writers report. With none, log and fixed, the header
    // test expects 2 adjustable and 1 fixed.
    NumAdjustableParams(&c);
    return c;
}

// What a writer put into a temporary stream.
template <typename F> std::string written(F&& f) {
    FILE* fp = std::tmpfile();
    // The writer fills the temporary file. A flush and rewind are needed before it is read back in
    // 4096-byte chunks.
    f(fp);
    std::fflush(fp);
    std::rewind(fp);
    std::string s;
    char buf[4096];
    size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, fp)) > 0)
        s.append(buf, n);
    // Closing a tmpfile stream also removes the file.
    std::fclose(fp);
    return s;
}

TEST(ToolboxRecord, HeaderInitialConditionsAndIterationOpening) {
    PESTControlFile c = record({{"k1", "none", 2.5}, {"k2", "log", 2.0}, {"k3", "fixed", 1.0}}, 3);
    c.slmMethod = 1;
    c.slmCyclicColumns = 2;
    c.slmFullUpdate = 0;
    char a0[] = "korve", a1[] = "-slm", a2[] = "water.shed.pst";
    // The record names the case after the control file given as the third argument. The array is
    // null-terminated.
    char* argv[] = {a0, a1, a2, nullptr};
    EXPECT_EQ(written([&](FILE* fp) { WriteInitRecFileInfo(argv, &c, fp); }),
              "\n                            RECORD FILE \n\n\nINPUT INFORMATION \n\n\nINPUT "
              "CONTROL FILE \n\nInput control file case name: water.shed.pst\n\n\nALGORITHM \n\n"
              "The SLM method is employed for this case.\n\nThe number of columns used for cyclic "
              "updating with the SLM method for this case is: 2.\n\n\nCONTROL DATA INPUT"
              "\n\nThe number of parameters specified in the input control file is:\t\t\t\t3"
              "\nThe number of adjustable model parameters specified in the input control file "
              "is:\t\t2"
              "\nThe number of fixed model parameters specified in the input control file "
              "is:\t\t\t1"
              "\nThe number of tied model parameters specified in the input control file is:\t\t\t0"
              "\nThe number of observations specified in the input control file is:\t\t\t\t3"
              "\nThe number of pieces of prior information specified in the input control file "
              "is:\t\t0"
              "\nThe number of parameter groups specified in the input control file is:\t\t\t\t1"
              "\nThe number of observation groups specified in the input control file "
              "is:\t\t\t1\n\n\n");
    // Turning on full updating adds a paragraph after the cyclic-column line, with the ratio
    // printed as 0.500000.
    c.slmFullUpdate = 1;
    c.slmFullUpdateRatio = 0.5;
    EXPECT_NE(written([&](FILE* fp) { WriteInitRecFileInfo(argv, &c, fp); })
                  .find("is: 2.\n\nFull updating of the model sensitivity matrix was activated "
                        "with the SLM method for this case.\n\nThe threshold value (i.e., the "
                        "ratio of the current to the previous objective function value) "
                        "specified to activate a full update with the SLM method for this case "
                        "is 0.500000.\n\n\nCONTROL"),
              std::string::npos);

    std::string par;
    const std::string rec = written([&](FILE* fp) {
        // Nested writers: the record goes to fp and the parameter values, one per line, to pf.
        par = written([&](FILE* pf) { WriteDataToFiles(fp, pf, 0.75, 0.75, 0.75, &c); });
    });
    EXPECT_EQ(rec, "                            OPTIMIZATION RECORD\n\nINITIAL CONDITIONS:\n"
                   "   Sum of squared weighted residuals = 7.500000E-01\n"
                   "   Contribution to phi from observation group 'og' = 7.500000E-01\n\n"
                   "      Current parameter values\n"
                   "      k1               2.500000\n"
                   "      k2               100.000000\n"
                   "      k3               1.000000\n");
    EXPECT_EQ(par, "2.500000\n100.000000\n1.000000\n");

    FileWrite names;
    names.caseName = "water";
    c.preBatchFile = "pre.bat";
    c.postBatchFile = "./post.sh";
    ::testing::internal::CaptureStdout();
    WriteDataToScreen(0.75, 0.75, 0.75, &c, names);
    // The group contribution printed here, 0.75, comes from groupPhi = 0.25 * 3, not from the 0.5
    // passed in.
    WriteDataToScreen2(&c, 4, 17, 0.5, 0.5, 0.5);
    EXPECT_EQ(::testing::internal::GetCapturedStdout(),
              "\nRun record: case water\n\nModel command line:\npre KORVE batch file : pre.bat\n"
              "post KORVE batch file : ./post.sh\n\nRunning model ...\n\n"
              "Sum of squared weighted residuals = 7.500000E-01\n"
              "Contribution to phi from observation group 'og' = 7.500000E-01\n\n"
              "\nOPTIMIZATION ITERATION NO.\t\t\t\t: 4\nModel Calls so far\t\t\t\t\t: 17\n"
              "Starting objective function value for this iteration\t: 5.000000E-01\n"
              "Contribution to phi from observation group 'og'\t= 7.500000E-01\n\n");
    c.PESTMODE = "regularisation";
    c.regWeightFactor = 2.0;
    // Regularisation mode adds the weight factor and the measurement and regularisation objective
    // function lines.
    EXPECT_EQ(written([&](FILE* fp) { WriteDataToFiles2(&c, fp, 1, 3, 0.5, 0.25, 0.75); }),
              "\nOPTIMIZATION ITERATION NO.\t\t\t\t: 1\nModel Calls so far\t\t\t\t\t: 3\n"
              "Current regularization weight factor                      =  2.000000E+00\n"
              "Current value of measurement objective function           =  5.000000E-01\n"
              "Current value of regularisation objective function        =  2.500000E-01\n\n"
              "Starting objective function value for this iteration\t: 7.500000E-01\n"
              "Contribution to phi from observation group 'og'\t= 7.500000E-01\n\n");
    c.PESTMODE = "prediction";
    // Prediction mode writes nothing for the iteration opening.
    EXPECT_EQ(written([&](FILE* fp) { WriteDataToFiles2(&c, fp, 1, 3, 0.5, 0.25, 0.75); }), "");
}

TEST(ToolboxRecord, StudentsT) {
    struct t_case {
        int dof;
        double t;
    };
    for (const t_case& k : std::vector<t_case>{{1, 12.706},
                                               {3, 3.182},
                                               {9, 2.262},
                                               {30, 2.042},
                                               {35, 2.042 + 5 * (2.021 - 2.042) / 10},
                                               {60, 2.000},
                                               {9999999, 1.960}}) {
        double t = 0.0;
        Students_t_95(k.dof, &t);
        EXPECT_NEAR(t, k.t, 1e-12) << k.dof;
    }
    double t = 0.0;
    Students_t_95(121, &t);
    EXPECT_LT(t, 1.980);
    EXPECT_GT(t, 1.9799);
    // The -1 sentinel shows that 0 and 10000000 degrees of freedom leave t unwritten, while
    // 9999999 is still answered.
    t = -1.0;
    Students_t_95(0, &t);
    EXPECT_EQ(t, -1.0);
    Students_t_95(10000000, &t);
    EXPECT_EQ(t, -1.0);
    Students_t_90(10, &t);
    EXPECT_EQ(t, 1.812);
}

// An owning one-based matrix for the report's inputs.
struct square {
    int n;
    double** m;
    // The matrix is zero-filled, so unset entries print as 0. The deleted copies below keep the
    // destructor's free from running twice.
    explicit square(int size) : n(size), m(dmatrix(1, size, 1, size)) {
        for (int i = 1; i <= n; ++i)
            for (int j = 1; j <= n; ++j)
                m[i][j] = 0.0;
    }
    ~square() { free_dmatrix(m, 1, n, 1, n); }
    square(const square&) = delete;
    square& operator=(const square&) = delete;
};

TEST(ToolboxRecord, FinalReportWithLimitsAndTheMatrixLayout) {
    // 5 observations, 2 adjustable: 3 degrees of freedom, t = 3.182. The last parameter is
    // fixed, so every matrix line ends with a bare line feed.
    PESTControlFile c = record(
        {{"a", "none", 1.5}, {"b", "log", 1.0}, {"t1", "tied", 3.0}, {"f", "fixed", 7.0}}, 5);
    square cov(2), cor(2), vec(2);
    cov.m[1][1] = 0.04;
    cov.m[1][2] = cov.m[2][1] = 0.00005;
    cov.m[2][2] = 0.01;
    cor.m[1][1] = cor.m[2][2] = 1.0;
    cor.m[1][2] = cor.m[2][1] = 0.5;
    vec.m[1][1] = vec.m[2][2] = 1.0;
    // eig is one-based. The zero in the second slot prints as 0.0000E+00, not in the %f form used
    // for 0.5.
    const double eig[3] = {0.0, 0.5, 0.0};
    const std::string rec = written(
        [&](FILE* fp) { WriteDataToFiles3(fp, 1.25, cov.m, cor.m, vec.m, eig, &c, 0, nullptr); });
    char limits[256];
    std::snprintf(limits, sizeof limits,
                  "a              %10lf         %10lf        %10lf\n"
                  "b              %10lf         %10lf        %10lf\n",
                  1.5, 1.5 - 3.182 * 0.2, 1.5 + 3.182 * 0.2, 10.0, std::pow(10.0, 1 - 3.182 * 0.1),
                  std::pow(10.0, 1 + 3.182 * 0.1));
    const std::string expected =
        std::string("\n\n                            OPTIMISATION RESULTS\n\n\n"
                    "Adjustable Parameters ----->\n\n"
                    "Parameter        Estimated         95 percent confidence limits\n"
                    "                 value             lower limit       upper limit\n") +
        limits +
        "\nNote: confidence limits provide only an indication of parameter uncertainty.\n"
        "      They rely on a linearity assumption which  may not extend as far in\n"
        "      parameter space as the confidence limits themselves.\n\n\n"
        "Tied parameters ----->\n\nt1                3.000000\n\n\n"
        "Fixed parameters ----->\n\nParameter        Fixed value\nf                7.000000\n\n\n"
        "Observations ----->\n\n"
        "Observation            Measured       Calculated     Residual       Weight     Group\n"
        "                       value          value\n"
        "o1\t\t1.00000000000000000000\t1.50000000000000000000\t-0.50000000000000000000\t"
        "1.000000\tog\n"
        "o2\t\t2.00000000000000000000\t2.50000000000000000000\t-0.50000000000000000000\t"
        "1.000000\tog\n"
        "o3\t\t3.00000000000000000000\t3.50000000000000000000\t-0.50000000000000000000\t"
        "1.000000\tog\n"
        "o4\t\t4.00000000000000000000\t4.50000000000000000000\t-0.50000000000000000000\t"
        "1.000000\tog\n"
        "o5\t\t5.00000000000000000000\t5.50000000000000000000\t-0.50000000000000000000\t"
        "1.000000\tog\n\n\n"
        "\nObjective function ----->\n\n"
        "Sum of squared weighted residuals (ie phi)\t\t: 1.250000E+00\n"
        "Contribution to phi from observation group 'og'\t= 1.250000E+00\n\n\n"
        "Parameter covariance matrix ----->\n"
        "\t\ta\tb\t\n"
        "a\t0.040000\t5.0000E-05\t\n"
        "b\t5.0000E-05\t0.010000\t\n\n"
        "\nParameter correlation coefficient matrix ----->\n"
        "\t\ta\tb\t\n"
        "a\t1.000000\t0.500000\t\n"
        "b\t0.500000\t1.000000\t\n\n"
        "\nNormalized eigenvectors of covariance matrix ----->\n"
        "\t\ta\tb\t\n"
        "a\t1.000000\t0.000000\t\n"
        "b\t0.000000\t1.000000\t\n\n"
        "\nEigenvalues ----->\n\n\t0.500000\t0.0000E+00\t";
    EXPECT_EQ(rec, expected);
}

TEST(ToolboxRecord, FinalReportWithoutLimits) {
    PESTControlFile c = record({{"a", "none", 1.5}, {"b", "none", 2.0}}, 1);
    square m(2);
    const double eig[3] = {0.0, 0.0, 0.0};
    struct reason_case {
        int status, noptmax;
        std::string top, bottom;
    };
    const std::string singular = "Normal matrix nearly singular; cannot be inverted.\n";
    const std::string few =
        "Too few observations with non-zero weight to estimate the covariance matrix.\n";
    const std::string none_top =
        "No optimisation iterations carried out so Jacobian never calculated..\n\n";
    const std::string none_bottom =
        "No optimisation iterations carried out so Jacobian never calculated.\n";
    // Status 1 means the normal matrix is singular and 2 means too few observations. A zero
    // iteration limit adds the message that no iterations were carried out, after the status
    // message when both apply.
    for (const reason_case& k :
         std::vector<reason_case>{{1, 5, singular + "\n", singular},
                                  {2, 5, few + "\n", few},
                                  {0, 0, none_top, none_bottom},
                                  {1, 0, singular + "\n" + none_top, singular + none_bottom}}) {
        c.NOPTMAX = k.noptmax;
        const std::string rec = written([&](FILE* fp) {
            WriteDataToFiles3(fp, 1.0, m.m, m.m, m.m, eig, &c, k.status, nullptr);
        });
        const std::string head =
            "\n\n                            OPTIMISATION RESULTS\n\n\n"
            "Covariance matrix and parameter confidence intervals cannot be determined:\n" +
            k.top +
            "Adjustable Parameters ----->\n\nParameter        Estimated\n                 value\n"
            "a                1.500000\nb                2.000000\n\n\n\nObservations ----->\n";
        // Only the opening and closing text are compared. The observation and objective blocks
        // between them are left unchecked.
        EXPECT_EQ(rec.substr(0, head.size()), head) << k.status << k.noptmax;
        const std::string tail =
            "\n\n\nCovariance and other statistical matricies cannot be determined:\n" + k.bottom;
        ASSERT_GE(rec.size(), tail.size());
        EXPECT_EQ(rec.substr(rec.size() - tail.size()), tail) << k.status << k.noptmax;
    }
}

// A state with every restart item set to a value of its own.
void fill_state(PESTControlFile* c, slm_search_state* s) {
    // The state's arrays are sized from c, so c must be fully set up first.
    slm_search_start(c, s);
    double v = 0.125;
    // Each call returns the next value in 0.125 + k / 3, and best_jacobian takes the negated
    // values. Every field therefore gets a distinct value, and a swapped field would show after
    // the round trip.
    auto next = [&] { return v += 1.0 / 3.0; };
    for (int i = 1; i <= s->rows; ++i)
        for (int j = 1; j <= s->adjustable; ++j) {
            s->jacobian[i][j] = next();
            s->best_jacobian[i][j] = -next();
        }
    s->iteration = 3;
    s->phi = next();
    s->starting_phi = next();
    s->phi_history[1] = next();
    s->phi_history[2] = next();
    for (int i = 1; i <= c->NPAR; ++i)
        s->best_values[i] = next();
    for (int i = 1; i <= c->NOBS; ++i)
        s->best_simulated[i] = next();
    s->best_phi = next();
    s->best_iteration = 1;
    s->three_point = 1;
    // The extremes check the fixed-point writing: 1e-20 becomes 0, and 1e20 keeps all its digits.
    s->largest_relative_change = 1e-20;
    s->small_change_count = 2;
    s->last_relative_change = 1e20;
    for (int k = 1; k <= s->adjustable; ++k)
        s->start_values[k] = next();
    s->model_calls = 41;
    s->last_cyclic_column = 2;
    c->slmMethod = 1;
    c->slmFullUpdate = 1;
    c->slmFullUpdateRatio = 0.5;
    c->slmCyclicColumns = 1;
    c->RLAMBDA1 = 0.625;
}

TEST(ToolboxRestart, RoundTripAndRefusals) {
    // The restart file is written in a temporary working directory.
    korve_test::WorkInTempDir work("korve_rst");
    ASSERT_TRUE(work.ok());
    PESTControlFile c = record({{"a", "none", 1.5}, {"b", "log", 0.5}, {"f", "fixed", 2.0}}, 2);
    c.NUMLAM = 3;
    slm_search_state s;
    fill_state(&c, &s);
    FileWrite names;
    names.rstFile = "case.rst";
    ASSERT_EQ(WriteRSTFile(&c, names, &s), 0);
    const std::string text = read_file("case.rst");
    // The file opens with the SLM settings given in fill_state, with reals written to 18 decimals.
    EXPECT_EQ(text.substr(0, 30), "1\n1\n0.500000000000000000\n1\n0.0");
    EXPECT_NE(text.find("\n0.000000000000000000\n2\n100000000000000000000.000000000000000000\n"),
              std::string::npos)
        << "1e-20 is written as 0, 1e20 with all its digits";

    // The parameter values start at 0, so matching PARVAL1 below proves they were read from the
    // file.
    PESTControlFile back = record({{"a", "none", 0}, {"b", "log", 0}, {"f", "fixed", 0}}, 2);
    back.NUMLAM = 3;
    slm_search_state r;
    slm_search_start(&back, &r);
    ASSERT_EQ(ReadRSTFile(&back, names, &r), 0);
    EXPECT_EQ(back.slmMethod, 1);
    EXPECT_EQ(back.slmCyclicColumns, 1);
    EXPECT_EQ(back.RLAMBDA1, 0.625);
    // phiRatio is not read as such. It equals phi / starting_phi.
    EXPECT_NEAR(back.phiRatio, s.phi / s.starting_phi, 1e-15);
    EXPECT_EQ(r.iteration, 3);
    // With iteration 3, history slot 3 holds the current phi.
    EXPECT_NEAR(r.phi_history[3], s.phi, 1e-15) << "the last history entry is the current phi";
    EXPECT_EQ(r.model_calls, 41);
    EXPECT_EQ(r.last_cyclic_column, 2);
    // The 1e-20 that was written as zero reads back as exactly 0.
    EXPECT_EQ(r.largest_relative_change, 0.0);
    EXPECT_EQ(r.last_relative_change, 1e20);
    for (int i = 1; i <= 3; ++i) {
        EXPECT_EQ(back.params[i].PARVAL1, c.params[i].PARVAL1);
        // A relative tolerance covers the rounding to 18 decimals.
        EXPECT_NEAR(r.best_values[i], s.best_values[i], 1e-15 * std::fabs(s.best_values[i]));
    }
    for (int i = 1; i <= 2; ++i)
        for (int j = 1; j <= 2; ++j)
            EXPECT_NEAR(r.jacobian[i][j], s.jacobian[i][j], 1e-15 * std::fabs(s.jacobian[i][j]));
    EXPECT_EQ(back.observations[2].simulated1, c.observations[2].simulated1);

    // Damaged files leave the state as it was (a real beyond a double among them).
    const size_t real = text.find('.');
    ASSERT_NE(real, std::string::npos);
    // The damaged real is found as the first token with a '.', bounded by the nearest space or
    // line feed on each side. It is replaced by 1e999, which is beyond a double's range.
    const size_t real_from = text.find_last_of(" \n", real) + 1;
    const std::string infinite =
        text.substr(0, real_from) + "1e999" + text.substr(text.find_first_of(" \n", real));
    // The damaged files are a truncated file, an extra trailing token, a letter in the third
    // character and an infinite real.
    for (const std::string& damaged : {text.substr(0, text.size() / 2), text + "7\n",
                                       text.substr(0, 2) + "a" + text.substr(3), infinite}) {
        korve_test::write_file("case.rst", damaged);
        // The sentinels must survive, showing a failed read leaves both the state and the control
        // data unchanged.
        r.model_calls = -5;
        back.RLAMBDA1 = 9.0;
        ::testing::internal::CaptureStdout();
        EXPECT_EQ(ReadRSTFile(&back, names, &r), 1);
        const std::string screen = ::testing::internal::GetCapturedStdout();
        EXPECT_NE(screen.find("the restart file case.rst"), std::string::npos) << screen;
        EXPECT_EQ(r.model_calls, -5);
        EXPECT_EQ(back.RLAMBDA1, 9.0);
    }
    // An iteration number the history cannot hold.
    std::string wrong = text;
    // The first line holding just 3 is taken as the iteration number.
    const size_t at = wrong.find("\n3\n");
    ASSERT_NE(at, std::string::npos);
    wrong.replace(at, 3, "\n99\n");
    korve_test::write_file("case.rst", wrong);
    ::testing::internal::CaptureStdout();
    EXPECT_EQ(ReadRSTFile(&back, names, &r), 1);
    // NOPTMAX is 10 in the record, and the message bounds the iteration at 11.
    EXPECT_NE(::testing::internal::GetCapturedStdout().find("iteration number 99, outside 1 to 11"),
              std::string::npos);
    // Both states were started, so both are released.
    slm_search_end(&s);
    slm_search_end(&r);
}

} // namespace
