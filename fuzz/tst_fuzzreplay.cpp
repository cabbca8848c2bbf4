// Runs every linked-in fuzz target over every committed corpus file. A file that
// crashes or trips a sanitizer ends the process, which fails the test.
#include "FuzzTarget.h"

#include <QDir>
#include <QFile>
#include <QSet>
#include <QtTest>

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/common_interface_defs.h>
#endif

using nuv::lodge::fuzz::Target;
using nuv::lodge::fuzz::targetList;

Q_DECLARE_METATYPE(const Target *)

namespace {

QByteArray g_current;

// A sanitizer report names the code, not the input; this names the input.
void reportCurrentInput()
{
    fprintf(stderr, "fuzz replay: the failing input is %s\n", g_current.constData());
}

void quietMessages(QtMsgType, const QMessageLogContext &, const QString &) {}

QDir corpusRoot()
{
    return QDir(QStringLiteral(BRIMLET_FUZZ_CORPUS));
}

QStringList seedNames(const QString &target)
{
    return QDir(corpusRoot().filePath(target)).entryList(QDir::Files, QDir::Name);
}

} // namespace

class TestFuzzReplay : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
#if defined(__SANITIZE_ADDRESS__)
        __sanitizer_set_death_callback(reportCurrentInput);
#endif
    }

    // Each target has seeds, and each seed folder belongs to a target.
    void targetsAndCorporaMatch()
    {
        QSet<QString> targets;
        for (const Target *t = targetList(); t; t = t->next) {
            const QString name = QString::fromLatin1(t->name);
            QVERIFY2(!targets.contains(name), qPrintable(name + " is registered twice"));
            targets.insert(name);
            QVERIFY2(!seedNames(name).isEmpty(), qPrintable(name + " has no seed corpus"));
        }
        QVERIFY(!targets.isEmpty());
        const QStringList folders = corpusRoot().entryList(QDir::Dirs | QDir::NoDotAndDotDot);
        for (const QString &folder : folders)
            QVERIFY2(targets.contains(folder), qPrintable(folder + " has no fuzz target"));
    }

    void replay_data()
    {
        QTest::addColumn<const Target *>("target");
        QTest::addColumn<QString>("path");
        for (const Target *t = targetList(); t; t = t->next) {
            const QString name = QString::fromLatin1(t->name);
            const QDir dir(corpusRoot().filePath(name));
            for (const QString &seed : seedNames(name))
                QTest::newRow(qPrintable(name + '/' + seed)) << t << dir.filePath(seed);
        }
    }

    void replay()
    {
        QFETCH(const Target *, target);
        QFETCH(QString, path);
        QFile file(path);
        QVERIFY2(file.open(QIODevice::ReadOnly), qPrintable(path));
        const QByteArray bytes = file.readAll();
        g_current = path.toLocal8Bit();
        // What a parser logs about a broken input is expected here.
        const QtMessageHandler previous = qInstallMessageHandler(quietMessages);
        target->body(reinterpret_cast<const uint8_t *>(bytes.constData()), size_t(bytes.size()));
        qInstallMessageHandler(previous);
        g_current.clear();
    }
};


QTEST_GUILESS_MAIN(TestFuzzReplay)
#include "tst_fuzzreplay.moc"
