/*
 * Builds the preference page by hand and ties its widgets to Settings and the MIDI devices. A user
 * change is stored at once, and a change of device or of automatic search also starts a
 * single-shot timer whose timeout asks for a new connection; the outcome is shown by
 * onSuccessMidiDeviceConnection() or onFailMidiDeviceConnection(). Two flags, m_reloading and
 * m_deviceListReady, tell changes made by the code from those made by the user. The calibration at
 * the end tries send intervals from short to long and stores the first that loses nothing.
 */
#include "PreferenceWidget.h"

#include "DeviceHandler.h"
#include "FileChooser.h"
#include "KeyboardCommunicator.h"
#include "KeyboardInfo.h"
#include "MessageDialog.h"
#include "../etc/Settings.h"
#include "ScalableIcon.h"
#include "SharedWidgets.h"
#include "WaitingNotifierWindow.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QMutex>
#include <QPushButton>
#include <QThread>
#include <QVBoxLayout>

namespace {

// For the form class, which has no tr() of its own. Inside PreferenceWidget's methods the name tr
// finds the QObject member first.
QString tr(const char *text)
{
    return QCoreApplication::translate("PreferenceWidget", text);
}

// Creates a child widget with an object name. The parent owns it, and the name is what
// connectSlotsByName() looks for.
template<typename T>
T *named(QWidget *parent, const char *name)
{
    auto *w = new T(parent);
    w->setObjectName(QString::fromLatin1(name));
    return w;
}

// Rich text, which a QLabel recognises by itself; it is set as it stands, without translation.
const QString communicationErrorText = QStringLiteral(
        "<span style=\"background-color:#FF0000\"><font color=\"#FFFFFF\">Communication "
        "Error</font></span>");
const QString calibrationFailedText = QStringLiteral(
        "<span style=\"background-color:#FF0000\"><font color=\"#FFFFFF\">Calibration "
        "Failed</font></span>");

} // namespace

// Creates the widgets from top to bottom: the MIDI group, the data folder group, then the version
// block. The form struct keeps pointers to the widgets used later; the rest are reached only
// through their parents.
void Ui_PreferenceWidget::setupUi(QWidget *page)
{
    using namespace nuv::lodge::gui;
    if (page->objectName().isEmpty())
        page->setObjectName(QStringLiteral("PreferenceWidget"));
    page->resize(488, 367);
    auto *verticalLayout_4 = new QVBoxLayout(page);
    verticalLayout_4->setSpacing(9);

    groupBox = named<QGroupBox>(page, "groupBox");
    auto *verticalLayout_2 = new QVBoxLayout(groupBox);
    verticalLayout_2->setSpacing(4);
    // The call sets all four margins, so the bottom one is read back to keep the style's value.
    // The same is done for the sides below.
    verticalLayout_2->setContentsMargins(4, 4, 4, verticalLayout_2->contentsMargins().bottom());

    auto *widget_3 = named<QWidget>(groupBox, "widget_3");
    auto *horizontalLayout = new QHBoxLayout(widget_3);
    horizontalLayout->setSpacing(10);
    horizontalLayout->setContentsMargins(horizontalLayout->contentsMargins().left(), 0,
                                         horizontalLayout->contentsMargins().right(), 0);
    midiDeviceAutoSearch = named<QCheckBox>(widget_3, "midiDeviceAutoSearch");
    midiDeviceStateLabel = named<QLabel>(widget_3, "midiDeviceStateLabel");
    horizontalLayout->addWidget(midiDeviceAutoSearch);
    horizontalLayout->addWidget(midiDeviceStateLabel);
    horizontalLayout->addStretch();
    verticalLayout_2->addWidget(widget_3);

    auto *widget = named<QWidget>(groupBox, "widget");
    auto *gridLayout = new QGridLayout(widget);
    gridLayout->setSpacing(4);
    gridLayout->setContentsMargins(gridLayout->contentsMargins().left(), 0, 4, 0);
    label_2 = named<QLabel>(widget, "label_2");
    label_3 = named<QLabel>(widget, "label_3");
    midiInDevice = named<QComboBox>(widget, "midiInDevice");
    midiInDevice->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    midiOutDevice = named<QComboBox>(widget, "midiOutDevice");
    midiDeviceReload = named<QToolButton>(widget, "midiDeviceReload");
    midiDeviceReload->setIconSize(QSize(16, 32));
    setScalableIcon(midiDeviceReload, QStringLiteral(":/images/reload"));
    midiDeviceReload->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Preferred);
    gridLayout->addWidget(label_2, 0, 0);
    gridLayout->addWidget(label_3, 1, 0);
    gridLayout->addWidget(midiInDevice, 0, 1);
    gridLayout->addWidget(midiOutDevice, 1, 1);
    // Spans both device rows, since one reload serves the two boxes.
    gridLayout->addWidget(midiDeviceReload, 0, 2, 2, 1);
    verticalLayout_2->addWidget(widget);

    auto *widget_4 = named<QWidget>(groupBox, "widget_4");
    auto *horizontalLayout_5 = new QHBoxLayout(widget_4);
    horizontalLayout_5->setContentsMargins(horizontalLayout_5->contentsMargins().left(), 0, 0, 0);
    calibrateMidiOutIntervalButton = named<QPushButton>(widget_4, "calibrateMidiOutIntervalButton");
    midiOutInterval = named<QLabel>(widget_4, "midiOutInterval");
    horizontalLayout_5->addWidget(calibrateMidiOutIntervalButton);
    horizontalLayout_5->addWidget(midiOutInterval);
    horizontalLayout_5->addStretch();
    verticalLayout_2->addWidget(widget_4);
    verticalLayout_4->addWidget(groupBox);

    groupBox_2 = named<QGroupBox>(page, "groupBox_2");
    auto *horizontalLayout_4 = new QHBoxLayout(groupBox_2);
    const QMargins m = horizontalLayout_4->contentsMargins();
    horizontalLayout_4->setContentsMargins(13, m.top(), 8, m.bottom());
    lineEditPcDirectory = named<PathLineEdit>(groupBox_2, "lineEditPcDirectory");
    lineEditPcDirectory->setReadOnly(true);
    toolButtonBrowsePcDirectory
            = named<DirectoryDialogToolButton>(groupBox_2, "toolButtonBrowsePcDirectory");
    horizontalLayout_4->addWidget(lineEditPcDirectory);
    horizontalLayout_4->addWidget(toolButtonBrowsePcDirectory);
    verticalLayout_4->addWidget(groupBox_2);

    auto *widget_5 = named<QWidget>(page, "widget_5");
    auto *horizontalLayout_3 = new QHBoxLayout(widget_5);
    horizontalLayout_3->setContentsMargins(0, 0, 0, 0);
    horizontalLayout_3->addStretch();
    verticalLayout_4->addWidget(widget_5);
    // Takes up the spare height, which keeps the version block at the bottom of the page.
    verticalLayout_4->addStretch();

    auto *widget_2 = named<QWidget>(page, "widget_2");
    auto *verticalLayout = new QVBoxLayout(widget_2);
    verticalLayout->setSpacing(4);
    verticalLayout->setContentsMargins(0, 0, 0, 0);
    version = named<QLabel>(widget_2, "version");
    revisionLabel = named<QLabel>(widget_2, "revisionLabel");
    rightsLabel = named<QLabel>(widget_2, "rightsLabel");
    for (QLabel *label : {version, revisionLabel, rightsLabel}) {
        label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        verticalLayout->addWidget(label);
    }
    auto *widget_16 = named<QWidget>(widget_2, "widget_16");
    auto *horizontalLayout_2 = new QHBoxLayout(widget_16);
    horizontalLayout_2->setContentsMargins(0, 0, 0, 0);
    horizontalLayout_2->addStretch();
    aboutQtButton = named<QPushButton>(widget_16, "aboutQtButton");
    aboutQtButton->setFlat(false);
    horizontalLayout_2->addWidget(aboutQtButton);
    verticalLayout->addWidget(widget_16);
    verticalLayout_4->addWidget(widget_2);

    // The constructor replaces the version, revision and rights texts set here with the real ones.
    retranslateUi(page);
    // Has to come after the widgets are made and named: it connects midiDeviceReload and
    // calibrateMidiOutIntervalButton to the slots on_midiDeviceReload_clicked() and
    // on_calibrateMidiOutIntervalButton_clicked(). Renaming a widget or its slot breaks the link
    // without a compile error.
    QMetaObject::connectSlotsByName(page);
}

void Ui_PreferenceWidget::retranslateUi(QWidget *page)
{
    page->setWindowTitle(tr("Form"));
    groupBox->setTitle(tr("MIDI"));
    midiDeviceAutoSearch->setText(tr("Auto Search"));
    // The page starts in the error state and leaves it when a search begins or a connection
    // succeeds.
    midiDeviceStateLabel->setText(communicationErrorText);
    label_2->setText(tr("MIDI IN"));
    label_3->setText(tr("MIDI OUT"));
    midiDeviceReload->setToolTip(tr("Reload MIDI Device"));
    midiDeviceReload->setText(tr("..."));
    calibrateMidiOutIntervalButton->setText(tr("Calibrate MIDI OUT Interval"));
    midiOutInterval->setText(tr("Interval : No Wait"));
    groupBox_2->setTitle(tr("Data File Folder Path"));
    toolButtonBrowsePcDirectory->setToolTip(tr("Browse Directory"));
    toolButtonBrowsePcDirectory->setText(tr("Browse..."));
    version->setText(tr("app version here."));
    revisionLabel->setText(tr("revision"));
    rightsLabel->setText(tr("rights"));
    aboutQtButton->setText(tr("Powered by Qt"));
}

namespace nuv {
namespace lodge {
namespace gui {

using etc::Settings;

DirectoryDialogToolButton::DirectoryDialogToolButton(QWidget *parent)
    : QToolButton(parent)
{
    connect(this, SIGNAL(clicked()), this, SLOT(getDirectoryPath()));
}

DirectoryDialogToolButton::~DirectoryDialogToolButton() = default;

void DirectoryDialogToolButton::setDefaultPath(QString path)
{
    m_defaultPath = path;
}

// The chooser is made at the first click and kept, so its signal is connected once and a folder is
// not reported twice after several clicks. It opens at the path last given to setDefaultPath().
void DirectoryDialogToolButton::getDirectoryPath()
{
    if (!m_chooser) {
        m_chooser = new FileChooser(this, FileChooser::ChooseFolder);
        connect(m_chooser, &FileChooser::chosen, this, &DirectoryDialogToolButton::gotDirectoryPath);
    }
    m_chooser->open(m_defaultPath);
}

PreferenceWidget::PreferenceWidget(QWidget *parent)
    : QWidget(parent)
    , ui(new Ui::PreferenceWidget)
{
    ui->setupUi(this);
    // The rich state text keeps its bold face in the form's own font.
    QFont stateFont(QStringLiteral("MS UI Gothic"), 9);
    stateFont.setBold(true);
    ui->midiDeviceStateLabel->setFont(stateFont);

    // A browsed folder travels through the line edit: its textChangedOriginal() then stores the
    // folder and also gives it to the button as the next starting path.
    connect(ui->toolButtonBrowsePcDirectory, SIGNAL(gotDirectoryPath(QString)),
            ui->lineEditPcDirectory, SLOT(setPathText(QString)));
    connect(ui->lineEditPcDirectory, SIGNAL(textChangedOriginal(QString)), this,
            SLOT(setMainDataDirectory(QString)));
    connect(ui->lineEditPcDirectory, SIGNAL(textChangedOriginal(QString)),
            ui->toolButtonBrowsePcDirectory, SLOT(setDefaultPath(QString)));
    connect(ui->midiDeviceAutoSearch, SIGNAL(toggled(bool)), this,
            SLOT(setMidiDeviceAutoSearch(bool)));
    // The string form chooses the overload that carries the item's text, as devices are stored by
    // name and not by row.
    connect(ui->midiInDevice, SIGNAL(currentIndexChanged(QString)), this,
            SLOT(setMidiInDeviceName(QString)));
    connect(ui->midiOutDevice, SIGNAL(currentIndexChanged(QString)), this,
            SLOT(setMidiOutDeviceName(QString)));
    connect(&m_midiDeviceSearchTimer, SIGNAL(timeout()), this, SLOT(startMidiDeviceSearch()));
    // Each start() begins the 800 ms anew, so a run of changes leads to one search. Choices at 0
    // and 500 ms give a single search at 1300 ms.
    m_midiDeviceSearchTimer.setSingleShot(true);
    m_midiDeviceSearchTimer.setInterval(800);
    // A coarse timer may fire up to 5 % early; the pause after the last choice is a promise.
    m_midiDeviceSearchTimer.setTimerType(Qt::PreciseTimer);

    QString revision;
    QFile file(QStringLiteral(":/revision.txt"));
    // Only the first line is used, without its line end. If the resource cannot be opened, the
    // label shows no revision.
    if (file.open(QIODevice::ReadOnly))
        revision = QString::fromUtf8(file.readLine()).trimmed();
    ui->revisionLabel->setText(QStringLiteral("Revision : ") + revision);
    ui->version->setText(QStringLiteral("Version : ") + QStringLiteral("1.1.0"));
    ui->rightsLabel->setText(QStringLiteral("Copyright (C) KAVRO. All rights reserved."));

    // The calibration is kept but not offered.
    ui->calibrateMidiOutIntervalButton->setEnabled(false);
    // Hiding is needed as well as disabling, because a successful connection enables the button
    // again.
    ui->calibrateMidiOutIntervalButton->hide();
    ui->midiOutInterval->hide();
}

PreferenceWidget::~PreferenceWidget()
{
    delete ui;
}

// Takes the name from the first entry of the keyboard list and keeps it for the life of the
// process. An empty list gives an empty name, and that answer is kept too.
QString PreferenceWidget::modelName() const
{
    static QMutex mutex;
    static bool built = false;
    static QString name;
    if (!built) {
        QMutexLocker locker(&mutex);
        if (!built) {
            const QList<data::KeyboardInfo *> models = data::KeyboardInfo::keyboardInfoList();
            if (!models.isEmpty())
                name = models.first()->modelName().trimmed();
            built = true;
        }
    }
    return name;
}

// Shows the stored settings. m_reloading covers the whole method because reloadMidiDeviceList()
// leaves m_deviceListReady true, and the selections after it would otherwise count as user choices
// and start a search.
void PreferenceWidget::reload()
{
    m_reloading = true;
    reloadMidiDeviceList();
    Settings *settings = Settings::get();
    ui->lineEditPcDirectory->setPathText(QDir(settings->mainDataDirectoryName()).absolutePath());
    // If this changes the check box, its slot still enables or disables the device boxes; only
    // storing and searching are held back.
    ui->midiDeviceAutoSearch->setChecked(settings->m_midiAutoSearch);
    // A stored device that is not in the list leaves the selection as reloadMidiDeviceList() set
    // it.
    for (int i = 0; i < ui->midiInDevice->count(); ++i) {
        if (ui->midiInDevice->itemText(i) == settings->m_midiInDeviceName)
            ui->midiInDevice->setCurrentIndex(i);
    }
    for (int i = 0; i < ui->midiOutDevice->count(); ++i) {
        if (ui->midiOutDevice->itemText(i) == settings->m_midiOutDeviceName)
            ui->midiOutDevice->setCurrentIndex(i);
    }
    setCurrentMidiOutIntervalToLabel();
    m_reloading = false;
}

// Refreshes the lists and selects the devices named in the settings.
void PreferenceWidget::onSuccessMidiDeviceConnection()
{
    reloadMidiDeviceList();
    ui->midiDeviceStateLabel->setText(tr("Connection OK"));
    // Reloading has set the flag to true again. Without this line a selection below could start
    // the search timer, and a successful connection would lead straight to another search.
    m_deviceListReady = false;
    Settings *settings = Settings::get();
    const int in = ui->midiInDevice->findText(settings->m_midiInDeviceName, Qt::MatchExactly);
    if (in >= 0)
        ui->midiInDevice->setCurrentIndex(in);
    const int out = ui->midiOutDevice->findText(settings->m_midiOutDeviceName, Qt::MatchExactly);
    if (out >= 0)
        ui->midiOutDevice->setCurrentIndex(out);
    ui->calibrateMidiOutIntervalButton->setEnabled(true);
    m_deviceListReady = true;
}

// The calibration button is not touched here: startMidiDeviceSearch() has disabled it, and only a
// success enables it.
void PreferenceWidget::onFailMidiDeviceConnection()
{
    reloadMidiDeviceList();
    ui->midiDeviceStateLabel->setText(communicationErrorText);
}

void PreferenceWidget::setMainDataDirectory(QString dir)
{
    if (m_reloading)
        return;
    Settings *settings = Settings::get();
    // Compared first, so that setting the same folder again does not write the settings.
    if (dir != settings->mainDataDirectoryName()) {
        settings->m_mainDataDirectory = dir;
        settings->save();
    }
}

// The boxes are switched before the guard, so they also follow the check box when reload() sets
// it. Choosing devices by hand is possible only with automatic search off.
void PreferenceWidget::setMidiDeviceAutoSearch(bool b)
{
    ui->midiInDevice->setEnabled(!b);
    ui->midiOutDevice->setEnabled(!b);
    if (m_reloading || !m_deviceListReady)
        return;
    Settings *settings = Settings::get();
    if (b != settings->m_midiAutoSearch) {
        settings->m_midiAutoSearch = b;
        settings->save();
    }
    m_midiDeviceSearchTimer.start();
}

// Shared by both device boxes; stored refers to the member of Settings to be changed. An empty
// name, as from a box with nothing selected, is not stored, so a device that is unplugged keeps
// its place in the settings.
void PreferenceWidget::storeDeviceName(QString &stored, const QString &name)
{
    if (m_reloading || !m_deviceListReady)
        return;
    if (name != stored && !name.isEmpty()) {
        stored = name;
        Settings::get()->save();
    }
    // Started even if the name is unchanged, which lets the user retry the same device.
    m_midiDeviceSearchTimer.start();
}

void PreferenceWidget::setMidiInDeviceName(QString name)
{
    storeDeviceName(Settings::get()->m_midiInDeviceName, name);
}

void PreferenceWidget::setMidiOutDeviceName(QString name)
{
    storeDeviceName(Settings::get()->m_midiOutDeviceName, name);
}

// Fills both boxes from the device handler and selects the stored devices. Without a communicator
// the boxes stay empty. It always ends with m_deviceListReady true, so a caller that goes on to
// change the selection needs its own guard.
void PreferenceWidget::reloadMidiDeviceList()
{
    // clear() and addItem() change the current index and so run the name slots; the flag stops
    // these from storing a name or starting a search.
    m_deviceListReady = false;
    Settings *settings = Settings::get();
    const QString in = settings->m_midiInDeviceName;
    const QString out = settings->m_midiOutDeviceName;
    ui->midiInDevice->clear();
    ui->midiOutDevice->clear();
    midi::InDeviceInfoList inList;
    midi::OutDeviceInfoList outList;
    if (m_communicator) {
        midi::DeviceHandler *handler = m_communicator->deviceHandler();
        handler->reloadDeviceInfoList();
        inList = handler->inDeviceInfoList();
        outList = handler->outDeviceInfoList();
    }
    ui->midiInDevice->setCurrentIndex(-1);
    ui->midiOutDevice->setCurrentIndex(-1);
    auto fill = [](QComboBox *box, const QStringList &names, const QString &stored) {
        bool matched = false;
        for (const QString &name : names) {
            box->addItem(name);
            if (name == stored) {
                // The item just added is the last one, so its row is count() - 1. Of two devices
                // with the same name the later is selected.
                box->setCurrentIndex(box->count() - 1);
                matched = true;
            }
        }
        // QComboBox selects the first item added to an empty box by itself. With A and B listed
        // and C stored, A would appear as chosen; -1 shows that nothing is.
        if (!matched)
            box->setCurrentIndex(-1);
    };
    QStringList inNames;
    for (const midi::InDeviceInfo &info : inList)
        inNames << info.name();
    QStringList outNames;
    for (const midi::OutDeviceInfo &info : outList)
        outNames << info.name();
    fill(ui->midiInDevice, inNames, in);
    fill(ui->midiOutDevice, outNames, out);
    m_deviceListReady = true;
}

// Runs when the timer has expired, not at the change itself. Only the request is emitted here; the
// label keeps its text until the success or failure slot is called.
void PreferenceWidget::startMidiDeviceSearch()
{
    ui->calibrateMidiOutIntervalButton->setEnabled(false);
    ui->midiDeviceStateLabel->setText(tr("Connecting..."));
    Q_EMIT midiDeviceConnectionRequired();
}

void PreferenceWidget::on_midiDeviceReload_clicked()
{
    reloadMidiDeviceList();
    m_midiDeviceSearchTimer.start();
}

void PreferenceWidget::setCurrentMidiOutIntervalToLabel()
{
    // Zero reads as No Wait, any other value as milliseconds: 8 gives "Interval : 8 msec".
    const quint32 interval = Settings::get()->m_midiOutWaitTime;
    ui->midiOutInterval->setText(QStringLiteral("Interval : ")
                                 + (interval != 0 ? tr("%1 msec").arg(interval) : tr("No Wait")));
}

// The clock is three functions around one stopwatch. It is returned by reference, so replacing the
// functions changes the time the calibration goes by.
PreferenceWidget::CalibrationClock &PreferenceWidget::calibrationClock()
{
    static QElapsedTimer stopwatch;
    static CalibrationClock clock {[] { stopwatch.start(); }, [] { return stopwatch.elapsed(); },
                                   [](int ms) { QThread::msleep(static_cast<unsigned long>(ms)); }};
    return clock;
}

namespace {

constexpr unsigned short ClearTestBufferId = 193;
constexpr unsigned short TestBufferId = 194;
// In milliseconds: two minutes for the whole calibration, pauses included, not for each candidate.
constexpr qint64 CalibrationTimeLimit = 120000;

} // namespace

// Tests one interval by writing a mark to 256 places and reading them back; true means that every
// value read was the mark. The communicator must not be null. timedOut is only ever set to true,
// so the caller has to start it at false; it separates running out of time from a failed
// candidate.
bool PreferenceWidget::calibrateCandidate(int position, int interval, bool *timedOut)
{
    namespace PS = sysex::PS;
    comm::KeyboardCommunicator *communicator = m_communicator;
    midi::DeviceHandler *handler = communicator->deviceHandler();
    // Never 0 and different for each candidate: position 0 writes 1, position 6 writes 7. Values
    // left by an earlier candidate, or by the zero writes below, cannot pass for this one's.
    const unsigned int mark = static_cast<unsigned int>(position + 1);
    handler->clear();
    handler->setMinimumInterval(interval);
    communicator->sendParameter(PS::SYSTEM, ClearTestBufferId, 0, 0, 0, {}, PS::Work);
    // Three messages for each place, the mark last so that it is the value expected to remain.
    // With the clear that makes 769 messages, which at 45 ms apart take about 34.6 seconds.
    for (unsigned short k = 0; k < 256; ++k) {
        communicator->sendParameter(PS::SYSTEM, TestBufferId, 0, k, 0, {}, PS::Work);
        communicator->sendParameter(PS::SYSTEM, TestBufferId, 0, k, 0, {}, PS::Work);
        communicator->sendParameter(PS::SYSTEM, TestBufferId, mark, k, 0, {}, PS::Work);
    }
    // The writes go out at the candidate's interval, seconds in all: a read queued behind
    // them would give up, as behind any other work, before it was asked.
    while (communicator->isBusy()) {
        if (calibrationClock().elapsed() > CalibrationTimeLimit) {
            *timedOut = true;
            return false;
        }
        QThread::msleep(10);
    }
    // Goes through the places in steps of 8, from 0 to 248, so 32 requests. The time limit is
    // tested before each one, and the first empty answer or wrong value ends the test.
    for (unsigned short start = 0; start < 256; start += 8) {
        if (calibrationClock().elapsed() > CalibrationTimeLimit) {
            *timedOut = true;
            return false;
        }
        const QVector<unsigned int> values = communicator->receiveParameters(
                PS::SYSTEM, TestBufferId, start, 7, 0, {}, PS::Work);
        if (values.isEmpty())
            return false;
        for (unsigned int value : values) {
            if (value != mark)
                return false;
        }
    }
    return true;
}

// Connected by its name. With no communicator or either device missing, the button is disabled and
// the question is not asked.
void PreferenceWidget::on_calibrateMidiOutIntervalButton_clicked()
{
    comm::KeyboardCommunicator *communicator = m_communicator;
    midi::DeviceHandler *handler = communicator ? communicator->deviceHandler() : nullptr;
    if (!handler || !handler->inDevice() || !handler->outDevice()) {
        ui->calibrateMidiOutIntervalButton->setEnabled(false);
        return;
    }
    MessageDialog::confirmMidiOutCalibrate(this, [this](bool yes) {
        if (yes)
            calibrateMidiOutInterval();
    });
}

// Runs on the GUI thread from start to end, so the page does not respond meanwhile. The devices
// are tested again because the question may have stood for some time.
void PreferenceWidget::calibrateMidiOutInterval()
{
    comm::KeyboardCommunicator *communicator = m_communicator;
    midi::DeviceHandler *handler = communicator ? communicator->deviceHandler() : nullptr;
    // Gone while the question was up.
    if (!handler || !handler->inDevice() || !handler->outDevice())
        return;
    WaitingNotifierWindow wait(nullptr);
    wait.display();
    ui->midiOutInterval->setText(tr("Calibrating..."));
    // repaint() draws at once; an ordinary update would wait for the event loop, which does not
    // run until the calibration is over.
    ui->midiOutInterval->repaint();

    // In rising order, so the first candidate that passes is also the shortest interval that
    // works.
    static const int candidates[] = {0, 2, 4, 8, 15, 30, 45};
    calibrationClock().start();
    // 0 is a valid result, so -1 stands for none found.
    int found = -1;
    bool timedOut = false;
    for (int j = 0; j < 7 && !timedOut; ++j) {
        if (calibrateCandidate(j, candidates[j], &timedOut)) {
            found = candidates[j];
            break;
        }
        // The pause after a failure grows with each candidate: 5 seconds after the first, 5.5
        // after the second, 8 after the seventh. After a timeout it is left out.
        if (!timedOut)
            calibrationClock().sleep(5000 + 500 * j);
    }
    Settings *settings = Settings::get();
    if (found >= 0) {
        // The handler needs no change here: calibrateCandidate() has already set it to this
        // interval.
        settings->m_midiOutWaitTime = static_cast<quint32>(found);
        settings->save();
        setCurrentMidiOutIntervalToLabel();
    } else {
        // Sending on at the last interval tried would disagree with what the page shows.
        handler->setMinimumInterval(static_cast<int>(settings->m_midiOutWaitTime));
        ui->midiOutInterval->setText(calibrationFailedText);
    }
}

} // namespace gui
} // namespace lodge
} // namespace nuv
