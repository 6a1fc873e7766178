// The state of the file manager page: which pane is shown, the multiple selection and its mode,
// the status card, and what the page's buttons, rows and dialogs do. The page makes it and hands
// it the session's file transfer manager; everything it shows comes from the manager's panes.
#pragma once

#include <qcoro/qcorotask.h>
#include <qqmlintegration.h>
#include <QElapsedTimer>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QTimer>
#include <QVariantList>

#include "app/session/files/browse/FileEntry.h"
#include "app/session/files/browse/FileEnums.h"
#include "app/session/files/browse/FileTransferManager.h"
#include "app/session/files/view/ConfirmationPrompt.h"
#include "app/session/files/view/FileManagerRules.h"

namespace app {

class FileManagerPageState : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(
        app::FileTransferManager* manager READ manager WRITE setManager NOTIFY managerChanged)
    // FileEnums.SelectMode values, read as numbers: the enumerations stay registered once, with
    // their own namespace.
    Q_PROPERTY(int selectMode READ selectModeValue NOTIFY selectModeChanged)
    Q_PROPERTY(int shownSide READ shownSideValue NOTIFY shownPaneChanged)
    Q_PROPERTY(bool showLocal READ showLocal NOTIFY shownPaneChanged)
    Q_PROPERTY(app::FilePaneController* shownPane READ shownPane NOTIFY shownPaneChanged)
    // Rows show check boxes instead of their menus.
    Q_PROPERTY(bool checkBoxesShown READ checkBoxesShown NOTIFY rowModeChanged)
    // A folder is made on this device only: not offered while the peer's pane is shown.
    Q_PROPERTY(bool createFolderOffered READ showLocal NOTIFY shownPaneChanged)
    // The shown pane's listing, its path bar and its footer.
    Q_PROPERTY(QVariantList entries READ entries NOTIFY listingShown)
    Q_PROPERTY(QString footerText READ footerText NOTIFY listingShown)
    Q_PROPERTY(QStringList breadcrumbSegments READ breadcrumbSegments NOTIFY listingShown)
    // Changes whenever either pane's selection does: rows ask again whether they are selected.
    Q_PROPERTY(int selectionRevision READ selectionRevision NOTIFY selectionChanged)
    Q_PROPERTY(int cardKind READ cardKind NOTIFY cardChanged)
    Q_PROPERTY(QString cardTitle READ cardTitle NOTIFY cardChanged)
    Q_PROPERTY(QString cardSubtitle READ cardSubtitle NOTIFY cardChanged)
    Q_PROPERTY(bool cardOffersSwitch READ cardOffersSwitch NOTIFY cardChanged)
    Q_PROPERTY(bool cardOffersPaste READ cardOffersPaste NOTIFY cardChanged)
    Q_PROPERTY(bool cardOffersDelete READ cardOffersDelete NOTIFY cardChanged)
    Q_PROPERTY(bool cardDeleteEnabled READ cardDeleteEnabled NOTIFY cardChanged)

public:
    // The card kinds as QML reads them (StatusCardKind).
    enum CardKind { CardNone, CardInProgress, CardDone, CardFailed, CardPaste, CardSelected };
    Q_ENUM(CardKind)

    explicit FileManagerPageState(QObject* parent = nullptr);
    ~FileManagerPageState() override;

    FileTransferManager* manager() const { return manager_; }
    // Set once, by the page.
    void setManager(FileTransferManager* manager);

    SelectMode selectMode() const { return selectMode_; }
    int selectModeValue() const { return int(selectMode_); }
    int shownSideValue() const { return int(shownSide()); }
    SelectMode shownSide() const { return showLocal_ ? SelectMode::Local : SelectMode::Remote; }
    bool showLocal() const { return showLocal_; }
    FilePaneController* shownPane() const;
    FilePaneController* hiddenPane() const;
    bool checkBoxesShown() const;
    const QVariantList& entries() const { return entries_; }
    QString footerText() const;
    const QStringList& breadcrumbSegments() const { return breadcrumb_.segments; }
    int selectionRevision() const { return selectionRevision_; }
    const StatusCard& card() const { return card_; }
    int cardKind() const { return int(card_.kind); }
    const QString& cardTitle() const { return card_.title; }
    const QString& cardSubtitle() const { return card_.subtitle; }
    bool cardOffersSwitch() const { return card_.offersSwitch; }
    bool cardOffersPaste() const { return card_.offersPaste; }
    bool cardOffersDelete() const { return card_.offersDelete; }
    bool cardDeleteEnabled() const { return card_.deleteEnabled; }

    // The page opened: both panes go back to their home folders (not awaited).
    Q_INVOKABLE void open();

    // A running multiple selection ends; else one starts in the local or the remote pane.
    Q_INVOKABLE void toggleSelectMode(bool isLocal);
    // The selection that holds entries, or null. Both holding entries is a broken state: both
    // are cleared.
    SelectedEntries* activeSelection();

    // The side switch; the card's switch-pane action flips it.
    Q_INVOKABLE void chooseSide(bool local);
    Q_INVOKABLE void switchPane();

    // The card's actions.
    Q_INVOKABLE void paste();
    Q_INVOKABLE void deleteSelected();
    Q_INVOKABLE void closeCard();

    // The shown pane's rows, by their index in its listing.
    Q_INVOKABLE void tapRow(int index);
    Q_INVOKABLE void longPressRow(int index);
    Q_INVOKABLE void checkRow(int index, bool checked);
    // "delete" or "multi_select".
    Q_INVOKABLE void rowMenu(int index, const QString& value);
    Q_INVOKABLE bool rowSelected(int index) const;
    Q_INVOKABLE QString rowSubtitle(int index) const;

    // The path bar and the toolbar of the shown pane.
    Q_INVOKABLE void openHome();
    Q_INVOKABLE void openSegment(int index);
    Q_INVOKABLE void goBack();
    Q_INVOKABLE void goUp();
    // A FileEnums.SortBy value.
    Q_INVOKABLE void setSortOrder(int sortBy);
    Q_INVOKABLE void refresh();
    Q_INVOKABLE void toggleHidden();
    Q_INVOKABLE void createFolder(const QString& name);

    // The delete confirmation's answer: 1 yes ("Ok"), 0 no ("Cancel"), anything else closed
    // without a choice.
    Q_INVOKABLE void settleConfirmation(int verdict);

    QCoro::Task<> createFolderTask(QString name);
    // The card's delete, awaited.
    QCoro::Task<> deleteSelectedTask();
    // Asks for each entry of a selection of that pane, then refreshes the pane.
    QCoro::Task<> deleteSelection(FilePaneController* pane, bool selectionIsLocal,
                                  QList<FileEntry> entries);
    // Asks for a file, for an empty folder, or for each item of a local folder and the folder
    // after its last item.
    QCoro::Task<> deleteEntry(FilePaneController* pane, FileEntry entry);

signals:
    void managerChanged();
    void selectModeChanged();
    void shownPaneChanged();
    void rowModeChanged();
    void listingShown();
    void selectionChanged();
    void cardChanged();
    // Show the confirmation dialog; answer with settleConfirmation.
    void confirmationRequested(const QString& title, const QString& text);

private:
    void setSelectMode(SelectMode mode);
    void setShowLocal(bool local);
    void showListing();
    void rebuildCard();
    // Job changes: a speed-only change is shown at most once per refresh interval, the last one
    // when the interval ends; any other change at once.
    void refreshCardForJobs();
    StatusCard currentCard();
    void showCard(StatusCard card);
    const FileEntry* rowEntry(int index) const;

    QPointer<FileTransferManager> manager_;
    SelectMode selectMode_ = SelectMode::None;
    bool showLocal_ = true;
    QVariantList entries_;
    Breadcrumb breadcrumb_;
    int selectionRevision_ = 0;
    StatusCard card_;
    QElapsedTimer speedShown_;  // since the last speed-only change was shown; invalid: none yet
    QTimer speedRefresh_;
    ConfirmationPrompt* prompt_;  // a child: it ends an open question after this is gone
};

}  // namespace app
