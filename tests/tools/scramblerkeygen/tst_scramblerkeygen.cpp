#include "ScramblerKeyGenerator.h"

#include <QFile>
#include <QtTest>
#include "TestMain.h"

// The committed key table must be exactly what the generator makes.
class TestScramblerKeyGen : public QObject
{
    Q_OBJECT

private slots:
    void committedTableMatches()
    {
        QFile file(QStringLiteral(BRIMLET_KEY_TABLE));
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), nuv::tools::scramblerKeyTableSource());
    }
};

BRIMLET_TEST_GUILESS_MAIN(TestScramblerKeyGen)
#include "tst_scramblerkeygen.moc"
