#pragma once

#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QPushButton>
#include <QTabWidget>
#include <QToolButton>

class QMimeData;

namespace nuv {
namespace lodge {
namespace gui {

// Drop target that sends a data view's dragged selection to the trash.
class TrashLabel : public QLabel
{
    Q_OBJECT

public:
    explicit TrashLabel(QWidget *parent = nullptr);

protected:
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dragLeaveEvent(QDragLeaveEvent *event) override;
    void dropEvent(QDropEvent *event) override;

private:
    QPixmap m_normal;
    QPixmap m_highlighted;
};

class TrashButton : public QPushButton
{
    Q_OBJECT

public:
    explicit TrashButton(QWidget *parent = nullptr);

public Q_SLOTS:
    void showButtonMessage();

protected:
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dragLeaveEvent(QDragLeaveEvent *event) override;
    void dropEvent(QDropEvent *event) override;
};

// Asks the drag's source view to delete its selection; sources that are no data view
// (nothing that offers sendToTrash()) are left alone.
void sendSourceToTrash(const QMimeData *data);

class ReloadButton : public QToolButton
{
    Q_OBJECT

public:
    explicit ReloadButton(QWidget *parent = nullptr);

Q_SIGNALS:
    void requested();

public Q_SLOTS:
    void request();
};

class PathLineEdit : public QLineEdit
{
    Q_OBJECT

public:
    explicit PathLineEdit(QWidget *parent = nullptr);

Q_SIGNALS:
    void textChangedOriginal(QString text);

public Q_SLOTS:
    void setPathText(QString rawPath);
};

// A tab widget that can lock every tab but the current one.
class MainTabWidget : public QTabWidget
{
    Q_OBJECT

public:
    explicit MainTabWidget(QWidget *parent = nullptr)
        : QTabWidget(parent)
    { }

    void initialize();

public Q_SLOTS:
    void disableTabWithoutCurrent();
    void enableAllTab();
};

} // namespace gui
} // namespace lodge
} // namespace nuv
