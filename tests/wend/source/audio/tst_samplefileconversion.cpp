// The 16-bit copy of a sample file: dither where bits are dropped, and a copy's name
// that a file system takes.
#include "SampleFileConversion.h"

#include <QTemporaryDir>
#include <QtTest>

#include <sndfile.h>

#include <cmath>
#include <vector>

using nuv::lodge::audio::SampleFileConversion;

class TestSampleFileConversion : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        qputenv("XDG_DATA_HOME", QFile::encodeName(m_dir.filePath(QStringLiteral("data"))));
    }

    // A 24-bit sine of 0.4 of a 16-bit step rounds to silence; dithered, the copy still
    // carries it (its correlation with the sine is the sine's own power).
    void detailBelowOneStepSurvives()
    {
        const QString path = m_dir.filePath(QStringLiteral("quiet.wav"));
        constexpr int frames = 40000;
        std::vector<double> sine(frames);
        for (int i = 0; i < frames; ++i)
            sine[size_t(i)] = 0.4 / 32768.0 * std::sin(i * 0.05);
        SF_INFO info {};
        info.samplerate = 44100;
        info.channels = 1;
        info.format = SF_FORMAT_WAV | SF_FORMAT_PCM_24;
        SNDFILE *file = sf_open(QFile::encodeName(path).constData(), SFM_WRITE, &info);
        QVERIFY(file);
        QCOMPARE(sf_writef_double(file, sine.data(), frames), sf_count_t(frames));
        sf_close(file);

        const SampleFileConversion::Result result = SampleFileConversion::convert(path, frames);
        QCOMPARE(result.outcome, SampleFileConversion::Converted);
        QCOMPARE(result.sourceFormat, QStringLiteral("24-bit, 44100 Hz"));
        SF_INFO copyInfo {};
        file = sf_open(QFile::encodeName(result.copyPath).constData(), SFM_READ, &copyInfo);
        QVERIFY(file);
        QCOMPARE(copyInfo.format, SF_FORMAT_WAV | SF_FORMAT_PCM_16);
        std::vector<short> copy(frames);
        QCOMPARE(sf_readf_short(file, copy.data(), frames), sf_count_t(frames));
        sf_close(file);
        double correlation = 0;
        double power = 0;
        for (int i = 0; i < frames; ++i) {
            const double s = sine[size_t(i)] * 32768.0;
            correlation += copy[size_t(i)] * s;
            power += s * s;
        }
        QVERIFY2(std::abs(correlation / power - 1) < 0.2, qPrintable(QString::number(correlation / power)));
    }

    void copyNameFitsAFileSystem_data()
    {
        QTest::addColumn<QString>("base");
        QTest::addColumn<QString>("name");
        const QString ja = QString(QChar(0x3042));
        const QString emoji = QString::fromUtf8("\xF0\x9F\x8E\xB9");
        QTest::newRow("short") << "Kick" << "Kick.wav";
        QTest::newRow("251 bytes") << QString(251, 'k') << QString(251, 'k') + ".wav";
        QTest::newRow("255 bytes") << QString(255, 'k') << QString(251, 'k') + ".wav";
        QTest::newRow("83 Japanese") << ja.repeated(83) << ja.repeated(83) + ".wav";
        QTest::newRow("85 Japanese") << ja.repeated(85) << ja.repeated(83) + ".wav";
        // Four bytes each, two UTF-16 units: a pair is never split.
        QTest::newRow("emoji") << "kkkk" + emoji.repeated(62) << "kkkk" + emoji.repeated(61) + ".wav";
    }

    void copyNameFitsAFileSystem()
    {
        QFETCH(QString, base);
        QFETCH(QString, name);
        const QString made = SampleFileConversion::copyFileName(base);
        QCOMPARE(made, name);
        QVERIFY(made.toUtf8().size() <= 255);
    }
};

QTEST_GUILESS_MAIN(TestSampleFileConversion)
#include "tst_samplefileconversion.moc"
