/*
 * Turns the controls of one panel into MIDI messages, which all leave through send_msg. Slots are
 * shared by many widgets and tell them apart by the sender's object name, so the names in the form
 * are part of the logic. A spin box with a slider only moves that slider; the slider's slot writes
 * the value back and, except for the two velocities, sends the message. That circle ends because
 * setting an equal value emits no signal. Channel messages read the channel box at the moment of
 * sending. The panel is created on first use and released by a routine of the application object.
 */
#include "GeneralController.h"

#include "KeyboardCommunicatorVelk.h"
#include "ui_GeneralController.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QMutex>
#include <QSharedPointer>

#include <cmath>

namespace nuv::velk::gui {

namespace {

// Holds the pointer in a function so that instance and releasePanel work on the same one, built on
// first use.
QSharedPointer<GeneralController> &panelPointer()
{
    static QSharedPointer<GeneralController> panel;
    return panel;
}

// Runs inside the application object's destructor, while widgets may still be deleted.
void releasePanel()
{
    // Empties the pointer while the application object still exists; static destruction later
    // finds no widget left to delete.
    panelPointer().reset();
}

// Keeps the low eight bits of each value and does not limit data bytes to seven bits, so callers
// have to pass data within 0 to 0x7F.
QByteArray msg(std::initializer_list<int> values)
{
    QByteArray bytes;
    for (int v : values)
        bytes.append(char(v & 0xFF));
    return bytes;
}

// The body comes without its frame: {0x7E, 0x7F, 0x09, 0x01} becomes F0 7E 7F 09 01 F7.
QByteArray sysex(std::initializer_list<int> body)
{
    QByteArray bytes = msg({0xF0});
    bytes += msg(body);
    bytes.append(char(0xF7));
    return bytes;
}

// Universal real-time global parameter control, one slot path of reverb (1) or
// chorus (2), then the parameter/value pairs.
QByteArray globalParameter(int slot, const QVector<QPair<int, int>> &pairs)
{
    // The three ones after 0x05 announce a slot path of one pair and a width of one byte for
    // parameter and value, which is why a pair adds exactly two bytes below. Reverb type 4 goes
    // out as F0 7F 7F 04 05 01 01 01 01 01 00 04 F7.
    QByteArray bytes = msg({0xF0, 0x7F, 0x7F, 0x04, 0x05, 0x01, 0x01, 0x01, 0x01, slot});
    for (const auto &pair : pairs)
        bytes += msg({pair.first, pair.second});
    bytes.append(char(0xF7));
    return bytes;
}

// The position in the table is the controller number, and the slots send the chosen row as that
// number, so entries must not be moved or left out. The list ends at 119 because 120 to 127 are
// channel mode messages, which have their own buttons here.
const char *const controllerNames[120] = {
    "BankMSB", "Mod", "BreathCtrl", "reserved", "FootCtrl", "PortaTime", "DataMSB", "Volume",
    "Balance", "reserved", "Pan", "Express", "FxCtrl1", "FxCtrl2", "reserved", "reserved",
    "GenCtrl1", "GenCtrl2", "GenCtrl3", "GenCtrl4", "reserved", "reserved", "reserved",
    "reserved", "reserved", "reserved", "reserved", "reserved", "reserved", "reserved",
    "reserved", "reserved", "BankLSB", "ModLSB", "BreathLSB", "reserved", "FootCtrlLSB",
    "PortaTimeLSB", "DataLSB", "VolumeLSB", "BalanceLSB", "reserved", "PanLSB", "ExpressLSB",
    "FxCtrl1LSB", "FxCtrl2LSB", "reserved", "reserved", "GenCtrl1LSB", "GenCtrl2LSB",
    "GenCtrl3LSB", "GenCtrl4LSB", "reserved", "reserved", "reserved", "reserved", "reserved",
    "reserved", "reserved", "reserved", "reserved", "reserved", "reserved", "reserved",
    "Damper", "Portamento", "Sostenuto", "Soft", "Legato", "Hold2", "SoundVari", "HarmoInt",
    "Release", "Attack", "Brightness", "DecayTime", "VibRate", "VibDepth", "VibDelay",
    "SoundCtrl10", "GenCtrl5", "GenCtrl6", "GenCtrl7", "GenCtrl8", "PortaCtrl", "reserved",
    "reserved", "reserved", "HiResoVel", "reserved", "reserved", "RevSendLv", "TremoloDepth",
    "ChoSendLv", "CelesteDepth", "PhaserDepth", "DataInc", "DataDec", "NRPN LSB", "NRPN MSB",
    "RPN LSB", "RPN MSB", "reserved", "reserved", "reserved", "reserved", "reserved",
    "reserved", "reserved", "reserved", "reserved", "reserved", "reserved", "reserved",
    "reserved", "reserved", "reserved", "reserved", "reserved", "reserved"};

// The row is the type value that gets sent; the hexadecimal prefix in the text has to agree with
// it. The chorus table follows the same rule.
const char *const reverbNames[16] = {
    "00 Room 1", "01 Room 2", "02 Room 3", "03 Hall 1", "04 Hall 2", "05 Plate 1",
    "06 Delay", "07 PanDelay", "08 Plate 2", "09 Plate 3", "0A LrgRoom 1", "0B LrgRoom 2",
    "0C Stadium 1", "0D Stadium 2", "0E Long Delay 1", "0F Long Delay 2"};

const char *const chorusNames[16] = {
    "00 Chorus 1", "01 Chorus 2", "02 Chorus 3", "03 Chorus 4", "04 FBChorus", "05 Flanger 1",
    "06 SDelay 1", "07 SDelay 2", "08 SFChorus", "09 BRChorus", "0A DPChorus", "0B Flanger 2",
    "0C Flanger 3", "0D Flanger 4", "0E SDelay 3", "0F SDelay 4"};

// combo_change works from the row, not from the text: rows 0 to 4 are the LSB under MSB 00, and
// row 5 is the null parameter. A new entry needs a change there too.
const char *const rpnNames[6] = {"00-00 Bend",    "00-01 Fine",    "00-02 Coarse",
                                 "00-03 TunePrg", "00-04 TunD#nk", "7F-7F Null"};

// The order is tied to the arithmetic in combo_change: rows 0 and 1 become 01-20 and 01-21, rows 2
// to 14 become 00-40 to 0C-40, and the last row is null.
const char *const nrpnNames[16] = {
    "01-20 Filter Cutoff", "01-21 Filter Reso",  "00-40 Dbar 16'",      "01-40 Dbar 5 1/3'",
    "02-40 Dbar 8'",       "03-40 Dbar 4'",      "04-40 Dbar 2 1/3'",   "05-40 Dbar 2'",
    "06-40 Dbar 1 3/5'",   "07-40 Dbar 1 1/3'",  "08-40 Dbar 1'",       "09-40 Dbar Click",
    "0A-40 Dbar 2nd Parc", "0B-40 Dbar 3rd Parc", "0C-40 Dbar Parc Decay", "7F-7F Null"};

// Pads to two digits, so 10 gives "0A"; toUpper is needed because arg writes lower-case digits.
QString hex2(int value)
{
    return QStringLiteral("%1").arg(value, 2, 16, QLatin1Char('0')).toUpper();
}

// Fills up to 128 rows so that any seven-bit type can be chosen by its row; from 16 on the text is
// just the number, "10" to "7F".
QStringList typeList(const char *const named[16])
{
    QStringList list;
    for (int i = 0; i < 16; ++i)
        list << QString::fromLatin1(named[i]);
    for (int i = 16; i < 128; ++i)
        list << hex2(i);
    return list;
}

// Lower-case letters are refused on purpose of the format: mmsender_change turns a typed one into
// upper case before parsing sees it.
bool isHexDigit(QChar c)
{
    return (c >= QLatin1Char('0') && c <= QLatin1Char('9'))
            || (c >= QLatin1Char('A') && c <= QLatin1Char('F'));
}

} // namespace

GeneralController *GeneralController::instance()
{
    // The lock covers the check and the creation together, so two callers cannot both build a
    // panel. The panel has no parent; the shared pointer is its owner.
    static QMutex mutex;
    QMutexLocker lock(&mutex);
    QSharedPointer<GeneralController> &panel = panelPointer();
    if (!panel) {
        panel.reset(new GeneralController(nullptr));
        // Registered together with the creation, so a program that never opens the panel has
        // nothing to release.
        qAddPostRoutine(releasePanel);
    }
    return panel.data();
}

void GeneralController::showForm()
{
    instance()->show();
}

GeneralController::GeneralController(QWidget *parent)
    : QWidget(parent), ui(new Ui_GeneralController)
{
    // Has to come first: the two calls below fill, connect and parent to widgets that setupUi
    // creates.
    ui->setupUi(this);
    setWindowTitle(QStringLiteral("GeneralController"));
    initialize();
    initializekey();
}

GeneralController::~GeneralController()
{
    delete ui;
}

void GeneralController::send_msg(QByteArray bytes)
{
    comm::KeyboardCommunicatorVelk::instance()->sendMidiMessage(bytes);
}

// Fills the boxes and sets their start rows before connecting anything, so building the panel
// sends no MIDI message. One list is reused for the boxes and must be cleared between them, or a
// box would start with the rows of the one before.
void GeneralController::initialize()
{
    QStringList list;

    for (int i = 0; i < 120; ++i)
        list << hex2(i) + QLatin1Char(' ') + QString::fromLatin1(controllerNames[i]);
    QComboBox *const assignable[] = {ui->comboBox_Ass1, ui->comboBox_Ass2, ui->comboBox_Ass3,
                                     ui->comboBox_Ass4, ui->comboBox_Ass5};
    // These are rows and controller numbers at once: 0x07 selects "07 Volume" and 0x0A selects "0A
    // Pan". The fifth box belongs to the on/off button, the other four to sliders.
    const int assignableRows[] = {0x07, 0x0A, 0x49, 0x4A, 0x10};
    for (QComboBox *box : assignable)
        box->addItems(list);
    for (int i = 0; i < 5; ++i)
        assignable[i]->setCurrentIndex(assignableRows[i]);
    list.clear();

    for (const char *name : rpnNames)
        list << QString::fromLatin1(name);
    ui->comboBox_RPN->addItems(list);
    ui->comboBox_RPN->setCurrentIndex(0);
    list.clear();

    for (const char *name : nrpnNames)
        list << QString::fromLatin1(name);
    ui->comboBox_NRPN->addItems(list);
    ui->comboBox_NRPN->setCurrentIndex(0);
    list.clear();

    // Shows 001 to 128, while the row sent by combo_change is 0 to 127.
    for (int n = 1; n <= 128; ++n)
        list << QStringLiteral("%1").arg(n, 3, 10, QLatin1Char('0'));
    ui->comboBox_ProChange->addItems(list);
    ui->comboBox_ProChange->setCurrentIndex(0);
    list.clear();

    static const char *const noteNames[12] = {"C ", "C#", "D ", "D#", "E ", "F ",
                                              "F#", "G ", "G#", "A ", "A#", "B "};
    // The row is the note number. Row 60 is hex 3C, 60 % 12 = 0 gives C and 60 / 12 - 1 gives
    // octave 4; row 0 lands in octave -1.
    for (int i = 0; i < 128; ++i) {
        QString name = QString::fromLatin1(noteNames[i % 12]).leftJustified(2, QLatin1Char(' '));
        list << hex2(i) + QLatin1Char(' ') + name
                        + QStringLiteral("%1").arg(i / 12 - 1, 2, 10, QLatin1Char(' '));
    }
    ui->comboBox_PolyAfter->addItems(list);
    ui->comboBox_PolyAfter->setCurrentIndex(0);
    list.clear();

    ui->comboBox_RevType->addItems(typeList(reverbNames));
    ui->comboBox_RevType->setCurrentIndex(0);
    ui->comboBox_ChoType->addItems(typeList(chorusNames));
    ui->comboBox_ChoType->setCurrentIndex(0);

    ui->textEdit_ASS5->setText(QStringLiteral("0"));

    // Row 0 shows channel 1, which is 0 in a status byte; channel relies on this offset.
    for (int n = 1; n <= 16; ++n)
        list << QString::number(n);
    ui->comboBox_MIDICh->addItems(list);
    ui->comboBox_MIDICh->setCurrentIndex(0);
    list.clear();

    // "Off" takes row 0, so that the row of a number equals the number that combo_change sends.
    list << QStringLiteral("Off");
    for (int n = 1; n <= 16; ++n)
        list << QString::number(n);
    ui->comboBox_MonoMode->addItems(list);
    ui->comboBox_MonoMode->setCurrentIndex(0);
    list.clear();

    // Rows 0 to 30 show 1 to 31 but stand for device 0 to 30, so the start row 16 reads "17" and
    // sends 0x10. Row 31 is the broadcast entry that button_GSReset_pushed treats apart.
    for (int n = 1; n <= 31; ++n)
        list << QString::number(n);
    list << QStringLiteral("7F BroadCast");
    ui->comboBox_GSReset->addItems(list);
    ui->comboBox_GSReset->setCurrentIndex(16);
    list.clear();

    // Signal and slot are given as text and matched at run time: a renamed slot still compiles,
    // and the connection fails with just a warning.
    auto connectAll = [this](std::initializer_list<QObject *> senders, const char *signal,
                             const char *slot) {
        for (QObject *sender : senders)
            connect(sender, signal, this, slot);
    };
    connectAll({ui->radioButton_NOT9, ui->radioButton_NOT8, ui->radioButton_GMOFF,
                ui->radioButton_GML1, ui->radioButton_GML2},
               SIGNAL(clicked()), SLOT(radio_checked()));
    connectAll({ui->pushButton_BendReset, ui->pushButton_ModReset, ui->pushButton_AfterReset,
                ui->pushButton_DampReset},
               SIGNAL(clicked()), SLOT(button_basic_pushed()));
    connectAll({ui->pushButton_Assinable, ui->pushButton_Portament, ui->pushButton_Sostenuto,
                ui->pushButton_Soft, ui->pushButton_Legato, ui->pushButton_LocalCtrl},
               SIGNAL(clicked()), SLOT(button_switch_pushed()));
    connectAll({ui->pushButton_AllSoundOff, ui->pushButton_ResetAllCtrl, ui->pushButton_AllNoteOff,
                ui->pushButton_OmniOff, ui->pushButton_OmniOn, ui->pushButton_PolyMode},
               SIGNAL(clicked()), SLOT(button_mode_pushed()));
    connectAll({ui->pushButton_PolyAfterReset}, SIGNAL(clicked()), SLOT(button_PAR_pushed()));
    connectAll({ui->pushButton_ReverbSendAll}, SIGNAL(clicked()), SLOT(button_RevAll_pushed()));
    connectAll({ui->pushButton_ChorusSendAll}, SIGNAL(clicked()), SLOT(button_ChoAll_pushed()));
    connectAll({ui->pushButton_GSReset}, SIGNAL(clicked()), SLOT(button_GSReset_pushed()));
    // valueChanged also fires when code moves a slider. That is how a number typed into a spin box
    // reaches the keyboard.
    connectAll({ui->Slider_ASS1, ui->Slider_ASS2, ui->Slider_ASS3, ui->Slider_ASS4, ui->Slider_Mod,
                ui->Slider_Damp, ui->Slider_PolyAfter, ui->Slider_Bend},
               SIGNAL(valueChanged(int)), SLOT(slider_ASS_moved(int)));
    connectAll({ui->Slider_MasterVol, ui->Slider_MasterPan}, SIGNAL(valueChanged(int)),
               SLOT(slider_master_moved(int)));
    connectAll({ui->Slider_After}, SIGNAL(valueChanged(int)), SLOT(slider_BasicAfter_moved(int)));
    connectAll({ui->Slider_RevTime, ui->Slider_ModRate, ui->Slider_ModDepth, ui->Slider_FeedBack,
                ui->Slider_SendToRev},
               SIGNAL(valueChanged(int)), SLOT(slider_RevCho_moved(int)));
    connectAll({ui->Slider_NOnVel, ui->Slider_NOffVel}, SIGNAL(valueChanged(int)),
               SLOT(slider_nomessage_moved(int)));
    // These boxes send nothing themselves; connecting one to a sending slot as well would double
    // its messages.
    connectAll({ui->spinBox_ASS1, ui->spinBox_ASS2, ui->spinBox_ASS3, ui->spinBox_ASS4,
                ui->spinBox_NOnVel, ui->spinBox_NOffVel, ui->spinBox_Bend, ui->spinBox_Mod,
                ui->spinBox_After, ui->spinBox_Damp, ui->spinBox_PolyAfter, ui->spinBox_MasterVol,
                ui->spinBox_MasterPan, ui->spinBox_RevTime, ui->spinBox_ModRate,
                ui->spinBox_ModDepth, ui->spinBox_FeedBack, ui->spinBox_SendToRev},
               SIGNAL(valueChanged(int)), SLOT(spinbox_with_slider(int)));
    // activated fires on a choice by the user, even of the row already shown, so a setting can be
    // sent again, and setCurrentIndex sends nothing. The assignable and poly aftertouch boxes are
    // left out because they are just read when their slider or button is used.
    connectAll({ui->comboBox_ProChange, ui->comboBox_MonoMode, ui->comboBox_RevType,
                ui->comboBox_ChoType, ui->comboBox_RPN, ui->comboBox_NRPN},
               SIGNAL(activated(int)), SLOT(combo_change(int)));
    // With no slider beside them, these boxes send directly.
    connectAll({ui->spinBox_BankMSB, ui->spinBox_BankLSB, ui->spinBox_MasterFTune,
                ui->spinBox_MasterCTune, ui->spinBox_R_Num_MSB, ui->spinBox_R_Num_LSB,
                ui->spinBox_R_Val_MSB, ui->spinBox_R_Val_LSB, ui->spinBox_NR_Num_MSB,
                ui->spinBox_NR_Num_LSB, ui->spinBox_NR_Val_MSB, ui->spinBox_NR_Val_LSB},
               SIGNAL(valueChanged(int)), SLOT(spinbox_change(int)));

    // The filter sees Return and Backspace before the line edit does. textEdited reports the
    // user's edits and not setText, so mmsender_change can rewrite the text without calling
    // itself.
    ui->lineEdit_MMSender->installEventFilter(this);
    connect(ui->lineEdit_MMSender, SIGNAL(textEdited(QString)), this,
            SLOT(mmsender_change(QString)));
}

void GeneralController::initializekey()
{
    static const QString whiteStyle = QStringLiteral(
            "QPushButton {background-color: #FFFFFF; color: white; border-style: ridge; "
            "border-width: 2px; border-color: #bbbbbb} QPushButton:pressed {background-color: "
            "#cccccc} QPushButton:hover {border-color: #daa520} "
            "QPushButton:checked{background-color: #cccccc}");
    static const QString blackStyle = QStringLiteral(
            "QPushButton {background-color: #000000; color: black; border-style: ridge; "
            "border-width: 3px; border-color: #444444} QPushButton:pressed {background-color: "
            "#999999} QPushButton:hover {border-color: #daa520} "
            "QPushButton:checked{background-color: #999999; border-color: #777777}");

    // The object name is the link to the note: keyNote reads the number back from "key60". The key
    // is checkable so that a held note can stay visibly down.
    auto makeKey = [this](int note, const QString &style, const QRect &geometry) {
        auto *key = new QPushButton(QString(), ui->widget_key);
        key->setObjectName(QStringLiteral("key%1").arg(note));
        key->setCheckable(true);
        key->setStyleSheet(style);
        connect(key, SIGNAL(pressed()), this, SLOT(key_pressed()));
        connect(key, SIGNAL(clicked()), this, SLOT(key_clicked()));
        connect(key, SIGNAL(released()), this, SLOT(key_released()));
        key->setGeometry(geometry);
    };

    // White keys are 12 pixels wide and stand side by side. After E (4) and B (11) the next white
    // key is one semitone on, otherwise two. Note 60 is the 36th white key, so it starts at 45 +
    // 12 * 35 = 465.
    int white = 0;
    for (int note = 0; note < 128;) {
        makeKey(note, whiteStyle, QRect(45 + 12 * white, 5, 12, 70));
        ++white;
        const int position = note % 12;
        note += (position == 4 || position == 11) ? 1 : 2;
    }
    // Black keys are made after the white ones so that they lie on top and get the click where
    // both overlap.
    for (int note = 1; note < 128;) {
        const int position = note % 12;
        // u counts half white keys of 6 pixels, 14 to an octave. Note 61 has u = 1 + 14 * 5 = 71
        // and starts at 46 + 426 = 472, across the border at 477 between its white neighbours. The
        // step of 3 below passes the two gaps without a black key.
        const int u = (position == 1 ? 1 : position == 3 ? 3 : position == 6 ? 7
                       : position == 8 ? 9 : 11) + 14 * (note / 12);
        makeKey(note, blackStyle, QRect(46 + 6 * u, 5, 11, 42));
        note += (position == 3 || position == 10) ? 3 : 2;
    }
}

int GeneralController::channel() const
{
    // Gives 0 to 15, ready to be added to a status byte: channel 10 makes 0x90 a 0x99. The mask
    // keeps the sum from running into the message type.
    return ui->comboBox_MIDICh->currentIndex() & 0x0F;
}

QString GeneralController::senderName() const
{
    // sender is set while a slot runs for a signal. In a direct call the name is empty, and the
    // slots that compare names then do nothing.
    return sender() ? sender()->objectName() : QString();
}

int GeneralController::keyNote() const
{
    // Skips the three letters of "key" and takes up to three digits: "key127" gives 127.
    return senderName().mid(3, 3).toInt();
}

// Sends note on as soon as the key goes down; the matching note off comes from key_clicked.
void GeneralController::key_pressed()
{
    send_msg(msg({0x90 + channel(), keyNote(), ui->spinBox_NOnVel->value()}));
}

void GeneralController::key_released()
{
    // In a full click released comes just before clicked, so key_clicked clears this mark at once.
    // If the pointer is dragged off the key, released comes without clicked: the key stays marked
    // and no note off is sent, which holds the note until the key is clicked again.
    if (auto *key = qobject_cast<QPushButton *>(sender()))
        key->setChecked(true);
}

void GeneralController::key_clicked()
{
    if (auto *key = qobject_cast<QPushButton *>(sender()))
        key->setChecked(false);
    // MIDI allows two ways to end a note: note on with velocity 0, or note off (0x80) with a
    // release velocity of its own. The radio buttons choose between them.
    if (ui->radioButton_NOT9->isChecked())
        send_msg(msg({0x90 + channel(), keyNote(), 0}));
    else
        send_msg(msg({0x80 + channel(), keyNote(), ui->spinBox_NOffVel->value()}));
}

// Clears the other choices by hand; setChecked emits no clicked, so this does not call the slot
// again. The two note-off buttons just change how key_clicked works, while the three GM buttons
// send a message at once.
void GeneralController::radio_checked()
{
    const QString name = senderName();
    if (name == QLatin1String("radioButton_NOT9")) {
        ui->radioButton_NOT8->setChecked(false);
        // Note on with velocity 0 has no room for a release velocity, so its controls are
        // disabled.
        ui->spinBox_NOffVel->setEnabled(false);
        ui->Slider_NOffVel->setEnabled(false);
    } else if (name == QLatin1String("radioButton_NOT8")) {
        ui->radioButton_NOT9->setChecked(false);
        ui->spinBox_NOffVel->setEnabled(true);
        ui->Slider_NOffVel->setEnabled(true);
    } else if (name == QLatin1String("radioButton_GMOFF")) {
        ui->radioButton_GML1->setChecked(false);
        ui->radioButton_GML2->setChecked(false);
        send_msg(sysex({0x7E, 0x7F, 0x09, 0x02}));
    } else if (name == QLatin1String("radioButton_GML1")) {
        ui->radioButton_GMOFF->setChecked(false);
        ui->radioButton_GML2->setChecked(false);
        send_msg(sysex({0x7E, 0x7F, 0x09, 0x01}));
    } else if (name == QLatin1String("radioButton_GML2")) {
        ui->radioButton_GMOFF->setChecked(false);
        ui->radioButton_GML1->setChecked(false);
        send_msg(sysex({0x7E, 0x7F, 0x09, 0x03}));
    }
}

void GeneralController::button_basic_pushed()
{
    const QString name = senderName();
    const int n = channel();
    QByteArray message;
    QSpinBox *spin = nullptr;
    QSlider *slider = nullptr;
    if (name == QLatin1String("pushButton_BendReset")) {
        // The rest position of the bender is the middle of 14 bits, 8192, sent as low byte 0x00
        // and high byte 0x40. The other resets send plain 0.
        message = msg({0xE0 + n, 0x00, 0x40});
        spin = ui->spinBox_Bend;
        slider = ui->Slider_Bend;
    } else if (name == QLatin1String("pushButton_ModReset")) {
        message = msg({0xB0 + n, 0x01, 0x00});
        spin = ui->spinBox_Mod;
        slider = ui->Slider_Mod;
    } else if (name == QLatin1String("pushButton_AfterReset")) {
        message = msg({0xD0 + n, 0x00});
        spin = ui->spinBox_After;
        slider = ui->Slider_After;
    } else if (name == QLatin1String("pushButton_DampReset")) {
        message = msg({0xB0 + n, 0x40, 0x00});
        spin = ui->spinBox_Damp;
        slider = ui->Slider_Damp;
    } else {
        return;
    }
    // If the control was not at 0, this already sends the reset value through the slider's slot.
    // The final send_msg is still needed: a control that is at 0 emits no change and would send
    // nothing.
    spin->setValue(0);
    slider->setValue(0);
    send_msg(message);
}

void GeneralController::button_switch_pushed()
{
    const QString name = senderName();
    auto *button = qobject_cast<QPushButton *>(sender());
    if (!button)
        return;
    // clicked arrives after the button has toggled, so this is the new state. 0x7F stands for on
    // and 0x00 for off.
    const int value = button->isChecked() ? 0x7F : 0x00;
    int controller = -1;
    if (name == QLatin1String("pushButton_Assinable")) {
        // The row is the controller number, so the same button can switch any of the 120
        // controllers in the list.
        controller = ui->comboBox_Ass5->currentIndex();
        ui->textEdit_ASS5->setText(button->isChecked() ? QStringLiteral("7F") : QStringLiteral("0"));
    } else if (name == QLatin1String("pushButton_Portament")) {
        controller = 0x41;
    } else if (name == QLatin1String("pushButton_Sostenuto")) {
        controller = 0x42;
    } else if (name == QLatin1String("pushButton_Soft")) {
        controller = 0x43;
    } else if (name == QLatin1String("pushButton_Legato")) {
        controller = 0x44;
    } else if (name == QLatin1String("pushButton_LocalCtrl")) {
        controller = 0x7A;
    } else {
        return;
    }
    send_msg(msg({0xB0 + channel(), controller, value}));
}

void GeneralController::button_mode_pushed()
{
    // Mono mode (0x7E) is not here because it needs a value from its box; combo_change sends it.
    // The messages in this table go out with value 0, and an unknown name sends nothing.
    static const QHash<QString, int> controllers = {
            {QStringLiteral("pushButton_AllSoundOff"), 0x78},
            {QStringLiteral("pushButton_ResetAllCtrl"), 0x79},
            {QStringLiteral("pushButton_AllNoteOff"), 0x7B},
            {QStringLiteral("pushButton_OmniOff"), 0x7C},
            {QStringLiteral("pushButton_OmniOn"), 0x7D},
            {QStringLiteral("pushButton_PolyMode"), 0x7F}};
    const auto found = controllers.constFind(senderName());
    if (found != controllers.constEnd())
        send_msg(msg({0xB0 + channel(), found.value(), 0x00}));
}

// The slider acts on one chosen note, and that choice may have changed since. Clearing the
// pressure therefore takes one message for each of the 128 notes. Slider and spin box keep their
// position.
void GeneralController::button_PAR_pushed()
{
    const int n = channel();
    for (int note = 0; note < 128; ++note)
        send_msg(msg({0xA0 + n, note, 0x00}));
}

// Sends type and time in one message from what the controls show, whether or not they changed.
// Type 3 with time 64 ends in 00 03 01 40 F7.
void GeneralController::button_RevAll_pushed()
{
    send_msg(globalParameter(1, {{0x00, ui->comboBox_RevType->currentIndex()},
                                 {0x01, ui->spinBox_RevTime->value()}}));
}

// Five pairs in one message. The parameter numbers have to agree with the rows in
// slider_RevCho_moved, which sends the same values one by one.
void GeneralController::button_ChoAll_pushed()
{
    send_msg(globalParameter(2, {{0x00, ui->comboBox_ChoType->currentIndex()},
                                 {0x01, ui->spinBox_ModRate->value()},
                                 {0x02, ui->spinBox_ModDepth->value()},
                                 {0x03, ui->spinBox_FeedBack->value()},
                                 {0x04, ui->spinBox_SendToRev->value()}}));
}

void GeneralController::button_GSReset_pushed()
{
    const int row = ui->comboBox_GSReset->currentIndex();
    const int device = row == 31 ? 0x7F : row;
    // The last byte is the checksum over address and data: 0x40 + 0x00 + 0x7F + 0x00 = 191, 191 %
    // 128 = 63, and 128 - 63 = 65 = 0x41. The device number is not part of it, so the constant
    // fits any row; a change of address or data needs a new one.
    send_msg(sysex({0x41, device, 0x42, 0x12, 0x40, 0x00, 0x7F, 0x00, 0x41}));
}

void GeneralController::slider_ASS_moved(int value)
{
    const QString name = senderName();
    const int n = channel();
    if (name == QLatin1String("Slider_Bend")) {
        // Moves the signed slider value to the 14-bit range with 8192 as its centre, then sends
        // the low seven bits first. A value of 100 gives 8292, sent as 0x64 0x40.
        const int w = value + 8192;
        ui->spinBox_Bend->setValue(value);
        send_msg(msg({0xE0 + n, w & 0x7F, (w >> 7) & 0x7F}));
        return;
    }
    struct Row
    {
        const char *slider;
        QSpinBox *spin;
        int controller; // -1: from a combo box
        QComboBox *combo;
        int status;
    };
    // Each row ties a slider to its spin box, its status byte and the source of the second byte. A
    // new slider of this kind needs a row here, a place in the connections and a suffix in
    // spinbox_with_slider.
    const Row rows[] = {
            {"Slider_ASS1", ui->spinBox_ASS1, -1, ui->comboBox_Ass1, 0xB0},
            {"Slider_ASS2", ui->spinBox_ASS2, -1, ui->comboBox_Ass2, 0xB0},
            {"Slider_ASS3", ui->spinBox_ASS3, -1, ui->comboBox_Ass3, 0xB0},
            {"Slider_ASS4", ui->spinBox_ASS4, -1, ui->comboBox_Ass4, 0xB0},
            {"Slider_Mod", ui->spinBox_Mod, 0x01, nullptr, 0xB0},
            {"Slider_Damp", ui->spinBox_Damp, 0x40, nullptr, 0xB0},
            {"Slider_PolyAfter", ui->spinBox_PolyAfter, -1, ui->comboBox_PolyAfter, 0xA0},
    };
    for (const Row &row : rows) {
        if (name != QLatin1String(row.slider))
            continue;
        row.spin->setValue(value);
        // The chosen row is a controller number for 0xB0 and a note number for 0xA0. Slider_ASS1
        // at 100 with row 7 on channel 1 sends B0 07 64.
        const int second = row.combo ? row.combo->currentIndex() : row.controller;
        send_msg(msg({row.status + n, second, value}));
        return;
    }
}

void GeneralController::slider_master_moved(int value)
{
    const QString name = senderName();
    if (name == QLatin1String("Slider_MasterVol")) {
        ui->spinBox_MasterVol->setValue(value);
        // Volume and pan take 14-bit values, low byte first. The slider fills the high byte and
        // the low byte stays 0. No channel is involved, since the message concerns the whole
        // device.
        send_msg(sysex({0x7F, 0x7F, 0x04, 0x01, 0x00, value}));
    } else if (name == QLatin1String("Slider_MasterPan")) {
        ui->spinBox_MasterPan->setValue(value);
        send_msg(sysex({0x7F, 0x7F, 0x04, 0x02, 0x00, value}));
    }
}

void GeneralController::slider_BasicAfter_moved(int value)
{
    if (senderName() != QLatin1String("Slider_After"))
        return;
    ui->spinBox_After->setValue(value);
    // Channel pressure has a single data byte, so it does not fit the three-byte rows of
    // slider_ASS_moved.
    send_msg(msg({0xD0 + channel(), value}));
}

void GeneralController::slider_RevCho_moved(int value)
{
    const QString name = senderName();
    struct Row
    {
        const char *slider;
        QSpinBox *spin;
        int slot;
        int parameter;
    };
    // Slot 1 is reverb and slot 2 chorus. Just the moved parameter is sent: modulation depth 20
    // ends in 02 02 14 F7, which is slot, parameter and value.
    const Row rows[] = {{"Slider_RevTime", ui->spinBox_RevTime, 1, 0x01},
                        {"Slider_ModRate", ui->spinBox_ModRate, 2, 0x01},
                        {"Slider_ModDepth", ui->spinBox_ModDepth, 2, 0x02},
                        {"Slider_FeedBack", ui->spinBox_FeedBack, 2, 0x03},
                        {"Slider_SendToRev", ui->spinBox_SendToRev, 2, 0x04}};
    for (const Row &row : rows) {
        if (name != QLatin1String(row.slider))
            continue;
        row.spin->setValue(value);
        send_msg(globalParameter(row.slot, {{row.parameter, value}}));
        return;
    }
}

// The velocities are stored in their spin boxes and read by the key slots, so moving these sliders
// sends nothing.
void GeneralController::slider_nomessage_moved(int value)
{
    const QString name = senderName();
    if (name == QLatin1String("Slider_NOnVel"))
        ui->spinBox_NOnVel->setValue(value);
    else if (name == QLatin1String("Slider_NOffVel"))
        ui->spinBox_NOffVel->setValue(value);
}

void GeneralController::combo_change(int index)
{
    const QString name = senderName();
    const int n = channel();
    if (name == QLatin1String("comboBox_ProChange")) {
        send_msg(msg({0xC0 + n, index}));
    } else if (name == QLatin1String("comboBox_MonoMode")) {
        send_msg(msg({0xB0 + n, 0x7E, index}));
    } else if (name == QLatin1String("comboBox_RevType")) {
        send_msg(globalParameter(1, {{0x00, index}}));
    } else if (name == QLatin1String("comboBox_ChoType")) {
        send_msg(globalParameter(2, {{0x00, index}}));
    } else if (name == QLatin1String("comboBox_RPN")) {
        // Choosing a row just selects the parameter; its value follows from the data entry boxes.
        // Row 2 sends 0x65 with 0 and 0x64 with 2. The null row sends 0x7F twice, after which data
        // entry changes no parameter.
        const bool null = index == 5;
        send_msg(msg({0xB0 + n, 0x65, null ? 0x7F : 0x00}));
        send_msg(msg({0xB0 + n, 0x64, null ? 0x7F : index}));
    } else if (name == QLatin1String("comboBox_NRPN")) {
        // The null number is the start value, so the last row needs no branch. Row 9 gives msb 7
        // and lsb 0x40, matching its text "07-40".
        int msb = 0x7F;
        int lsb = 0x7F;
        if (index == 0 || index == 1) {
            msb = 0x01;
            lsb = 0x20 + index;
        } else if (index >= 2 && index <= 14) {
            msb = index - 2;
            lsb = 0x40;
        }
        send_msg(msg({0xB0 + n, 0x63, msb}));
        send_msg(msg({0xB0 + n, 0x62, lsb}));
    }
}

void GeneralController::spinbox_change(int value)
{
    const QString name = senderName();
    const int n = channel();
    if (name == QLatin1String("spinBox_MasterFTune")) {
        // The centre is 8192 and one step is 1/100 of it, rounded to the nearest whole number: 1
        // gives 8273.92, so 8274, sent as 0x52 0x40. A value of 50 gives 12288, sent as 0x00 0x60.
        const int e = int(std::lround(8192 + 81.92 * value));
        send_msg(sysex({0x7F, 0x7F, 0x04, 0x03, e & 0x7F, e >> 7}));
        return;
    }
    if (name == QLatin1String("spinBox_MasterCTune")) {
        // One step is one semitone around the centre 0x40, so -12 sends 0x34; the low byte in
        // front stays 0.
        send_msg(sysex({0x7F, 0x7F, 0x04, 0x04, 0x00, 0x40 + value}));
        return;
    }
    // The LSB value boxes send data entry LSB (38): controller 6 there would overwrite
    // the parameter's MSB.
    static const QHash<QString, int> controllers = {
            {QStringLiteral("spinBox_BankMSB"), 0x00},
            {QStringLiteral("spinBox_BankLSB"), 0x20},
            {QStringLiteral("spinBox_R_Num_MSB"), 0x65},
            {QStringLiteral("spinBox_R_Num_LSB"), 0x64},
            {QStringLiteral("spinBox_R_Val_MSB"), 0x06},
            {QStringLiteral("spinBox_R_Val_LSB"), 0x26},
            {QStringLiteral("spinBox_NR_Num_MSB"), 0x63},
            {QStringLiteral("spinBox_NR_Num_LSB"), 0x62},
            {QStringLiteral("spinBox_NR_Val_MSB"), 0x06},
            {QStringLiteral("spinBox_NR_Val_LSB"), 0x26}};
    // The value boxes of RPN and NRPN share controllers 0x06 and 0x26, so a value goes to the
    // parameter whose number was sent last. Bank numbers likewise take effect with the next
    // program change, which combo_change sends.
    const auto found = controllers.constFind(name);
    if (found != controllers.constEnd())
        send_msg(msg({0xB0 + n, found.value(), value}));
}

void GeneralController::spinbox_with_slider(int value)
{
    // Built once, on the first call. It relies on a spin box and its slider having the same
    // suffix: "spinBox_Mod" leads to "Slider_Mod".
    static const QHash<QString, QString> pairs = [] {
        QHash<QString, QString> p;
        for (const char *suffix :
             {"ASS1", "ASS2", "ASS3", "ASS4", "NOnVel", "NOffVel", "Bend", "Mod", "After",
              "Damp", "PolyAfter", "MasterVol", "MasterPan", "RevTime", "ModRate", "ModDepth",
              "FeedBack", "SendToRev"})
            p.insert(QStringLiteral("spinBox_") + QLatin1String(suffix),
                     QStringLiteral("Slider_") + QLatin1String(suffix));
        return p;
    }();
    const auto found = pairs.constFind(senderName());
    if (found == pairs.constEnd())
        return;
    // When the slider started the change it already has this value, emits nothing, and the
    // exchange stops here.
    if (auto *slider = findChild<QSlider *>(found.value()))
        slider->setValue(value);
}

// Keeps the text in groups of two upper-case digits and a space, the form that parseManualMessage
// and eventFilter count on. Just the last character is looked at: a lower-case letter is raised,
// anything that is no digit is removed.
void GeneralController::mmsender_change(QString text)
{
    QLineEdit *edit = ui->lineEdit_MMSender;
    QString result = text;
    if (!result.isEmpty()) {
        const QChar c = result.back();
        if (isHexDigit(c)) {
            // stays
        } else if (c >= QLatin1Char('a') && c <= QLatin1Char('f')) {
            result.back() = c.toUpper();
            edit->setText(result);
        } else {
            result.chop(1);
            edit->setText(result);
        }
    }
    // A length of 2, 5, 8 and so on means that a byte has just been completed. Typing c after "90
    // 3" gives "90 3C" and then "90 3C ".
    if (result.size() % 3 == 2) {
        result += QLatin1Char(' ');
        edit->setText(result);
    }
}

// Reads whole groups of three characters and ignores a rest, so "90 3C 4" gives two bytes. One bad
// group rejects the whole text with an empty result. Empty text is no error: ok is true and the
// result is empty, so the caller has to check both.
QByteArray GeneralController::parseManualMessage(const QString &text, bool *ok)
{
    QByteArray bytes;
    const int count = text.size() / 3;
    for (int i = 0; i < count; ++i) {
        const QChar high = text.at(3 * i);
        const QChar low = text.at(3 * i + 1);
        if (!isHexDigit(high) || !isHexDigit(low)) {
            if (ok)
                *ok = false;
            return QByteArray();
        }
        bytes.append(char(text.mid(3 * i, 2).toInt(nullptr, 16)));
    }
    if (ok)
        *ok = true;
    return bytes;
}

bool GeneralController::eventFilter(QObject *watched, QEvent *event)
{
    if (watched != ui->lineEdit_MMSender)
        return QWidget::eventFilter(watched, event);
    if (event->type() != QEvent::KeyPress)
        return false;
    QLineEdit *edit = ui->lineEdit_MMSender;
    QString text = edit->text();
    const int length = text.size();
    // With nothing typed, the key goes on to the line edit as usual.
    if (length == 0)
        return false;
    const int key = static_cast<QKeyEvent *>(event)->key();
    if (key == Qt::Key_Return || key == Qt::Key_Enter) {
        // A single digit at the end is read as a byte with a leading zero: "90 3C 5" becomes "90
        // 3C 05 ". Without this the parser would drop it.
        if (length % 3 == 1) {
            const QChar lone = text.back();
            text.chop(1);
            text += QLatin1Char('0');
            text += lone;
            text += QLatin1Char(' ');
            edit->setText(text);
        }
        // Characters typed before the end are never cleaned: a group that is not two
        // hexadecimal digits would go out as a byte the user never typed.
        bool ok = false;
        const QByteArray bytes = parseManualMessage(text, &ok);
        if (ok && !bytes.isEmpty())
            send_msg(bytes);
        // Returning true ends the event here, also when nothing was sent; the text stays and can
        // be sent again.
        return true;
    }
    if (key == Qt::Key_Backspace) {
        // Removes a lone digit, or a whole byte with its space: "90 3C " becomes "90 ". If just
        // the space were deleted, mmsender_change would see a complete pair and put it back, and
        // Backspace would never get past it.
        if (length % 3 == 1)
            text.chop(1);
        else if (length % 3 == 0)
            text.chop(3);
        edit->setText(text);
        return true;
    }
    return false;
}

} // namespace nuv::velk::gui
