/*
 * Compares the generator's map of paths and bytes with the committed folder in both directions.
 * Each generated file must exist with the same bytes, and each file found under two of the folders
 * must have an entry in the map, so a leftover that the generator no longer makes is noticed.
 */
#include "ResourceGenerator.h"

#include <QDirIterator>
#include <QtTest>
#include "TestMain.h"

// The committed stand-in resources must be exactly what the generator makes, so that
// a change to either shows up here.
class TestGeneratedResources : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void committedFilesMatch()
    {
        const QDir root(QStringLiteral(BRIMLET_RESOURCES_DIR));
        const QMap<QString, QByteArray> files = nuv::tools::generatedResources();
        QCOMPARE(files.size(), 24 + 4 + 145 + 1 + 1);
        for (auto it = files.constBegin(); it != files.constEnd(); ++it) {
            QFile file(root.absoluteFilePath(it.key()));
            QVERIFY2(file.open(QIODevice::ReadOnly), qPrintable(it.key()));
            QVERIFY2(file.readAll() == it.value(), qPrintable(it.key() + " differs"));
        }
        for (const char *folder : {"empty", "lcd"}) {
            QDirIterator entries(root.absoluteFilePath(QLatin1String(folder)), QDir::Files,
                                 QDirIterator::Subdirectories);
            while (entries.hasNext()) {
                // Made relative to the resource root, because the map's keys are paths of that
                // form.
                const QString path = root.relativeFilePath(entries.next());
                QVERIFY2(files.contains(path), qPrintable(path + " is not generated"));
            }
        }
    }
};

BRIMLET_TEST_GUILESS_MAIN(TestGeneratedResources)
#include "tst_generatedresources.moc"
