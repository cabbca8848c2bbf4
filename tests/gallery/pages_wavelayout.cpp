// The tone builder's wave layout with waves whose files are missing beside one that is
// there: a melody plane and a drum plane.

#include "GalleryRegistry.h"

#include "WaveLayout.h"
#include "WavFileHeader.h"

#include <QDir>
#include <QFile>
#include <QHBoxLayout>
#include <QLabel>
#include <QTemporaryDir>
#include <QVBoxLayout>

namespace {

WaveLayout *plane(QWidget *parent, WaveLayout::TimbreType type)
{
    auto *view = new WaveLayout(parent);
    view->setFixedSize(516, type == WaveLayout::Melody ? 564 : 100);
    view->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    view->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    view->setTimbreType(type);
    const QRectF rect(0, 0, 512, type == WaveLayout::Melody ? 560 : 96);
    view->scene()->setSceneRect(rect);
    view->setSceneRect(rect);
    return view;
}

QWidget *openMissing(const QStringList &)
{
    // The wave that is there lives as long as the gallery.
    static QTemporaryDir dir;
    const QString present = QDir(dir.path()).filePath(QStringLiteral("piano.wav"));
    QFile file(present);
    if (file.open(QIODevice::WriteOnly))
        file.write(nuv::lodge::file::WavFileHeader::createHeader(400, 44100, 16, 1)
                   + QByteArray(400, '\0'));
    file.close();

    auto *window = new QWidget;
    auto *columns = new QHBoxLayout(window);
    auto *left = new QVBoxLayout;
    auto *right = new QVBoxLayout;
    columns->addLayout(left);
    columns->addLayout(right);

    WaveLayout *melody = plane(window, WaveLayout::Melody);
    left->addWidget(new QLabel(QStringLiteral("Melody")));
    left->addWidget(melody);
    WaveArea::KeyVelocityRange low {0, 59, 0, 127};
    QUrl url = QUrl::fromLocalFile(present);
    melody->addWaveArea(low, url);
    WaveArea::KeyVelocityRange high {60, 127, 0, 127};
    WaveArea *gone = melody->addMissingWaveArea(
            high, QUrl::fromLocalFile(QStringLiteral("/media/stick/pad.wav")), WaveArea::Gone);

    WaveLayout *drum = plane(window, WaveLayout::Drum);
    right->addWidget(new QLabel(QStringLiteral("Drum")));
    right->addWidget(drum);
    WaveArea::KeyVelocityRange kick {36, 36, 116, 127};
    drum->addWaveArea(kick, url);
    WaveArea::KeyVelocityRange hat {42, 42, 116, 127};
    drum->addMissingWaveArea(hat, QUrl::fromLocalFile(QStringLiteral("/mnt/share/hat.wav")),
                             WaveArea::Unreadable);
    auto *info = new QLabel(gone ? gone->shownFileName() : QString());
    right->addWidget(info);
    right->addStretch();
    return window;
}

} // namespace

GALLERY_ENTRY("wavelayout-missing",
              "Wave layout with waves whose files are gone or cannot be read", openMissing);
