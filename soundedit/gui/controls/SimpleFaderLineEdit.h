#pragma once

#include <QLineEdit>

namespace nuv::velk::gui {

// A line edit that reports every key after handling it, so that its owner can step values.
class SimpleFaderLineEdit : public QLineEdit
{
    Q_OBJECT
public:
    explicit SimpleFaderLineEdit(QWidget *parent = nullptr);

Q_SIGNALS:
    void keyPressed(int key);

protected:
    void keyPressEvent(QKeyEvent *event) override;
};

} // namespace nuv::velk::gui
