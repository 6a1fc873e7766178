/*
 * Drives the C interface that builds a view controller, with a fake module playing the app. A test
 * makes a project with makeProject, creates a controller from it and then waits with waitUntil for
 * what the module leaves behind. Those traces are dynamic fakeApp properties on qApp, which the
 * tests share, so they are cleared before each fixture test. The parameterised cases and the
 * zero-size case expect creation to give a null controller instead.
 */
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QTemporaryDir>

#include "telmora/engine.h"
#include "telmora/engine_context.h"
#include "telmora/messenger.h"
#include "tests/support/qt_wait.h"

namespace {

// The fake module lies beside the test program, so relative paths name it from the program's
// folder.
class ViewControllerTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Setting an invalid QVariant removes a dynamic property. Without this, a value from an
        // earlier test would satisfy isValid() and end a wait before the module had run.
        for (const char* key :
             {"fakeApp.arguments", "fakeApp.answer", "fakeApp.entry", "fakeApp.assetsDir"}) {
            qApp->setProperty(key, QVariant());
        }
        ASSERT_EQ(TmEngineInitialize("engine_tests"), 0);
    }
    void TearDown() override {
        // The controller goes before the project it was created from. Either may be null here,
        // since TearDown also runs after a failed creation or a failed SetUp.
        if (controller_) {
            TmViewControllerDestroy(controller_);
        }
        if (project_) {
            TmEngineProjectDestroy(project_);
        }
        QDir::setCurrent(savedCwd_);
    }
    // The fixture keeps the returned project and TearDown destroys it. Call this once per test: a
    // second call would overwrite the only reference to the first project.
    TmEngineProjectRef makeProject(const char* module, const char* entry = nullptr) {
        const TmEngineProjectProperties properties{"data/assets", "data/icudtl.dat", module};
        project_ = TmEngineProjectCreate(&properties);
        TmEngineProjectSetEntrypoint(project_, entry);
        return project_;
    }

    // Read while the fixture is constructed, which gtest does anew for each test, so it holds the
    // folder from before the body changes it.
    QString savedCwd_ = QDir::currentPath();
    TmEngineProjectRef project_ = nullptr;
    TmViewControllerRef controller_ = nullptr;
};

TEST_F(ViewControllerTest, RunsTheEntryPointOnTheLoopWithArgumentsAndPlugins) {
    makeProject("fake_app.so");
    const char* args[] = {"--one", "two words", "设备"};
    TmEngineProjectSetEntrypointArguments(project_, 3, args);

    // Another working directory must not matter: paths resolve against the program's folder.
    QTemporaryDir elsewhere;
    QDir::setCurrent(elsewhere.path());

    controller_ = TmViewControllerCreate(640, 480, project_);
    ASSERT_NE(controller_, nullptr);
    TmEngineRef engine = TmViewControllerGetEngine(controller_);
    ASSERT_NE(engine, nullptr);
    ASSERT_NE(TmViewControllerGetView(controller_), nullptr);

    // The entry point has not run yet: a plug-in registered now answers the app's first call.
    EXPECT_FALSE(qApp->property("fakeApp.arguments").isValid());
    auto* registrar =
        telmora::registrarFromRef(TmEngineGetPluginRegistrarForPlugin(engine, "Test"));
    registrar->messenger()->setMethodHandler(
        "test/late",
        [](const telmora::MethodCall&, const telmora::Reply& r) { r.success("pong"); });

    ASSERT_TRUE(tmtest::waitUntil([] { return qApp->property("fakeApp.answer").isValid(); }));
    EXPECT_EQ(qApp->property("fakeApp.answer").toString(), "pong");
    EXPECT_EQ(qApp->property("fakeApp.arguments").toStringList(),
              (QStringList{"--one", "two words", "设备"}));
    EXPECT_EQ(qApp->property("fakeApp.assetsDir").toString(),
              QCoreApplication::applicationDirPath() + "/data/assets");
}

TEST_F(ViewControllerTest, ReportsTheFirstFrameOnceTheAppHasContent) {
    makeProject("fake_app.so");
    controller_ = TmViewControllerCreate(320, 200, project_);
    ASSERT_NE(controller_, nullptr);
    int frames = 0;
    // The lambda captures nothing, so it converts to a plain function pointer; the counter reaches
    // it through the void pointer.
    TmEngineSetNextFrameCallback(
        TmViewControllerGetEngine(controller_), [](void* count) { ++*static_cast<int*>(count); },
        &frames);
    EXPECT_FALSE(TmViewIsVisible(TmViewControllerGetView(controller_)));
    ASSERT_TRUE(tmtest::waitUntil([&] { return frames > 0; }));
    // The predicate never holds, so this waits out its full limit and gives an unwanted second
    // callback the time to raise the count to 2.
    tmtest::waitUntil([] { return false; }, 100);
    EXPECT_EQ(frames, 1);
}

TEST_F(ViewControllerTest, NamedEntryPointRuns) {
    makeProject("fake_app.so", "second");
    controller_ = TmViewControllerCreate(320, 200, project_);
    ASSERT_NE(controller_, nullptr);
    ASSERT_TRUE(tmtest::waitUntil([] { return qApp->property("fakeApp.entry").isValid(); }));
    EXPECT_EQ(qApp->property("fakeApp.entry").toString(), "second");
}

struct BrokenModuleCase {
    const char* module;
    const char* entry;
};

class BrokenModule : public ViewControllerTest,
                     public ::testing::WithParamInterface<BrokenModuleCase> {};

TEST_P(BrokenModule, FailsTheStartWithTheMessage) {
    makeProject(GetParam().module, GetParam().entry);
    ::testing::internal::CaptureStderr();
    controller_ = TmViewControllerCreate(320, 200, project_);
    // Fetching the text also ends the capture. gtest allows one stderr capture at a time, so it
    // must end before another test starts its own.
    const std::string err = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(controller_, nullptr);
    EXPECT_NE(err.find("Failed to create view controller."), std::string::npos) << err;
}

INSTANTIATE_TEST_SUITE_P(Cases, BrokenModule,
                         ::testing::Values(BrokenModuleCase{"data/missing.so", nullptr},
                                           BrokenModuleCase{"fake_app.so", "absent"},
                                           // not a shared library at all
                                           BrokenModuleCase{"engine_tests", nullptr}));

TEST(ViewControllerSize, ZeroSizeFails) {
    const TmEngineProjectProperties properties{"data/assets", nullptr, "fake_app.so"};
    TmEngineProjectRef project = TmEngineProjectCreate(&properties);
    ::testing::internal::CaptureStderr();
    // A failed EXPECT lets the test go on, so the capture is still ended and the project, which no
    // fixture owns here, is still destroyed.
    EXPECT_EQ(TmViewControllerCreate(0, 0, project), nullptr);
    ::testing::internal::GetCapturedStderr();
    TmEngineProjectDestroy(project);
}

}  // namespace
