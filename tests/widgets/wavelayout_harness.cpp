// A wave layout per tone type with a few fixture waves: the melody plane with three
// areas, one selected and showing its range tip, and the drum plane with instrument
// columns hatched.

#include "WaveLayoutFixture.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QTemporaryDir>
#include <QTimer>
#include <QVBoxLayout>

using namespace WaveFixture;

namespace {

// Bounds are given as lowest key, highest key, lowest velocity, highest velocity, in the order of
// the range's braces. The pointer from addWaveArea is passed straight on, so a caller that uses it
// has to check it.
WaveArea *add(WaveLayout *view, const QString &path, int kl, int kh, int vl, int vh)
{
    WaveArea::KeyVelocityRange range {kl, kh, vl, vh};
    QUrl url = QUrl::fromLocalFile(path);
    return view->addWaveArea(range, url);
}

} // namespace

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    // Declared before the window so that it outlives it: the fixture waves lie in this folder,
    // which is removed when main returns.
    QTemporaryDir dir;
    const QDir d(dir.path());
    const QString piano = wav(d, QStringLiteral("piano.wav"));
    const QString strings = aiff(d, QStringLiteral("strings.aif"));
    const QString kick = wav(d, QStringLiteral("kick.wav"));
    const QString snare = wav(d, QStringLiteral("snare.wav"));

    QWidget window;
    window.setWindowTitle(QStringLiteral("Wave layout"));
    auto *columns = new QHBoxLayout(&window);
    auto *left = new QVBoxLayout;
    auto *right = new QVBoxLayout;
    columns->addLayout(left);
    columns->addLayout(right);

    WaveLayout *melody = plane(&window, WaveLayout::Melody);
    left->addWidget(new QLabel(QStringLiteral("Melody")));
    left->addWidget(melody);
    // The three key ranges meet without overlap, 0 to 47, 48 to 71 and 72 to 127, while the
    // velocity floors differ: 0, 1 and 64.
    add(melody, piano, 0, 47, 0, 127);
    WaveArea *selected = add(melody, strings, 48, 71, 1, 127);
    add(melody, piano, 72, 127, 64, 127);

    WaveLayout *drum = plane(&window, WaveLayout::Drum);
    right->addWidget(new QLabel(QStringLiteral("Drum")));
    right->addWidget(drum);
    for (int key : {36, 38, 40, 42, 44, 46, 49, 51})
        drum->setInstExisting(key, true);
    add(drum, kick, 36, 36, 116, 127);
    add(drum, snare, 38, 38, 116, 127);
    // Key 60 is not in the list above, so this area lies on a key that was not marked as having an
    // instrument.
    add(drum, kick, 60, 60, 116, 127);

    WaveLayout *hex = plane(&window, WaveLayout::HexLayer);
    right->addWidget(new QLabel(QStringLiteral("Hex layer")));
    right->addWidget(hex);
    add(hex, strings, 20, 80, 116, 127);
    right->addStretch();

    window.show();
    if (selected) {
        selected->selectArea();
        // Fires only once exec() runs the event loop, after show(). The area's centre goes from
        // scene to view to screen coordinates.
        QTimer::singleShot(300, [melody, selected] {
            selected->showRangeInfo(melody->mapToGlobal(
                    melody->mapFromScene(selected->sceneBoundingRect().center())));
        });
    }
    return QApplication::exec();
}
