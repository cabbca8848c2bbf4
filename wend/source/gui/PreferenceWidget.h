#pragma once

#include <QTimer>
#include <QToolButton>
#include <QWidget>

#include <functional>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QPushButton;

namespace nuv {
namespace lodge {
namespace comm {
class KeyboardCommunicator;
}
namespace gui {

class PathLineEdit;
class FileChooser;

// Opens the system's folder chooser and reports a chosen folder that exists.
class DirectoryDialogToolButton : public QToolButton
{
    Q_OBJECT

public:
    explicit DirectoryDialogToolButton(QWidget *parent = nullptr);
    ~DirectoryDialogToolButton() override;

    QString defaultPath() const { return m_defaultPath; }

Q_SIGNALS:
    void gotDirectoryPath(QString path);

public Q_SLOTS:
    void setDefaultPath(QString path);
    void getDirectoryPath();

private:
    QString m_defaultPath;
    FileChooser *m_chooser = nullptr;
};

} // namespace gui
} // namespace lodge
} // namespace nuv

class Ui_PreferenceWidget
{
public:
    QGroupBox *groupBox;
    QCheckBox *midiDeviceAutoSearch;
    QLabel *midiDeviceStateLabel;
    QLabel *label_2;
    QLabel *label_3;
    QComboBox *midiInDevice;
    QComboBox *midiOutDevice;
    QToolButton *midiDeviceReload;
    QPushButton *calibrateMidiOutIntervalButton;
    QLabel *midiOutInterval;
    QGroupBox *groupBox_2;
    nuv::lodge::gui::PathLineEdit *lineEditPcDirectory;
    nuv::lodge::gui::DirectoryDialogToolButton *toolButtonBrowsePcDirectory;
    QLabel *version;
    QLabel *revisionLabel;
    QLabel *rightsLabel;
    QPushButton *aboutQtButton;

    void setupUi(QWidget *page);
    void retranslateUi(QWidget *page);
};

namespace Ui {
class PreferenceWidget : public Ui_PreferenceWidget
{
};
} // namespace Ui

namespace nuv {
namespace lodge {
namespace gui {

// The preference page: how the keyboard is found, the data folder, version texts.
// A device choice only restarts an 800 ms delay; its end asks the main window for
// one connection attempt, whose outcome comes back through the two result slots.
class PreferenceWidget : public QWidget
{
    Q_OBJECT

public:
    explicit PreferenceWidget(QWidget *parent = nullptr);
    ~PreferenceWidget() override;

    void setCurrentMidiOutIntervalToLabel();
    QString modelName() const;

    Ui::PreferenceWidget *form() const { return ui; }
    bool isSearchPending() const { return m_midiDeviceSearchTimer.isActive(); }

    // The calibration's stopwatch and pause; a test puts a clock of its own here.
    struct CalibrationClock
    {
        std::function<void()> start;
        std::function<qint64()> elapsed;
        std::function<void(int milliseconds)> sleep;
    };
    static CalibrationClock &calibrationClock();

    // Assigned by the main window before any slot runs.
    comm::KeyboardCommunicator *m_communicator = nullptr;

Q_SIGNALS:
    void midiDeviceConnectionRequired();

public Q_SLOTS:
    void reload();
    void onSuccessMidiDeviceConnection();
    void onFailMidiDeviceConnection();
    void setMainDataDirectory(QString dir);
    void setMidiDeviceAutoSearch(bool b);
    void setMidiInDeviceName(QString name);
    void setMidiOutDeviceName(QString name);
    void reloadMidiDeviceList();
    void startMidiDeviceSearch();
    void on_midiDeviceReload_clicked();
    void on_calibrateMidiOutIntervalButton_clicked();
    void calibrateMidiOutInterval();

private:
    bool calibrateCandidate(int position, int interval, bool *timedOut);
    void storeDeviceName(QString &stored, const QString &name);

    Ui::PreferenceWidget *ui;
    QTimer m_midiDeviceSearchTimer;
    bool m_deviceListReady = true;
    bool m_reloading = false;
};

} // namespace gui
} // namespace lodge
} // namespace nuv
