// The video bench's options and the targets its rows are held to.
#include "bench/video/video_bench_rules.h"

#include <gtest/gtest.h>

namespace {

using bench::AppFigures;
using bench::BareFigures;
using bench::VideoConfiguration;

TEST(VideoBenchOptionsTest, ReadsEachOption) {
    QString error;
    const auto defaults = bench::parseVideoBenchArguments({}, &error);
    ASSERT_TRUE(defaults);
    EXPECT_EQ(defaults->seconds, 10);
    EXPECT_EQ(defaults->rounds, 1);
    EXPECT_FALSE(defaults->load);
    EXPECT_TRUE(defaults->only.isEmpty());

    const auto all = bench::parseVideoBenchArguments(
        {"--seconds", "2.5", "--only", "1920x1080@60", "--rounds", "3", "--load"}, &error);
    ASSERT_TRUE(all) << error.toStdString();
    // The duration may be a fraction, while a fractional round count is refused in the next test.
    EXPECT_EQ(all->seconds, 2.5);
    EXPECT_EQ(all->only, "1920x1080@60");
    EXPECT_EQ(all->rounds, 3);
    EXPECT_TRUE(all->load);
    // A plain --load leaves the job count at 0, which cannot be confused with a count the user
    // gave, since --load-jobs 0 is refused.
    EXPECT_EQ(all->loadJobs, 0);

    // A job count asks for the load too.
    const auto jobs = bench::parseVideoBenchArguments({"--load-jobs", "4"}, &error);
    ASSERT_TRUE(jobs);
    EXPECT_TRUE(jobs->load);
    EXPECT_EQ(jobs->loadJobs, 4);
}

// The cases cover a missing value, zero and negative numbers, text, infinity, a fraction where a
// whole count is needed, an unknown option and a stray argument.
TEST(VideoBenchOptionsTest, RefusesWhatItCannotUse) {
    const QStringList cases[] = {
        {"--seconds"},        {"--seconds", "0"}, {"--seconds", "-3"}, {"--seconds", "ten"},
        {"--seconds", "inf"}, {"--rounds", "0"},  {"--rounds", "2.5"}, {"--load-jobs", "0"},
        {"--load-jobs"},      {"--only"},         {"--fast"},          {"10"},
    };
    for (const QStringList& arguments : cases) {
        // A new string for each case, so that a message left by an earlier one cannot satisfy the
        // check below.
        QString error;
        EXPECT_FALSE(bench::parseVideoBenchArguments(arguments, &error))
            << arguments.join(' ').toStdString();
        EXPECT_FALSE(error.isEmpty()) << arguments.join(' ').toStdString();
    }
}

// A zero numerator is a real result of 0, but a zero or negative denominator gives no value at
// all, which callers must tell apart from 0.
TEST(VideoBenchTargetsTest, Ratio) {
    EXPECT_EQ(bench::ratio(30, 20), 1.5);
    EXPECT_EQ(bench::ratio(0, 20), 0.0);
    EXPECT_FALSE(bench::ratio(30, 0));
    EXPECT_FALSE(bench::ratio(30, -1));
}

// 1280×720@30 holds the controller's CPU to the bare receiver's; the others do not.
const VideoConfiguration k720{"1280x720@30", 1280, 720, 30, 25.0, true};
// The empty optional means that p50 has no bound of its own here, unlike the 25 ms above.
const VideoConfiguration k1080at60{"1920x1080@60", 1920, 1080, 60, std::nullopt, false};

TEST(VideoBenchTargetsTest, EachTargetOnItsOwn) {
    // Met with room on every target: p50 20 against a bare 18 (1.11×), p95 24 (1.2× of p50),
    // controller 100 % against a bare receiver's 40 % (2.5×), 30 frames/s.
    const AppFigures app{30, 20, 24, 40, 100};
    // After the first figure come p50, p95, sender CPU and receiver CPU. The receiver's 40 is what
    // the controller's CPU is divided by.
    const BareFigures bare{30, 18, 21, 30, 40};
    // Changes a copy of the baseline that meets every target, so a row states just the figures
    // that differ and its misses can come from nothing else.
    auto appWith = [&](auto change) {
        AppFigures figures = app;
        change(figures);
        return figures;
    };
    auto bareWith = [&](auto change) {
        BareFigures figures = bare;
        change(figures);
        return figures;
    };
    // Limits are inclusive, and the rows sit on both sides of them: 27 / 30 = 0.9 is held and 26.9
    // / 30 is not; 20 / 16 = 1.25 is met and 20 / 15.9 = 1.26 is not; 26 / 20 = 1.3 is met and
    // 26.1 / 20 is not; 120 / 40 = 3 is met and 121 / 40 is not.
    const struct {
        const char* what;
        VideoConfiguration configuration;
        AppFigures app;
        std::optional<BareFigures> bare;
        QStringList missed;
    } cases[] = {
        {"all met", k720, app, bare, {}},
        {"27 of 30 frames/s is held",
         k720,
         appWith([](AppFigures& f) { f.framesPerSecond = 27; }),
         bare,
         {}},
        {"26.9 frames/s is not",
         k720,
         appWith([](AppFigures& f) { f.framesPerSecond = 26.9; }),
         bare,
         {"frame rate"}},
        {"53 of 60 frames/s is not held", k1080at60, app, bare, {"frame rate"}},
        {"p50 over its own bound",
         k720,
         appWith([](AppFigures& f) {
             // 25.5 breaks the 25 ms bound alone: p95 is 30 / 25.5 = 1.18 times p50, and the bare
             // p50 is raised to 24 because 25.5 / 18 = 1.42 would miss the bare target too.
             f.p50Ms = 25.5;
             f.p95Ms = 30;
         }),
         bareWith([](BareFigures& f) { f.p50Ms = 24; }),
         {"p50"}},
        {"p50 at 1.25x bare is met",
         k720,
         appWith([](AppFigures& f) { f.p95Ms = 25; }),
         bareWith([](BareFigures& f) { f.p50Ms = 16; }),
         {}},
        {"p50 over 1.25x bare",
         k720,
         app,
         bareWith([](BareFigures& f) { f.p50Ms = 15.9; }),
         {"p50 of bare"}},
        {"p95 at 1.3x p50 is met", k720, appWith([](AppFigures& f) { f.p95Ms = 26; }), bare, {}},
        {"p95 over 1.3x p50",
         k720,
         appWith([](AppFigures& f) { f.p95Ms = 26.1; }),
         bare,
         {"p95 of p50"}},
        {"no p50 at all", k720, appWith([](AppFigures& f) { f.p50Ms = 0; }), bare, {"p95 of p50"}},
        {"controller CPU at 3x is met",
         k720,
         appWith([](AppFigures& f) { f.controllerCpu = 120; }),
         bare,
         {}},
        {"controller CPU over 3x",
         k720,
         appWith([](AppFigures& f) { f.controllerCpu = 121; }),
         bare,
         {"controller CPU of bare"}},
        {"controller CPU not held where not asked",
         VideoConfiguration{"1920x1080@30", 1920, 1080, 30, 35.0, false},
         appWith([](AppFigures& f) { f.controllerCpu = 500; }),
         bare,
         {}},
        {"a bare receiver that used no CPU gives no ratio",
         k720,
         app,
         bareWith([](BareFigures& f) { f.receiverCpu = 0; }),
         {"controller CPU of bare"}},
        {"no bare pipeline", k720, app, std::nullopt, {"bare pipeline"}},
        {"several at once",
         k720,
         appWith([](AppFigures& f) {
             // Every target is missed at once: 10 of 30 frames, 40 ms against 25, 80 / 40 = 2, 40
             // / 18 = 2.2 and 300 / 40 = 7.5.
             f.framesPerSecond = 10;
             f.p50Ms = 40;
             f.p95Ms = 80;
             f.controllerCpu = 300;
         }),
         bare,
         {"frame rate", "p50", "p95 of p50", "p50 of bare", "controller CPU of bare"}},
    };
    for (const auto& each : cases) {
        // The lists are compared in order, so the order of the reported names counts too. A ratio
        // that cannot be formed is a miss: a p50 of 0 fails "p95 of p50", and a receiver CPU of 0
        // fails the controller's target. Without a bare pipeline, one entry stands in for the
        // comparisons with it.
        EXPECT_EQ(bench::missedTargets(each.configuration, each.app, each.bare), each.missed)
            << each.what;
    }
}

TEST(VideoBenchTargetsTest, MediansOfRoundsAreTakenPerFigure) {
    // Each figure's median comes from a different round: figures are not kept together by round.
    const std::vector<AppFigures> app{
        {30, 20, 30, 40, 100}, {29, 25, 24, 50, 90}, {28, 22, 26, 60, 120}};
    // The frame rates 30, 29, 28 give 29 from the second round, the p95 values 30, 24, 26 give 26
    // from the third, and the controller CPU of 100 comes from the first.
    const AppFigures appMedian = bench::medianFigures(app);
    EXPECT_EQ(appMedian.framesPerSecond, 29);
    EXPECT_EQ(appMedian.p50Ms, 22);
    EXPECT_EQ(appMedian.p95Ms, 26);
    EXPECT_EQ(appMedian.hostCpu, 50);
    EXPECT_EQ(appMedian.controllerCpu, 100);

    // An even count: the mean of the two middle values.
    const std::vector<BareFigures> bare{{30, 18, 20, 30, 40}, {30, 14, 22, 34, 30}};
    const BareFigures bareMedian = bench::medianFigures(bare);
    EXPECT_EQ(bareMedian.p50Ms, 16);
    EXPECT_EQ(bareMedian.p95Ms, 21);
    EXPECT_EQ(bareMedian.senderCpu, 32);
    EXPECT_EQ(bareMedian.receiverCpu, 35);

    // No rounds give zeros instead of a failure. The vector type is spelled out because {} alone
    // would not say which figures are meant.
    EXPECT_EQ(bench::medianFigures(std::vector<AppFigures>{}).p50Ms, 0);
}

// The text has the form of Linux's /proc/loadavg, but the first field alone is enough. It must be
// a whole, non-negative number: "1.2x" gives no value, not 1.2, and empty text gives none, not 0.
TEST(VideoBenchTargetsTest, LoadAverageIsTheFirstField) {
    const struct {
        const char* text;
        std::optional<double> load;
    } cases[] = {
        {"0.52 0.58 0.59 1/467 12345\n", 0.52},
        {"25.79 10.77 6.84 30/900 4242", 25.79},
        {"3.5\n", 3.5},
        {"", std::nullopt},
        {"busy 1 2", std::nullopt},
        {"-1 0 0", std::nullopt},
        {"1.2x 0 0", std::nullopt},
    };
    for (const auto& each : cases) {
        EXPECT_EQ(bench::parseLoadAverage(each.text), each.load) << each.text;
    }
}

}  // namespace
