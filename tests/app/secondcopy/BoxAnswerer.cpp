// Preloaded into the application under test: answers every message box as soon as it
// shows and reports its title, its text and the application's display name on standard
// error, so that a run that ends in a box can be driven to its end without a user.

#include <QApplication>
#include <QMessageBox>
#include <QPointer>
#include <QTimer>

#include <cstdio>

namespace {

void installAnswerer()
{
    auto *timer = new QTimer(qApp);
    QObject::connect(timer, &QTimer::timeout, [] {
        static QPointer<QMessageBox> answered;
        auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        if (!box || box == answered.data())
            return;
        answered = box;
        // A box without a title of its own shows the application's display name.
        std::fprintf(stderr, "message box: %s: %s (application: %s)\n",
                     qPrintable(box->windowTitle()), qPrintable(box->text()),
                     qPrintable(QGuiApplication::applicationDisplayName()));
        std::fflush(stderr);
        box->done(QMessageBox::Ok);
    });
    timer->start(20);
}

} // namespace

Q_COREAPP_STARTUP_FUNCTION(installAnswerer)
