#include <QApplication>
#include <QMainWindow>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QApplication::setWheelScrollLines(1);

    QMainWindow window;
    window.setWindowTitle(QStringLiteral("KAVRO Brimlet for HV-K"));
    window.resize(1024, 700);
    window.show();
    return app.exec();
}
