#pragma once

#include <QDir>
#include <QList>
#include <QToolButton>

class QAction;
class QMenu;

namespace nuv::lodge::gui {

// Chooses the mounted volume that holds the keyboard's memory card. The menu lists
// the volumes afresh each time it opens; a choice is announced as text and as a
// directory.
class SdDirSelectToolButton : public QToolButton
{
    Q_OBJECT

public:
    explicit SdDirSelectToolButton(QWidget *parent = nullptr);

    static QString notFoundText() { return QStringLiteral("<Not Found>"); }

    QMenu *volumeMenu() const { return m_menu; }
    const QList<QDir> &volumeDirectories() const { return m_volumeDirectories; }
    QString lastSelectedPath() const { return m_lastSelectedPath; }

Q_SIGNALS:
    void selected(QString text);
    void selected(QDir directory);

public Q_SLOTS:
    void selectSpecifiedPathItem(QString path);
    void selectLastSelectedItem();
    void setSdDirToMenu();
    void setButtonText(QString s);

private Q_SLOTS:
    void emitSelectedSignal(QAction *action);

private:
    QMenu *m_menu;
    QList<QDir> m_volumeDirectories;
    QString m_lastSelectedPath;
};

} // namespace nuv::lodge::gui
