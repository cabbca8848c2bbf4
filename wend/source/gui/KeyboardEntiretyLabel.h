#pragma once

#include <QLabel>
#include <QPoint>

class QDropEvent;

namespace nuv::lodge::gui {

// A picture of the whole keyboard that stands for all of its user data: a drag source
// for whole-keyboard receives and a drop target for a single file of one extension.
class KeyboardEntiretyLabel : public QLabel
{
    Q_OBJECT

public:
    explicit KeyboardEntiretyLabel(QWidget *parent = nullptr)
        : QLabel(parent)
    { }

    QPoint dragStartPosition;
    bool dragSourceEnabled = false;
    // Upper case with its dot (".ZPK").
    QString acceptedExtension;

    void startDrag();
    bool isSingleFile(QDropEvent *event) const;

Q_SIGNALS:
    void backupFileDropped(QString filePath);
    void packageFileDropped(QString filePath);

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dragMoveEvent(QDragMoveEvent *event) override;
    void dragLeaveEvent(QDragLeaveEvent *event) override;
    void dropEvent(QDropEvent *event) override;

private:
    // The one file a drop carries; empty unless there is exactly one.
    QString singleCandidate(const QDropEvent *event) const;
};

} // namespace nuv::lodge::gui
