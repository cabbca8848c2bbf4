#pragma once

#include <QHash>
#include <QString>
#include <QStringList>
#include <QTreeWidget>

namespace nuv::velk::gui {

struct PsFileState
{
    bool unsaved = false;
};

// The names of an editor window's list: position and name per row, unsaved rows yellow.
class PsListTreeWidget : public QTreeWidget
{
    Q_OBJECT
public:
    explicit PsListTreeWidget(QWidget *parent = nullptr);

    void reload(QStringList names, QHash<QString, PsFileState> states);
    void changeState(QTreeWidgetItem *row, PsFileState state);
    void changeState(QString name, PsFileState state);

public Q_SLOTS:
    void changeItemVisibleByName(QString text);

protected:
    // A drag with the button held neither extends the selection nor starts a drag.
    void mouseMoveEvent(QMouseEvent *event) override;
};

} // namespace nuv::velk::gui
