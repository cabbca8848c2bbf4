// The tone builder's wave layout with waves whose files are missing beside one that is
// there: a melody plane and a drum plane.

#include "GalleryRegistry.h"

#include "../widgets/WaveLayoutFixture.h"

#include <QDir>
#include <QHBoxLayout>
#include <QLabel>
#include <QTemporaryDir>
#include <QVBoxLayout>

namespace {

using namespace WaveFixture;

QWidget *openMissing(const QStringList &)
{
    // The wave that is there lives as long as the gallery.
    static QTemporaryDir dir;
    const QString present = wav(QDir(dir.path()), QStringLiteral("piano.wav"));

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
