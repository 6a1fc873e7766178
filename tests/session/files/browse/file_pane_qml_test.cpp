// What the file manager's views will bind to: a pane's listing, settings, order and selection
// read from QML, and their change signals.
#include <gtest/gtest.h>

#include <QQmlComponent>
#include <QQmlEngine>

#include "app/session/files/browse/FilePaneController.h"
#include "app/session/files/browse/TransferJobList.h"
#include "browse_fixture.h"

namespace {

using app::Json;

// Loads a small QML object whose properties are bound to a remote pane and a job list, changes
// both from C++ and reads the properties back. Nothing asks the bindings to run again, so a
// property only follows if the C++ side sent its change signal. The pane's links do nothing,
// because listings are handed to it directly.
constexpr char kScene[] = R"(
import QtQml
import Telmora
QtObject {
    required property FilePaneController pane
    required property TransferJobList jobs
    property string path: pane.listing.path
    property int count: pane.listing.entries.length
    property string firstName: count > 0 ? pane.listing.entries[0].name : ""
    property int firstType: count > 0 ? pane.listing.entries[0].entryType : 0
    property bool windows: pane.location.isWindows
    property bool bySize: pane.sortBy === FileEnums.SortBy.Size
    property int selected: pane.selection.count
    property bool lastDone: jobs.count > 0 && jobs.jobs[jobs.count - 1].state === FileEnums.JobState.Done
}
)";

class FilePaneQmlTest : public tmtest::BrowseFolderTest {
protected:
    app::TransferIdCounter ids;
    app::TransferJobList jobs{ids};
    app::FilePaneController pane{
        false,
        {.sendFileCommand = [](const QString&, const Json&) {},
         .startFileJob = [](qint64, QString, int, QString, qint64, bool) {}},
        files,
        jobs};
    QQmlEngine engine;
    // Declared last so that it is destroyed first, while the engine, the pane and the job list its
    // bindings read are still alive.
    std::unique_ptr<QObject> view;

    void SetUp() override {
        engine.addImportPath(QStringLiteral("qrc:/qt/qml"));
        QQmlComponent component(&engine);
        component.setData(kScene, QUrl(QStringLiteral("qrc:/tests/session/files/Scene.qml")));
        // Both properties are marked required in the scene, so they have to be given at creation.
        // Setting them afterwards would be too late and no object would be made.
        view.reset(component.createWithInitialProperties(
            {{"pane", QVariant::fromValue(&pane)}, {"jobs", QVariant::fromValue(&jobs)}}));
        // A fatal failure in SetUp keeps the test body from running, so read() does not meet a
        // null view.
        ASSERT_TRUE(view) << component.errorString().toStdString();
    }
    QVariant read(const char* name) const { return view->property(name); }
};

TEST_F(FilePaneQmlTest, ViewsFollowTheListingTheSettingsAndTheJobs) {
    EXPECT_EQ(read("count").toInt(), 0);
    ASSERT_TRUE(pane.applyRemoteListing({{"path", "/srv"},
                                         {"id", 0},
                                         {"entries",
                                          {{{"name", "small"},
                                            {"path", "/srv/small"},
                                            {"entry_type", 4},
                                            {"modified_time", 1},
                                            {"size", 1}},
                                           {{"name", "big"},
                                            {"path", "/srv/big"},
                                            {"entry_type", 4},
                                            {"modified_time", 1},
                                            {"size", 9}}}}}));
    EXPECT_EQ(read("path").toString(), "/srv");
    EXPECT_EQ(read("count").toInt(), 2);
    EXPECT_EQ(read("firstName").toString(), "small");
    EXPECT_EQ(read("firstType").toInt(), 4);

    pane.setSortOrder(app::SortBy::Size);
    EXPECT_TRUE(read("bySize").toBool());
    // The larger file comes first when sorting by size: 9 before 1.
    EXPECT_EQ(read("firstName").toString(), "big");

    pane.setLocation({QStringLiteral("C:\\"), false, true});
    EXPECT_TRUE(read("windows").toBool());

    // After sorting, the first entry is "big", whose size matches the total reported for the job
    // below.
    pane.selection()->add(pane.listing().entries[0]);
    EXPECT_EQ(read("selected").toInt(), 1);

    const qint64 id = jobs.addJob(pane.listing().entries[0]);
    // The job is already the last in the list, so false here comes from its state and not from an
    // empty list.
    EXPECT_FALSE(read("lastDone").toBool());
    // The id ties the report to the job that was just added, and the change of its state has to
    // reach the binding.
    jobs.markJobDone({{"id", id}, {"totalSize", 9}, {"file_num", 1}});
    EXPECT_TRUE(read("lastDone").toBool());
}

}  // namespace
