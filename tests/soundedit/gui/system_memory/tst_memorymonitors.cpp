/*
 * Checks the DSP RAM, FIR table and resonator RAM monitors of the system page against a simulated
 * keyboard that keeps its own memories. A monitor reads a word by storing an address and
 * requesting the data parameter, and writes by storing the address and then the word. Tests
 * therefore compare three places: the table cells, the simulated memories and the message log. The
 * keyboard lives for the whole run, whereas page and container are renewed for each test. Messages
 * travel through a queue, so traffic must be settled before a log is read or cleared.
 */
#include "ModalAnswerer.h"
#include "DspRamMonitorFirUnitWidget.h"
#include "DspRamMonitorRamUnitWidget.h"
#include "DspRamMonitorWidget.h"
#include "DeviceSearcher.h"
#include "FirTableFile.h"
#include "KeyboardCommunicatorVelk.h"
#include "IndividualParameterMessage.h"
#include "KeyboardSimulatorMemory.h"
#include "ManualReplyClock.h"
#include "PsDataContainer.h"
#include "ResoRamMonitorUnitWidget.h"
#include "ResoRamMonitorWidget.h"
#include "Settings.h"
#include "SysExMessage.h"
#include "SystemEditorWidget.h"
#include "VelkSession.h"
#include "ui_DspRamMonitorFirUnitWidget.h"
#include "ui_DspRamMonitorRamUnitWidget.h"
#include "ui_DspRamMonitorWidget.h"
#include "ui_ResoRamMonitorUnitWidget.h"
#include "ui_ResoRamMonitorWidget.h"
#include "ui_SystemEditorWidget.h"

#include <QBuffer>
#include <QDir>
#include <QTemporaryDir>
#include <QTest>

#include <memory>
#include "TestMain.h"

using namespace nuv::velk::gui;
using nuv::test::KeyboardSimulator;
using nuv::test::SimulatedMemories;
using nuv::velk::data::FirTableFile;
using nuv::velk::data::PsDataContainer;
namespace PS = nuv::lodge::sysex::PS;
namespace sysex = nuv::lodge::sysex;

namespace {

// One message of the log as (action, parameter id): 'S' a store, 'R' a request.
using Step = QPair<char, unsigned int>;
using Steps = QList<Step>;

const KeyboardSimulator::FaultSpec ErrFault {KeyboardSimulator::Fault::Error};

// Writes the layout that FirTableFile::parse reads: a comment line with the name, a brace, the
// values, a closing brace. With fewer names than tables, value() supplies an empty name.
QString firFile(const QStringList &tables, const QStringList &names)
{
    QString text;
    for (int t = 0; t < tables.size(); ++t)
        text += QStringLiteral("// %1\n{\n%2}\n").arg(names.value(t), tables.at(t));
    return text;
}

// Consecutive words, one to a line, as five zero-filled hex digits. With base 0x100 the first two
// lines hold 0x00100 and 0x00101.
QString firValues(int count, int base)
{
    QString lines;
    for (int i = 0; i < count; ++i)
        lines += QStringLiteral("    0x%1,\n").arg(base + i, 5, 16, QLatin1Char('0'));
    return lines;
}

} // namespace

// The monitors' boxes are shown, not waited in: each one up is answered, the last first.
static void answerAll(ModalAnswerer &answerer)
{
    // Answering one box may bring up another, so this repeats until no box is left to answer.
    while (answerer.answerShown()) {
    }
}

class TstMemoryMonitors : public QObject
{
    Q_OBJECT
private:
    std::unique_ptr<KeyboardSimulator> m_keyboard;
    nuv::test::SkippingReplyClock m_replyClock;
    SimulatedMemories m_memory;
    // Created in init and deleted in cleanup, so no widget state carries over from one test to the
    // next.
    SystemEditorWidget *m_page = nullptr;
    PsDataContainer *m_container = nullptr;
    // The number of PRAM A requests still to be answered before refusals begin. A negative value
    // turns the refusals off, and 0 refuses each further request until the test resets it.
    int m_paAnswers = -1;

    // Reduces the log to the order of stores and requests, which is what the protocol tests
    // compare. Messages that are not stores count as requests.
    Steps steps()
    {
        nuv::test::settleVelk();
        Steps out;
        const QList<QByteArray> log = m_keyboard->receivedMessages();
        // The settling read is the last message.
        for (int i = 0; i + 1 < log.size(); ++i) {
            const QByteArray &m = log.at(i);
            // The parameter id sits in bytes 18 and 19, so anything shorter than 20 bytes carries
            // none and would be read past its end.
            if (m.size() < 20)
                continue;
            const char action = quint8(m.at(5)) == sysex::IPS ? 'S' : 'R';
            // The id is spread over two bytes of seven bits each; ids such as 157 do not fit into
            // one.
            out << Step(action, sysex::decodeFrom7bit(m.constData() + 18, 14));
        }
        return out;
    }
    // The values stored under one parameter, oldest first.
    QList<unsigned int> stored(unsigned int id)
    {
        nuv::test::settleVelk();
        QList<unsigned int> values;
        const QList<QByteArray> log = m_keyboard->receivedMessages();
        for (const QByteArray &m : log) {
            // Unlike steps(), this need not drop the last message, because the settling read is
            // not a store and is skipped here.
            if (m.size() < 20 || quint8(m.at(5)) != sysex::IPS)
                continue;
            sysex::IPSDecoder decoder;
            decoder.decode(m);
            if (decoder.getParameterID() == id)
                values << decoder.getData().value(0);
        }
        return values;
    }
    void resetLog()
    {
        // Settles first, so that a message still on its way cannot turn up in the log of the next
        // step.
        nuv::test::settleVelk();
        m_keyboard->clearLog();
    }
    Ui::DspRamMonitorWidget *dsp() const { return m_page->dspRamMonitor()->form(); }
    Ui::ResoRamMonitorWidget *reso() const { return m_page->resoRamMonitor()->form(); }
    // A cell without an item yields an empty string, so list positions stay equal to row numbers
    // and missing words can be told from zeros.
    static QStringList column(QTableWidget *table, int col)
    {
        QStringList cells;
        for (int r = 0; r < table->rowCount(); ++r)
            cells << (table->item(r, col) ? table->item(r, col)->text() : QString());
        return cells;
    }
    static QStringList rowLabels(QTableWidget *table)
    {
        QStringList labels;
        for (int r = 0; r < table->rowCount(); ++r)
            labels << (table->verticalHeaderItem(r) ? table->verticalHeaderItem(r)->text()
                                                     : QString());
        return labels;
    }

private Q_SLOTS:
    void initTestCase()
    {
        m_keyboard = std::make_unique<KeyboardSimulator>();
        QVERIFY(nuv::test::connectVelk(*m_keyboard));
        m_memory.install(*m_keyboard);
        // A refusal is all the request gets: the monitors wait out its reply time-out
        // before they ask again, which the test skips rather than spends.
        m_keyboard->setFaultHook([](const KeyboardSimulator::FaultSpec &fault) {
            // Moves the clock just past the time-out, by one millisecond, so the monitor's next
            // attempt follows at once.
            if (fault.kind == KeyboardSimulator::Fault::Error)
                nuv::test::SkippingReplyClock::skip(
                        nuv::lodge::midi::DeviceSearcher::ReplyTimeoutMs + 1);
        });
        // Refuses PRAM A requests once m_paAnswers have been answered.
        m_keyboard->addResponder([this](KeyboardSimulator &k, const QByteArray &msg) {
            // 59 is the id through which PRAM A words are requested. Looking at the id leaves the
            // other memories and the address stores unaffected.
            if (m_paAnswers >= 0 && quint8(msg.at(5)) == sysex::IPR
                && sysex::decodeFrom7bit(msg.constData() + 18, 14) == 59) {
                if (m_paAnswers == 0)
                    k.injectFault(ErrFault, 1);
                else
                    --m_paAnswers;
            }
            // Returning false leaves the message to the regular handling, which applies the fault
            // just injected or answers from the simulated memory.
            return false;
        });
    }
    void cleanupTestCase()
    {
        // The communicator goes before the keyboard it is connected to, so it never outlives the
        // other end.
        delete nuv::velk::comm::KeyboardCommunicatorVelk::instance();
        m_keyboard.reset();
    }
    // As the SYSTEM editor window hosts the page.
    void init()
    {
        // The container must be set before the lists are loaded and the page is initialized, and
        // it is unlocked last. The log is then cleared so that traffic from opening is not
        // counted.
        m_page = new SystemEditorWidget;
        m_container = new PsDataContainer(PS::SYSTEM, m_page);
        m_page->setPsData(m_container);
        m_page->reloadListItems();
        m_page->initialize();
        m_container->unlock();
        m_keyboard->setPersistentFault({});
        // firReadWriteVerify installs a filter that refers to its own local variables, so it must
        // not be in force when another test reads.
        m_memory.setReadFilter({});
        resetLog();
    }
    void cleanup()
    {
        delete m_page;
        m_page = nullptr;
    }

    // One word costs one address store and at most three requests. The address is not repeated
    // between attempts, and after the third refusal the read gives up.
    void wordAccessMessages_data()
    {
        QTest::addColumn<int>("errors");
        QTest::addColumn<bool>("withOk");
        QTest::addColumn<Steps>("expected");
        QTest::addColumn<bool>("ok");
        QTest::newRow("answered") << 0 << true << Steps {{'S', 58}, {'R', 59}} << true;
        QTest::newRow("two refusals") << 2 << true << Steps {{'S', 58}, {'R', 59}, {'R', 59}, {'R', 59}} << true;
        QTest::newRow("no answer") << 3 << true << Steps {{'S', 58}, {'R', 59}, {'R', 59}, {'R', 59}} << false;
        QTest::newRow("no answer, null ok") << 3 << false << Steps {{'S', 58}, {'R', 59}, {'R', 59}, {'R', 59}} << false;
    }
    void wordAccessMessages()
    {
        QFETCH(int, errors);
        QFETCH(bool, withOk);
        QFETCH(Steps, expected);
        QFETCH(bool, ok);
        // The word is placed at address 5 because the read below passes 2 and 3, which are added
        // to form the address.
        m_memory.setRamWord(58, 5, 0xABCDE);
        auto *unit = dsp()->paRamUnitWidget;
        if (errors)
            m_keyboard->injectFault(ErrFault, errors);
        // Starts as the opposite of the expected result, so a read that never sets the flag fails
        // the comparison.
        bool got = !ok;
        const unsigned int word = unit->readDataFromKeyBoard(2, 3, withOk ? &got : nullptr);
        if (withOk)
            QCOMPARE(got, ok);
        QCOMPARE(word, ok ? 0xABCDEu : 0u);
        QCOMPARE(steps(), expected);
    }
    void vaRamReadAndSameAddressTwice()
    {
        auto *unit = dsp()->vaRamUnitWidget;
        m_memory.setRamWord(70, 4, 0xC7F31234u);
        // the first high-half request refused, the second answered
        m_keyboard->injectFault(ErrFault, 1);
        QCOMPARE(unit->readVADataFromKeyBoard(4, 0), (QList<unsigned int> {0xC7F3, 0x1234}));
        QCOMPARE(steps(), (Steps {{'S', 70}, {'R', 71}, {'R', 71}, {'R', 72}}));
        resetLog();
        m_keyboard->injectFault(ErrFault, 3);
        // Three refusals use up the tries for the high half. The low half is still requested, so
        // the list comes back with that one word and the caller must check its length.
        QCOMPARE(unit->readVADataFromKeyBoard(4, 0), (QList<unsigned int> {0x1234}));
        resetLog();
        m_keyboard->injectFault(ErrFault, 6);
        // Six refusals are three tries for each half, so nothing is read and the list is empty.
        QVERIFY(unit->readVADataFromKeyBoard(4, 0).isEmpty());
        resetLog();
        bool ok = false;
        dsp()->paRamUnitWidget->readDataFromKeyBoard(0, 9, &ok);
        dsp()->paRamUnitWidget->readDataFromKeyBoard(0, 9, &ok);
        // The address is stored again for the second read although it has not changed; nothing
        // remembers the last one.
        QCOMPARE(stored(58), (QList<unsigned int> {9, 9}));
    }
    void titlesWordsAndRowLabels()
    {
        auto *pa = dsp()->paRamUnitWidget;
        auto *mp = dsp()->mpRamUnitWidget;
        QCOMPARE(pa->form()->groupBox->title(), QStringLiteral("PRAM A -- 20x256"));
        QCOMPARE(mp->form()->groupBox->title(), QStringLiteral("MPRAM -- 32x2048"));
        QVERIFY(pa->form()->readAllButton->isHidden());
        // The last word of each memory is used to show the widths: a 20-bit word takes five hex
        // digits and a 32-bit word eight. The row label has three digits for 256 words and four
        // for 2048.
        m_memory.setRamWord(58, 0xFF, 0xABCDE);
        m_memory.setRamWord(68, 0x7FF, 0x1F);
        pa->setAdrs(0xFF);
        pa->setSize(1);
        pa->on_readButton_clicked();
        mp->setAdrs(0x7FF);
        mp->setSize(1);
        mp->on_readButton_clicked();
        QCOMPARE(column(pa->form()->tableWidget, 0), QStringList {"ABCDE"});
        QCOMPARE(rowLabels(pa->form()->tableWidget), QStringList {"0FF"});
        QCOMPARE(column(mp->form()->tableWidget, 0), QStringList {"0000001F"});
        QCOMPARE(rowLabels(mp->form()->tableWidget), QStringList {"07FF"});
    }
    void readPastTheEndWarnsAndCuts()
    {
        ModalAnswerer answerer(QMessageBox::Ok);
        auto *unit = dsp()->wRamUnitWidget;
        // 0xFA plus 0xA is 0x104, four past the end of 256 words. The six rows up to 0FF remain,
        // and only those are requested.
        unit->setAdrs(0xFA);
        unit->setSize(0xA);
        unit->on_readButton_clicked();
        answerAll(answerer);
        QCOMPARE(answerer.texts, QStringList {"Do not read out-range data"});
        QCOMPARE(answerer.titles, QStringList {"Caution"});
        QCOMPARE(rowLabels(unit->form()->tableWidget),
                 (QStringList {"0FA", "0FB", "0FC", "0FD", "0FE", "0FF"}));
        QCOMPARE(steps().count(Step('R', 63)), 6);
    }
    void vaRamFieldsRoundTrip()
    {
        auto *unit = dsp()->vaRamUnitWidget;
        m_memory.setRamWord(70, 0x10, 0xC7F31234u);
        unit->setAdrs(0x10);
        unit->setSize(1);
        unit->on_readButton_clicked();
        QTableWidget *table = unit->form()->tableWidget;
        // The 32-bit word is split into 2, 10 and 20 bits: 0xC7F31234 is 3 at the top, then 07F,
        // then 31234.
        QCOMPARE(column(table, 0), QStringList {"3"});
        QCOMPARE(column(table, 1), QStringList {"07F"});
        QCOMPARE(column(table, 2), QStringList {"31234"});
        // The memory is zeroed so that the final comparison can only succeed if the write rebuilt
        // the word from the three cells.
        m_memory.setRamWord(70, 0x10, 0);
        resetLog();
        unit->on_writeButton_clicked();
        QCOMPARE(steps(), (Steps {{'S', 70}, {'S', 71}, {'S', 72}}));
        QCOMPARE(stored(71), QList<unsigned int> {0xC7F3});
        QCOMPARE(stored(72), QList<unsigned int> {0x1234});
        QCOMPARE(m_memory.ramWord(70, 0x10), 0xC7F31234u);
    }
    void writeSendsAddressThenWordOnlyWhenComplete()
    {
        ModalAnswerer answerer(QMessageBox::Ok);
        auto *unit = dsp()->dRamUnitWidget;
        m_memory.setRamWord(64, 0x20, 7);
        m_memory.setRamWord(64, 0x21, 8);
        unit->setAdrs(0x20);
        unit->setSize(2);
        unit->on_readButton_clicked();
        answerAll(answerer);
        unit->form()->tableWidget->item(1, 0)->setText("0X123"); // not plain digits: 0
        unit->setAdrs(0); // the rows keep their own addresses
        resetLog();
        unit->on_writeButton_clicked();
        answerAll(answerer);
        // Address and word alternate for each row. The addresses are those the rows were read
        // from, although the address field has since been set to 0.
        QCOMPARE(steps(), (Steps {{'S', 64}, {'S', 65}, {'S', 64}, {'S', 65}}));
        QCOMPARE(stored(64), (QList<unsigned int> {0x20, 0x21}));
        QCOMPARE(stored(65), (QList<unsigned int> {7, 0}));
        QVERIFY(answerer.texts.isEmpty());
        // an interrupted read leaves the table deficient
        resetLog();
        unit->setAdrs(0x20);
        // One word is given up after three refusals, so four are enough to leave the table
        // incomplete. The write then has to refuse before it stores any word.
        m_keyboard->injectFault(ErrFault, 4);
        unit->on_readButton_clicked();
        answerAll(answerer);
        unit->on_writeButton_clicked();
        answerAll(answerer);
        QCOMPARE(answerer.texts,
                 (QStringList {"Data Get Error", "Do not write Empty or Deficient Data"}));
        QCOMPARE(stored(65), QList<unsigned int> {});
    }
    void saveWritesTheTableAndReportsFailure()
    {
        // The file goes to the output folder; the current directory stays untouched.
        QTemporaryDir dir;
        // These settings are a local object, and the global pointer is redirected to it for the
        // length of the test. It has to be put back before the object goes out of scope.
        nuv::velk::data::Settings settings(QStringLiteral("monitor"), false);
        settings.m_values.insert(QStringLiteral("SourceOutputPath"), dir.filePath("out"));
        nuv::velk::data::Settings *before = nuv::velk::data::Settings::s_current;
        nuv::velk::data::Settings::s_current = &settings;
        const QString previous = QDir::currentPath();
        QVERIFY(QDir(dir.path()).mkdir("cwd"));
        // An empty folder becomes the current one, so a file saved relative to it instead of to
        // the output path would show up in the check near the end.
        QVERIFY(QDir::setCurrent(dir.filePath("cwd")));
        ModalAnswerer answerer(QMessageBox::Ok);
        auto *unit = dsp()->paRamUnitWidget;
        m_memory.setRamWord(58, 0, 0x1F);
        m_memory.setRamWord(58, 1, 0x2);
        unit->setAdrs(0);
        unit->setSize(3);
        // the third word gets no answer: the row without a word is not saved
        m_paAnswers = 2;
        // Two requests are answered and the third word is refused on each try, which leaves its
        // row without text.
        unit->on_readButton_clicked();
        answerAll(answerer);
        // The output folder "out" is not made by the test, so saving has to create it. The file
        // name repeats the memory name from the group title.
        QFile saved(dir.filePath("out/DSP_PRAM A.txt"));
        unit->on_saveButton_clicked();
        answerAll(answerer);
        QVERIFY(saved.open(QIODevice::ReadOnly));
        QCOMPARE(saved.readAll(), QByteArray("0001F  //  000\n00002  //  001\n"));
        saved.close();
        // a folder in the file's place
        QVERIFY(saved.remove());
        // A folder of the same name cannot be opened for writing, which makes the save fail
        // without depending on file permissions.
        QVERIFY(QDir(dir.path()).mkdir("out/DSP_PRAM A.txt"));
        unit->on_saveButton_clicked();
        answerAll(answerer);
        QCOMPARE(answerer.texts.last(), QStringLiteral("File Write Error"));
        QVERIFY(QDir(dir.filePath("cwd")).isEmpty());
        QDir::setCurrent(previous);
        nuv::velk::data::Settings::s_current = before;
        m_paAnswers = -1;
    }
    void areaSelector_data()
    {
        QTest::addColumn<QString>("area");
        QTest::addColumn<QList<unsigned int>>("expected"); // start, size per MPRAM, PA, PB, W, D, T
        QTest::newRow("Default") << "Default" << QList<unsigned int> {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
        QTest::newRow("ins0") << "ins0" << QList<unsigned int> {1271, 6, 108, 0, 179, 0, 156, 4, 139, 0, 139, 0};
        QTest::newRow("sys1") << "sys1" << QList<unsigned int> {500, 187, 33, 37, 96, 17, 68, 20, 84, 20, 84, 42};
        QTest::newRow("All") << "All" << QList<unsigned int> {0, 2048, 0, 256, 0, 256, 0, 256, 0, 256, 0, 256};
    }
    void areaSelector()
    {
        QFETCH(QString, area);
        QFETCH(QList<unsigned int>, expected);
        QCOMPARE(dsp()->areaSelect->count(), 14);
        auto *va = dsp()->vaRamUnitWidget;
        va->setAdrs(3);
        va->setSize(5);
        // Another area is chosen first because setting a combo box to its current index sends no
        // change signal, and an area that was already selected would then do nothing.
        dsp()->areaSelect->setCurrentIndex(dsp()->areaSelect->findText("mas1"));
        dsp()->areaSelect->setCurrentIndex(dsp()->areaSelect->findText(area));
        QList<unsigned int> got;
        for (DspRamMonitorRamUnitWidget *u :
             {static_cast<DspRamMonitorRamUnitWidget *>(dsp()->mpRamUnitWidget),
              static_cast<DspRamMonitorRamUnitWidget *>(dsp()->paRamUnitWidget),
              static_cast<DspRamMonitorRamUnitWidget *>(dsp()->pbRamUnitWidget),
              static_cast<DspRamMonitorRamUnitWidget *>(dsp()->wRamUnitWidget),
              static_cast<DspRamMonitorRamUnitWidget *>(dsp()->dRamUnitWidget),
              static_cast<DspRamMonitorRamUnitWidget *>(dsp()->tRamUnitWidget)})
            got << u->adrs() << u->size();
        QCOMPARE(got, expected);
        // The VA memory is not covered by the areas, so its address and size must stay as typed.
        QCOMPARE(va->adrs(), 3u);
        QCOMPARE(va->size(), 5u);
        // Choosing an area only fills in the fields; nothing may be read until a button is
        // pressed.
        QCOMPARE(steps(), Steps {});
    }

    void firParser_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("values");
        QTest::addColumn<QStringList>("names");
        // A value is the five characters before the first comma of its line, in upper case. That
        // is why 12345678 loses its first three digits and 0x123 keeps its prefix.
        QTest::newRow("prefix and lower case") << "// a\n{\n0xabcde,\n12345678,\n0x123,\n}\n"
                                               << QStringList {"ABCDE", "45678", "0X123"} << QStringList {"a"};
        // Only the first comma of a line counts, so 0x00002 and 0x00004 are dropped. The line with
        // the opening brace can itself carry a value.
        QTest::newRow("several on a line, value on the opening line")
                << "{ 0x00001, 0x00002,\n0x00003, 0x00004,\n}\n" << QStringList {"00001", "00003"}
                << QStringList {};
        // Comments are not removed before the comma is looked for, so the five characters in front
        // of it are taken from the comment text.
        QTest::newRow("comma in a comment") << "// t\n{\n0x00001 // a word, more\n}\n"
                                            << QStringList {" WORD"} << QStringList {"t"};
        QTest::newRow("no comma, closing brace value") << "// t\n{\n0x00001\n0x00002 }\n"
                                                       << QStringList {} << QStringList {"t"};
        QTest::newRow("no brace") << "// t\n0x00001,\n" << QStringList {} << QStringList {};
        QTest::newRow("NUL line ends the file") << QString("// t\n{\n0x00001,\n") + QChar(0) + "\n0x00002,\n}\n"
                                                << QStringList {"00001"} << QStringList {"t"};
        // A brace inside a comment does not end the table, so the line after it still counts.
        QTest::newRow("brace in a comment") << "// t\n{\n0x00001, // }\n0x00002,\n}\n"
                                            << QStringList {"00001", "00002"} << QStringList {"t"};
    }
    void firParser()
    {
        QFETCH(QString, text);
        QFETCH(QStringList, values);
        QFETCH(QStringList, names);
        // QBuffer works on this array without copying it, so the array has to stay alive while the
        // parser reads.
        QByteArray bytes = text.toUtf8();
        QBuffer buffer(&bytes);
        QVERIFY(buffer.open(QIODevice::ReadOnly));
        const FirTableFile file = FirTableFile::parse(buffer);
        QCOMPARE(file.values, values);
        QStringList got;
        for (const auto &name : file.names)
            got << name.second;
        QCOMPARE(got, names);
    }
    void firParserSurvivesMutations()
    {
        const QByteArray fixture
                = firFile({firValues(20, 0x100), firValues(20, 0x200)}, {"a", "b"}).toUtf8();
        // Takes its argument by value because QBuffer needs an array it can point to, and the
        // calls pass temporaries.
        const auto parse = [](QByteArray bytes) {
            QBuffer buffer(&bytes);
            buffer.open(QIODevice::ReadOnly);
            return FirTableFile::parse(buffer);
        };
        QCOMPARE(parse(fixture).values.size(), 40);
        // For each position the file is cut off there, has that byte changed or set to NUL, and
        // gets extra braces, a comment or a comma. The results are not compared; the parser merely
        // has to come back.
        for (int at = 0; at < fixture.size(); ++at) {
            parse(fixture.left(at));
            QByteArray flipped = fixture;
            flipped[at] = char(flipped.at(at) ^ 0xA5);
            parse(flipped);
            QByteArray nul = fixture;
            nul[at] = '\0';
            parse(nul);
            for (const char *insert : {"{", "}", "// x, y\n", ","})
                parse(QByteArray(fixture).insert(at, insert));
        }
        QByteArray many = "// big\n{\n";
        for (int i = 0; i < 100000; ++i)
            many += "0x00001,\n";
        // The table has no closing brace, yet all its values must be kept.
        QCOMPARE(parse(many).values.size(), 100000);
    }
    void firOpenShowsTablesAndKeepsRowsPastTheList()
    {
        QTemporaryDir dir;
        auto *unit = dsp()->ins2UnitWidget;
        QCOMPARE(unit->form()->groupBox->title(), QStringLiteral("ins2 -- 20x512"));
        QTableWidget *table = unit->form()->tableWidget;
        QCOMPARE(table->verticalHeaderItem(511)->text(), QStringLiteral("1FF"));
        QVERIFY(!unit->form()->comboBox->isEnabled());
        const QString path = dir.filePath("fir.c");
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        // The two tables give 500 + 512 = 1012 values in one list. The view shows 512 at a time,
        // so block 0 ends with the first twelve values of the second table.
        file.write(firFile({firValues(500, 0x10000), firValues(512, 0x20000)}, {"low", "high"}).toUtf8());
        file.close();
        // Known text goes into each cell first, so a row that the import skips would still show
        // "OLD".
        for (int r = 0; r < 512; ++r)
            table->setItem(r, 0, new QTableWidgetItem("OLD"));
        unit->importTableFile(path);
        QCOMPARE(unit->form()->comboBox->count(), 2);
        QCOMPARE(unit->form()->comboBox->itemText(1), QStringLiteral("high"));
        QVERIFY(unit->form()->comboBox->isEnabled());
        QCOMPARE(table->item(499, 0)->text(), QStringLiteral("101F3"));
        QCOMPARE(table->item(500, 0)->text(), QStringLiteral("20000"));
        unit->form()->comboBox->setCurrentIndex(1);
        // Block 1 starts at value 512, which is number 512 - 500 = 12 of the second table,
        // 0x2000C. The list ends at row 499, and later rows keep their text.
        QCOMPARE(table->item(0, 0)->text(), QStringLiteral("2000C"));
        QCOMPARE(table->item(499, 0)->text(), QStringLiteral("201FF"));
        QCOMPARE(table->item(500, 0)->text(), QStringLiteral("20000")); // kept from table 0

        // an unreadable file changes nothing
        ModalAnswerer answerer(QMessageBox::Ok);
        const QStringList before = unit->importedValues();
        unit->importTableFile(dir.filePath("missing.c"));
        answerAll(answerer);
        QCOMPARE(answerer.texts, QStringList {"File Read Error"});
        QCOMPARE(unit->importedValues(), before);
        QCOMPARE(table->item(0, 0)->text(), QStringLiteral("2000C"));
        QVERIFY(unit->form()->comboBox->isEnabled());
        // Block 5 would start at 5 * 512 = 2560, beyond the 1012 values, so the table stays as it
        // is.
        unit->changeTableType(5); // past the values: nothing new
        QCOMPARE(table->item(0, 0)->text(), QStringLiteral("2000C"));
        // A combo box reports index -1 when nothing is selected, so the slot has to accept it.
        unit->changeTableType(-1);
        QCOMPARE(table->item(0, 0)->text(), QStringLiteral("2000C"));
    }
    void firReadWriteVerify()
    {
        ModalAnswerer answerer(QMessageBox::Ok);
        auto *unit = dsp()->ins1UnitWidget;
        // right after opening: deficient
        unit->on_writeButton_clicked();
        answerAll(answerer);
        unit->on_verifyButton_clicked();
        answerAll(answerer);
        QCOMPARE(answerer.texts, (QStringList {"Do not write Empty or Deficient Data", "NG"}));
        QCOMPARE(stored(157), QList<unsigned int> {});
        // The pattern differs from row to row, so a shifted address shows. The last word is 511 *
        // 3 = 1533, which is 0x5FD.
        for (unsigned int a = 0; a < 512; ++a)
            m_memory.setFirWord(1, a, a * 3);
        unit->on_readButton_clicked();
        answerAll(answerer);
        QCOMPARE(unit->form()->tableWidget->item(511, 0)->text(), QStringLiteral("005FD"));
        QCOMPARE(stored(155), (QList<unsigned int> {1, 1}));
        unit->form()->tableWidget->item(4, 0)->setText("ABCDE");
        resetLog();
        unit->on_writeButton_clicked();
        answerAll(answerer);
        // The words go out through the queue: let them land before looking.
        nuv::test::settleVelk();
        QCOMPARE(m_memory.firWord(1, 4), 0xABCDEu);
        QCOMPARE(m_memory.firWord(1, 511), 0x5FDu);
        QCOMPARE(steps().mid(0, 3), (Steps {{'S', 155}, {'S', 156}, {'S', 157}}));
        // The same address in FIR memory 0 must stay zero, which shows that the write went to the
        // selected memory alone.
        QCOMPARE(m_memory.firWord(0, 4), 0u);

        int misses = 0;
        int allowed = 0;
        m_memory.setReadFilter([&](unsigned int id, unsigned int address, unsigned int word) {
            // Falsifies the word at address 7, but only for the first few reads as set by allowed,
            // and counts how often it did so.
            if (id == 157 && address == 7 && misses < allowed) {
                ++misses;
                return word + 1;
            }
            return word;
        });
        answerer.texts.clear();
        // One wrong read is forgiven: the word is read again, matches, and the result is OK.
        allowed = 1;
        unit->on_verifyButton_clicked();
        QVERIFY(answerer.answerShown());
        allowed = 4;
        misses = 0;
        unit->on_verifyButton_clicked();
        QVERIFY(answerer.answerShown());
        QCOMPARE(answerer.titles.mid(answerer.titles.size() - 2),
                 (QStringList {"Result of Verify", "Result of Verify"}));
        QCOMPARE(answerer.texts, (QStringList {"OK", "NG"}));
        // With four wrong reads the verify gives up after the fourth. A fifth read would have
        // returned the right word and led to OK.
        QCOMPARE(misses, 4);
    }
    void resonatorRuns_data()
    {
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("size");
        QTest::addColumn<bool>("single");
        QTest::addColumn<int>("rows");
        QTest::addColumn<int>("filled");
        QTest::addColumn<QStringList>("warnings");
        QTest::newRow("whole row") << 0 << 0x5C << false << 92 << 92 << QStringList {};
        // There are 0x5C entries, so a run from 0x5A keeps only 0x5A and 0x5B of the five asked
        // for. Starting at 0x5C leaves no row at all.
        QTest::newRow("runs past the end") << 0x5A << 5 << false << 2 << 2 << QStringList {"Do not read out-range data"};
        QTest::newRow("key at the end") << 0x5C << 1 << false << 0 << 0 << QStringList {"Do not read out-range data"};
        QTest::newRow("single entry") << 0 << 1 << true << 1 << 1 << QStringList {};
        // A memory with a single entry answers for key 0 only. With key 3 the row exists but stays
        // empty, so the write attempted afterwards is refused and adds the second warning.
        QTest::newRow("single entry, other key") << 3 << 1 << true << 1 << 0
                                                 << QStringList {"Do not read out-range data", "Do not write Empty or Deficient Data"};
    }
    void resonatorRuns()
    {
        QFETCH(int, key);
        QFETCH(int, size);
        QFETCH(bool, single);
        QFETCH(int, rows);
        QFETCH(int, filled);
        QFETCH(QStringList, warnings);
        ModalAnswerer answerer(QMessageBox::Ok);
        ResoRamMonitorUnitWidget *unit = single
                ? static_cast<ResoRamMonitorUnitWidget *>(reso()->damperEnvAtkWidget)
                : static_cast<ResoRamMonitorUnitWidget *>(reso()->resoEnvCurWidget);
        for (unsigned int e = 0; e < 92; ++e)
            m_memory.setResoWord(143, e, 0x100 + e);
        m_memory.setResoWord(142, 0, 0xBEEF);
        reso()->resoReadKey->setValue(unsigned(key));
        unit->form()->sizeEdit->setValue(unsigned(size));
        unit->on_readButton_clicked();
        answerAll(answerer);
        QTableWidget *table = unit->form()->tableWidget;
        QCOMPARE(table->rowCount(), rows);
        // The pattern needs at least one character, so only cells that received a word are
        // counted.
        QCOMPARE(column(table, 0).filter(QRegularExpression(".")).size(), filled);
        if (!single && filled > 0) {
            QCOMPARE(rowLabels(table).first(), QString("%1").arg(key, 5, 16, QChar('0')).toUpper());
            // Entry e holds 0x100 + e, so the last filled row must show the entry of the start key
            // plus its row. For the whole run that is 0x100 + 91 = 0x15B.
            QCOMPARE(table->item(filled - 1, 0)->text(),
                     QString("%1").arg(0x100 + key + filled - 1, 5, 16, QChar('0')).toUpper());
        }
        if (single && filled)
            QCOMPARE(table->item(0, 0)->text(), QStringLiteral("0BEEF"));
        if (single && !filled)
            unit->on_writeButton_clicked();
        answerAll(answerer);
        QCOMPARE(answerer.texts, warnings);
        // Reading a run steps the key on the keyboard through the entries, so the last store has
        // to return it to the key shown on the page.
        QCOMPARE(stored(137).last(), unsigned(key));
        QCOMPARE(unit->form()->sizeEdit->isHidden(), single);
    }
    void resonatorWriteStopsAtTheLastEntry()
    {
        ModalAnswerer answerer(QMessageBox::Ok);
        auto *unit = reso()->highPassFilterWidget;
        // empty table right after opening
        unit->on_writeButton_clicked();
        answerAll(answerer);
        QCOMPARE(answerer.texts, QStringList {"Do not write Empty or Deficient Data"});
        // The refused write still stores the key once, but none of the data.
        QCOMPARE(stored(137), QList<unsigned int> {0});
        QCOMPARE(stored(148), QList<unsigned int> {});
        reso()->resoReadKey->setValue(0x50);
        unit->form()->sizeEdit->setValue(4);
        unit->on_readButton_clicked();
        answerAll(answerer);
        unit->form()->tableWidget->item(0, 0)->setText("1234");
        // The four rows were read from 0x50, but a resonator write starts at the key now set and
        // not at the rows' own labels. Only 0x5A and 0x5B are left before the end.
        reso()->resoReadKey->setValue(0x5A);
        resetLog();
        answerer.texts.clear();
        unit->on_writeButton_clicked();
        answerAll(answerer);
        QCOMPARE(answerer.texts, QStringList {"Do not write out-range data"});
        QCOMPARE(stored(148).size(), 2);
        QCOMPARE(stored(148).first(), 0x1234u);
        // The key is stored before each entry and put back to the starting one at the end.
        QCOMPARE(stored(137), (QList<unsigned int> {0x5A, 0x5B, 0x5A}));
        QCOMPARE(m_memory.resoWord(148, 0x5A), 0x1234u);
    }
    void systemPageButtonsFollowTheWindows()
    {
        auto *dspButton = m_page->form()->dspRamMonitorButton;
        auto *resoButton = m_page->form()->resoRamMonitorButton;
        QVERIFY(m_page->dspRamMonitor()->isHidden());
        QVERIFY(m_page->resoRamMonitor()->isHidden());
        QVERIFY(dspButton->isEnabled() && resoButton->isEnabled());
        QVERIFY(m_page->dspRamMonitor()->isWindow());
        QCOMPARE(m_page->dspRamMonitor()->windowTitle(), QStringLiteral("Dsp Ram Monitor"));
        QCOMPARE(m_page->resoRamMonitor()->windowTitle(), QStringLiteral("Reso Ram Monitor"));
        dspButton->click();
        QVERIFY(m_page->dspRamMonitor()->isVisible());
        // Opening one monitor locks its own button only; the other must remain usable.
        QVERIFY(!dspButton->isEnabled() && resoButton->isEnabled());
        m_page->dspRamMonitor()->close();
        QVERIFY(dspButton->isEnabled());
        resoButton->click();
        m_page->resoRamMonitor()->resize(400, 300);
        m_page->resoRamMonitor()->close();
        QVERIFY(resoButton->isEnabled());
        resoButton->click();
        // The smaller size set before closing must not last: showing the window again gives it
        // 1300 by 800.
        QCOMPARE(m_page->resoRamMonitor()->size(), QSize(1300, 800));
        QVERIFY(!resoButton->isEnabled());
    }
};

BRIMLET_TEST_MAIN(TstMemoryMonitors)
#include "tst_memorymonitors.moc"
