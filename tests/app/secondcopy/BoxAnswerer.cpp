// Preloaded into the application under test: answers every message box as soon as it
// shows and reports its title, its text and what its title bar says on standard error,
// and on a line of its own its icon's size and scale, so that a run that ends in a box can
// be driven to its end without a user. Says "main window shown" once the main window is
// on screen.

#include <QApplication>
#include <QMainWindow>
#include <QMessageBox>
#include <QPointer>
#include <QTimer>
#include <QWindow>

#include <cstdio>

namespace {

void installAnswerer()
{
    auto *timer = new QTimer(qApp);
    QObject::connect(timer, &QTimer::timeout, [] {
        static bool shown = false;
        for (QWidget *top : QApplication::topLevelWidgets())
            if (!shown && qobject_cast<QMainWindow *>(top) && top->isVisible()) {
                shown = true;
                std::fprintf(stderr, "main window shown\n");
                std::fflush(stderr);
            }
        static QPointer<QMessageBox> answered;
        auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        if (!box || box == answered.data())
            return;
        answered = box;
        // A box without a title of its own gets its title bar's text from the application.
        const QString bar = box->windowHandle() ? box->windowHandle()->title() : QString();
        std::fprintf(stderr, "message box: %s: %s (title bar: %s)\n",
                     qPrintable(box->windowTitle()), qPrintable(box->text()), qPrintable(bar));
        const QPixmap icon = box->iconPixmap();
        std::fprintf(stderr, "message box icon: %dx%d at %g\n", icon.width(), icon.height(),
                     icon.devicePixelRatio());
        std::fflush(stderr);
        box->done(QMessageBox::Ok);
    });
    timer->start(20);
}

} // namespace

Q_COREAPP_STARTUP_FUNCTION(installAnswerer)
