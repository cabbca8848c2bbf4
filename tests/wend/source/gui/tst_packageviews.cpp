/*
 * Checks the widgets around packages without a keyboard: the category selector, its variant for
 * packages, the tree of a package's contents and the label that takes dropped files. Each test
 * builds its own widgets and looks at their signals, models or event results. What they share is
 * the current keyboard set in initTestCase(), from which the category lists, model name and slot
 * names are taken.
 */
#include "DataCategory.h"
#include "DataCategoryComboBox.h"
#include "DataPackageTreeViews.h"
#include "KeyboardEntiretyLabel.h"
#include "KeyboardInfo.h"
#include "MessageDialog.h"
#include "MimeData.h"
#include "PackageFile.h"

#include <QApplication>
#include <QMimeData>
#include <QSignalSpy>
#include <QStandardItemModel>
#include <QtTest>
#include "TestMain.h"

using namespace nuv::lodge;
using data::DataCategory;
using data::KeyboardInfo;
using gui::DataCategoryComboBox;

namespace {

using Spy = QSignalSpy;

// The index must be below spy.count(), so the callers compare the count first.
const DataCategory *emitted(const Spy &spy, int i)
{
    return spy.at(i).at(0).value<const DataCategory *>();
}

// Plays a whole drag through the event system. The enter event has to come first, because
// QApplication passes moves and drops on to the widget that took the enter. The result says
// whether the move was accepted; without that no drop is sent, as in a real drag.
bool dropOn(gui::KeyboardEntiretyLabel &label, const QMimeData *mime)
{
    QDragEnterEvent enter(QPoint(5, 5), Qt::CopyAction, mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&label, &enter);
    QDragMoveEvent move(QPoint(5, 5), Qt::CopyAction, mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&label, &move);
    if (!move.isAccepted())
        return false;
    QDropEvent drop(QPoint(5, 5), Qt::CopyAction, mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&label, &drop);
    return true;
}

} // namespace

class TestPackageViews : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        KeyboardInfo::keyboardInfoList();
        // Set once for the whole run, since the tests only read it.
        KeyboardInfo::sm_nowKeyboard = data::qorv517Info();
        gui::MessageDialog::initialize();
        gui::MessageDialog::setEnabled(false);
    }

    void selectorReloads();
    void selectorMaskAndPackageVariant();
    void allContentsTreeKeepsCollapsedCategories();
    void labelTakesOneAcceptedFile();
};

// The spy count grows by one with each announced category: 1 after the first load, 2 after the
// selection, 3 after the unchanged reload and 4 after the fallback.
void TestPackageViews::selectorReloads()
{
    DataCategoryComboBox box;
    Spy spy(&box, &DataCategoryComboBox::currentCategoryChanged);
    // Before the first load there is no category, so even an explicit request announces nothing.
    box.emitCurrentCategoryChangedSignal();
    QCOMPARE(spy.count(), 0);
    box.reload();
    const auto &infos = KeyboardInfo::sm_nowKeyboard->dataCategoryInfoList();
    QCOMPARE(box.count(), infos.size());
    QCOMPARE(spy.count(), 1);
    QCOMPARE(emitted(spy, 0), infos.first().category);

    box.setCurrentIndex(1);
    QCOMPARE(spy.count(), 2);
    QCOMPARE(emitted(spy, 1), infos.at(1).category);
    // An unchanged model keeps the selection and announces it once.
    box.reload();
    QCOMPARE(spy.count(), 3);
    QCOMPARE(emitted(spy, 2), infos.at(1).category);
    QCOMPARE(box.currentIndex(), 1);
    // A list without the current category falls back to the first.
    box.reload(data::DataCategoryList {data::songDataCategory(), data::phraseDataCategory()});
    QCOMPARE(spy.count(), 4);
    QCOMPARE(emitted(spy, 3), data::songDataCategory());
    // With nothing left to select there is no announcement, so the count stays at 4.
    box.reload(data::DataCategoryList {});
    QCOMPARE(box.count(), 0);
    QCOMPARE(spy.count(), 4);
}

void TestPackageViews::selectorMaskAndPackageVariant()
{
    DataCategoryComboBox box;
    // Set before reload(), which builds the list. The loop shows that the patch category is gone,
    // the count that nothing else is.
    box.setProperty("categoryMask", QStringList {QStringLiteral("PATCH")});
    box.reload();
    for (int i = 0; i < box.count(); ++i)
        QVERIFY(box.categoryAt(i) != data::patchDataCategory());
    QCOMPARE(box.count(), KeyboardInfo::sm_nowKeyboard->dataCategoryInfoList().size() - 1);

    gui::DataCategoryComboBoxForPackage forPackage;
    forPackage.reload();
    // No package and a package of an unknown model both give an empty list; only a known model
    // name brings in categories.
    QCOMPARE(forPackage.count(), 0);
    file::PackageFile package;
    package.modelName = QStringLiteral("NOSUCH");
    forPackage.package = &package;
    forPackage.reload();
    QCOMPARE(forPackage.count(), 0);
    package.modelName = KeyboardInfo::sm_nowKeyboard->modelName();
    // The box keeps a pointer, so the changed model name counts from the next reload() without
    // setting the package again.
    forPackage.reload();
    QCOMPARE(forPackage.count(), KeyboardInfo::sm_nowKeyboard->dataCategoryInfoList().size());
}

void TestPackageViews::allContentsTreeKeepsCollapsedCategories()
{
    gui::DataPackageAllContentsTreeView view;
    file::PackageFile package = file::PackageFile::createInitialData(
            KeyboardInfo::sm_nowKeyboard->getCategoryNameAndAreaNumList(),
            KeyboardInfo::sm_nowKeyboard->modelName());
    // Changes the local package only; the view shows nothing of it until the next reload().
    const auto fill = [&package](const char *category, int slot) {
        file::PackageFileElement e;
        e.archiveFileName = QStringLiteral("%1.X").arg(slot);
        e.displayFileName = QStringLiteral("file%1").arg(slot);
        e.fileSize = 10;
        package.categories[QLatin1String(category)].assign(slot, e);
    };
    view.reload(package);
    // The model stays the same object through the reloads, but its items are fetched again after
    // each one.
    QStandardItemModel *model = view.treeModel();
    QCOMPARE(model->rowCount(), 1);
    // Categories without files get no row, so a fresh package shows its top item alone.
    QCOMPARE(model->item(0)->rowCount(), 0);

    fill("PHRASE", 0);
    fill("PHRASE", 5);
    fill("SONG", 1);
    view.reload(QVariant::fromValue(package));
    QStandardItem *top = model->item(0);
    QCOMPARE(top->rowCount(), 2);
    QCOMPARE(top->child(0)->text(), data::phraseDataCategory()->displayName());
    QCOMPARE(top->child(0)->rowCount(), 2);
    // Row 1 is slot 5, the second filled one: empty slots are skipped and the name comes from the
    // keyboard's numbering. The second column shows the display name, not the archive name "5.X".
    QCOMPARE(top->child(0)->child(1, 0)->text(),
             KeyboardInfo::sm_nowKeyboard->areaNumberToUiString(
                     data::phraseDataCategory()->psCategory(), sysex::PS::User, 5));
    QCOMPARE(top->child(0)->child(1, 1)->text(), QStringLiteral("file5"));
    QVERIFY(view.isExpanded(top->index()) && view.isExpanded(top->child(0)->index()));

    view.collapse(top->child(0)->index());
    fill("ARPEGGIO", 2);
    view.reload(QVariant::fromValue(package));
    top = model->item(0);
    QCOMPARE(top->rowCount(), 3);
    // Only the phrase category, collapsed before the reload, stays closed. The arpeggio category
    // is new and opens like the others.
    for (int i = 0; i < top->rowCount(); ++i)
        QCOMPARE(view.isExpanded(top->child(i)->index()),
                 top->child(i)->text() != data::phraseDataCategory()->displayName());

    // An invalid variant stands for no package: the view is disabled and even the top item goes.
    view.reload(QVariant());
    QVERIFY(!view.isEnabled());
    QCOMPARE(model->rowCount(), 0);
}

void TestPackageViews::labelTakesOneAcceptedFile()
{
    gui::KeyboardEntiretyLabel label;
    label.setAcceptDrops(true);
    // Matched without regard to case, as p.zpk below is taken. None of the /tmp files is created
    // here; the names alone decide.
    label.acceptedExtension = QStringLiteral(".ZPK");
    QSignalSpy dropped(&label, &gui::KeyboardEntiretyLabel::packageFileDropped);
    QMimeData two;
    two.setUrls({QUrl::fromLocalFile(QStringLiteral("/tmp/a.ZPK")),
                 QUrl::fromLocalFile(QStringLiteral("/tmp/b.ZPK"))});
    // Two files are refused although each has the right extension.
    QVERIFY(!dropOn(label, &two));
    QMimeData song;
    song.setUrls({QUrl::fromLocalFile(QStringLiteral("/tmp/a.ZSQ"))});
    QVERIFY(!dropOn(label, &song));
    QMimeData one;
    one.setUrls({QUrl::fromLocalFile(QStringLiteral("/tmp/p.zpk"))});
    QVERIFY(dropOn(label, &one));
    QCOMPARE(dropped.count(), 1);
    QCOMPARE(dropped.first().at(0).toString(), QStringLiteral("/tmp/p.zpk"));
    // The program's own payload counts its file list.
    QWidget list;
    data::MimeData own(&list);
    // Carries no URLs set here, only the path list, and still brings the drop count to 2.
    own.filePaths = QStringList {QStringLiteral("/tmp/q.ZPK")};
    QVERIFY(dropOn(label, &own));
    QCOMPARE(dropped.count(), 2);

    // Drops are switched on here as well, so the refusal comes from the accepted extension left
    // unset.
    gui::KeyboardEntiretyLabel plain;
    plain.setAcceptDrops(true);
    QVERIFY(!dropOn(plain, &one));
}

BRIMLET_TEST_MAIN(TestPackageViews)
#include "tst_packageviews.moc"
